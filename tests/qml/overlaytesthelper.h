#ifndef ZEBRANT_TESTS_OVERLAYTESTHELPER_H
#define ZEBRANT_TESTS_OVERLAYTESTHELPER_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtGui/QImage>

// What the overlay's QML test needs from C++: a frame with a code at a known
// place handed to a video output's sink, the code's outline as the scanner
// reads it in the frame, and where the code shows when the frame is drawn
// as a VideoOutput draws it. Reachable in QML as the singleton OverlayTest.
class OverlayTestHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows a 640 x 480 frame with a QR Code left of and above its centre,
    // turned by rotation degrees and mirrored as asked; returns the code's
    // outline in the frame's pixels.
    Q_INVOKABLE QList<QPoint> showFrame(QObject *videoSink, int rotation, bool mirrored);

    // The box of the code's dark modules in the frame shown turned by
    // turnDegrees clockwise, then mirrored when asked, and scaled into
    // contentRect, in the output's coordinates.
    Q_INVOKABLE QRectF shownCodeBox(int turnDegrees, bool mirrored, const QRectF &contentRect) const;

private:
    QImage m_frame;
};

#endif // ZEBRANT_TESTS_OVERLAYTESTHELPER_H
