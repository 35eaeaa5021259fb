/*
 * Checks how a VideoScannerFrame gives the reader the pixels of a QVideoFrame: mapped in place,
 * copied beforehand or converted to an image. The reading tests draw one QR symbol, wrap its frame
 * in a record, pass that to readBarcodeFromFrame and compare the outcome, often also checking that
 * the frame ends up unmapped and unchanged. QVideoFrame copies share their buffer, so a mapping
 * made through the record shows on the test's own frame. The copy tests keep to the order map,
 * copyFrameData, unmap, and read last, while the record points into a buffer the test owns. The
 * narrowing of ten-bit samples is tested directly on byte arrays.
 */
#include "scanresult_p.h"
#include "videoframes.h"
#include "video/videoscannerframe.h"

#include <QtTest/QtTest>

#include <cstring>

using namespace Zebrant;
using ZebrantTest::SymbolPicture;

// Lets the pixel format be a column type in the test tables, for addColumn and QFETCH.
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {

const QString frameText = QStringLiteral("Zebrant video frame");

// 250 pixels wide: Qt pads the rows of most layouts, so strides are stepped over.
SymbolPicture framePicture()
{
    return ZebrantTest::zebrantPicture(BarcodeType::QRCode, frameText, QSize(250, 200), QPoint(60, 40));
}

// Allows the reader one pixel of error on each side, but wants the centre inside the symbol as
// drawn. For a symbol whose left edge is at x = 60, a found left edge of 59 passes and 58 fails.
bool liesWithin(const QRect &found, const QRect &drawn)
{
    return drawn.adjusted(-1, -1, 1, 1).contains(found) && drawn.contains(found.center());
}

// The identity transform leaves positions in the frame's stored pixels, so that they can be
// compared with symbolRect.
ScanResult scanResultOf(VideoScannerFrame &frame)
{
    return ScanResultPrivate::fromZXingResult(readBarcodeFromFrame(frame), QTransform());
}

// Returns the stored bytes of plane 0, row padding included. The QByteArray is a deep copy made
// while the frame is mapped, so it stays valid after unmap. The frame must not be mapped for
// writing by someone else when this is called.
QByteArray plane0Bytes(const QVideoFrame &frame)
{
    // map() is not const; the local handle shares the caller's buffer and can map it.
    QVideoFrame mapped = frame;
    mapped.map(QVideoFrame::ReadOnly);
    const QByteArray bytes(reinterpret_cast<const char *>(mapped.bits(0)), mapped.mappedBytes(0));
    mapped.unmap();
    return bytes;
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which then runs once for
// each row.
class tst_VideoScannerFrame : public QObject
{
    Q_OBJECT

private slots:
    void everyPixelFormat_data();
    void everyPixelFormat();
    void invalidPixelFormatIsNotRead();
    void defaultRecord();
    void registeredUnderItsName();
    void memoryFramesNeedNoCopy_data();
    void memoryFramesNeedNoCopy();
    void tenBitSamplesNarrowToTheirHighEightBits();
    void tenBitBufferKeepsItsAllocation();
    void bottomToTopFrameIsReadAsStored();
    void frameThatCannotBeMappedIsNotRead();
    void jpegImageMadeBeforehandIsNotMadeAgain();
    void copyOfAMappedFrame_data();
    void copyOfAMappedFrame();
    void copyBufferIsReused();
    void sharedCopyBufferIsDetached();
    void copyOfAnUnmappedFrameIsEmpty();
    void copyShorterThanItsRowsIsNotRead();
};

namespace {

// Qt 6.4 gives YUV420P10 memory frames one byte per sample, so the 16-bit
// samples of a row do not fit in it; Qt 6.8 gives them two.
bool memoryFramesHoldTenBitRows()
{
    // The 64 pixels of a row need 128 bytes as 16-bit samples; a row of 64 bytes would mean one
    // byte per sample. A frame that cannot be mapped counts as too narrow.
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 16), QVideoFrameFormat::Format_YUV420P10));
    if (!frame.map(QVideoFrame::ReadOnly))
        return false;
    const bool wide = frame.bytesPerLine(0) >= 2 * frame.width();
    frame.unmap();
    return wide;
}

} // namespace

// Formats without a case of their own are expected to be read, so one added to allPixelFormats
// fails the test until it can be read or is given a case here.
void tst_VideoScannerFrame::everyPixelFormat_data()
{
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
    QTest::addColumn<bool>("found");

    for (const ZebrantTest::NamedPixelFormat &named : ZebrantTest::allPixelFormats) {
        switch (named.format) {
        case QVideoFrameFormat::Format_Invalid:
        case QVideoFrameFormat::Format_SamplerExternalOES: // no bytes in memory: Qt makes an invalid frame
        case QVideoFrameFormat::Format_SamplerRect:
            QTest::newRow(named.name) << named.format << false;
            break;
        case QVideoFrameFormat::Format_YUV420P10:
            // Rows too short for their samples are not read; a decoded video
            // holds them whole (tst_mediaplayer).
            if (memoryFramesHoldTenBitRows())
                QTest::newRow(named.name) << named.format << true;
            else
                QTest::newRow("Format_YUV420P10, rows too short for its samples") << named.format << false;
            break;
        default:
            QTest::newRow(named.name) << named.format << true;
            break;
        }
    }
}

// The same symbol in every layout. The low bytes of 16-bit samples hold
// noise: read as pixels of their own they would spoil the symbol.
void tst_VideoScannerFrame::everyPixelFormat()
{
    QFETCH(QVideoFrameFormat::PixelFormat, format);
    QFETCH(bool, found);

    const SymbolPicture picture = framePicture();
    const QVideoFrame frame = ZebrantTest::frameFromPicture(picture.image, format);
    QCOMPARE(frame.pixelFormat(), format);
    // Taken before the read, to be compared at the end: a read that changed pixels in place would
    // spoil the frame for its other holders. Invalid frames have no bytes to compare.
    const QByteArray untouched = frame.isValid() ? plane0Bytes(frame) : QByteArray();

    // No format is named, yet the QR code must be found: NoFormat does not rule it out.
    VideoScannerFrame record(frame, false, Format::NoFormat);
    const ScanResult result = scanResultOf(record);
    QCOMPARE(result.hasContent(), found);
    if (found) {
        QCOMPARE(result.text(), frameText);
        QCOMPARE(result.format(), Format::QRCode);
        QVERIFY2(liesWithin(result.boundingRect(), picture.symbolRect),
                 qPrintable(QStringLiteral("found at %1,%2 %3x%4")
                                .arg(result.boundingRect().x())
                                .arg(result.boundingRect().y())
                                .arg(result.boundingRect().width())
                                .arg(result.boundingRect().height())));
    }
    // The record shares the buffer of this frame, so a mapping the read failed to release would
    // show here.
    QVERIFY(!frame.isMapped());
    if (frame.isValid())
        QCOMPARE(plane0Bytes(frame), untouched);
}

// Every other value of the enumeration has a row of its own in everyPixelFormat;
// values outside it cannot be made without undefined behaviour.
void tst_VideoScannerFrame::invalidPixelFormatIsNotRead()
{
    // The refusal is checked at three levels: the path chosen for the format, the layout given to
    // ZXing, and the read of a frame that has no data.
    QCOMPARE(frameReadPath(QVideoFrameFormat::Format_Invalid), FrameReadPath::Refused);
    QCOMPARE(frameLayout(QVideoFrameFormat::Format_Invalid).format, ZXing::ImageFormat::None);
    VideoScannerFrame record(QVideoFrame(), false, {});
    QVERIFY(!readBarcodeFromFrame(record).isValid());
}

// A record made without a frame has null bits and a null image. Reading it must give an invalid
// barcode instead of following the null pointer.
void tst_VideoScannerFrame::defaultRecord()
{
    VideoScannerFrame record;
    QCOMPARE(record.pixelFormat(), QVideoFrameFormat::Format_Invalid);
    QCOMPARE(record.bits(), nullptr);
    QVERIFY(record.image().isNull());
    QCOMPARE(record.formats(), Format::BarcodeFormats(Format::NoFormat));
    QVERIFY(!record.isVerticallyFlipped());
    QVERIFY(!record.isCopied());
    QVERIFY(!record.needsCopy());
    QVERIFY(!readBarcodeFromFrame(record).isValid());
}

// The name is looked up before this test uses the metatype in any other way, so the test does not
// bring about the registration it checks.
void tst_VideoScannerFrame::registeredUnderItsName()
{
    const QMetaType type = QMetaType::fromName("Zebrant::VideoScannerFrame");
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<VideoScannerFrame>());

    const QVideoFrame frame = ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_Y8);
    // The flip and the format differ from those of a default record, so a value lost on the way
    // through the QVariant would show.
    const QVariant carried = QVariant::fromValue(VideoScannerFrame(frame, true, Format::QRCode));
    const VideoScannerFrame copy = carried.value<VideoScannerFrame>();
    QCOMPARE(copy.pixelFormat(), QVideoFrameFormat::Format_Y8);
    QVERIFY(copy.isVerticallyFlipped());
    QCOMPARE(copy.formats(), Format::BarcodeFormats(Format::QRCode));
}

void tst_VideoScannerFrame::memoryFramesNeedNoCopy_data()
{
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
    QTest::addColumn<bool>("platformFormat");

    QTest::newRow("Format_NV12") << QVideoFrameFormat::Format_NV12 << false;
    QTest::newRow("Format_RGBA8888") << QVideoFrameFormat::Format_RGBA8888 << false;
    QTest::newRow("Format_Jpeg") << QVideoFrameFormat::Format_Jpeg << true;
    QTest::newRow("Format_SamplerExternalOES") << QVideoFrameFormat::Format_SamplerExternalOES << true;
    QTest::newRow("Format_SamplerRect") << QVideoFrameFormat::Format_SamplerRect << true;
}

// Being a platform format and needing a copy are separate questions: these frames come from
// memory, so even the platform formats need none.
void tst_VideoScannerFrame::memoryFramesNeedNoCopy()
{
    QFETCH(QVideoFrameFormat::PixelFormat, format);
    QFETCH(bool, platformFormat);

    const VideoScannerFrame record(ZebrantTest::frameFromPicture(framePicture().image, format), false, {});
    QVERIFY(!record.needsCopy());
    QCOMPARE(record.isPlatformFormat(), platformFormat);
}

// Builds ten-bit samples from known gray values and expects exactly those values back, whatever
// the two low bits hold.
void tst_VideoScannerFrame::tenBitSamplesNarrowToTheirHighEightBits()
{
    const QImage gray = framePicture().image.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    // For the 250 pixels of a row this makes 506 bytes, 500 of samples and 6 of padding filled
    // with 0xee. Code that took the rows as packed would drift by 6 bytes with each row.
    const qsizetype rowStride = 2 * width + 6; // padded rows
    QByteArray samples(rowStride * height, char(0xee));
    // A fixed seed, so that a failure can be repeated.
    QRandomGenerator noise(10);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Gray 200 becomes a sample from 800 to 803, depending on the noise; shifted right by
            // two, each of these is 200 again.
            const quint16 sample = quint16(gray.constScanLine(y)[x] << 2 | noise.bounded(4));
            ZebrantTest::putLittleEndian16(reinterpret_cast<uchar *>(samples.data()) + y * rowStride + 2 * x,
                                           sample);
        }
    }

    QByteArray luminance;
    narrowTenBitLuminance(reinterpret_cast<const uchar *>(samples.constData()), width, height, rowStride,
                          luminance);
    // The output is packed, one byte per pixel, so the row stride is the width and has to be
    // given: QImage otherwise expects rows aligned to four bytes. The image only wraps luminance,
    // which must outlive it.
    const QImage narrowed(reinterpret_cast<const uchar *>(luminance.constData()), width, height, width,
                          QImage::Format_Grayscale8);
    QCOMPARE(narrowed, gray);
}

// The output buffer is handed in again for later frames: output of the same size must stay in the
// same memory, and smaller output must leave no old bytes at the end.
void tst_VideoScannerFrame::tenBitBufferKeepsItsAllocation()
{
    // Samples above ten bits are clipped, not wrapped.
    const uchar samples[] = {0x00, 0x00, 0xff, 0x03, 0x00, 0x04, 0xff, 0xff};
    QByteArray luminance;
    narrowTenBitLuminance(samples, 4, 1, 8, luminance);
    // The samples are 0, 0x3ff, 0x400 and 0xffff. 0x3ff >> 2 is 255, but 0x400 >> 2 is 256, which
    // would wrap to 0 in a byte and turn white into black.
    QCOMPARE(luminance, QByteArray::fromHex("00ffffff"));
    const char *allocation = luminance.constData();

    const uchar darker[] = {0x04, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x10, 0x00};
    narrowTenBitLuminance(darker, 4, 1, 8, luminance);
    // 4, 8, 12 and 16 shifted right by two.
    QCOMPARE(luminance, QByteArray::fromHex("01020304"));
    QCOMPARE(luminance.constData(), allocation);

    narrowTenBitLuminance(darker, 2, 1, 8, luminance);
    QCOMPARE(luminance, QByteArray::fromHex("0102"));
}

// The rows are never flipped for reading; only the worker's transform of the
// result differs (tst_videoscanner).
void tst_VideoScannerFrame::bottomToTopFrameIsReadAsStored()
{
    const QImage picture = framePicture().image;
    VideoScannerFrame topDown(ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_NV12), false, {});
    VideoScannerFrame bottomUp(
        ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_NV12, QVideoFrameFormat::BottomToTop),
        true, {});
    const ScanResult stored = scanResultOf(topDown);
    // Without this, two reads that both found nothing would compare equal and pass.
    QVERIFY(stored.hasContent());
    QCOMPARE(scanResultOf(bottomUp), stored);
}

// Another holder of the frame has it mapped for writing, so it cannot be
// mapped for reading: there are no bytes to read, and that mapping is left alone.
void tst_VideoScannerFrame::frameThatCannotBeMappedIsNotRead()
{
    QVideoFrame frame = ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_Y8);
    QVERIFY(frame.map(QVideoFrame::WriteOnly));

    VideoScannerFrame record(frame, false, {});
    QVERIFY(!readBarcodeFromFrame(record).isValid());
    QVERIFY(frame.isMapped());
    QCOMPARE(frame.mapMode(), QVideoFrame::WriteOnly);
    frame.unmap();

    // The earlier failure is not remembered: the same record can be read once the other mapping is
    // gone.
    QVERIFY(readBarcodeFromFrame(record).isValid());
}

// The cache key names the pixel data of a QImage, so an unchanged key shows that the read used the
// image already there and did not convert the JPEG again.
void tst_VideoScannerFrame::jpegImageMadeBeforehandIsNotMadeAgain()
{
    const QVideoFrame frame = ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_Jpeg);
    VideoScannerFrame record(frame, false, {});
    record.convertToImage();
    const QImage image = record.image();
    QVERIFY(!image.isNull());

    const ScanResult result = scanResultOf(record);
    QCOMPARE(result.text(), frameText);
    QCOMPARE(record.image().cacheKey(), image.cacheKey());
}

// The layouts differ in where the brightness lies: four-byte pixels, single bytes with padding,
// the second byte of each pair in UYVY, and 16-bit samples in P016.
void tst_VideoScannerFrame::copyOfAMappedFrame_data()
{
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");

    QTest::newRow("Format_RGBA8888") << QVideoFrameFormat::Format_RGBA8888;
    QTest::newRow("Format_Y8, padded rows") << QVideoFrameFormat::Format_Y8;
    QTest::newRow("Format_UYVY") << QVideoFrameFormat::Format_UYVY;
    QTest::newRow("Format_P016") << QVideoFrameFormat::Format_P016;
}

// The path of texture-backed frames, which the scanner maps, copies and unmaps
// in its own thread: the worker reads the copy with the row stride the copy
// was taken with and never maps the frame again.
void tst_VideoScannerFrame::copyOfAMappedFrame()
{
    QFETCH(QVideoFrameFormat::PixelFormat, format);

    const SymbolPicture picture = framePicture();
    const QVideoFrame frame = ZebrantTest::frameFromPicture(picture.image, format);
    const QByteArray plane0 = plane0Bytes(frame);
    QVideoFrame mapped = frame;
    QVERIFY(mapped.map(QVideoFrame::ReadOnly));
    // The stride is known only while the frame is mapped, so it is noted here for the comparison
    // with the record's.
    const int mappedBytesPerLine = mapped.bytesPerLine(0);
    mapped.unmap();

    VideoScannerFrame record(frame, false, {});
    QByteArray buffer;
    record.map();
    QVERIFY(frame.isMapped());
    record.copyFrameData(buffer);
    record.unmap();
    QVERIFY(!frame.isMapped());

    QVERIFY(record.isCopied());
    QCOMPARE(buffer, plane0);
    // The record points into the caller's buffer and keeps no bytes of its own, so the buffer must
    // stay alive and unchanged until the record has been read.
    QCOMPARE(record.bits(), reinterpret_cast<const uchar *>(buffer.constData()));
    QCOMPARE(record.byteCount(), buffer.size());
    QCOMPARE(record.bytesPerLine(), mappedBytesPerLine);

    // Once a record is copied, map() leaves the frame alone.
    record.map();
    QVERIFY(!frame.isMapped());
    record.unmap();

    const ScanResult result = scanResultOf(record);
    QCOMPARE(result.text(), frameText);
    // A wrong stride would shear the picture, so the position is checked along with the text.
    QVERIFY(liesWithin(result.boundingRect(), picture.symbolRect));
    QVERIFY(!frame.isMapped());
}

// One buffer serves frame after frame: a frame of the same size is written into the memory already
// there, and a larger one makes the buffer grow.
void tst_VideoScannerFrame::copyBufferIsReused()
{
    const QImage picture = framePicture().image;
    QByteArray buffer;
    const auto copyInto = [&buffer](const QVideoFrame &frame) {
        VideoScannerFrame record(frame, false, {});
        record.map();
        record.copyFrameData(buffer);
        record.unmap();
        return record;
    };

    copyInto(ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_Y8));
    const char *allocation = buffer.constData();

    // Turned by 180 degrees, the picture has the same size but other bytes, so bytes left over
    // from the first frame would be noticed.
    const QVideoFrame inverted =
        ZebrantTest::frameFromPicture(picture.convertToFormat(QImage::Format_RGB32).mirrored(true, true),
                                      QVideoFrameFormat::Format_Y8);
    VideoScannerFrame second = copyInto(inverted);
    QCOMPARE(buffer.constData(), allocation);
    QCOMPARE(buffer, plane0Bytes(inverted));
    QCOMPARE(second.bits(), reinterpret_cast<const uchar *>(allocation));

    // Four bytes per pixel where there was one. Growing may move the buffer, so the bits of the
    // second record are not used after this.
    const QVideoFrame larger = ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_RGBX8888);
    copyInto(larger);
    QCOMPARE(buffer.size(), plane0Bytes(larger).size());
}

// The buffer already has the right size, so no resize would detach it from its sharer. Written
// without detaching, the frame's bytes would appear in the sharer too.
void tst_VideoScannerFrame::sharedCopyBufferIsDetached()
{
    const QVideoFrame frame = ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_Y8);
    QByteArray buffer(plane0Bytes(frame).size(), 'x');
    const QByteArray sharer = buffer;

    VideoScannerFrame record(frame, false, {});
    record.map();
    record.copyFrameData(buffer);
    record.unmap();

    QCOMPARE(sharer, QByteArray(buffer.size(), 'x'));
    QCOMPARE(buffer, plane0Bytes(frame));
}

// A copy taken of a frame that was not mapped holds no bytes; the worker
// does not map the frame in its stead.
void tst_VideoScannerFrame::copyOfAnUnmappedFrameIsEmpty()
{
    const QVideoFrame frame = ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_Y8);
    VideoScannerFrame record(frame, false, {});
    // Filled beforehand, so that clearing or overwriting it would show.
    QByteArray buffer("kept");
    record.copyFrameData(buffer);

    QVERIFY(record.isCopied());
    QCOMPARE(record.bits(), nullptr);
    QCOMPARE(record.byteCount(), 0);
    QCOMPARE(buffer, QByteArray("kept"));
    QVERIFY(!readBarcodeFromFrame(record).isValid());
    QVERIFY(!frame.isMapped());
}

// Where this Qt lays out YUV420P10 memory frames with one byte per sample,
// the copy of plane 0 holds fewer bytes than the rows of 16-bit samples need.
void tst_VideoScannerFrame::copyShorterThanItsRowsIsNotRead()
{
    if (memoryFramesHoldTenBitRows())
        QSKIP("this Qt gives YUV420P10 memory frames rows of 16-bit samples; none is too short");
    const QVideoFrame frame =
        ZebrantTest::frameFromPicture(framePicture().image, QVideoFrameFormat::Format_YUV420P10);
    VideoScannerFrame record(frame, false, {});
    QByteArray buffer;
    record.map();
    record.copyFrameData(buffer);
    record.unmap();

    QVERIFY(record.isCopied());
    // The last row needs only its samples, not its padding. With a stride of 252 bytes, for
    // example, 200 rows hold 50400 bytes, while 199 * 252 + 2 * 250 = 50648 are needed, so a read
    // would run past the end.
    QVERIFY(buffer.size() < qsizetype(record.height() - 1) * record.bytesPerLine() + 2 * record.width());
    QVERIFY(!readBarcodeFromFrame(record).isValid());
}

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(tst_VideoScannerFrame)

#include "tst_videoscannerframe.moc"
