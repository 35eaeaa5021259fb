#include "pdf417barcode.h"

#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

#include <algorithm>

namespace Zebrant {

namespace {

constexpr int quietZoneModules = 2;

// Smaller than any symbol, so that the writer returns it unscaled, one cell
// per module; wider than high, like the symbol, so that it stays lying.
constexpr int requestedWidth = 4;
constexpr int requestedHeight = 1;

// Bytes go out as they are. Text is left to the writer's default, which
// carries Latin-1 only; anything beyond it is sent as UTF-8 (behind an ECI),
// which the writer otherwise refuses.
ZXing::CharacterSet encodingFor(const QVariant &data, const std::wstring &contents)
{
    if (data.typeId() == QMetaType::QByteArray)
        return ZXing::CharacterSet::BINARY;
    const bool latin1 = std::all_of(contents.begin(), contents.end(),
                                    [](wchar_t codePoint) { return uint(codePoint) <= 0xff; });
    return latin1 ? ZXing::CharacterSet::Unknown : ZXing::CharacterSet::UTF8;
}

} // namespace

Pdf417Barcode::Pdf417Barcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

QImage Pdf417Barcode::paintImage()
{
    return paintWriterSymbol(
            [this] {
                const std::wstring contents = toWideString(data);
                ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
                writer.setEncoding(encodingFor(data, contents));
                writer.setMargin(quietZoneModules);
                return writer.encode(contents, requestedWidth, requestedHeight);
            },
            foreground, background);
}

QSizeF Pdf417Barcode::preferredSize(qreal devicePixelRatio) const
{
    // A ratio that is not a number counts as a high-density screen.
    const qreal factor = devicePixelRatio < 2 ? 2 : 1;
    return QSizeF(moduleImage.width() * factor, moduleImage.height() * factor);
}

} // namespace Zebrant
