/*
 * Paints a QR Code into a frame, sends the frame to a video sink and works out where the code
 * should appear on screen. showFrame keeps the unturned image in m_frame, and shownCodeBox derives
 * its answer from that image, so showFrame has to run first.
 */
#include "overlaytesthelper.h"

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <cstring>

namespace {

QImage frameWithCode()
{
    QImage frame(640, 480, QImage::Format_ARGB32);
    frame.fill(Qt::white);
    std::optional<Zebrant::Barcode> code = Zebrant::Barcode::create(Zebrant::QRCode);
    code->setData(QStringLiteral("overlay"));
    const QImage symbol = code->toImage(QSizeF(116, 116));
    QPainter painter(&frame);
    // Centres the symbol on (220, 180), off the frame's centre at (320, 240), so that a wrong turn
    // or mirroring moves it.
    painter.drawImage(QPoint(220 - symbol.width() / 2, 180 - symbol.height() / 2), symbol);
    return frame;
}

void setFrameTurn(QVideoFrame &frame, int rotation, bool mirrored)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    frame.setRotation(QtVideo::Rotation(rotation));
#else
    frame.setRotationAngle(QVideoFrame::RotationAngle(rotation));
#endif
    frame.setMirrored(mirrored);
}

QVideoFrame videoFrameOf(const QImage &image)
{
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return QVideoFrame();
    // Rows are copied one at a time because the video frame may pad its lines beyond the 4 bytes
    // per pixel.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    frame.unmap();
    return frame;
}

// Needs an image with 32 bits per pixel, as rows are read as QRgb. The box stays null when no
// pixel is darker than 128.
QRect darkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

QList<QPoint> OverlayTestHelper::showFrame(QObject *videoSink, int rotation, bool mirrored)
{
    auto *sink = qobject_cast<QVideoSink *>(videoSink);
    if (!sink)
        return {};
    m_frame = frameWithCode();
    QVideoFrame frame = videoFrameOf(m_frame);
    setFrameTurn(frame, rotation, mirrored);
    sink->setVideoFrame(frame);
    return Zebrant::ImageScanner::scan(m_frame).outline();
}

QRectF OverlayTestHelper::shownCodeBox(int turnDegrees, bool mirrored, const QRectF &contentRect) const
{
    QImage shown = m_frame.transformed(QTransform().rotate(turnDegrees));
    if (mirrored)
        shown = shown.mirrored(true, false);
    const QRect box = darkBox(shown.convertToFormat(QImage::Format_ARGB32));
    // The scale uses the size after the turn: at 90 degrees the frame is 480 x 640, so a content
    // rectangle of 240 x 320 gives 0.5 both ways.
    const qreal scaleX = contentRect.width() / shown.width();
    const qreal scaleY = contentRect.height() / shown.height();
    return QRectF(contentRect.x() + box.x() * scaleX, contentRect.y() + box.y() * scaleY,
                  box.width() * scaleX, box.height() * scaleY);
}
