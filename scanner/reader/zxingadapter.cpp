#include "zxingadapter.h"

#include "gs1structure.h"

#include <cstring>

#include <ZXing/Content.h>
#include <ZXing/Point.h>

#include <array>
#include <cmath>

namespace Zebrant {

namespace {

std::string bytesOf(const ReaderResult &result)
{
    const ZXing::ByteArray &bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

#if ZXING_VERSION_MAJOR >= 2

// zxing-cpp 2 always reports Codabar with its start and stop characters.
std::string withoutCodabarStartStop(std::string content)
{
    if (content.size() >= 2)
        return content.substr(1, content.size() - 2);
    return content;
}

#else

// zxing-cpp 1.4 gives DataBar Expanded as "(01)…(10)…", as people read it;
// the element strings it stands for, with the group separator (0x1d) after
// each one of variable length that is not the last.
std::string elementStringsOf(std::string_view readable)
{
    std::string elements;
    size_t at = 0;
    while (at < readable.size() && readable[at] == '(') {
        const size_t close = readable.find(')', at);
        if (close == std::string_view::npos)
            return std::string(readable);
        const std::string_view identifier = readable.substr(at + 1, close - at - 1);
        const size_t next = readable.find('(', close);
        const std::string_view data = readable.substr(close + 1, next == std::string_view::npos ? next : next - close - 1);
        elements.append(identifier).append(data);
        if (next != std::string_view::npos && !hasPredefinedLength(identifier))
            elements.push_back('\x1d');
        at = next == std::string_view::npos ? readable.size() : next;
    }
    return at == readable.size() ? elements : std::string(readable);
}

#endif

} // namespace

ReaderOptions makeReaderOptions(ZXing::BarcodeFormats formats)
{
    ReaderOptions options;
    options.setFormats(formats);
    options.setTryHarder(true);
    options.setTryRotate(true);
    setReaderTryInvert(options, true);
    options.setTryDownscale(true);
    options.setIsPure(false);
    options.setTryCode39ExtendedMode(false);
#if ZXING_VERSION_MAJOR >= 2
    // Check digits are never validated, and Codabar's start and stop
    // characters are taken off by contentText and contentBytes.
    options.setTextMode(ZXing::TextMode::HRI);
#else
    options.setValidateCode39CheckSum(false);
    options.setValidateITFCheckSum(false);
    options.setReturnCodabarStartEnd(false);
#endif
    options.setReturnErrors(false);
    options.setDownscaleFactor(3);
    options.setDownscaleThreshold(500);
    options.setMinLineCount(2);
    options.setMaxNumberOfSymbols(255);
    options.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
    options.setBinarizer(ZXing::Binarizer::LocalAverage);
    setReaderCharacterSet(options, {});
    return options;
}

void setReaderTryInvert(ReaderOptions &options, bool tryInvert)
{
#if ZXING_VERSION_MAJOR >= 2
    options.setTryInvert(tryInvert);
#else
    (void)options;
    (void)tryInvert;
#endif
}

void setReaderCharacterSet(ReaderOptions &options, std::string_view name)
{
#if ZXING_VERSION_MAJOR >= 2
    options.setCharacterSet(name.empty() ? ZXing::CharacterSet::Unknown : ZXing::CharacterSetFromString(name));
#else
    options.setCharacterSet(std::string(name));
#endif
}

bool readerGuessesCharacterSet(const ReaderOptions &options)
{
#if ZXING_VERSION_MAJOR >= 2
    return options.characterSet() == ZXing::CharacterSet::Unknown;
#else
    return options.characterSet().empty();
#endif
}

bool isTextContent(const ReaderResult &result)
{
#if ZXING_VERSION_MAJOR < 2
    // Always GS1 element strings, though 1.4 calls them text.
    if (result.format() == ZXing::BarcodeFormat::DataBar || result.format() == ZXing::BarcodeFormat::DataBarExpanded)
        return false;
#endif
    return result.contentType() == ZXing::ContentType::Text;
}

std::string contentText(const ReaderResult &result)
{
#if ZXING_VERSION_MAJOR >= 2
    if (result.format() == ZXing::BarcodeFormat::Codabar)
        return withoutCodabarStartStop(result.text());
#endif
    return result.text();
}

std::string contentBytes(const ReaderResult &result)
{
#if ZXING_VERSION_MAJOR >= 2
    if (result.format() == ZXing::BarcodeFormat::Codabar)
        return withoutCodabarStartStop(bytesOf(result));
#else
    // The GTIN of a DataBar symbol, which 1.4 gives without its identifier.
    if (result.format() == ZXing::BarcodeFormat::DataBar)
        return "01" + bytesOf(result);
    if (result.format() == ZXing::BarcodeFormat::DataBarExpanded)
        return elementStringsOf(result.text());
#endif
    return bytesOf(result);
}

namespace {

// zxing-cpp 2's DataBar reader joins any left and right half whose check
// values agree, from wherever in the picture it read them: in plain sensor
// noise such a pair turns up every few hundred rows, each half seen on a
// single row and the two far apart. A real symbol is crossed by many rows,
// so that one of its halves is seen again, or, where it is small or tilted
// enough to be read once, its halves lie as a symbol's do. zxing-cpp 1.4
// reports no such pairs, and where the comparison of its results is unsafe
// it stops at the first row that completes a symbol.
constexpr int dataBarLineCountOfOneRead = ZXING_VERSION_MAJOR >= 2 ? 2 : 0;

// A DataBar symbol read once on each half reports the row segment of each,
// the left half's as its first two corners and the right half's as its last
// two, right to left. Of a symbol of one row they lie end to end along the
// rows (its halves are equally wide); of a stacked symbol the right half
// lies just below the left one, as wide and not shifted along the row.
bool halvesLieAsInOneSymbol(const ZXing::Position &position)
{
    using ZXing::PointF;
    const PointF left = PointF(position[1]) - PointF(position[0]);
    const PointF right = PointF(position[2]) - PointF(position[3]);
    const double width = ZXing::length(left);
    if (width < 1 || ZXing::length(right) < 1)
        return false;
    const double widthRatio = ZXing::length(right) / width;
    const double cosine = ZXing::dot(left, right) / (width * ZXing::length(right));
    if (widthRatio < 0.98 || widthRatio > 1.02 || cosine < 0.99)
        return false;
    // From the middle of the left half's segment to that of the right one,
    // in widths of a half, along the row and across it (positive is down the
    // symbol).
    const PointF shift = 0.5 * (PointF(position[2]) + PointF(position[3]) - PointF(position[0]) - PointF(position[1]));
    const double along = ZXing::dot(shift, left) / (width * width);
    const double across = ZXing::cross(left, shift) / (width * width);
    const bool endToEnd = std::abs(along - 1.0) <= 0.04 && std::abs(across) <= 0.25;
    const bool stacked = std::abs(along) <= 0.025 && across > 0.0 && across <= 0.9;
    return endToEnd || stacked;
}

bool isPlausibleDataBar(const ReaderResult &result)
{
    return result.lineCount() > dataBarLineCountOfOneRead || halvesLieAsInOneSymbol(result.position());
}

} // namespace

bool isPlausible(const ReaderResult &result)
{
    if (!result.isValid())
        return false;
    switch (result.format()) {
    case ZXing::BarcodeFormat::DataBar:
        return isPlausibleDataBar(result) && isWellFormedElementString(contentBytes(result));
    case ZXing::BarcodeFormat::DataBarExpanded:
        return isWellFormedElementString(contentBytes(result));
    default:
        return true;
    }
}

void incrementLineCount(ReaderResult &result)
{
#if ZXING_VERSION_MAJOR >= 2
    IncrementLineCount(result);
#else
    result.incrementLineCount();
#endif
}

void luminanceRow(const ZXing::ImageView &view, int y, uint8_t *out)
{
    const uint8_t *pixel = view.data(0, y);
    const int step = view.pixStride();
    const ZXing::ImageFormat format = view.format();
    if (format == ZXing::ImageFormat::Lum) {
        if (step == 1) {
            std::memcpy(out, pixel, size_t(view.width()));
            return;
        }
        for (int x = 0; x < view.width(); ++x, pixel += step)
            out[x] = pixel[0];
        return;
    }
    const int red = ZXing::RedIndex(format);
    const int green = ZXing::GreenIndex(format);
    const int blue = ZXing::BlueIndex(format);
    for (int x = 0; x < view.width(); ++x, pixel += step)
        out[x] = ZXing::RGBToLum(pixel[red], pixel[green], pixel[blue]);
}

} // namespace Zebrant
