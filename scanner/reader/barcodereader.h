#ifndef ZEBRANT_BARCODEREADER_H
#define ZEBRANT_BARCODEREADER_H

// The road from pixels to the zxing-cpp reader, shared by still images and
// video frames.

#include "format.h"

#include "zxingadapter.h"

#include <ZXing/ImageView.h>

#include <QtCore/QSysInfo>
#include <QtGui/QImage>

#include <utility>

namespace Zebrant {

// Where the reader finds the colour or luminance of a pixel.
struct ReaderLayout
{
    ZXing::ImageFormat format = ZXing::ImageFormat::None;
    int pixelStride = 0;
    int firstByteOffset = 0; // from the first byte of the buffer to that of the first pixel
};

// A native-endian 32-bit 0xAARRGGBB pixel: blue first in memory on
// little-endian machines, alpha first on big-endian ones.
constexpr ZXing::ImageFormat nativeArgb32Layout =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ReaderLayouts::BGRX : ReaderLayouts::XRGB;

// The high byte of a native-endian 16-bit sample.
constexpr int nativeHighByteOffset = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0;

enum class ImageReadPath {
    Refused,   // never read
    InPlace,   // handed to the reader as it is
    Converted, // read from an 8-bit grayscale copy
};

ZEBRANTSCANNER_AUTOTEST_EXPORT ImageReadPath imageReadPath(QImage::Format format);

// The layout of an image read in place; format None for every other image.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderLayout inPlaceLayout(QImage::Format format);

// A view of width × height pixels starting at the layout's first pixel; a row
// stride of 0 stands for tightly packed rows.
ZEBRANTSCANNER_AUTOTEST_EXPORT ZXing::ImageView makeReaderView(const uchar *buffer, int width, int height,
                                                               const ReaderLayout &layout, qsizetype rowStride);

// Bytes from the view's first pixel up to the end of its last one, which the
// buffer behind the view must hold.
ZEBRANTSCANNER_AUTOTEST_EXPORT qsizetype viewByteSpan(const ZXing::ImageView &view);

ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderOptions makeDecodeHints(Format::BarcodeFormats formats);

// ZXing::ReadBarcode with the reader's default of also trying the inverted
// image, which zxing-cpp 1.4 does not do itself. Never throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcode(const ZXing::ImageView &view, const ReaderOptions &hints);

ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcodeFromImage(const QImage &image, Format::BarcodeFormats formats);

// Every symbol the reader finds in the view and, as its later releases do, in
// the inverted view too (light modules on a dark ground): each symbol once, the
// plain view's first, at most hints.maxNumberOfSymbols() of them. Symbologies
// that zxing-cpp 1.4 reads one symbol of per picture are searched further
// (symbolsearch.h). Never throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readBarcodes(const ZXing::ImageView &view,
                                                           const ReaderOptions &hints);

// readBarcodes on the same view of an image that readBarcodeFromImage reads.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readBarcodesFromImage(const QImage &image,
                                                                    Format::BarcodeFormats formats);

// The 8-bit grayscale copy of an image the reader does not take as it is. An
// Indexed8 image without a colour table is grey by index: each index is its
// luminance.
ZEBRANTSCANNER_AUTOTEST_EXPORT QImage readerGrayscale(const QImage &image);

// Calls read with the reader's view of the image: its own pixels where the
// reader takes them as they are, otherwise those of a grayscale copy that lives
// until read returns. A refused image, or one too small for its view, gives
// the default value.
template <typename Read>
auto withReaderView(const QImage &image, Read read) -> decltype(read(std::declval<const ZXing::ImageView &>()))
{
    const ImageReadPath path = imageReadPath(image.format());
    if (path == ImageReadPath::Refused || image.isNull())
        return {};
    const QImage grayscale =
        path == ImageReadPath::Converted ? readerGrayscale(image) : QImage();
    const QImage &source = path == ImageReadPath::Converted ? grayscale : image;
    if (source.isNull())
        return {};
    const ReaderLayout layout = inPlaceLayout(source.format());
    const ZXing::ImageView view =
        makeReaderView(source.constBits(), source.width(), source.height(), layout, source.bytesPerLine());
    if (layout.firstByteOffset + viewByteSpan(view) > source.sizeInBytes())
        return {};
    return read(view);
}

} // namespace Zebrant

#endif // ZEBRANT_BARCODEREADER_H
