#ifndef ZEBRANT_AZTECDATAENCODER_H
#define ZEBRANT_AZTECDATAENCODER_H

#include "bitvector.h"

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>

#include <vector>

namespace Zebrant {

// The value is what the debug traces print.
enum class AztecMode : quint8 {
    NoMode = 0,
    Upper = 1,
    Lower = 2,
    Mixed = 3,
    Punct = 4,
    Digit = 5,
    Binary = 6,
    Special = 8, // not yet resolved to a mode; code is the special character's number
};

struct AztecToken
{
    quint8 code;
    AztecMode mode;
};

inline bool operator==(AztecToken a, AztecToken b)
{
    return a.code == b.code && a.mode == b.mode;
}

// The whole text-to-bits step of Aztec: one greedy pass, same input, same bits.
ZEBRANT_AUTOTEST_EXPORT BitVector encodeAztecData(const QByteArray &input);

// The steps of encodeAztecData, reachable for the unit tests.
ZEBRANT_AUTOTEST_EXPORT std::vector<AztecToken> tokenizeAztecData(const QByteArray &input);
ZEBRANT_AUTOTEST_EXPORT AztecMode latchStep(AztecMode from, AztecMode to, BitVector &bits);
ZEBRANT_AUTOTEST_EXPORT void resolveSpecials(AztecMode mode, std::vector<AztecToken>::iterator first,
                                             std::vector<AztecToken>::iterator end);

} // namespace Zebrant

#endif // ZEBRANT_AZTECDATAENCODER_H
