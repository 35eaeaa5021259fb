/*
 * Gives QML a video output's frame size, rotation and mirroring together with a transform, and
 * functions that map points, polygons and rectangles given in frame coordinates. Only videoOutput
 * can be written from QML; the other properties are read-only and announce changes through notify
 * signals. The object keeps guarded pointers to the output and to a video sink, along with the
 * signal connections that go with them.
 */
#ifndef ZEBRANT_VIDEOOVERLAY_H
#define ZEBRANT_VIDEOOVERLAY_H

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QMatrix4x4>
#include <QtGui/QTransform>
#include <QtQml/qqmlregistration.h>

QT_BEGIN_NAMESPACE
class QVideoFrame;
class QVideoSink;
QT_END_NAMESPACE

namespace Zebrant {

class VideoOverlay : public QObject
{
    Q_OBJECT
    // One name only: with QML_ELEMENT beside it, Qt 6.8 would also export
    // the class name.
    QML_NAMED_ELEMENT(VideoOverlay)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameChanged)
    Q_PROPERTY(int frameRotation READ frameRotation NOTIFY frameChanged)
    Q_PROPERTY(bool frameMirrored READ frameMirrored NOTIFY frameChanged)
    Q_PROPERTY(QMatrix4x4 transform READ transform NOTIFY transformChanged)

public:
    explicit VideoOverlay(QObject *parent = nullptr);
    ~VideoOverlay() override;

    QObject *videoOutput() const;
    void setVideoOutput(QObject *output);
    QSize frameSize() const;
    int frameRotation() const;
    bool frameMirrored() const;
    QMatrix4x4 transform() const;

    // QML tracks property reads, not calls, so a binding that only calls one of these functions is
    // not re-evaluated when the transform changes; it has to read transform as well.
    Q_INVOKABLE QPointF mapPoint(const QPointF &framePoint) const;
    Q_INVOKABLE QList<QPointF> mapPolygon(const QList<QPoint> &framePoints) const;
    Q_INVOKABLE QRectF mapRect(const QRectF &frameRect) const;

Q_SIGNALS:
    void videoOutputChanged();
    void frameChanged();
    void transformChanged();

private Q_SLOTS:
    void updateTransform();

private:
    void watchOutput();
    void watchSink();
    void takeFrame(const QVideoFrame &frame);

    // Guarded pointers: they turn null once the object they point to is destroyed, so test them
    // before use.
    QPointer<QObject> m_output;
    QPointer<QVideoSink> m_sink;
    QList<QMetaObject::Connection> m_outputConnections;
    QMetaObject::Connection m_sinkConnection;
    QSize m_frameSize;
    int m_frameRotation = 0;
    bool m_frameMirrored = false;
    QTransform m_transform;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOOVERLAY_H
