#ifndef ZEBRANT_AZTECDATABITS_H
#define ZEBRANT_AZTECDATABITS_H

// zxing-cpp 1.4 reads an Aztec Binary Shift that runs past the end of the
// symbol's data bits from the memory behind them: padding that looks like a
// Binary Shift of 31 bytes gives 31 bytes that differ from read to read.
// What the symbol really holds ends where its data bits end, and the reader
// hands those bits over with the result, so the bytes it made up can be told
// from the rest.

#include <Zebrant/zebrantscanner_export.h>

#include "zxingadapter.h"

#include <cstddef>
#include <optional>

namespace Zebrant {

// Where a stream of Aztec data bits stops holding data: the bytes its codes
// give up to the first Binary Shift that runs past the end, and how many
// bytes that shift claims. Empty when no shift runs past the end (or the
// stream uses what the count cannot follow: an ECI).
struct AztecOverrun
{
    size_t bytesBefore = 0;
    std::optional<size_t> claimedBytes; // unknown when its length field is cut off
};

// The overrun of the data bits (most significant bit first) of an Aztec
// symbol, or nothing when its codes stay within numBits.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::optional<AztecOverrun> aztecOverrun(const unsigned char *bits, size_t numBits);

// The result as the symbol holds it: an Aztec result of the 1.4 reader whose
// last bytes come from past its data loses them (an invalid result where
// they cannot be told apart exactly); every other result, among them one
// that stops where the data ends, stays as it is.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult withinItsDataBits(ReaderResult result);
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults withinTheirDataBits(ReaderResults results);

} // namespace Zebrant

#endif // ZEBRANT_AZTECDATABITS_H
