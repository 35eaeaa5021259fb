// Fuzzes ImageScanner::scan on images of every QImage format, size and row
// padding, held by Qt or by a buffer of the caller's.
//
// Input layout (bytes missing at the end read as zero):
//   0      QImage format, byte % NImageFormats (Format_Invalid included)
//   1      flags (Flag below)
//   2-7    width and height, each a selector byte and 16 bits (pictureSide)
//   8      row padding in bytes for images on a caller's buffer
//   9      colour table length for indexed and mono images (0: none)
//   10-11  formats sought (Format::BarcodeFormats)
//   12-    pixel bytes, repeated to fill every row; with the Tiled flag,
//          the tile's row length in bytes less one, its row count less one,
//          then its bytes row by row (ZebrantFuzz::Tile)
//
// Sides are capped at a million pixels in all, or with the LargeShapes flag
// at ZebrantFuzz::maximumLargeFuzzPixels, so that tall, wide and large
// pictures, striped or chequered by a tile, reach the reader; a read that
// stalls on one shows as the fuzzer's timeout. Large pictures are scanned
// once whatever ScanTwice says, which keeps each execution within its time.
//
// A caller's buffer holds exactly bytesPerLine × height bytes, so that the
// address sanitizer catches a read beyond the last row. Besides the
// sanitizers, the target checks what scan promises: the image is left as it
// was, a result names one of the formats sought, a null image gives nothing,
// and scanning is deterministic.

#include "fuzzcheck.h"
#include "fuzzinput.h"

#include <Zebrant/imagescanner.h>

#include <QtCore/QByteArray>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
namespace ImageScanFuzz {

using ZebrantFuzz::Input;
using Zebrant::Format::BarcodeFormats;

enum Flag : uint8_t {
    StorageMask = 0x03, // Storage below
    PaddingOnes = 0x04, // padding bytes are 0xff, else 0x00
    ScanTwice = 0x08, // a second scan must give the same result
    DescendingColours = 0x10, // the colour table runs from white to black
    Tiled = 0x20, // the pixel bytes describe a tile that paints the picture
    LargeShapes = 0x40, // pictures up to the large cap (see the input layout)
};


enum Storage : uint8_t {
    QtOwned = 0, // QImage(width, height, format), rows aligned by Qt
    CallerBuffer = 1, // QImage(uchar *, ..., bytesPerLine, format)
    ReadOnlyCallerBuffer = 2, // QImage(const uchar *, ...)
    RowsTooShort = 3, // a caller's buffer with bytesPerLine below one row: Qt refuses it
};

struct Picture
{
    QImage image;
    std::vector<uint8_t> buffer; // the caller's bytes behind `image`, when it has any
};

qsizetype minimumBytesPerLine(int width, QImage::Format format)
{
    const int depth = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qsizetype(width) * depth + 7) / 8;
}

// Gray levels spread over `count` entries, black first unless descending.
QList<QRgb> colourTable(int count, bool descending)
{
    QList<QRgb> table;
    for (int i = 0; i < count; ++i) {
        const int step = count > 1 ? i * 255 / (count - 1) : 0;
        const int gray = descending ? 255 - step : step;
        table.append(qRgb(gray, gray, gray));
    }
    return table;
}

// The pixel bytes of the input: repeated from row to row, or a tile.
struct Pixels
{
    QByteArray bytes;
    std::optional<ZebrantFuzz::Tile> tile;
};

void fillRows(uchar *bits, qsizetype bytesPerLine, qsizetype rowBytes, int height, const Pixels &pixels,
              uint8_t padding)
{
    rowBytes = std::min(rowBytes, bytesPerLine);
    qsizetype phase = 0;
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + qsizetype(y) * bytesPerLine;
        if (pixels.tile)
            pixels.tile->fillRow(row, rowBytes, y);
        else
            ZebrantFuzz::fillRepeated(row, rowBytes, pixels.bytes, phase);
        std::memset(row + rowBytes, padding, size_t(bytesPerLine - rowBytes));
    }
}


Pixels readPixels(Input &in, uint8_t flags)
{
    Pixels pixels;
    if (flags & Tiled) {
        const int rowBytes = in.byte() + 1;
        const int rows = in.byte() + 1;
        pixels.tile.emplace(in.rest(), rowBytes, rows);
    } else {
        pixels.bytes = in.rest();
    }
    return pixels;
}

Picture makePicture(QImage::Format format, QSize size, Storage storage, qsizetype padding, const Pixels &pixels,
                    uint8_t paddingByte)
{
    Picture picture;
    const qsizetype rowBytes = minimumBytesPerLine(size.width(), format);
    if (storage == QtOwned) {
        picture.image = QImage(size, format);
        if (!picture.image.isNull())
            fillRows(picture.image.bits(), picture.image.bytesPerLine(), rowBytes, size.height(), pixels,
                     paddingByte);
        return picture;
    }
    const qsizetype bytesPerLine = storage == RowsTooShort ? rowBytes - 1 - padding : rowBytes + padding;
    if (bytesPerLine > 0 && size.height() > 0) {
        picture.buffer.resize(size_t(bytesPerLine * size.height()));
        fillRows(picture.buffer.data(), bytesPerLine, rowBytes, size.height(), pixels, paddingByte);
    }
    uchar *bits = picture.buffer.empty() ? nullptr : picture.buffer.data();
    if (storage == ReadOnlyCallerBuffer)
        picture.image = QImage(static_cast<const uchar *>(bits), size.width(), size.height(), bytesPerLine, format);
    else
        picture.image = QImage(bits, size.width(), size.height(), bytesPerLine, format);
    if (storage == RowsTooShort)
        ZEBRANT_FUZZ_CHECK(picture.image.isNull());
    return picture;
}

void checkResult(const Zebrant::ScanResult &result, const QImage &image, BarcodeFormats sought)
{
    if (!result.hasContent()) {
        ZEBRANT_FUZZ_CHECK(result == Zebrant::ScanResult());
        return;
    }
    ZEBRANT_FUZZ_CHECK(!image.isNull());
    const int format = int(result.format());
    ZEBRANT_FUZZ_CHECK(format != 0 && (format & (format - 1)) == 0);
    if (sought != Zebrant::Format::NoFormat)
        ZEBRANT_FUZZ_CHECK(sought.testFlag(result.format()));
    ZEBRANT_FUZZ_CHECK(result.hasText() != result.hasBinaryData());
}

QByteArray imageBytes(const QImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
}

} // namespace ImageScanFuzz
} // namespace

// The unit tests include this file with another entry name to replay the
// reproducers of past findings (tests/scanner/tst_scannerfuzzreproducers.cpp).
#ifndef ZEBRANT_FUZZ_IMAGESCANNER_ENTRY
#define ZEBRANT_FUZZ_IMAGESCANNER_ENTRY LLVMFuzzerTestOneInput
#endif

extern "C" int ZEBRANT_FUZZ_IMAGESCANNER_ENTRY(const uint8_t *data, size_t size)
{
    using namespace ImageScanFuzz;
    Input in(data, size);
    const auto format = QImage::Format(in.byte() % QImage::NImageFormats);
    const uint8_t flags = in.byte();
    const QSize pictureSize = ZebrantFuzz::pictureSize(
        in, flags & LargeShapes ? ZebrantFuzz::maximumLargeFuzzPixels : ZebrantFuzz::maximumFuzzPixels);
    const qsizetype padding = in.byte();
    const int colours = in.byte();
    const BarcodeFormats sought = BarcodeFormats::fromInt(in.word());
    const Pixels pixels = readPixels(in, flags);

    Picture picture = makePicture(format, pictureSize, Storage(flags & StorageMask), padding, pixels,
                                  flags & PaddingOnes ? 0xff : 0x00);
    if (colours > 0 && !picture.image.isNull())
        picture.image.setColorTable(colourTable(colours, flags & DescendingColours));
    const QImage &image = picture.image;
    const QByteArray before = imageBytes(image);
    const qint64 cacheKey = image.cacheKey();

    const Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image, sought);
    checkResult(result, image, sought);
    ZEBRANT_FUZZ_CHECK(image.cacheKey() == cacheKey);
    ZEBRANT_FUZZ_CHECK(imageBytes(image) == before);
    if ((flags & ScanTwice) && !(flags & LargeShapes))
        ZEBRANT_FUZZ_CHECK(Zebrant::ImageScanner::scan(image, sought) == result);
    return 0;
}
