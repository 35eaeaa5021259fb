#include "formatconversion.h"

#include <iterator>

namespace Zebrant {

namespace {

struct FormatPair
{
    ZXing::BarcodeFormat reader;
    Format::BarcodeFormat zebrant;
};

// Although the reader's values coincide with ours, every conversion walks this
// table, so that a reader release renumbering its formats cannot leak through.
constexpr FormatPair formatTable[] = {
    {ZXing::BarcodeFormat::None, Format::NoFormat},
    {ZXing::BarcodeFormat::Aztec, Format::Aztec},
    {ZXing::BarcodeFormat::Codabar, Format::Codabar},
    {ZXing::BarcodeFormat::Code39, Format::Code39},
    {ZXing::BarcodeFormat::Code93, Format::Code93},
    {ZXing::BarcodeFormat::Code128, Format::Code128},
    {ZXing::BarcodeFormat::DataBar, Format::DataBar},
    {ZXing::BarcodeFormat::DataBarExpanded, Format::DataBarExpanded},
    {ZXing::BarcodeFormat::DataMatrix, Format::DataMatrix},
    {ZXing::BarcodeFormat::EAN8, Format::EAN8},
    {ZXing::BarcodeFormat::EAN13, Format::EAN13},
    {ZXing::BarcodeFormat::ITF, Format::ITF},
    {ZXing::BarcodeFormat::MaxiCode, Format::MaxiCode},
    {ZXing::BarcodeFormat::PDF417, Format::PDF417},
    {ZXing::BarcodeFormat::QRCode, Format::QRCode},
    // QRCode stands for the whole family: asking for it reads Micro QR Codes
    // too, and a Micro QR Code found is reported as one.
    {ZXing::BarcodeFormat::MicroQRCode, Format::QRCode},
    {ZXing::BarcodeFormat::UPCA, Format::UPCA},
    {ZXing::BarcodeFormat::UPCE, Format::UPCE},
};
static_assert(std::size(formatTable) == 18, "NoFormat, the sixteen scannable formats and Micro QR Code");

} // namespace

ZXing::BarcodeFormats formatsToZXing(Format::BarcodeFormats formats)
{
    if (!formats)
        return ZXing::BarcodeFormat::Any;
    ZXing::BarcodeFormats readerFormats;
    for (const FormatPair &pair : formatTable) {
        if (formats.testAnyFlag(pair.zebrant))
            readerFormats |= pair.reader;
    }
    return readerFormats;
}

Format::BarcodeFormat formatFromZXing(ZXing::BarcodeFormat format)
{
    for (const FormatPair &pair : formatTable) {
        if (pair.reader == format)
            return pair.zebrant;
    }
    return Format::NoFormat;
}

} // namespace Zebrant
