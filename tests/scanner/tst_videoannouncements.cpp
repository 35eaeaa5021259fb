// What a video scanner announces over a stream of frames: each code once per
// appearance, through dropped frames and turns; nothing in frames without a
// code; codes that come together, together; nothing while paused; and a
// slot that destroys the scanner on any of its signals is safe.

#include "codefreepictures.h"
#include "teststrategies.h"
#include "videoframes.h"
#include "videoscannertesting.h"
#include "videoscanner_p.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/videoscanner.h>

#include <QtCore/QPointer>
#include <QtTest/QtTest>

using namespace Zebrant;

namespace {

const QSize frameSize(640, 360);
const QString qrText = QStringLiteral("held in view");
const QString code128Text = QStringLiteral("TURN 128");

using ZebrantTest::waitUntilIdle;

// Shows the frame and waits for its answer; a paused scanner takes none.
bool show(VideoScanner &scanner, QVideoSink &sink, const QImage &picture)
{
    sink.setVideoFrame(ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_NV12));
    return waitUntilIdle(scanner);
}

QImage qrPicture(const QPoint &offset = QPoint(200, 60))
{
    return ZebrantTest::zebrantPicture(BarcodeType::QRCode, qrText, frameSize, offset, 4).image;
}

QImage blankPicture()
{
    QImage blank(frameSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

// A Code 128 turned about the middle of the frame.
QImage turnedCode128(qreal degrees)
{
    const QImage symbol =
        ZebrantTest::zebrantPicture(BarcodeType::Code128, code128Text, QSize(360, 160), QPoint(30, 30), 2, 100).image;
    QImage picture = blankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(frameSize.width() / 2.0, frameSize.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-symbol.width() / 2.0, -symbol.height() / 2.0), symbol);
    return picture;
}

// A QR Code on the left and a Code 128 on the right of one frame.
QImage qrAndCode128()
{
    QImage picture(QSize(900, 300), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0),
                      ZebrantTest::zebrantPicture(BarcodeType::QRCode, qrText, QSize(300, 300), QPoint(40, 40), 4).image);
    painter.drawImage(QPoint(340, 0), ZebrantTest::zebrantPicture(BarcodeType::Code128, code128Text, QSize(540, 300),
                                                                  QPoint(30, 80), 2, 100)
                                          .image);
    return picture;
}

using ZebrantTest::textsOf;

QStringList announced(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).value<ScanResult>().text();
    texts.sort();
    return texts;
}

} // namespace

class tst_VideoAnnouncements : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void aCodeHiddenForAFrameOrTwoIsAnnouncedOnce();
    void aTurningCodeIsAnnouncedOnce();
    void aCodeBackAfterTheHoldTimeIsAnnouncedAgain();
    void resultsEmptyWhenFramesStop();
    void codesThatComeTogetherAreAnnouncedTogether();
    void aPausedScannerReadsAndListsNothing();
    void framesWithoutACodeAnnounceNothing_data();
    void framesWithoutACodeAnnounceNothing();
    void noSignalRunsInsideTheSinks();
    void aCodeKeepsItsIdentityWhileInView();
    void aReplacedTextureIsNeverCopied();
    void onlyTheScanRegionIsRead_data();
    void onlyTheScanRegionIsRead();
    void aSlotMayDestroyTheScanner_data();
    void aSlotMayDestroyTheScanner();
};

void tst_VideoAnnouncements::defaults()
{
    VideoScanner scanner;
    QCOMPARE(scanner.holdTime(), 500);
    QVERIFY(scanner.active());
    QCOMPARE(scanner.property("holdTime").toInt(), 500);
    QCOMPARE(scanner.property("active").toBool(), true);

    QSignalSpy holdSpy(&scanner, &VideoScanner::holdTimeChanged);
    scanner.setHoldTime(500);
    QCOMPARE(holdSpy.size(), 0);
    scanner.setHoldTime(-3);
    QCOMPARE(scanner.holdTime(), 0);
    QCOMPARE(holdSpy.size(), 1);

    QSignalSpy activeSpy(&scanner, &VideoScanner::activeChanged);
    scanner.setActive(true);
    QCOMPARE(activeSpy.size(), 0);
    scanner.setActive(false);
    QCOMPARE(activeSpy.size(), 1);
}

// A hand passing: the code is hidden for a frame, later for two.
void tst_VideoAnnouncements::aCodeHiddenForAFrameOrTwoIsAnnouncedOnce()
{
    VideoScanner scanner;
    scanner.setHoldTime(10000);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);
    QSignalSpy contentSpy(&scanner, &VideoScanner::resultContentChanged);

    for (const bool codeShown : {true, true, false, true, true, false, false, true, true}) {
        QVERIFY(show(scanner, sink, codeShown ? qrPicture() : blankPicture()));
        QCOMPARE(textsOf(scanner.results()), QStringList{qrText});
    }
    QCOMPARE(announced(foundSpy), QStringList{qrText});
    QCOMPARE(contentSpy.size(), 1);
}

// Reads of a code that turns in view come and go; it is one appearance.
void tst_VideoAnnouncements::aTurningCodeIsAnnouncedOnce()
{
    VideoScanner scanner;
    scanner.setHoldTime(10000);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);

    for (int degrees = 0; degrees <= 40; degrees += 4)
        QVERIFY(show(scanner, sink, turnedCode128(degrees)));
    for (int degrees = 40; degrees >= -40; degrees -= 4)
        QVERIFY(show(scanner, sink, turnedCode128(degrees)));
    QCOMPARE(announced(foundSpy), QStringList{code128Text});
}

void tst_VideoAnnouncements::aCodeBackAfterTheHoldTimeIsAnnouncedAgain()
{
    VideoScanner scanner;
    scanner.setHoldTime(50);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);

    QVERIFY(show(scanner, sink, qrPicture()));
    QCOMPARE(foundSpy.size(), 1);
    QVERIFY(QTest::qWaitFor([&scanner] { return scanner.results().isEmpty(); }, 10000));
    QVERIFY(show(scanner, sink, blankPicture()));
    QVERIFY(show(scanner, sink, qrPicture(QPoint(100, 40))));
    QCOMPARE(foundSpy.size(), 2);
}

// A camera that stops leaves nothing listed once the hold time has passed.
void tst_VideoAnnouncements::resultsEmptyWhenFramesStop()
{
    VideoScanner scanner;
    scanner.setHoldTime(100);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy resultsSpy(&scanner, &VideoScanner::resultsChanged);
    QSignalSpy contentSpy(&scanner, &VideoScanner::resultContentChanged);

    QVERIFY(show(scanner, sink, qrPicture()));
    QCOMPARE(textsOf(scanner.results()), QStringList{qrText});
    QCOMPARE(scanner.result().text(), qrText);
    QVERIFY(QTest::qWaitFor([&scanner] { return scanner.results().isEmpty(); }, 10000));
    QVERIFY(!scanner.result().hasContent());
    QCOMPARE(resultsSpy.size(), 2);
    QCOMPARE(contentSpy.size(), 2);
    QVERIFY(!contentSpy.last().at(0).value<ScanResult>().hasContent());
}

// One frame, the only one, holding a QR Code and a Code 128: both are listed
// and announced from it.
void tst_VideoAnnouncements::codesThatComeTogetherAreAnnouncedTogether()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);

    QVERIFY(show(scanner, sink, qrAndCode128()));
    QCOMPARE(textsOf(scanner.results()), (QStringList{code128Text, qrText}));
    QCOMPARE(announced(foundSpy), (QStringList{code128Text, qrText}));
}

void tst_VideoAnnouncements::aPausedScannerReadsAndListsNothing()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);
    QSignalSpy resultsSpy(&scanner, &VideoScanner::resultsChanged);

    QVERIFY(show(scanner, sink, qrPicture()));
    QCOMPARE(foundSpy.size(), 1);

    scanner.setActive(false);
    QVERIFY(scanner.results().isEmpty());
    QVERIFY(!scanner.result().hasContent());
    QCOMPARE(resultsSpy.size(), 2);
    sink.setVideoFrame(ZebrantTest::frameFromPicture(qrPicture(), QVideoFrameFormat::Format_NV12));
    QVERIFY(!VideoScannerPrivate::get(&scanner)->isWorkerBusy());
    QTest::qWait(50);
    QVERIFY(scanner.results().isEmpty());
    QCOMPARE(foundSpy.size(), 1);

    // Back on, the code in view is announced anew.
    scanner.setActive(true);
    QVERIFY(show(scanner, sink, qrPicture()));
    QCOMPARE(textsOf(scanner.results()), QStringList{qrText});
    QCOMPARE(foundSpy.size(), 2);
}

void tst_VideoAnnouncements::framesWithoutACodeAnnounceNothing_data()
{
    QTest::addColumn<ZebrantTest::CodeFreeScene>("scene");
    using ZebrantTest::CodeFreeKind;
    QTest::newRow("wall, sigma 15") << ZebrantTest::CodeFreeScene{CodeFreeKind::PlainNoise, 128, 15, 7001};
    QTest::newRow("wall, sigma 30") << ZebrantTest::CodeFreeScene{CodeFreeKind::PlainNoise, 128, 30, 7101};
    QTest::newRow("dark wall, sigma 20") << ZebrantTest::CodeFreeScene{CodeFreeKind::PlainNoise, 48, 20, 7201};
    QTest::newRow("lit wall") << ZebrantTest::CodeFreeScene{CodeFreeKind::Gradient, 170, 15, 7301};
    QTest::newRow("page of text") << ZebrantTest::CodeFreeScene{CodeFreeKind::TextPage, 220, 10, 7401};
}

// A camera held at a surface: every frame has new sensor noise, with every
// second chance of the rotation taken.
void tst_VideoAnnouncements::framesWithoutACodeAnnounceNothing()
{
    QFETCH(ZebrantTest::CodeFreeScene, scene);

    VideoScanner scanner;
    VideoScannerPrivate::get(&scanner)->worker->rotation().setExtraReadShare(1.0);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);
    QSignalSpy resultsSpy(&scanner, &VideoScanner::resultsChanged);

    for (int frame = 0; frame < 24; ++frame) {
        ++scene.seed;
        QVERIFY(show(scanner, sink, ZebrantTest::codeFreePicture(scene, QSize(1280, 720))));
    }
    QVERIFY2(foundSpy.isEmpty(), qPrintable(announced(foundSpy).join(QLatin1Char(' '))));
    QCOMPARE(resultsSpy.size(), 0);
}

// Frames as fast as a sink can take them, which the reads leave their
// answers for: every signal of the scanner runs from the event loop, none
// inside QVideoSink::setVideoFrame().
void tst_VideoAnnouncements::noSignalRunsInsideTheSinks()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    bool insideSink = false;
    int signalsInside = 0;
    int signalsSeen = 0;
    const auto check = [&] {
        ++signalsSeen;
        signalsInside += insideSink ? 1 : 0;
    };
    connect(&scanner, &VideoScanner::resultsChanged, this, check);
    connect(&scanner, &VideoScanner::resultChanged, this, check);
    connect(&scanner, &VideoScanner::resultContentChanged, this, check);
    connect(&scanner, &VideoScanner::codeFound, this, check);

    // Frames unlike the one before, as a sink passes on only those: codes at
    // three places, and nothing.
    QList<QVideoFrame> frames;
    for (const int x : {100, 200, 300})
        frames << ZebrantTest::frameFromPicture(qrPicture(QPoint(x, 60)), QVideoFrameFormat::Format_NV12);
    frames << ZebrantTest::frameFromPicture(blankPicture(), QVideoFrameFormat::Format_NV12);
    scanner.setHoldTime(0);
    for (int frame = 0; frame < 200; ++frame) {
        insideSink = true;
        sink.setVideoFrame(frames.at(frame % frames.size()));
        insideSink = false;
        // Reads end between frames, and the event loop runs only now and then.
        QThread::msleep(1);
        if (frame % 10 == 9)
            QCoreApplication::processEvents();
    }
    QVERIFY(waitUntilIdle(scanner));
    QCoreApplication::processEvents();
    QVERIFY(signalsSeen > 0);
    QCOMPARE(signalsInside, 0);
}

// The results of one appearance of a code share an identity, wherever the
// code moves, and carry the time of the frame they were read in.
void tst_VideoAnnouncements::aCodeKeepsItsIdentityWhileInView()
{
    VideoScanner scanner;
    scanner.setHoldTime(100);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);

    QList<int> identities;
    qint64 time = 1'000'000;
    for (const int x : {100, 160, 220}) {
        QVideoFrame frame = ZebrantTest::frameFromPicture(qrPicture(QPoint(x, 40)), QVideoFrameFormat::Format_NV12);
        frame.setStartTime(time);
        sink.setVideoFrame(frame);
        QVERIFY(waitUntilIdle(scanner));
        QCOMPARE(scanner.results().size(), 1);
        const ScanResult listed = scanner.results().constFirst();
        QVERIFY(listed.trackingId() > 0);
        QCOMPARE(listed.frameTime(), time);
        QCOMPARE(scanner.result().trackingId(), listed.trackingId());
        identities << listed.trackingId();
        time += 33'000;
    }
    QCOMPARE(identities, QList<int>(3, identities.constFirst()));
    QCOMPARE(foundSpy.first().at(0).value<ScanResult>().trackingId(), identities.constFirst());

    // Gone for longer than the hold time, it comes back as another appearance.
    QVERIFY(QTest::qWaitFor([&scanner] { return scanner.results().isEmpty(); }, 10000));
    QVERIFY(show(scanner, sink, qrPicture()));
    QVERIFY(scanner.results().constFirst().trackingId() != identities.constFirst());
    QCOMPARE(scanner.results().constFirst().frameTime(), qint64(-1));

    // Still pictures have neither.
    const ScanResult still = ImageScanner::scan(qrPicture());
    QCOMPARE(still.trackingId(), 0);
    QCOMPARE(still.frameTime(), qint64(-1));
}

// Frames in graphics memory are copied in the scanner's thread, and only the
// one a read takes: those that a newer frame replaces while a read runs are
// never copied.
void tst_VideoAnnouncements::aReplacedTextureIsNeverCopied()
{
    VideoScanner scanner;
    scanner.setHoldTime(0);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    d->framesCountAsTextures = true;
    const auto probe = std::make_shared<ZebrantTest::StrategyProbe>();
    d->worker->setStrategies(ZebrantTest::onlyStrategy(
        std::make_unique<ZebrantTest::ProbedStrategy>(probe, plainStrategy(), true)));
    d->worker->rotation().setExtraReadShare(0);

    const QImage newest = ZebrantTest::zebrantPicture(BarcodeType::QRCode, code128Text, frameSize, QPoint(60, 40), 4).image;
    sink.setVideoFrame(ZebrantTest::frameFromPicture(qrPicture(), QVideoFrameFormat::Format_NV12));
    QVERIFY(probe->entered.tryAcquire(1, 120000));
    QCOMPARE(d->texturesCopied, quint64(1));
    for (const int x : {100, 150, 250})
        sink.setVideoFrame(ZebrantTest::frameFromPicture(qrPicture(QPoint(x, 40)), QVideoFrameFormat::Format_NV12));
    sink.setVideoFrame(ZebrantTest::frameFromPicture(newest, QVideoFrameFormat::Format_NV12));
    QCOMPARE(d->texturesCopied, quint64(1));

    probe->letGo.release(8);
    QVERIFY(QTest::qWaitFor([&scanner] { return scanner.result().text() == code128Text; }, 120000));
    QCOMPARE(d->texturesCopied, quint64(2));
    QVERIFY(waitUntilIdle(scanner));
}

void tst_VideoAnnouncements::onlyTheScanRegionIsRead_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("bottomToTop");
    QTest::addColumn<QStringList>("found");

    const QStringList both{code128Text, qrText};
    QTest::newRow("whole frame") << QRectF() << false << both;
    QTest::newRow("left third") << QRectF(0, 0, 0.35, 1) << false << QStringList{qrText};
    QTest::newRow("right part") << QRectF(0.37, 0, 0.63, 1) << false << QStringList{code128Text};
    // The QR Code's rows lie between 40 and 260 of 300, the Code 128's between 80 and 180.
    QTest::newRow("a strip above both") << QRectF(0, 0, 1, 0.1) << false << QStringList();
    QTest::newRow("reaching out of the frame") << QRectF(-0.5, -0.5, 0.85, 2) << false << QStringList{qrText};
    // Stored bottom to top, the region still counts from the top row shown:
    // the Code 128's rows as shown, not as stored.
    QTest::newRow("rows stored bottom to top") << QRectF(0.37, 0.2, 0.63, 0.5) << true << QStringList{code128Text};
    QTest::newRow("rows stored bottom to top, below the code") << QRectF(0.37, 0.7, 0.63, 0.3) << true
                                                               << QStringList();
}

// Only the region is read; what is found there is reported where it lies in
// the whole frame.
void tst_VideoAnnouncements::onlyTheScanRegionIsRead()
{
    QFETCH(QRectF, region);
    QFETCH(bool, bottomToTop);
    QFETCH(QStringList, found);

    VideoScanner scanner;
    QSignalSpy regionSpy(&scanner, &VideoScanner::scanRegionChanged);
    scanner.setScanRegion(region);
    QCOMPARE(scanner.scanRegion(), region);
    QCOMPARE(regionSpy.size(), region.isNull() ? 0 : 1);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    const QImage picture = qrAndCode128();
    // Stored bottom to top, the rows of the frame are the picture's turned upside down.
    const QImage stored = bottomToTop ? picture.mirrored(false, true) : picture;
    sink.setVideoFrame(ZebrantTest::frameFromPicture(stored, QVideoFrameFormat::Format_NV12,
                                                     bottomToTop ? QVideoFrameFormat::BottomToTop
                                                                 : QVideoFrameFormat::TopToBottom));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(textsOf(scanner.results()), found);
    for (const ScanResult &result : scanner.results()) {
        const QRect box = result.boundingRect();
        if (result.text() == qrText)
            QVERIFY2(box.left() >= 30 && box.right() < 300 && box.top() >= 30 && box.bottom() < 270,
                     qPrintable(QDebug::toString(box)));
        else
            QVERIFY2(box.left() >= 360 && box.top() >= 70 && box.bottom() < 190, qPrintable(QDebug::toString(box)));
    }
}

void tst_VideoAnnouncements::aSlotMayDestroyTheScanner_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("byPause");
    QTest::newRow("resultsChanged") << QByteArray(SIGNAL(resultsChanged())) << false;
    QTest::newRow("resultChanged") << QByteArray(SIGNAL(resultChanged(Zebrant::ScanResult))) << false;
    QTest::newRow("resultContentChanged") << QByteArray(SIGNAL(resultContentChanged(Zebrant::ScanResult))) << false;
    QTest::newRow("codeFound") << QByteArray(SIGNAL(codeFound(Zebrant::ScanResult))) << false;
    QTest::newRow("resultsChanged, pausing") << QByteArray(SIGNAL(resultsChanged())) << true;
    QTest::newRow("activeChanged") << QByteArray(SIGNAL(activeChanged())) << true;
}

class Destroyer : public QObject
{
    Q_OBJECT
public:
    explicit Destroyer(VideoScanner *scanner)
        : m_scanner(scanner)
    {
    }
public slots:
    void destroyScanner() { delete m_scanner.data(); }

private:
    QPointer<VideoScanner> m_scanner;
};

void tst_VideoAnnouncements::aSlotMayDestroyTheScanner()
{
    QFETCH(QByteArray, signal);
    QFETCH(bool, byPause);

    QVideoSink sink;
    QPointer<VideoScanner> scanner = new VideoScanner;
    scanner->setVideoSink(&sink);
    if (byPause)
        QVERIFY(show(*scanner, sink, qrPicture()));
    Destroyer destroyer(scanner);
    QVERIFY(connect(scanner, signal.constData(), &destroyer, SLOT(destroyScanner())));

    if (byPause) {
        scanner->setActive(false);
    } else {
        sink.setVideoFrame(ZebrantTest::frameFromPicture(qrPicture(), QVideoFrameFormat::Format_NV12));
        QVERIFY(QTest::qWaitFor([&scanner] { return scanner.isNull(); }, 120000));
    }
    QVERIFY(scanner.isNull());
    // The frames after it reach no scanner.
    sink.setVideoFrame(ZebrantTest::frameFromPicture(qrPicture(), QVideoFrameFormat::Format_NV12));
    QTest::qWait(20);
}

QTEST_MAIN(tst_VideoAnnouncements)
#include "tst_videoannouncements.moc"
