// Fuzzes readBarcodeFromFrame on memory frames of every QVideoFrameFormat
// pixel format and size, by each road a frame takes to the worker: read in
// place, copied first (as texture frames are), converted to an image first,
// or held mapped by another holder.
//
// Input layout (bytes missing at the end read as zero):
//   0      pixel format, byte % NPixelFormats (Format_Invalid included)
//   1      flags (Flag below)
//   2-7    width and height, each a selector byte and 16 bits (pictureSide)
//   8-9    formats sought (Format::BarcodeFormats)
//   10-    bytes written into every plane, repeated to fill it; for
//          Format_Jpeg the bytes of a (maybe broken) JPEG file
//
// Qt lays out the planes of a memory frame itself, with rows padded to its
// alignment; the short buffers are those its layout gives (one byte per
// sample for Format_YUV420P10 in Qt 6.4), empty ones for 0-sized frames, and
// JPEG bytes cut off where the plane ends. Besides the sanitizers, the target
// checks that a read leaves the frame's bytes and every other holder's
// mapping as they were, that a result names one of the formats sought, and
// that reading is deterministic.

#include "fuzzcheck.h"
#include "fuzzinput.h"

#include "scanresult_p.h"
#include "video/videoscannerframe.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtGui/QTransform>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>

#include <cstddef>
#include <cstdint>

namespace {
namespace VideoFrameFuzz {

using ZebrantFuzz::Input;
using Zebrant::Format::BarcodeFormats;

enum Flag : uint8_t {
    BottomToTop = 0x01, // the frame's rows are stored bottom row first
    CopyFirst = 0x02, // mapped, copied and unmapped before the read
    ConvertFirst = 0x04, // a frame read through an image is converted before the read
    HeldForWriting = 0x08, // another holder keeps it mapped for writing: nothing to read
    HeldForReading = 0x10, // another holder keeps it mapped for reading
    ReadTwice = 0x20, // a second read, with the same ten-bit buffer, gives the same result
    SharedCopyBuffer = 0x40, // the copy buffer is shared with another array beforehand
};

// Qt 6.4 divides by zero mapping a three-plane 4:2:0 frame one row tall (the
// scanner refuses to map it); the target does not map one either.
bool qtCanMap(const QVideoFrame &frame)
{
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_YUV420P10:
        return frame.height() >= 2;
    default:
        return true;
    }
}

QVideoFrame makeFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size, bool bottomToTop,
                      const QByteArray &bytes)
{
    QVideoFrameFormat format(size, pixelFormat);
    if (bottomToTop)
        format.setScanLineDirection(QVideoFrameFormat::BottomToTop);
    QVideoFrame frame(format);
    if (!qtCanMap(frame) || !frame.map(QVideoFrame::WriteOnly))
        return frame;
    qsizetype phase = 0;
    for (int plane = 0; plane < frame.planeCount(); ++plane)
        ZebrantFuzz::fillRepeated(frame.bits(plane), frame.mappedBytes(plane), bytes, phase);
    frame.unmap();
    return frame;
}

QByteArray plane0Bytes(const QVideoFrame &frame)
{
    QVideoFrame mapped = frame;
    if (!qtCanMap(mapped) || !mapped.map(QVideoFrame::ReadOnly))
        return QByteArray();
    const QByteArray bytes(reinterpret_cast<const char *>(mapped.bits(0)), mapped.mappedBytes(0));
    mapped.unmap();
    return bytes;
}

Zebrant::ScanResult scanResult(const Zebrant::ReaderResult &read)
{
    return Zebrant::ScanResultPrivate::fromZXingResult(read, QTransform());
}

void checkResult(const Zebrant::ScanResult &result, BarcodeFormats sought)
{
    if (!result.hasContent()) {
        ZEBRANT_FUZZ_CHECK(result == Zebrant::ScanResult());
        return;
    }
    const int format = int(result.format());
    ZEBRANT_FUZZ_CHECK(format != 0 && (format & (format - 1)) == 0);
    if (sought != Zebrant::Format::NoFormat)
        ZEBRANT_FUZZ_CHECK(sought.testFlag(result.format()));
    ZEBRANT_FUZZ_CHECK(result.hasText() != result.hasBinaryData());
}

// The scanner's preparation of a texture frame, in its own thread.
void copyBeforeReading(Zebrant::VideoScannerFrame &record, QByteArray &copyBuffer)
{
    record.map();
    if (record.isPlatformFormat())
        record.convertToImage();
    else
        record.copyFrameData(copyBuffer);
    record.unmap();
}

} // namespace VideoFrameFuzz
} // namespace

// The unit tests include this file with another entry name to replay the
// reproducers of past findings (tests/scanner/tst_scannerfuzzreproducers.cpp).
#ifndef ZEBRANT_FUZZ_VIDEOFRAME_ENTRY
#define ZEBRANT_FUZZ_VIDEOFRAME_ENTRY LLVMFuzzerTestOneInput

// QVideoFrame::toImage converts on the GPU side of Qt, which needs the
// application object that every program showing video has.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication application(*argc, *argv);
    return 0;
}
#endif

extern "C" int ZEBRANT_FUZZ_VIDEOFRAME_ENTRY(const uint8_t *data, size_t size)
{
    using namespace VideoFrameFuzz;
    Input in(data, size);
    const auto pixelFormat = QVideoFrameFormat::PixelFormat(in.byte() % QVideoFrameFormat::NPixelFormats);
    const uint8_t flags = in.byte();
    const QSize frameSize = ZebrantFuzz::pictureSize(in);
    const BarcodeFormats sought = BarcodeFormats::fromInt(in.word());
    const QVideoFrame frame = makeFrame(pixelFormat, frameSize, flags & BottomToTop, in.rest());
    const QByteArray before = plane0Bytes(frame);

    Zebrant::VideoScannerFrame record(frame, flags & BottomToTop, sought);
    QByteArray copyBuffer;
    const QByteArray sharer = flags & SharedCopyBuffer ? QByteArray(before.size(), 'x') : QByteArray();
    if (flags & SharedCopyBuffer)
        copyBuffer = sharer;
    if (flags & CopyFirst)
        copyBeforeReading(record, copyBuffer);
    if ((flags & ConvertFirst) && record.isPlatformFormat())
        record.convertToImage();

    // The other holder maps its own copy of the frame; mappings are shared.
    QVideoFrame holder = frame;
    const bool held = (flags & (HeldForWriting | HeldForReading)) && qtCanMap(holder)
        && holder.map(flags & HeldForWriting ? QVideoFrame::WriteOnly : QVideoFrame::ReadOnly);
    const QVideoFrame::MapMode heldMode = holder.mapMode();

    QByteArray luminanceBuffer;
    const Zebrant::ScanResult result = scanResult(Zebrant::readBarcodeFromFrame(record, luminanceBuffer));
    checkResult(result, sought);
    if (flags & ReadTwice)
        ZEBRANT_FUZZ_CHECK(scanResult(Zebrant::readBarcodeFromFrame(record, luminanceBuffer)) == result);

    ZEBRANT_FUZZ_CHECK(frame.isMapped() == held);
    if (held) {
        ZEBRANT_FUZZ_CHECK(holder.mapMode() == heldMode);
        holder.unmap();
    }
    ZEBRANT_FUZZ_CHECK(plane0Bytes(frame) == before);
    if (flags & SharedCopyBuffer)
        ZEBRANT_FUZZ_CHECK(sharer == QByteArray(before.size(), 'x'));
    return 0;
}
