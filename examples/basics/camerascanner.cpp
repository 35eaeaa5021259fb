// Prints each new code the default camera sees, until interrupted.
// Usage: camerascanner
#include <Zebrant/videoscanner.h>

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoSink>

int main(int argc, char *argv[])
{
    // Qt 6.4's GStreamer back end (Debian 12) crashes with cameras; take
    // FFmpeg's unless the user chose. Qt 6.8 uses FFmpeg by default.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);

    if (QMediaDevices::defaultVideoInput().isNull()) {
        qWarning("No camera found");
        return 1;
    }
    QCamera camera(QMediaDevices::defaultVideoInput());
    QMediaCaptureSession session;
    QVideoSink sink; // or a VideoOutput's or QVideoWidget's sink, to show the picture too
    session.setCamera(&camera);
    session.setVideoSink(&sink);

    Zebrant::VideoScanner scanner;
    scanner.setFormats(Zebrant::Format::QRCode | Zebrant::Format::EAN13); // empty: every format
    scanner.setVideoSink(&sink);
    QObject::connect(&scanner, &Zebrant::VideoScanner::resultContentChanged,
                     [](const Zebrant::ScanResult &result) {
                         if (result.hasContent())
                             qInfo() << result.formatName() << result.humanReadableText() << result.boundingRect();
                     });
    camera.start();
    return app.exec();
}
