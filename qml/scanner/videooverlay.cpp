#include "videooverlay.h"

#include <QtCore/QMetaProperty>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

namespace Zebrant {

namespace {

// The VideoOutput properties the picture's place depends on.
constexpr const char *outputGeometryProperties[] = {"contentRect", "sourceRect", "orientation", "fillMode"};

int quarterTurns(int degrees)
{
    return ((degrees % 360 + 360) % 360 + 45) / 90 % 4;
}

int frameRotationOf(const QVideoFrame &frame)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    return int(frame.rotation());
#else
    return int(frame.rotationAngle());
#endif
}

// The frame's picture, as a unit square, to the picture as shown: turned
// clockwise by the quarter turns, then mirrored left to right.
QTransform shownSquare(int turns, bool mirrored)
{
    QTransform turn;
    switch (turns) {
    case 1: turn = QTransform(0, 1, -1, 0, 1, 0); break;  // (u, v) -> (1 - v, u)
    case 2: turn = QTransform(-1, 0, 0, -1, 1, 1); break; // (u, v) -> (1 - u, 1 - v)
    case 3: turn = QTransform(0, -1, 1, 0, 0, 1); break;  // (u, v) -> (v, 1 - u)
    default: break;
    }
    if (mirrored)
        turn *= QTransform(-1, 0, 0, 1, 1, 0);
    return turn;
}

} // namespace

/*!
    \class Zebrant::VideoOverlay
    \brief The \c VideoOverlay element of the QML module
    velmar.zebrant.scanner: places what a scanner found in a frame on the
    \c VideoOutput that shows it.

    A VideoScanner's results are in the frame's own pixels. A VideoOutput
    shows the frame turned by the frame's rotation and its own
    \c orientation, mirrored when the frame says so (front cameras), and
    scaled into its \c contentRect by its \c fillMode: with
    \c PreserveAspectCrop that rectangle is larger than the item and the
    picture is cut to it; with a \c sourceRect of part of the frame, that part
    fills the rectangle. transform is the whole of that, from frame pixels
    to the VideoOutput's own coordinates; it changes whenever any of them
    changes, so bindings that use it follow:

    \code
    VideoOutput {
        id: videoOutput
        fillMode: VideoOutput.PreserveAspectCrop
        VideoOverlay { id: overlay; videoOutput: videoOutput }
        Repeater {
            model: scanner.results
            delegate: Shape {
                required property var modelData
                ShapePath {
                    strokeColor: "lime"; strokeWidth: 3; fillColor: "transparent"
                    PathPolyline { path: modelData.outline.map(p => overlay.transform.map(p)) }
                }
            }
        }
    }
    \endcode

    mapPoint(), mapPolygon() and mapRect() do the same from C++ or script.
    The frame's size, rotation and mirroring are read from the frames the
    output's \c videoSink shows, as frameSize, frameRotation and
    frameMirrored; before the first frame the transform is the identity.
    It works alike with Qt 6.4 and later releases, whose VideoOutput has the
    same properties.
*/

/*!
    Makes an overlay with \a parent; set videoOutput to use it.
*/
VideoOverlay::VideoOverlay(QObject *parent)
    : QObject(parent)
{
}

/*!
    Destroys the overlay.
*/
VideoOverlay::~VideoOverlay() = default;

/*!
    \property Zebrant::VideoOverlay::videoOutput
    \brief The \c VideoOutput the results are shown on.
*/

/*!
    Returns the VideoOutput the results are shown on.
*/
QObject *VideoOverlay::videoOutput() const
{
    return m_output;
}

/*!
    Shows the results on \a output, a VideoOutput, emits videoOutputChanged()
    and follows its frames, unless it is the output already set.
*/
void VideoOverlay::setVideoOutput(QObject *output)
{
    if (output == m_output)
        return;
    m_output = output;
    watchOutput();
    Q_EMIT videoOutputChanged();
    watchSink();
    updateTransform();
}

/*!
    \property Zebrant::VideoOverlay::frameSize
    \brief The size in pixels of the latest frame the output showed, as
    stored, before any turn.
*/

/*!
    Returns the size of the latest frame, as stored.
*/
QSize VideoOverlay::frameSize() const
{
    return m_frameSize;
}

/*!
    \property Zebrant::VideoOverlay::frameRotation
    \brief The clockwise turn in degrees (0, 90, 180 or 270) the latest
    frame asks to be shown at; the output's \c orientation comes on top.
*/

/*!
    Returns the clockwise turn the latest frame asks for, in degrees.
*/
int VideoOverlay::frameRotation() const
{
    return m_frameRotation;
}

/*!
    \property Zebrant::VideoOverlay::frameMirrored
    \brief Whether the latest frame is shown mirrored left to right, after
    its turn.
*/

/*!
    Returns whether the latest frame is shown mirrored.
*/
bool VideoOverlay::frameMirrored() const
{
    return m_frameMirrored;
}

/*!
    \property Zebrant::VideoOverlay::transform
    \brief The mapping from the frame's pixels to the VideoOutput's
    coordinates, as a \c matrix4x4 whose \c map() and \c mapRect() place a
    result's \c outline, \c position or \c boundingRect.
*/

/*!
    Returns the mapping from the frame's pixels to the output's coordinates.
*/
QMatrix4x4 VideoOverlay::transform() const
{
    return QMatrix4x4(m_transform);
}

/*!
    Returns where \a framePoint, in the frame's pixels, is shown in the
    VideoOutput's coordinates.
*/
QPointF VideoOverlay::mapPoint(const QPointF &framePoint) const
{
    return m_transform.map(framePoint);
}

/*!
    Returns where the corners \a framePoints (a result's \c outline or
    \c position) are shown, in the same order.
*/
QList<QPointF> VideoOverlay::mapPolygon(const QList<QPoint> &framePoints) const
{
    QList<QPointF> shown;
    shown.reserve(framePoints.size());
    for (const QPoint &point : framePoints)
        shown.append(m_transform.map(QPointF(point)));
    return shown;
}

/*!
    Returns the upright rectangle the rectangle \a frameRect (a result's
    \c boundingRect) covers where it is shown.
*/
QRectF VideoOverlay::mapRect(const QRectF &frameRect) const
{
    return m_transform.mapRect(frameRect);
}

/*!
    \fn void Zebrant::VideoOverlay::videoOutputChanged()
    Emitted when videoOutput changes.
*/

/*!
    \fn void Zebrant::VideoOverlay::frameChanged()
    Emitted when the size, rotation or mirroring of the frames changes.
*/

/*!
    \fn void Zebrant::VideoOverlay::transformChanged()
    Emitted when transform changes.
*/

void VideoOverlay::watchOutput()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_outputConnections))
        disconnect(connection);
    m_outputConnections.clear();
    if (!m_output)
        return;
    // The output is known by its properties alone, which the VideoOutput of
    // every Qt release since 6.4 has; its class is private to Qt.
    const QMetaObject *meta = m_output->metaObject();
    const QMetaMethod update = metaObject()->method(metaObject()->indexOfSlot("updateTransform()"));
    for (const char *name : outputGeometryProperties) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        if (property.hasNotifySignal())
            m_outputConnections.append(connect(m_output, property.notifySignal(), this, update));
    }
    // The pointer is already cleared when the output goes; what it showed goes too.
    m_outputConnections.append(connect(m_output, &QObject::destroyed, this, [this] {
        watchOutput();
        watchSink();
        updateTransform();
        Q_EMIT videoOutputChanged();
    }));
}

void VideoOverlay::watchSink()
{
    disconnect(m_sinkConnection);
    m_sink = m_output ? m_output->property("videoSink").value<QVideoSink *>() : nullptr;
    if (!m_sink)
        return;
    m_sinkConnection = connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoOverlay::takeFrame);
    takeFrame(m_sink->videoFrame());
}

void VideoOverlay::takeFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QSize size = frame.size();
    const int rotation = quarterTurns(frameRotationOf(frame)) * 90;
    const bool mirrored = frame.mirrored();
    if (size == m_frameSize && rotation == m_frameRotation && mirrored == m_frameMirrored)
        return;
    m_frameSize = size;
    m_frameRotation = rotation;
    m_frameMirrored = mirrored;
    Q_EMIT frameChanged();
    updateTransform();
}

void VideoOverlay::updateTransform()
{
    QTransform mapping;
    if (m_output && !m_frameSize.isEmpty()) {
        const int turns = quarterTurns(m_frameRotation + m_output->property("orientation").toInt());
        // The output's sourceRect is the part of the frame it shows, in the
        // frame's pixels before any turn; contentRect is where that part
        // shows, turned.
        QRectF source = m_output->property("sourceRect").toRectF();
        if (source.isEmpty())
            source = QRectF(QPointF(0, 0), QSizeF(m_frameSize));
        const QRectF content = m_output->property("contentRect").toRectF();
        mapping = QTransform::fromTranslate(-source.x(), -source.y());
        mapping *= QTransform::fromScale(1 / source.width(), 1 / source.height());
        mapping *= shownSquare(turns, m_frameMirrored);
        mapping *= QTransform::fromScale(content.width(), content.height());
        mapping *= QTransform::fromTranslate(content.x(), content.y());
    }
    if (mapping == m_transform)
        return;
    m_transform = mapping;
    Q_EMIT transformChanged();
}

} // namespace Zebrant
