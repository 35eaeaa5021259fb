#ifndef ZEBRANT_VIDEOSCANNERFRAME_H
#define ZEBRANT_VIDEOSCANNERFRAME_H

#include "reader/barcodereader.h"
#include "format.h"


#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtMultimedia/QVideoFrame>

#include <functional>

namespace Zebrant {

// One video frame on its way from the scanner's thread to the worker, with
// what the worker needs to read it. Copies share the frame, the image and the
// copied bytes; every record holding them keeps them alive, so that a read
// outlives the scanner that started it.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerFrame
{
public:
    VideoScannerFrame() = default;
    VideoScannerFrame(const QVideoFrame &frame, bool verticallyFlipped, Format::BarcodeFormats formats);

    int width() const;
    int height() const;
    int bytesPerLine() const;
    QVideoFrameFormat::PixelFormat pixelFormat() const;
    const uchar *bits() const;
    qsizetype byteCount() const;
    Format::BarcodeFormats formats() const { return m_formats; }
    // The part of the frame to read, in the frame's normalised coordinates
    // (its top row at y = 0, whichever way its rows are stored); empty for the
    // whole frame.
    QRectF scanRegion() const { return m_scanRegion; }
    void setScanRegion(const QRectF &region) { m_scanRegion = region; }
    bool isVerticallyFlipped() const { return m_verticallyFlipped; }
    // Microseconds, as QVideoFrame::startTime(); -1 for none.
    qint64 startTime() const { return m_frame.startTime(); }
    QImage image() const { return m_image; }
    bool isCopied() const { return m_source == Source::Copy; }

    void map();
    void unmap();
    bool needsCopy() const;
    bool isPlatformFormat() const;
    void convertToImage();
    // Copies the mapped bytes into buffer, whose allocation is reused while
    // no record shares it any more, and shares the copy.
    void copyFrameData(QByteArray &buffer);

private:
    // Where bits() points. Once copied or converted, the frame itself is never
    // mapped again: a texture is read only in the thread that received it.
    enum class Source { Frame, Copy, Image };

    QVideoFrame m_frame;
    const uchar *m_frameData = nullptr;
    qsizetype m_frameDataSize = 0;
    QByteArray m_copiedBytes; // where m_frameData points once copied
    int m_frameDataBytesPerLine = 0;
    QImage m_image;
    Format::BarcodeFormats m_formats;
    QRectF m_scanRegion;
    bool m_verticallyFlipped = false;
    Source m_source = Source::Frame;
    bool m_mapped = false; // by map(), so that unmap() undoes no one else's mapping
};

enum class FrameReadPath {
    Refused,         // never read
    InPlace,         // plane 0 handed to the reader as it is
    TenBitLuminance, // plane 0 narrowed to 8-bit luminance first
    ThroughImage,    // bytes that are no pixels, read through QVideoFrame::toImage
};

ZEBRANTSCANNER_AUTOTEST_EXPORT FrameReadPath frameReadPath(QVideoFrameFormat::PixelFormat format);

// Where the reader finds a pixel in plane 0; for ten-bit luminance, where the
// 16-bit samples lie. Format None for frames not read in place.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderLayout frameLayout(QVideoFrameFormat::PixelFormat format);

// Ten-bit samples held in the low bits of little-endian 16-bit words, as
// tightly packed 8-bit luminance in `luminance`, which keeps its allocation
// while the size stays the same.
ZEBRANTSCANNER_AUTOTEST_EXPORT void narrowTenBitLuminance(const uchar *samples, int width, int height,
                                                          qsizetype rowStride, QByteArray &luminance);

ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcodeFromFrame(VideoScannerFrame &frame);
// The same, narrowing ten-bit frames in `luminanceBuffer`, which the caller
// keeps from frame to frame.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcodeFromFrame(VideoScannerFrame &frame,
                                                                  QByteArray &luminanceBuffer);

using FrameViewReader = std::function<ReaderResults(const ZXing::ImageView &view, const ReaderOptions &hints)>;

// Calls read on the reader's view of the frame, the same pixels that
// readBarcodeFromFrame reads, with hints for the frame's formats; nothing
// found when the frame is not read.
// The pixels of a view of width × height stored rows that a normalised region
// covers (the whole view for an empty one), at least one pixel each way; for
// frames stored bottom to top, counted from the stored first row.
ZEBRANTSCANNER_AUTOTEST_EXPORT QRect regionInView(const QRectF &region, int width, int height, bool verticallyFlipped);

ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readBarcodesFromFrame(VideoScannerFrame &frame,
                                                                    QByteArray &luminanceBuffer,
                                                                    const FrameViewReader &read);

} // namespace Zebrant

Q_DECLARE_METATYPE(Zebrant::VideoScannerFrame)

#endif // ZEBRANT_VIDEOSCANNERFRAME_H
