/*
 * Makes test frames in two steps: zebrantPicture draws a symbol on a white image and notes where
 * it lies, and frameFromPicture writes that image into a mapped QVideoFrame. For each pixel it
 * takes the size from bytesPerPixel to check that the pixel fits and lets writePixel store it, so
 * those two switches must agree. The picture goes into plane 0 alone, and JPEG frames take an
 * encoded image in place of pixels. The noise is seeded with the format, so the same picture and
 * format give the same bytes again.
 */
#ifndef ZEBRANT_TESTS_VIDEOFRAMES_H
#define ZEBRANT_TESTS_VIDEOFRAMES_H

// Video frames built in memory from pictures of symbols drawn by libZebrant,
// in every pixel layout a QVideoFrame can hold.

#include "symbolpictures.h"

#include <Zebrant/barcode.h>

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>

#include <cstring>
#include <iterator>

namespace ZebrantTest {

// The name labels the format's row in a test table. It points to a string literal, so nothing has
// to free it.
struct NamedPixelFormat
{
    QVideoFrameFormat::PixelFormat format;
    const char *name;
};

// Every pixel format of Qt 6.4, in the order of the enumeration.
constexpr NamedPixelFormat allPixelFormats[] = {
    {QVideoFrameFormat::Format_Invalid, "Format_Invalid"},
    {QVideoFrameFormat::Format_ARGB8888, "Format_ARGB8888"},
    {QVideoFrameFormat::Format_ARGB8888_Premultiplied, "Format_ARGB8888_Premultiplied"},
    {QVideoFrameFormat::Format_XRGB8888, "Format_XRGB8888"},
    {QVideoFrameFormat::Format_BGRA8888, "Format_BGRA8888"},
    {QVideoFrameFormat::Format_BGRA8888_Premultiplied, "Format_BGRA8888_Premultiplied"},
    {QVideoFrameFormat::Format_BGRX8888, "Format_BGRX8888"},
    {QVideoFrameFormat::Format_ABGR8888, "Format_ABGR8888"},
    {QVideoFrameFormat::Format_XBGR8888, "Format_XBGR8888"},
    {QVideoFrameFormat::Format_RGBA8888, "Format_RGBA8888"},
    {QVideoFrameFormat::Format_RGBX8888, "Format_RGBX8888"},
    {QVideoFrameFormat::Format_AYUV, "Format_AYUV"},
    {QVideoFrameFormat::Format_AYUV_Premultiplied, "Format_AYUV_Premultiplied"},
    {QVideoFrameFormat::Format_YUV420P, "Format_YUV420P"},
    {QVideoFrameFormat::Format_YUV422P, "Format_YUV422P"},
    {QVideoFrameFormat::Format_YV12, "Format_YV12"},
    {QVideoFrameFormat::Format_UYVY, "Format_UYVY"},
    {QVideoFrameFormat::Format_YUYV, "Format_YUYV"},
    {QVideoFrameFormat::Format_NV12, "Format_NV12"},
    {QVideoFrameFormat::Format_NV21, "Format_NV21"},
    {QVideoFrameFormat::Format_IMC1, "Format_IMC1"},
    {QVideoFrameFormat::Format_IMC2, "Format_IMC2"},
    {QVideoFrameFormat::Format_IMC3, "Format_IMC3"},
    {QVideoFrameFormat::Format_IMC4, "Format_IMC4"},
    {QVideoFrameFormat::Format_Y8, "Format_Y8"},
    {QVideoFrameFormat::Format_Y16, "Format_Y16"},
    {QVideoFrameFormat::Format_P010, "Format_P010"},
    {QVideoFrameFormat::Format_P016, "Format_P016"},
    {QVideoFrameFormat::Format_SamplerExternalOES, "Format_SamplerExternalOES"},
    {QVideoFrameFormat::Format_Jpeg, "Format_Jpeg"},
    {QVideoFrameFormat::Format_SamplerRect, "Format_SamplerRect"},
    {QVideoFrameFormat::Format_YUV420P10, "Format_YUV420P10"},
};
// NPixelFormats ends the enumeration and so equals the number of formats before it. A new format
// needs a row above and a case in writePixel, and one in bytesPerPixel unless its pixels take four
// bytes.
static_assert(std::size(allPixelFormats) == QVideoFrameFormat::NPixelFormats, "a format was added to Qt");

// A symbol drawn by libZebrant at `scale` pixels per module (`linearHeight`
// pixels tall for linear symbols), quiet zone included, at `offset` on a
// white ground.
inline SymbolPicture zebrantPicture(Zebrant::BarcodeType type, const QString &content, const QSize &groundSize,
                                    const QPoint &offset, int scale = 3, int linearHeight = 60)
{
    // The type has to be one that create() can make, as the result is dereferenced at once.
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setData(content);
    const QSizeF minimum = barcode->minimumSize();
    // Linear symbols have no height of their own in modules, so linearHeight is taken as pixels
    // and not scaled. A square symbol with a minimum of 29 by 29 becomes 87 by 87 at scale 3.
    const bool linear = barcode->dimensions() == Zebrant::Barcode::OneDimension;
    const QImage symbol =
        barcode->toImage(QSizeF(minimum.width() * scale, linear ? linearHeight : minimum.height() * scale));
    SymbolPicture picture;
    picture.image = QImage(groundSize, QImage::Format_RGB32);
    picture.image.fill(Qt::white);
    // Uses the size of the image that came back, not the size asked for, so rounding cannot make
    // the two differ. A symbol too large for the ground is clipped when drawn, yet this rectangle
    // keeps its full size.
    picture.symbolRect = QRect(offset, symbol.size());
    QPainter painter(&picture.image);
    painter.drawImage(offset, symbol);
    return picture;
}

// Noise for the bytes of a sample that carry no picture: a reader that takes
// them for pixels sees garbage.
inline quint8 noiseByte(QRandomGenerator &noise)
{
    // The bound is exclusive, which gives 0 to 255.
    return quint8(noise.bounded(256));
}

inline void putLittleEndian16(uchar *at, quint16 value)
{
    // Storing single bytes works on hosts of either byte order and at odd addresses. 0x1234 is
    // stored as 34 12.
    at[0] = uchar(value & 0xff);
    at[1] = uchar(value >> 8);
}

// One pixel of plane 0 in `format`; false for formats without such pixels.
inline bool writePixel(QVideoFrameFormat::PixelFormat format, uchar *row, int x, QRgb colour, uchar luma,
                       QRandomGenerator &noise)
{
    const uchar r = uchar(qRed(colour)), g = uchar(qGreen(colour)), b = uchar(qBlue(colour));
    uchar *pixel4 = row + 4 * x;
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        // Alpha is fully opaque, and premultiplying by it changes no colour; that is why plain,
        // premultiplied and X layouts can share a case, here and below.
        pixel4[0] = 0xff, pixel4[1] = r, pixel4[2] = g, pixel4[3] = b;
        return true;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        pixel4[0] = b, pixel4[1] = g, pixel4[2] = r, pixel4[3] = 0xff;
        return true;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        pixel4[0] = 0xff, pixel4[1] = b, pixel4[2] = g, pixel4[3] = r;
        return true;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        pixel4[0] = r, pixel4[1] = g, pixel4[2] = b, pixel4[3] = 0xff;
        return true;
    case QVideoFrameFormat::Format_AYUV:
    case QVideoFrameFormat::Format_AYUV_Premultiplied:
        // 0x80 is the zero point of both chroma samples, so the pixel is a pure gray and only the
        // luminance carries the picture.
        pixel4[0] = 0xff, pixel4[1] = luma, pixel4[2] = 0x80, pixel4[3] = 0x80;
        return true;
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        // In these layouts plane 0 is luminance alone, one byte a pixel; what chroma there is gets
        // filled in by frameFromPicture.
        row[x] = luma;
        return true;
    case QVideoFrameFormat::Format_UYVY:
        // The first byte is U for even pixels and V for odd ones. Both are neutral here, so they
        // need not be told apart.
        row[2 * x] = 0x80, row[2 * x + 1] = luma;
        return true;
    case QVideoFrameFormat::Format_YUYV:
        row[2 * x] = luma, row[2 * x + 1] = 0x80;
        return true;
    case QVideoFrameFormat::Format_Y16:
    case QVideoFrameFormat::Format_P016:
        // Luminance 0x12 with noise 0xab gives 0x12ab, stored as ab 12. A reader that takes the
        // first byte for the pixel gets the noise.
        putLittleEndian16(row + 2 * x, quint16(luma << 8 | noiseByte(noise)));
        return true;
    // Luminance 0xff with noise 0x7f gives 0xff40.
    case QVideoFrameFormat::Format_P010:
        // Ten bits at the top, the lowest six zero.
        putLittleEndian16(row + 2 * x, quint16(luma << 8 | (noiseByte(noise) & 0xc0)));
        return true;
    // Luminance 0xff with noise 0x02 gives 0x3fe, stored as fe 03, so here neither byte alone is
    // the luminance.
    case QVideoFrameFormat::Format_YUV420P10:
        // Ten bits at the bottom: two bits of the high byte and all of the low one.
        putLittleEndian16(row + 2 * x, quint16(luma << 2 | (noiseByte(noise) & 0x03)));
        return true;
    // The invalid format, JPEG and the two sampler formats end here with nothing written.
    default:
        return false;
    }
}

// Counts plane 0 only: NV12 gives 1, although its chroma plane takes further bytes.
inline int bytesPerPixel(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_UYVY:
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_Y16:
    case QVideoFrameFormat::Format_P010:
    case QVideoFrameFormat::Format_P016:
    case QVideoFrameFormat::Format_YUV420P10:
        return 2;
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        return 1;
    // Right for the 32-bit layouts. Formats without pixels get 4 as well, but frameFromPicture
    // returns before asking for them.
    default:
        return 4;
    }
}

inline QByteArray jpegBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 100 is the highest quality, yet JPEG remains lossy: a reader gets colours close to black and
    // white, not exactly those drawn.
    picture.save(&buffer, "JPG", 100);
    return bytes;
}

// The picture stored in a frame of Qt's own memory layout for `format`, with
// neutral chroma. Samples that do not fit into the plane Qt allocated are left
// out. Formats without bytes in memory give the frame Qt makes of them.
inline QVideoFrame frameFromPicture(const QImage &picture, QVideoFrameFormat::PixelFormat format,
                                    QVideoFrameFormat::Direction direction = QVideoFrameFormat::TopToBottom)
{
    QVideoFrameFormat frameFormat(picture.size(), format);
    // Only labels the frame. The rows below are written from the top of the picture for either
    // direction.
    frameFormat.setScanLineDirection(direction);
    QVideoFrame frame(frameFormat);
    if (!frame.map(QVideoFrame::WriteOnly))
        return frame;
    for (int plane = 1; plane < frame.planeCount(); ++plane)
        std::memset(frame.bits(plane), 0x80, size_t(frame.mappedBytes(plane)));
    uchar *const plane0 = frame.bits(0);
    const qsizetype plane0Size = frame.mappedBytes(0);
    if (format == QVideoFrameFormat::Format_Jpeg) {
        const QByteArray jpeg = jpegBytes(picture);
        // The plane's size is fixed before the picture is encoded. A shorter JPEG is followed by
        // zeros instead of uninitialised memory, and a longer one is cut at the end of the plane.
        std::memset(plane0, 0, size_t(plane0Size));
        std::memcpy(plane0, jpeg.constData(), size_t(qMin(plane0Size, jpeg.size())));
        frame.unmap();
        return frame;
    }
    // Both versions are needed: colours for the RGB layouts, gray for those with luminance. RGB32
    // also makes it valid to view a row as QRgb values below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int pixelBytes = bytesPerPixel(format);
    QRandomGenerator noise{quint32(format)};
    for (int y = 0; y < picture.height(); ++y) {
        // Steps by Qt's stride, not by the picture's width: with 256 bytes a row, row 2 starts at
        // 512 even if only 250 are used. Widening y first keeps the product out of int.
        const qsizetype rowStart = qsizetype(y) * frame.bytesPerLine(0);
        const auto *colours = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const uchar *lumas = gray.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            // The limit is the end of the plane, not of the row. If rows of 256 bytes get two-byte
            // samples, pixel 128 falls into the next row and is overwritten when that row is
            // written.
            if (rowStart + qsizetype(x + 1) * pixelBytes > plane0Size)
                break;
            writePixel(format, plane0 + rowStart, x, colours[x], lumas[x], noise);
        }
    }
    // A frame still mapped for writing could not be mapped for reading by whoever receives it.
    frame.unmap();
    return frame;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_VIDEOFRAMES_H
