#ifndef ZEBRANT_AZTECBARCODE_H
#define ZEBRANT_AZTECBARCODE_H

#include "abstractbarcodeprivate.h"
#include "bitvector.h"

#include <optional>
#include <vector>

namespace Zebrant {

// Aztec Code (ISO/IEC 24778): compact or full-range, sized by a fixed 77 % fill
// rule, drawn without a quiet zone.
class ZEBRANT_AUTOTEST_EXPORT AztecBarcode : public AbstractBarcodePrivate
{
public:
    AztecBarcode();
    ~AztecBarcode() override;

    QImage paintImage() override;
};

// A compact symbol of 1 to 4 or a full-range symbol of 1 to 32 data layers.
struct ZEBRANT_AUTOTEST_EXPORT AztecSymbolSize
{
    bool compact = true;
    int layers = 1;

    int capacity() const;      // data-layer bits
    int wordSize() const;      // codeword bits
    int polynomial() const;    // primitive polynomial of the codeword field
    int codewords() const;     // whole codewords in the data layers
    int canvasMargin() const;  // outer edge of the outer layer on the canvas of the largest symbol
    int canvasSize() const;    // 27 or 151
    int moduleCount() const;   // modules per side of the symbol
};

inline bool operator==(AztecSymbolSize a, AztecSymbolSize b)
{
    return a.compact == b.compact && a.layers == b.layers;
}

// Everything drawn into a symbol: its size, the mode message, and the
// codewords of the data layers (stuffed data, then check words).
struct ZEBRANT_AUTOTEST_EXPORT AztecMessage
{
    AztecSymbolSize size;
    int dataCodewords = 0;
    BitVector modeMessage;
    std::vector<int> codewords;

    // The data message M as laid into the layers: capacity % wordSize zero
    // bits, then every codeword, most significant bit first.
    BitVector dataMessage() const;
};

// Stuffed and padded data as codeword values; paddingBits is the number of
// bits added to fill the last codeword.
struct ZEBRANT_AUTOTEST_EXPORT AztecCodewords
{
    std::vector<int> words;
    int paddingBits = 0;
};

// Share of the data layers kept for check words and stuffing: 23 % as ISO/IEC
// 24778 recommends, and the range a caller may choose from. Below 5 % a
// symbol corrects hardly anything; above 90 % the largest symbol holds
// fewer than 2000 data bits.
constexpr int defaultAztecEccPercent = 23;
constexpr int minimumAztecEccPercent = 5;
constexpr int maximumAztecEccPercent = 90;

// The smallest symbol whose capacity C takes dataBits bits under the fill rule
// (100 · dataBits < (100 − eccPercent) · C), compact preferred; nothing when
// none does or the percentage lies outside the range above.
ZEBRANT_AUTOTEST_EXPORT std::optional<AztecSymbolSize> chooseAztecSymbol(int dataBits,
                                                                         int eccPercent = defaultAztecEccPercent);

// Bit stuffing and padding to whole codewords of wordSize bits.
ZEBRANT_AUTOTEST_EXPORT BitVector stuffBits(const BitVector &bits, int wordSize);
// The same as codeword values, as the symbol uses them.
ZEBRANT_AUTOTEST_EXPORT AztecCodewords stuffCodewords(const BitVector &bits, int wordSize);

ZEBRANT_AUTOTEST_EXPORT BitVector aztecModeMessage(AztecSymbolSize size, int dataCodewords);

// The symbol's content for a data bit stream; nothing when it is too large.
ZEBRANT_AUTOTEST_EXPORT std::optional<AztecMessage> buildAztecMessage(const BitVector &data,
                                                                      int eccPercent = defaultAztecEccPercent);

// The module image: dark modules in dark, light ones in light, no quiet zone.
ZEBRANT_AUTOTEST_EXPORT QImage drawAztecSymbol(const AztecMessage &message, QRgb dark, QRgb light);

} // namespace Zebrant

#endif // ZEBRANT_AZTECBARCODE_H
