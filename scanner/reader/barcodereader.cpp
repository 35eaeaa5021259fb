#include "barcodereader.h"

#include "formatconversion.h"
#include "readbudget.h"
#include "symbolsearch.h"

#include <ZXing/ReadBarcode.h>

#include <QtGui/QColorSpace>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Zebrant {

namespace {

// Light modules on a dark ground, as the reader's later releases try them:
// the luminance of every pixel, inverted, in a tightly packed copy.
std::vector<uint8_t> invertedLuminance(const ZXing::ImageView &view)
{
    std::vector<uint8_t> inverted(size_t(view.width()) * size_t(view.height()));
    for (int y = 0; y < view.height(); ++y)
        luminanceRow(view, y, inverted.data() + size_t(y) * size_t(view.width()));
    for (uint8_t &pixel : inverted)
        pixel = uint8_t(255 - pixel);
    return inverted;
}

// Qt converts pixels of 16 bits and more with loads of their width, 64-bit
// and floating-point ones too; on 32-bit ARM those fault at an address that
// is not a multiple of 4 or 8, even where the kernel fixes up plain loads.
// Pixels of whole bytes (8 and 24 bits) and of fewer bits are read bytewise.
quintptr loadAlignment(const QImage &image)
{
    const int depth = image.depth();
    if (depth < 16 || depth % 16 != 0)
        return 1;
    return std::min<quintptr>(quintptr(depth / 8), 8);
}

bool rowsAreAligned(const QImage &image)
{
    const quintptr alignment = loadAlignment(image);
    return reinterpret_cast<quintptr>(image.constBits()) % alignment == 0
        && quintptr(image.bytesPerLine()) % alignment == 0;
}

// A caller's buffer may start anywhere and its rows may have any length; Qt's
// own images are aligned for every load. A null image where the copy cannot
// be allocated.
QImage withAlignedRows(const QImage &image)
{
    if (rowsAreAligned(image))
        return image;
    QImage aligned(image.size(), image.format());
    if (aligned.isNull())
        return aligned;
    aligned.setColorSpace(image.colorSpace());
    const size_t rowBytes = size_t(image.width()) * size_t(image.depth() / 8);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(aligned.scanLine(y), image.constScanLine(y), rowBytes);
    return aligned;
}

} // namespace

ImageReadPath imageReadPath(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
    case QImage::Format_Alpha8:
        return ImageReadPath::Refused;
    default:
        break;
    }
    return inPlaceLayout(format).format == ZXing::ImageFormat::None ? ImageReadPath::Converted
                                                                     : ImageReadPath::InPlace;
}

QImage readerGrayscale(const QImage &image)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() > 0) {
        const QImage aligned = withAlignedRows(image);
        return aligned.isNull() ? aligned : aligned.convertToFormat(QImage::Format_Grayscale8);
    }
    // Qt's conversion leaves the pixels of such an image unwritten.
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(grey.scanLine(y), image.constScanLine(y), size_t(image.width()));
    return grey;
}

ReaderLayout inPlaceLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {nativeArgb32Layout, 4, 0};
    case QImage::Format_RGB888:
        return {ZXing::ImageFormat::RGB, 3, 0};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return {ReaderLayouts::RGBX, 4, 0};
    case QImage::Format_Grayscale8:
        return {ZXing::ImageFormat::Lum, 1, 0};
    case QImage::Format_Grayscale16:
        return {ZXing::ImageFormat::Lum, 2, nativeHighByteOffset};
    case QImage::Format_BGR888:
        return {ZXing::ImageFormat::BGR, 3, 0};
    default:
        return {};
    }
}

ZXing::ImageView makeReaderView(const uchar *buffer, int width, int height, const ReaderLayout &layout,
                                qsizetype rowStride)
{
    const int stride = rowStride > 0 ? int(rowStride) : width * layout.pixelStride;
    return makeImageView(buffer + layout.firstByteOffset, width, height, layout.format, stride,
                            layout.pixelStride);
}

qsizetype viewByteSpan(const ZXing::ImageView &view)
{
    if (view.width() <= 0 || view.height() <= 0)
        return 0;
    return qsizetype(view.height() - 1) * view.rowStride() + qsizetype(view.width() - 1) * view.pixStride()
        + ZXing::PixStride(view.format());
}

ReaderOptions makeDecodeHints(Format::BarcodeFormats formats)
{
    return makeReaderOptions(formatsToZXing(formats));
}

ReaderResult readBarcode(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (view.width() <= 0 || view.height() <= 0 || view.format() == ZXing::ImageFormat::None)
        return {};
    try {
        ReaderResult result = readBarcodeWithinBudget(view, hints);
        // zxing-cpp 2 tries the inverted image itself, but misses some that
        // this finds (a light EAN-13 in RGB888 pixels), so it stays a second chance.
        if (result.isValid())
            return result;
        const std::vector<uint8_t> inverted = invertedLuminance(view);
        ReaderResult invertedResult = readBarcodeWithinBudget(
            makeImageView(inverted.data(), view.width(), view.height(), ZXing::ImageFormat::Lum), hints);
        return invertedResult.isValid() ? invertedResult : result;
    } catch (...) {
        // Allocation failures inside the reader: nothing was found.
        return {};
    }
}

ReaderResult readBarcodeFromImage(const QImage &image, Format::BarcodeFormats formats)
{
    return withReaderView(image, [hints = makeDecodeHints(formats)](const ZXing::ImageView &view) {
        return readBarcode(view, hints);
    });
}

ReaderResults readBarcodes(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (view.width() <= 0 || view.height() <= 0 || view.format() == ZXing::ImageFormat::None)
        return {};
    ReaderResults results;
    try {
        appendNewSymbols(results, readBarcodesWithinBudget(view, hints), hints.maxNumberOfSymbols());
        // Unlike readBarcode, the inverted view is read even when the plain one
        // held symbols: a picture may show dark and light symbols side by side.
        // A reader that tries inverted pictures itself does so in every read.
        LuminanceCopy inverted{invertedLuminance(view), view.width(), view.height()};
        LuminanceCopy plain{inverted.pixels, view.width(), view.height()};
        for (uint8_t &pixel : plain.pixels)
            pixel = uint8_t(255 - pixel);
        // The plain copy holds the pixels that were just read.
        readUntilNothingNew(plain, hints, results, true);
        if (!readerTriesInverted)
            readUntilNothingNew(inverted, hints, results, false);
    } catch (...) {
        // Allocation failures inside the reader: what was found so far stands.
    }
    return results;
}

ReaderResults readBarcodesFromImage(const QImage &image, Format::BarcodeFormats formats)
{
    return withReaderView(image, [hints = makeDecodeHints(formats)](const ZXing::ImageView &view) {
        return readBarcodes(view, hints);
    });
}

} // namespace Zebrant
