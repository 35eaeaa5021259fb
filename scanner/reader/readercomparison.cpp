#include "readercomparison.h"

#include "aztecdatabits.h"
#include "resultcomparison.h"
#include "scannerlogging.h"

#include <ZXing/ReadBarcode.h>

#if ZEBRANT_REPLACES_READER_COMPARISON
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <vector>
#endif

namespace Zebrant {

namespace {

#if ZEBRANT_REPLACES_READER_COMPARISON

constexpr ZXing::BarcodeFormats dataBarFormats = ZXing::BarcodeFormat::DataBar | ZXing::BarcodeFormat::DataBarExpanded;

// A Code 128 symbol a few rows high: the reader, meeting it on its second
// row, compares that row's result with the first's. The new result is the
// left-hand one and has one row, so even the reader's own comparison passes.
void readSymbolThatMakesTheReaderCompare()
{
    constexpr int moduleWidth = 2;
    constexpr int quietZone = 10;
    constexpr int rows = 12;
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).encode(L"ZEBRANT", 0, 0);
    const int width = (modules.width() + 2 * quietZone) * moduleWidth;
    std::vector<uint8_t> pixels(size_t(width) * rows, 0xff);
    for (int x = 0; x < modules.width(); ++x) {
        if (!modules.get(x, 0))
            continue;
        for (int y = 0; y < rows; ++y) {
            for (int dx = 0; dx < moduleWidth; ++dx)
                pixels[size_t(y) * size_t(width) + size_t((quietZone + x) * moduleWidth + dx)] = 0;
        }
    }
    ReaderOptions hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    ZXing::ReadBarcode(ZXing::ImageView(pixels.data(), width, rows, ZXing::ImageFormat::Lum), hints);
}

bool ourComparisonIsBound()
{
    if (readerComparisonReached())
        return true;
    try {
        readSymbolThatMakesTheReaderCompare();
    } catch (...) {
        // Without the probe's read nothing is known: stay clear.
        return false;
    }
    return readerComparisonReached();
}

ReaderResult readAvoidingComparison(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const ZXing::BarcodeFormats wanted =
        hints.formats().empty() ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::Any) : hints.formats();
    ZXing::BarcodeFormats others;
    for (const ZXing::BarcodeFormat format : wanted) {
        if (!dataBarFormats.testFlag(format))
            others |= format;
    }
    ReaderResult result;
    if (!others.empty()) {
        result = ZXing::ReadBarcode(view, ReaderOptions(hints).setFormats(others));
        if (result.isValid())
            return result;
    }
    const ZXing::BarcodeFormats dataBar = wanted & dataBarFormats;
    if (dataBar.empty())
        return result;
    // The DataBar reader makes each result it completes claim the rows of
    // both its halves, and the row scanner then compares it with what it held
    // already. Taking the first row that completes a symbol leaves it nothing
    // to compare with; the symbol's check character still guards the read.
    return ZXing::ReadBarcode(view, ReaderOptions(hints).setFormats(dataBar).setMinLineCount(1));
}

#endif

} // namespace

bool readerComparisonIsSafe()
{
#if ZEBRANT_REPLACES_READER_COMPARISON
    static const bool safe = [] {
        const bool bound = ourComparisonIsBound();
        if (!bound)
            qCDebug(lcZebrantScanner, "libZXing keeps its own result comparison (it was loaded before our "
                                      "libraries): symbols are read one at a time, DataBar from the first row that completes it");
        return bound;
    }();
    return safe;
#else
    return true;
#endif
}

ReaderResult readBarcodeGuarded(const ZXing::ImageView &view, const ReaderOptions &hints)
{
#if ZEBRANT_REPLACES_READER_COMPARISON
    if (!readerComparisonIsSafe())
        return withinItsDataBits(readAvoidingComparison(view, hints));
#endif
    return withinItsDataBits(ZXing::ReadBarcode(view, hints));
}

ReaderResults readBarcodesGuarded(const ZXing::ImageView &view, const ReaderOptions &hints)
{
#if ZEBRANT_REPLACES_READER_COMPARISON
    if (!readerComparisonIsSafe()) {
        ReaderResults results;
        ReaderResult result = withinItsDataBits(readAvoidingComparison(view, hints));
        if (result.isValid())
            results.push_back(std::move(result));
        return results;
    }
#endif
    return withinTheirDataBits(ZXing::ReadBarcodes(view, hints));
}

} // namespace Zebrant
