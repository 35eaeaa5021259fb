#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtQml/QQmlApplicationEngine>
#include <QtTest/QtTest>

namespace {

const QString fixture = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/video/code128.mp4");
const QString fixtureContent = QStringLiteral("ZEBRANT VIDEO 42");
// A QR Code on the left, the same Code 128 on the right.
const QString twoCodesFixture = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/video/twocodes.mp4");
const QString qrCodeContent = QStringLiteral("ZEBRANT QR 7");

// The colours the example draws the video area and the outline in.
constexpr QRgb videoBackground = 0x202020;
constexpr QRgb outlineColour = 0x30e030;

struct Run
{
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// An empty back end leaves the choice to the example.
Run runScanner(const QStringList &arguments, const QString &mediaBackend = QStringLiteral("ffmpeg"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_MEDIA_BACKEND"));
    if (!mediaBackend.isEmpty())
        environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), mediaBackend);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZEBRANT_SCANNER_EXAMPLE_PATH), arguments);
    Run result;
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The bounding box of the pixels of one colour.
QRect areaOf(const QImage &picture, QRgb colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == colour)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

// The scanner example started offscreen on the video fixture: it prints the
// code it reads, outlines it over the video and saves a screenshot.
class tst_QmlScannerExample : public QObject
{
    Q_OBJECT

private slots:
    void readsTheVideo_data();
    void readsTheVideo();
    void listsEveryCodeInView();
    void panelBeforeAnyCode_data();
    void panelBeforeAnyCode();
    void missingVideoFile();
    void fileRunEndsWithTheVideo();

private:
    QTemporaryDir m_dir;
};

// Left to itself, Qt 6.4 on Debian 12 picks its GStreamer back end, which
// crashes on the fixture: the example must choose the FFmpeg one then.
void tst_QmlScannerExample::readsTheVideo_data()
{
    QTest::addColumn<QString>("mediaBackend");
    QTest::newRow("FFmpeg chosen by the user") << QStringLiteral("ffmpeg");
    QTest::newRow("back end left to the example") << QString();
}

void tst_QmlScannerExample::readsTheVideo()
{
    QFETCH(QString, mediaBackend);
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("scanner.png"));
    const Run scanner =
        runScanner({QStringLiteral("--file"), fixture, QStringLiteral("--screenshot"), path}, mediaBackend);
    QVERIFY2(scanner.finished, scanner.err.constData());
    QVERIFY2(scanner.status == 0, scanner.err.constData());
    const QList<QByteArray> lines = scanner.out.split('\n');
    QCOMPARE(QString::fromUtf8(lines.constFirst()), fixtureContent);

    QImage screenshot;
    QVERIFY(screenshot.load(path));
    QCOMPARE(screenshot.size(), QSize(960, 640));

    // The symbol is centred in the frame, the frame centred in the video
    // area: so must the outline be once it is mapped onto the picture. The
    // reader finds a one-dimensional code on some row near the middle, not
    // necessarily on the middle one.
    const QRect video = areaOf(screenshot, videoBackground);
    const QRect outline = areaOf(screenshot, outlineColour);
    QVERIFY2(!outline.isEmpty(), "no outline drawn");
    QVERIFY(video.contains(outline));
    QVERIFY2(qAbs(outline.center().x() - video.center().x()) <= 4,
             qPrintable(QStringLiteral("outline %1 off the centre of %2").arg(outline.center().x()).arg(video.center().x())));
    QVERIFY2(qAbs(outline.center().y() - video.center().y()) <= video.height() / 6,
             qPrintable(QStringLiteral("outline %1 off the centre of %2").arg(outline.center().y()).arg(video.center().y())));
    // The symbol spans about two thirds of the frame's width, and so of the
    // video area's.
    QVERIFY2(outline.width() > video.width() / 2, qPrintable(QString::number(outline.width())));
    // The bars are about a seventh of the frame's height: the outline goes
    // up and down them rather than along the line the reader read.
    QVERIFY2(outline.height() > video.height() / 10 && outline.height() < video.height() / 5,
             qPrintable(QStringLiteral("outline %1 high in %2").arg(outline.height()).arg(video.height())));
}

// Both codes of the video are printed, and both are outlined.
void tst_QmlScannerExample::listsEveryCodeInView()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("twocodes.png"));
    const Run scanner =
        runScanner({QStringLiteral("--file"), twoCodesFixture, QStringLiteral("--screenshot"), path});
    QVERIFY2(scanner.finished, scanner.err.constData());
    QVERIFY2(scanner.status == 0, scanner.err.constData());
    QStringList lines = QString::fromUtf8(scanner.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    QCOMPARE(lines, (QStringList{qrCodeContent, fixtureContent}));

    QImage screenshot;
    QVERIFY(screenshot.load(path));
    const QRect video = areaOf(screenshot, videoBackground);
    const int middle = video.left() + video.width() / 4;
    const QRect left = areaOf(screenshot.copy(video.left(), 0, middle - video.left(), screenshot.height()), outlineColour);
    const QRect right = areaOf(screenshot.copy(middle, 0, video.right() - middle, screenshot.height()), outlineColour);
    QVERIFY2(!left.isEmpty(), "the QR Code is not outlined");
    QVERIFY2(!right.isEmpty(), "the Code 128 is not outlined");
}

// Before a code is read, the panel says where the pictures come from; on a
// machine without a camera it says so, as the header does.
void tst_QmlScannerExample::panelBeforeAnyCode_data()
{
    QTest::addColumn<QUrl>("videoFile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no camera") << QUrl()
                               << QStringLiteral("No camera found: to scan a video file instead, run scanner --file VIDEO");
    QTest::newRow("video file") << QUrl::fromLocalFile(fixture) << QStringLiteral("Looking for a barcode in the video");
}

void tst_QmlScannerExample::panelBeforeAnyCode()
{
    QFETCH(QUrl, videoFile);
    QFETCH(QString, expected);
    if (videoFile.isEmpty() && !QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
    engine.setInitialProperties({{QStringLiteral("videoFile"), videoFile}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(ZEBRANT_SCANNER_EXAMPLE_QML)));
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject *label = engine.rootObjects().constFirst()->findChild<QObject *>(QStringLiteral("contentLabel"));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), expected);
}

void tst_QmlScannerExample::missingVideoFile()
{
    const QString path = m_dir.filePath(QStringLiteral("missing.png"));
    const Run scanner = runScanner({QStringLiteral("--file"), m_dir.filePath(QStringLiteral("no-such.mp4")),
                                    QStringLiteral("--screenshot"), path});
    QVERIFY(scanner.finished);
    QCOMPARE(scanner.status, 2);
    QVERIFY2(scanner.err.contains("no such video file"), scanner.err.constData());
    QCOMPARE(scanner.out, QByteArray());
    QVERIFY(!QFile::exists(path));
}

// Without --screenshot a video file is played once: the example prints what
// it read and quits when the video ends.
void tst_QmlScannerExample::fileRunEndsWithTheVideo()
{
    const Run scanner = runScanner({QStringLiteral("--file"), fixture});
    QVERIFY2(scanner.finished, scanner.err.constData());
    QCOMPARE(scanner.status, 0);
    QVERIFY2(scanner.out.contains("ZEBRANT VIDEO 42"), scanner.out.constData());
}

QTEST_MAIN(tst_QmlScannerExample)
#include "tst_qmlscannerexample.moc"
