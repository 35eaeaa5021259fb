#include "zxingonedbarcode.h"

#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

namespace Zebrant {

namespace {

// Smaller than any symbol: the writer returns it unscaled, a single row of
// modules, which the frame stretches to the requested height.
constexpr int requestedWidth = 1;
constexpr int requestedHeight = 1;

} // namespace

template <ZXing::BarcodeFormat Format>
ZXingOneDBarcode<Format>::ZXingOneDBarcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

template <ZXing::BarcodeFormat Format>
QImage ZXingOneDBarcode<Format>::paintImage()
{
    return paintWriterSymbol(
            [this] {
                const ZXing::MultiFormatWriter writer(Format);
                return writer.encode(toWideString(data), requestedWidth, requestedHeight);
            },
            foreground, background);
}

template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;

} // namespace Zebrant
