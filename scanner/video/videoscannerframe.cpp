#include "videoscannerframe.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace Zebrant {

namespace {

// Video pixel formats name their bytes in memory order, and 16-bit samples
// are little-endian whatever the machine.
constexpr int littleEndianHighByte = 1;

// Maps a frame for the length of one read.
class FrameMapping
{
public:
    explicit FrameMapping(VideoScannerFrame &frame)
        : m_frame(frame)
    {
        m_frame.map();
    }
    ~FrameMapping() { m_frame.unmap(); }
    FrameMapping(const FrameMapping &) = delete;
    FrameMapping &operator=(const FrameMapping &) = delete;

private:
    VideoScannerFrame &m_frame;
};

// Calls read on the view of plane 0 as it is; nothing when the bytes do not
// hold the view.
template <typename Value, typename Read>
Value readInPlace(const VideoScannerFrame &frame, const ReaderLayout &layout, Read read)
{
    const ZXing::ImageView view =
        makeReaderView(frame.bits(), frame.width(), frame.height(), layout, frame.bytesPerLine());
    if (layout.firstByteOffset + viewByteSpan(view) > frame.byteCount())
        return {};
    return read(view);
}

// Calls read on plane 0 narrowed to 8-bit luminance in `luminance`.
template <typename Value, typename Read>
Value readTenBitLuminance(const VideoScannerFrame &frame, const ReaderLayout &layout, QByteArray &luminance,
                          Read read)
{
    const ZXing::ImageView samples =
        makeReaderView(frame.bits(), frame.width(), frame.height(), layout, frame.bytesPerLine());
    // The view ends on the low byte of the last sample; its high byte counts too.
    if (viewByteSpan(samples) + 1 > frame.byteCount() || samples.width() <= 0 || samples.height() <= 0)
        return {};
    narrowTenBitLuminance(frame.bits(), samples.width(), samples.height(), samples.rowStride(), luminance);
    return read(makeImageView(reinterpret_cast<const uint8_t *>(luminance.constData()), samples.width(),
                                 samples.height(), ZXing::ImageFormat::Lum));
}

// Calls read on the frame's pixels as the reader takes them; readImage on the
// frame's picture where its bytes are no pixels.
template <typename Value, typename Read, typename ReadImage>
Value readFrame(VideoScannerFrame &frame, QByteArray &luminanceBuffer, Read read, ReadImage readImage)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const FrameReadPath path = frameReadPath(format);
    if (path == FrameReadPath::Refused)
        return {};
    if (path == FrameReadPath::ThroughImage) {
        frame.convertToImage();
        return readImage(frame.image());
    }
    const FrameMapping mapping(frame);
    if (!frame.bits())
        return {};
    if (path == FrameReadPath::TenBitLuminance)
        return readTenBitLuminance<Value>(frame, frameLayout(format), luminanceBuffer, read);
    return readInPlace<Value>(frame, frameLayout(format), read);
}

// Qt 6.4 divides by the height of the chroma planes when it maps a memory
// frame of three-plane 4:2:0 layout; one row tall, the frame has none and the
// division faults. Such a frame holds no symbol anyway.
bool mappingFaultsInQt(const QVideoFrame &frame)
{
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_YUV420P10:
        return frame.height() < 2;
    default:
        return false;
    }
}

// Registered under its name for code that passes records through queued
// connections; the scanner itself hands them to its reads directly.
void registerVideoScannerFrameMetaType()
{
    qRegisterMetaType<VideoScannerFrame>();
}

Q_CONSTRUCTOR_FUNCTION(registerVideoScannerFrameMetaType)

} // namespace

VideoScannerFrame::VideoScannerFrame(const QVideoFrame &frame, bool verticallyFlipped,
                                     Format::BarcodeFormats formats)
    : m_frame(frame)
    , m_formats(formats)
    , m_verticallyFlipped(verticallyFlipped)
{
}

int VideoScannerFrame::width() const
{
    return m_frame.width();
}

int VideoScannerFrame::height() const
{
    return m_frame.height();
}

// A copy keeps the row stride of the mapping it was taken from, so padded
// rows are stepped over as they were in the frame.
int VideoScannerFrame::bytesPerLine() const
{
    return m_source == Source::Copy ? m_frameDataBytesPerLine : m_frame.bytesPerLine(0);
}

QVideoFrameFormat::PixelFormat VideoScannerFrame::pixelFormat() const
{
    return m_frame.pixelFormat();
}

const uchar *VideoScannerFrame::bits() const
{
    switch (m_source) {
    case Source::Copy:
        return m_frameData;
    case Source::Image:
        return m_image.constBits();
    case Source::Frame:
        break;
    }
    // Another holder's mapping may be one for writing.
    return m_mapped ? m_frame.bits(0) : nullptr;
}

// The bytes that bits() points at; 0 when there are none.
qsizetype VideoScannerFrame::byteCount() const
{
    switch (m_source) {
    case Source::Copy:
        return m_frameDataSize;
    case Source::Image:
        return m_image.sizeInBytes();
    case Source::Frame:
        break;
    }
    return m_mapped ? m_frame.mappedBytes(0) : 0;
}

void VideoScannerFrame::map()
{
    if (m_source == Source::Frame && !m_mapped && !mappingFaultsInQt(m_frame))
        m_mapped = m_frame.map(QVideoFrame::ReadOnly);
}

void VideoScannerFrame::unmap()
{
    if (!m_mapped)
        return;
    m_frame.unmap();
    m_mapped = false;
}

bool VideoScannerFrame::needsCopy() const
{
    return m_frame.handleType() == QVideoFrame::RhiTextureHandle;
}

bool VideoScannerFrame::isPlatformFormat() const
{
    return frameReadPath(pixelFormat()) == FrameReadPath::ThroughImage;
}

void VideoScannerFrame::convertToImage()
{
    if (m_source == Source::Image)
        return;
    m_image = m_frame.toImage();
    m_source = Source::Image;
}

// A frame that could not be mapped leaves a copy without bytes, which is read
// as nothing rather than mapped again in the worker's thread.
void VideoScannerFrame::copyFrameData(QByteArray &buffer)
{
    const uchar *source = m_mapped ? m_frame.bits(0) : nullptr;
    const qsizetype size = source ? m_frame.mappedBytes(0) : 0;
    m_source = Source::Copy;
    m_frameData = nullptr;
    m_frameDataSize = 0;
    m_frameDataBytesPerLine = 0;
    m_copiedBytes.clear();
    if (size <= 0)
        return;
    // A buffer still shared with an earlier record is left to that record.
    if (!buffer.isDetached() || buffer.size() != size)
        buffer = QByteArray(size, Qt::Uninitialized);
    std::memcpy(buffer.data(), source, size_t(size));
    m_copiedBytes = buffer;
    m_frameData = reinterpret_cast<const uchar *>(m_copiedBytes.constData());
    m_frameDataSize = size;
    m_frameDataBytesPerLine = m_frame.bytesPerLine(0);
}

FrameReadPath frameReadPath(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P10:
        return FrameReadPath::TenBitLuminance;
    case QVideoFrameFormat::Format_SamplerExternalOES:
    case QVideoFrameFormat::Format_Jpeg:
    case QVideoFrameFormat::Format_SamplerRect:
        return FrameReadPath::ThroughImage;
    default:
        break;
    }
    return frameLayout(format).format == ZXing::ImageFormat::None ? FrameReadPath::Refused
                                                                  : FrameReadPath::InPlace;
}

ReaderLayout frameLayout(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return {ReaderLayouts::XRGB, 4, 0};
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        return {ReaderLayouts::BGRX, 4, 0};
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return {ReaderLayouts::XBGR, 4, 0};
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return {ReaderLayouts::RGBX, 4, 0};
    case QVideoFrameFormat::Format_AYUV:
    case QVideoFrameFormat::Format_AYUV_Premultiplied:
        return {ZXing::ImageFormat::Lum, 4, 1}; // the Y of A, Y, U, V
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
        return {ZXing::ImageFormat::Lum, 1, 0}; // plane 0 is the luminance plane
    case QVideoFrameFormat::Format_UYVY:
        return {ZXing::ImageFormat::Lum, 2, 1}; // the Y bytes of U, Y, V, Y
    case QVideoFrameFormat::Format_YUYV:
        return {ZXing::ImageFormat::Lum, 2, 0}; // the Y bytes of Y, U, Y, V
    case QVideoFrameFormat::Format_Y16:
    case QVideoFrameFormat::Format_P010:
    case QVideoFrameFormat::Format_P016:
        // The picture is in the high byte of each sample; P010 keeps its ten
        // bits at the top, so the high byte holds the eight that matter.
        return {ZXing::ImageFormat::Lum, 2, littleEndianHighByte};
    case QVideoFrameFormat::Format_YUV420P10:
        return {ZXing::ImageFormat::Lum, 2, 0}; // the samples, narrowed before reading
    default:
        return {};
    }
}

void narrowTenBitLuminance(const uchar *samples, int width, int height, qsizetype rowStride,
                           QByteArray &luminance)
{
    const qsizetype size = qsizetype(width) * height;
    if (luminance.size() != size)
        luminance.resize(size);
    luminance.detach();
    auto *out = reinterpret_cast<uchar *>(luminance.data());
    for (int y = 0; y < height; ++y) {
        const uchar *row = samples + y * rowStride;
        for (int x = 0; x < width; ++x) {
            const quint16 sample = qFromLittleEndian<quint16>(row + 2 * x);
            *out++ = uchar(std::min(sample >> 2, 0xff));
        }
    }
}

ReaderResult readBarcodeFromFrame(VideoScannerFrame &frame)
{
    QByteArray luminanceBuffer;
    return readBarcodeFromFrame(frame, luminanceBuffer);
}

ReaderResult readBarcodeFromFrame(VideoScannerFrame &frame, QByteArray &luminanceBuffer)
{
    const ReaderOptions hints = makeDecodeHints(frame.formats());
    return readFrame<ReaderResult>(
        frame, luminanceBuffer, [&hints](const ZXing::ImageView &view) { return readBarcode(view, hints); },
        [&frame](const QImage &image) { return readBarcodeFromImage(image, frame.formats()); });
}

QRect regionInView(const QRectF &region, int width, int height, bool verticallyFlipped)
{
    const QRect whole(0, 0, width, height);
    const QRectF part = region.intersected(QRectF(0, 0, 1, 1));
    if (region.isEmpty() || part.isEmpty() || width <= 0 || height <= 0)
        return whole;
    const int left = std::clamp(int(std::floor(part.left() * width)), 0, width - 1);
    const int right = std::clamp(int(std::ceil(part.right() * width)), left + 1, width);
    int top = std::clamp(int(std::floor(part.top() * height)), 0, height - 1);
    int bottom = std::clamp(int(std::ceil(part.bottom() * height)), top + 1, height);
    if (verticallyFlipped)
        std::tie(top, bottom) = std::pair(height - bottom, height - top);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

ReaderResults readBarcodesFromFrame(VideoScannerFrame &frame, QByteArray &luminanceBuffer,
                                     const FrameViewReader &read)
{
    const ReaderOptions hints = makeDecodeHints(frame.formats());
    const auto readView = [&read, &hints](const ZXing::ImageView &view) { return read(view, hints); };
    const auto readImage = [&readView](const QImage &image) -> ReaderResults {
        const QImage grayscale = readerGrayscale(image);
        if (grayscale.isNull())
            return {};
        return readView(makeImageView(grayscale.constBits(), grayscale.width(), grayscale.height(),
                                         ZXing::ImageFormat::Lum, int(grayscale.bytesPerLine())));
    };
    return readFrame<ReaderResults>(frame, luminanceBuffer, readView, readImage);
}

} // namespace Zebrant
