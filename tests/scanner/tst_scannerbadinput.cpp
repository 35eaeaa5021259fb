// Hostile pictures for the scanner: every image format and every pixel format
// in shapes no symbol fits in, images on buffers of the caller's with padded
// rows. Each row states its result: nothing found, an empty ScanResult, the
// picture left as it was. Nothing may crash, throw or read beyond a buffer
// (the sanitizer build checks the last).

#include "imageformats.h"
#include "scanresult_p.h"
#include "symbolpictures.h"
#include "videoframes.h"
#include "video/videoscannerframe.h"

#include <Zebrant/imagescanner.h>

#include <QtTest/QtTest>

#include <vector>

using namespace Zebrant;

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {

// Stripes of dark and light bytes: a picture that is not blank, with no symbol.
void paintStripes(uchar *row, qsizetype bytes)
{
    for (qsizetype i = 0; i < bytes; ++i)
        row[i] = (i / 3) % 2 ? 0xff : 0x00;
}

QImage stripedImage(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    if (image.isNull())
        return image;
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y)
        paintStripes(image.scanLine(y), image.bytesPerLine());
    return image;
}

struct Shape
{
    const char *name;
    QSize size;
};

// 100000 pixels in one row or one column: wider or taller than any picture a
// camera takes, still within Qt's limits for every format.
const Shape degenerateShapes[] = {
    {"1 x 1", QSize(1, 1)},
    {"100000 x 1", QSize(100000, 1)},
    {"1 x 100000", QSize(1, 100000)},
    {"0 x 10", QSize(0, 10)},
    {"10 x 0", QSize(10, 0)},
};

// Qt 6.4 divides by zero mapping a three-plane 4:2:0 frame one row tall; the
// scanner must not map one (and this test cannot paint one).
bool mappingFaultsInQt(QVideoFrameFormat::PixelFormat format, const QSize &size)
{
    return (format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12
            || format == QVideoFrameFormat::Format_YUV420P10)
        && size.height() == 1;
}

bool isEmptyResult(const ScanResult &result)
{
    return !result.hasContent() && result == ScanResult();
}

} // namespace

class tst_ScannerBadInput : public QObject
{
    Q_OBJECT

private slots:
    void nullImages_data();
    void nullImages();
    void degenerateImages_data();
    void degenerateImages();
    void paddedRowsOnACallersBuffer_data();
    void paddedRowsOnACallersBuffer();
    void degenerateFrames_data();
    void degenerateFrames();
};

void tst_ScannerBadInput::nullImages_data()
{
    QTest::addColumn<QImage>("image");

    QTest::newRow("default-constructed") << QImage();
    QTest::newRow("negative size") << QImage(-5, -5, QImage::Format_RGB32);
    QTest::newRow("no buffer") << QImage(static_cast<const uchar *>(nullptr), 10, 10, QImage::Format_Grayscale8);
    QTest::newRow("rows shorter than their pixels")
        << QImage(ZebrantTest::qrCodePicture(QStringLiteral("short rows")).image.constBits(), 100, 10, 99,
                  QImage::Format_Grayscale8);
}

void tst_ScannerBadInput::nullImages()
{
    QFETCH(QImage, image);

    QVERIFY(image.isNull());
    QVERIFY(isEmptyResult(ImageScanner::scan(image)));
    QVERIFY(isEmptyResult(ImageScanner::scan(image, Format::QRCode)));
}

void tst_ScannerBadInput::degenerateImages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");

    for (const Shape &shape : degenerateShapes) {
        for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats)
            QTest::addRow("%s %s", shape.name, named.name) << shape.size << named.format;
    }
}

// A symbol needs more than one row and one column of pixels; the reader is
// given these pictures all the same (they are not null) and finds nothing.
void tst_ScannerBadInput::degenerateImages()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);

    const QImage image = stripedImage(size, format);
    QCOMPARE(image.isNull(), size.isEmpty() || format == QImage::Format_Invalid);
    const QImage untouched = image.copy();
    QVERIFY(isEmptyResult(ImageScanner::scan(image)));
    QCOMPARE(image, untouched);
}

void tst_ScannerBadInput::paddedRowsOnACallersBuffer_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("found");

    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        if (named.format == QImage::Format_Invalid)
            continue;
        // Alpha8 holds no colours and is never read; the other formats keep the symbol.
        const bool found = named.format != QImage::Format_Alpha8;
        QTest::addRow("%s, 1 byte of padding", named.name) << named.format << 1 << found;
        QTest::addRow("%s, 13 bytes of padding", named.name) << named.format << 13 << found;
    }
}

// Rows that end at an odd byte and padding that holds noise: the reader steps
// over the padding and never reads past the last row's pixels, which end the
// buffer exactly.
void tst_ScannerBadInput::paddedRowsOnACallersBuffer()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, padding);
    QFETCH(bool, found);

    const QString text = QStringLiteral("padded rows");
    const QImage picture = ZebrantTest::qrCodePicture(text, 3, 12).image.convertToFormat(format);
    const qsizetype rowBytes = (qsizetype(picture.width()) * picture.depth() + 7) / 8;
    const qsizetype bytesPerLine = rowBytes + padding;
    std::vector<uchar> buffer(size_t(bytesPerLine * picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        uchar *row = buffer.data() + y * bytesPerLine;
        std::memcpy(row, picture.constScanLine(y), size_t(rowBytes));
        paintStripes(row + rowBytes, padding);
    }
    QImage image(buffer.data(), picture.width(), picture.height(), bytesPerLine, format);
    image.setColorTable(picture.colorTable());
    QCOMPARE(image.constBits(), buffer.data());

    const ScanResult result = ImageScanner::scan(image);
    QCOMPARE(result.hasContent(), found);
    if (found)
        QCOMPARE(result.text(), text);
    QCOMPARE(image.constBits(), buffer.data());
}

void tst_ScannerBadInput::degenerateFrames_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");

    for (const Shape &shape : degenerateShapes) {
        for (const ZebrantTest::NamedPixelFormat &named : ZebrantTest::allPixelFormats)
            QTest::addRow("%s %s", shape.name, named.name) << shape.size << named.format;
    }
}

// Frames of every layout in the same shapes, read in place, through a copy
// and through an image as the scanner's worker would: nothing is found and
// the frame is left unmapped.
void tst_ScannerBadInput::degenerateFrames()
{
    QFETCH(QSize, size);
    QFETCH(QVideoFrameFormat::PixelFormat, format);

    QVideoFrame frame{QVideoFrameFormat(size, format)};
    if (!mappingFaultsInQt(format, size) && frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < frame.planeCount(); ++plane)
            paintStripes(frame.bits(plane), frame.mappedBytes(plane));
        frame.unmap();
    }

    VideoScannerFrame inPlace(frame, false, {});
    QVERIFY(!readBarcodeFromFrame(inPlace).isValid());

    VideoScannerFrame copied(frame, false, {});
    QByteArray buffer;
    copied.map();
    copied.copyFrameData(buffer);
    copied.unmap();
    QVERIFY(!readBarcodeFromFrame(copied).isValid());

    if (frameReadPath(format) == FrameReadPath::ThroughImage) {
        VideoScannerFrame converted(frame, false, {});
        converted.convertToImage();
        QVERIFY(!readBarcodeFromFrame(converted).isValid());
    }
    QVERIFY(!frame.isMapped());
}

QTEST_MAIN(tst_ScannerBadInput)
#include "tst_scannerbadinput.moc"
