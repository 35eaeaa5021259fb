// A real client of the scanner: Qt's media player decoding a video file with
// the FFmpeg back end into a sink that a VideoScanner watches.

#include "videoscanner_p.h"

#include <Zebrant/videoscanner.h>

#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoSink>
#include <QtTest/QtTest>

using namespace Zebrant;

// Needed for the pixelFormat column of the table, which stores its values in QVariant.
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

class tst_MediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void scansThePlayedVideo_data();
    void scansThePlayedVideo();
};

void tst_MediaPlayer::scansThePlayedVideo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("pixelFormat");

    // The two videos hold different texts and differ in bit depth, so a row can pass only with its
    // own file and pixel format.
    QTest::newRow("H.264, 8-bit YUV 4:2:0")
        << QStringLiteral(ZEBRANT_TEST_DATA_DIR "/video/code128.mp4") << QStringLiteral("ZEBRANT VIDEO 42")
        << QVideoFrameFormat::Format_YUV420P;
    QTest::newRow("H.264 High 10, 10-bit YUV 4:2:0")
        << QFINDTESTDATA("data/code128-yuv420p10.mp4") << QStringLiteral("ZEBRANT VIDEO 10")
        << QVideoFrameFormat::Format_YUV420P10;
}

void tst_MediaPlayer::scansThePlayedVideo()
{
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QVideoFrameFormat::PixelFormat, pixelFormat);
    QVERIFY2(QFile::exists(file), qPrintable(file));

    QVideoSink sink;
    VideoScanner scanner;
    // Scanner and player share this sink, and the scanner is attached before playback starts so
    // that it sees the frames from the beginning.
    scanner.setVideoSink(&sink);
    QMediaPlayer player;
    player.setVideoOutput(&sink);

    // Frames arrive in the back end's thread; these records are kept in this one.
    QSet<QVideoFrameFormat::PixelFormat> formatsSeen;
    connect(&sink, &QVideoSink::videoFrameChanged, this, [&formatsSeen](const QVideoFrame &frame) {
        if (frame.isValid())
            formatsSeen.insert(frame.pixelFormat());
    });
    bool ended = false;
    connect(&player, &QMediaPlayer::mediaStatusChanged, this, [&ended](QMediaPlayer::MediaStatus status) {
        // Once set, the flag stays set, whatever status follows.
        ended = ended || status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
    });
    QString error;
    connect(&player, &QMediaPlayer::errorOccurred, this,
            [&error](QMediaPlayer::Error, const QString &message) { error = message; });

    player.setSource(QUrl::fromLocalFile(file));
    player.play();
    const VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    // Waiting ends when the text is found, an error is reported, or the media has ended and the
    // worker is idle; at the end of the media the worker may still hold a frame with the symbol.
    // The limit is two minutes.
    const bool finished = QTest::qWaitFor(
        [&] { return scanner.result().text() == content || !error.isEmpty() || (ended && !d->isWorkerBusy()); }, 120000);
    player.stop();

    const QString state = QStringLiteral("ended %1, worker busy %2, frames seen in %3 formats, position %4 ms")
                                  .arg(ended).arg(d->isWorkerBusy()).arg(formatsSeen.size()).arg(player.position());
    // The timeout is checked first and the error next, so a failure names its cause before the
    // missing content is reported.
    QVERIFY2(finished, qPrintable(state));
    QCOMPARE(error, QString());
    QCOMPARE(scanner.result().text(), content);
    QCOMPARE(scanner.result().format(), Format::Code128);
    // Other formats may have been seen too; what counts is that the one this row is about was
    // delivered.
    QVERIFY2(formatsSeen.contains(pixelFormat), "the back end delivered frames of another pixel format");
}

int main(int argc, char *argv[])
{
    // The GStreamer back end lacks an H.264 decoder on the test machines.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Both variables must be set before the application object is built, since it picks its
    // platform plug-in then. Values set by the caller are kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tst_MediaPlayer test;
    // Tells Qt Test where this source lies, which helps QFINDTESTDATA locate the second video;
    // QTEST_MAIN would do this itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaplayer.moc"
