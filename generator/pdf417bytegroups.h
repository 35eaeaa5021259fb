#ifndef ZEBRANT_PDF417BYTEGROUPS_H
#define ZEBRANT_PDF417BYTEGROUPS_H

// PDF417 byte compaction packs six bytes into five base-900 codewords through
// a 48-bit number. The ZXing writer keeps that number in a `long`, which holds
// 32 bits on 32-bit ARM (and every other ILP32 target), and there writes
// symbols whose bytes are wrong. Here the groups of six bytes are packed in
// 64-bit arithmetic and put into the writer's symbol, with the error
// correction codewords that follow from them; everything else is the
// writer's own, so that a symbol is the same on every architecture.

#include <Zebrant/zebrant_export.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zebrant::Pdf417 {

constexpr int codewordValues = 929;

// The five codewords of six bytes, most significant first.
ZEBRANT_AUTOTEST_EXPORT std::array<int, 5> packedGroup(const unsigned char *sixBytes);

// The error correction codewords of a symbol's data codewords (the length
// descriptor first) at error correction level 0 to 8, in symbol order.
ZEBRANT_AUTOTEST_EXPORT std::vector<int> errorCorrection(const std::vector<int> &data, int level);

// The runs of bytes the writer puts into byte compaction (not those of a
// single byte it shifts to within text), in order, as it splits the contents
// handed to it with that character set.
ZEBRANT_AUTOTEST_EXPORT std::vector<std::string> byteCompactedRuns(const std::wstring &contents,
                                                                    ZXing::CharacterSet encoding);

// The writer's symbol with its groups of six bytes packed here and its error
// correction made for them; the symbol as it is when it has no such group.
// Empty when the symbol is not laid out as the writer lays it out (margin
// and error correction level as given to it).
ZEBRANT_AUTOTEST_EXPORT std::optional<ZXing::BitMatrix> withBytesPackedHere(ZXing::BitMatrix symbol,
                                                                            const std::wstring &contents,
                                                                            ZXing::CharacterSet encoding,
                                                                            int margin, int level);

} // namespace Zebrant::Pdf417

#endif // ZEBRANT_PDF417BYTEGROUPS_H
