#include "zxingadapter.h"

#include <cstring>

#include <ZXing/Content.h>

#include <array>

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

// The application identifiers whose data has a fixed length, by their first
// two digits, so that no group separator follows them: every other element
// string but the last ends with one.
constexpr std::array<std::string_view, 22> fixedLengthIdentifierPrefixes = {
    "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41",
};

bool hasFixedLength(std::string_view identifier)
{
    for (std::string_view prefix : fixedLengthIdentifierPrefixes) {
        if (identifier.substr(0, 2) == prefix)
            return true;
    }
    return false;
}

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
        if (next != std::string_view::npos && !hasFixedLength(identifier))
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
