#include "teststrategies.h"
#include "videoframes.h"
#include "videoscanner_p.h"
#include "videoscannertesting.h"
#include "reader/zxingadapter.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/videoscanner.h>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

using namespace Zebrant;
using ZebrantTest::ProbedStrategy;
using ZebrantTest::StrategyProbe;
using ZebrantTest::SymbolPicture;

namespace {

const QSize groundSize(320, 240);
const QString firstText = QStringLiteral("first code");
const QString secondText = QStringLiteral("second code");

using ZebrantTest::isBusy;
using ZebrantTest::waitUntilIdle;

QVideoFrame codeFrame(const QString &text, const QPoint &offset = QPoint(40, 30),
                      QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Y8)
{
    return ZebrantTest::frameFromPicture(
        ZebrantTest::zebrantPicture(BarcodeType::QRCode, text, groundSize, offset).image, format);
}

QVideoFrame blankFrame()
{
    QImage blank(groundSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return ZebrantTest::frameFromPicture(blank, QVideoFrameFormat::Format_Y8);
}

ScanResult resultArgument(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<ScanResult>();
}

// A QR Code on the left, a Code 128 on the right, or either alone.
QVideoFrame twoCodesFrame(bool withQrCode, bool withCode128)
{
    QImage picture(QSize(800, 240), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (withQrCode) {
        painter.drawImage(QPoint(0, 0),
                          ZebrantTest::zebrantPicture(BarcodeType::QRCode, firstText, QSize(300, 240), QPoint(40, 30))
                              .image);
    }
    if (withCode128) {
        painter.drawImage(QPoint(320, 0), ZebrantTest::zebrantPicture(BarcodeType::Code128, secondText,
                                                                      QSize(480, 240), QPoint(40, 80), 2, 80)
                                              .image);
    }
    painter.end();
    return ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_Y8);
}

using ZebrantTest::textsOf;

// Every frame read as it is, as by the first strategy of the rotation: for
// the tests of what the scanner makes of each frame's answer.
void readPlainOnly(VideoScanner &scanner)
{
    VideoScannerPrivate::get(&scanner)->worker->setStrategies(ZebrantTest::onlyStrategy(plainStrategy()));
}

// Shows the frame and waits for its answer.
bool scanFrame(VideoScanner &scanner, QVideoSink &sink, const QVideoFrame &frame)
{
    sink.setVideoFrame(frame);
    return isBusy(scanner) && waitUntilIdle(scanner);
}

} // namespace

class tst_VideoScanner : public QObject
{
    Q_OBJECT

private slots:
    void freshScanner();
    void signalSequence();
    void framesArrivingWhileBusyLeaveTheNewest();
    void answersLeftForTheNextFrameArrive();
    void readsRunInTheScannersOwnThreads();
    void scanningGoesOnWhileTheGlobalPoolIsFull();
    void eachCodeIsAnnounced();
    void invalidFrameLeavesTheScannerIdle();
    void formatsApplyFromTheNextAcceptedFrame();
    void switchingSinks();
    void sinkDestroyedWhileWatched();
    void sinkDestroyedAfterBeingReplaced();
    void bottomToTopFrameReportsTheFlippedRectangle();
    void resultsListEveryCodeInView();
    void secondChancesFindWithinOneRotation_data();
    void secondChancesFindWithinOneRotation();
    void turnedLinearCodesInEveryFrame_data();
    void turnedLinearCodesInEveryFrame();
    void destructorDoesNotWaitForTheRead();
    void processExitsWhileAReadRuns_data();
    void processExitsWhileAReadRuns();
};

void tst_VideoScanner::freshScanner()
{
    VideoScanner scanner;
    QCOMPARE(scanner.result(), ScanResult());
    QCOMPARE(scanner.formats(), Format::BarcodeFormats(Format::NoFormat));
    QCOMPARE(scanner.videoSink(), nullptr);

    QCOMPARE(scanner.results(), QList<ScanResult>());

    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    QVERIFY(!d->isWorkerBusy());
    QCOMPARE(d->worker->rotation().everyFrameStrategy().name(), QByteArray("default"));
    QCOMPARE(d->worker->rotation().nextIndex(), size_t(0));
    QVERIFY(d->worker->rotation().secondChanceCount() > 0);
    QCOMPARE(scanner.metaObject()->className(), "Zebrant::VideoScanner");
}

// What a stream of frames announces: a result only when it changes, its
// content only when that changes.
void tst_VideoScanner::signalSequence()
{
    struct Step
    {
        const char *name;
        QVideoFrame frame;
        QString text; // empty for no code
        bool resultChanged;
        bool contentChanged;
    };
    // Every step shows a frame of its own: a sink does not show the same frame twice.
    const QPoint here(40, 30);
    const QPoint there(150, 70);
    const Step steps[] = {
        {"no code", blankFrame(), QString(), false, false},
        {"still no code", blankFrame(), QString(), false, false},
        {"code appears", codeFrame(firstText, here), firstText, true, true},
        {"code stays", codeFrame(firstText, here), firstText, false, false},
        {"code moves", codeFrame(firstText, there), firstText, true, false},
        {"code leaves", blankFrame(), QString(), true, true},
        {"code returns", codeFrame(firstText, here), firstText, true, true},
    };

    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    readPlainOnly(scanner);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy resultSpy(&scanner, &VideoScanner::resultChanged);
    QSignalSpy contentSpy(&scanner, &VideoScanner::resultContentChanged);
    QVector<QString> order;
    connect(&scanner, &VideoScanner::resultChanged, this, [&order] { order << QStringLiteral("result"); });
    connect(&scanner, &VideoScanner::resultContentChanged, this, [&order] { order << QStringLiteral("content"); });

    ScanResult previous;
    for (const Step &step : steps) {
        resultSpy.clear();
        contentSpy.clear();
        order.clear();
        sink.setVideoFrame(step.frame);
        QVERIFY2(isBusy(scanner), step.name);
        QVERIFY2(waitUntilIdle(scanner), step.name);

        const ScanResult result = scanner.result();
        QCOMPARE(result.text(), step.text);
        QCOMPARE(resultSpy.size(), step.resultChanged ? 1 : 0);
        QCOMPARE(contentSpy.size(), step.contentChanged ? 1 : 0);
        if (step.resultChanged) {
            QCOMPARE(resultArgument(resultSpy, 0), result);
            QVERIFY2(result != previous, step.name);
        } else {
            QCOMPARE(result, previous);
        }
        if (step.contentChanged) {
            QCOMPARE(resultArgument(contentSpy, 0), result);
            QCOMPARE(order, (QVector<QString>{QStringLiteral("result"), QStringLiteral("content")}));
        }
        previous = result;
    }
}

// Frames shown while the worker reads are not queued: the newest of them
// waits and is read as soon as the read ends, the others are never read.
void tst_VideoScanner::framesArrivingWhileBusyLeaveTheNewest()
{
    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    const auto probe = std::make_shared<StrategyProbe>();
    VideoScannerPrivate::get(&scanner)->worker->setStrategies(
        ZebrantTest::onlyStrategy(std::make_unique<ProbedStrategy>(probe, plainStrategy(), true)));
    // No reads beyond those the frames themselves call for.
    VideoScannerPrivate::get(&scanner)->worker->rotation().setExtraReadShare(0);
    QSignalSpy resultSpy(&scanner, &VideoScanner::resultChanged);

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(probe->entered.tryAcquire(1, 120000));
    for (int i = 0; i < 3; ++i)
        sink.setVideoFrame(codeFrame(QStringLiteral("dropped %1").arg(i), QPoint(100, 40)));
    sink.setVideoFrame(codeFrame(secondText, QPoint(100, 40)));
    QVERIFY(isBusy(scanner));
    // The first frame is read for one symbol and, as its code comes into
    // view, for every symbol; then the newest frame that waited.
    probe->letGo.release(3);
    QVERIFY(waitUntilIdle(scanner));
    QCoreApplication::processEvents();
    QCOMPARE(scanner.result().text(), secondText);
    QCOMPARE(probe->reads.load(), 3);

    probe->letGo.release();
    sink.setVideoFrame(blankFrame());
    QVERIFY(isBusy(scanner));
    QVERIFY(waitUntilIdle(scanner));
    QCoreApplication::processEvents();
    QCOMPARE(probe->reads.load(), 4);
    // The first frame's answer may be taken before the newest frame's comes,
    // or be replaced by it; no dropped frame is ever announced.
    QVERIFY(resultSpy.size() >= 2);
    for (int i = 0; i < resultSpy.size(); ++i)
        QVERIFY(!resultArgument(resultSpy, i).text().startsWith(QLatin1String("dropped")));
    QCOMPARE(resultArgument(resultSpy, resultSpy.size() - 2).text(), secondText);
    QCOMPARE(resultArgument(resultSpy, resultSpy.size() - 1).hasContent(), false);
}

// An answer the worker leaves for the next frame, as it does while frames
// come faster than it reads them, is taken when that frame comes, through the
// event loop; when none comes, it arrives with the answer after it, in order,
// and is not lost.
void tst_VideoScanner::answersLeftForTheNextFrameArrive()
{
    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    readPlainOnly(scanner);
    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);
    QSignalSpy resultsSpy(&scanner, &VideoScanner::resultsChanged);
    const QImage codePicture =
        ZebrantTest::zebrantPicture(BarcodeType::QRCode, firstText, groundSize, QPoint(40, 30)).image;
    // Numbered as no frame of the scanner's, which counts from 1.
    const VideoScannerAnswer withCode{ImageScanner::scanAll(codePicture), 0};
    QCOMPARE(withCode.results.size(), 1);

    d->handOver->publish(withCode, VideoScannerHandOver::Wake::OnNextFrame);
    QCoreApplication::processEvents();
    QCOMPARE(foundSpy.size(), 0);
    // Taken once the sink's signal has returned, never inside it.
    sink.setVideoFrame(blankFrame());
    QCOMPARE(foundSpy.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(foundSpy.size(), 1);
    QCOMPARE(resultArgument(foundSpy, 0).text(), firstText);
    QVERIFY(waitUntilIdle(scanner));
    QVERIFY(scanner.results().isEmpty());

    foundSpy.clear();
    resultsSpy.clear();
    d->handOver->publish(withCode, VideoScannerHandOver::Wake::OnNextFrame);
    d->handOver->publish(VideoScannerAnswer{{}, d->framesOffered}, VideoScannerHandOver::Wake::Mailbox);
    QVERIFY(foundSpy.wait(120000));
    QCOMPARE(resultArgument(foundSpy, 0).text(), firstText);
    QCoreApplication::processEvents();
    QCOMPARE(resultsSpy.size(), 2);
    QVERIFY(scanner.results().isEmpty());
}

// Reads run in the threads of the scanner library's own pool.
void tst_VideoScanner::readsRunInTheScannersOwnThreads()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QString threadName;
    bool inOwnPool = false;
    bool inGlobalPool = true;
    VideoScannerPrivate::get(&scanner)->worker->setStrategies(ZebrantTest::onlyStrategy(
        std::make_unique<ZebrantTest::CallbackStrategy>([&] {
            threadName = QThread::currentThread()->objectName();
            inOwnPool = videoScannerThreadPool()->contains(QThread::currentThread());
            inGlobalPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
        })));
    QVERIFY(scanFrame(scanner, sink, codeFrame(firstText)));
    QCOMPARE(threadName, QStringLiteral("Zebrant Barcode Scanner Worker"));
    QVERIFY(inOwnPool);
    QVERIFY(!inGlobalPool);
}

// An application that keeps Qt's global pool busy with its own work does not
// hold the scanner up.
void tst_VideoScanner::scanningGoesOnWhileTheGlobalPoolIsFull()
{
    QThreadPool *global = QThreadPool::globalInstance();
    QSemaphore release;
    for (int i = 0; i < global->maxThreadCount() + 2; ++i)
        global->start([&release] { release.acquire(); });
    QVERIFY(QTest::qWaitFor([global] { return global->activeThreadCount() == global->maxThreadCount(); }, 10000));

    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    readPlainOnly(scanner);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    for (const QString &text : {firstText, secondText}) {
        QVERIFY(scanFrame(scanner, sink, codeFrame(text)));
        QCOMPARE(scanner.result().text(), text);
    }
    release.release(global->maxThreadCount() + 2);
    global->waitForDone();
}

// Each code that comes into view is announced once, also when two come
// together; resultContentChanged follows the one `result` only.
void tst_VideoScanner::eachCodeIsAnnounced()
{
    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    readPlainOnly(scanner);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy foundSpy(&scanner, &VideoScanner::codeFound);
    QSignalSpy contentSpy(&scanner, &VideoScanner::resultContentChanged);

    for (int frame = 0; frame < 2 && foundSpy.size() < 2; ++frame)
        QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
    QCOMPARE(foundSpy.size(), 2);
    QStringList announced{resultArgument(foundSpy, 0).text(), resultArgument(foundSpy, 1).text()};
    announced.sort();
    QCOMPARE(announced, (QStringList{firstText, secondText}));
    QCOMPARE(contentSpy.size(), 1);

    // Still in view, moved or not: nothing new.
    QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
    QCOMPARE(foundSpy.size(), 2);

    // One goes and comes back: announced again, the other is not.
    QVERIFY(scanFrame(scanner, sink, twoCodesFrame(false, true)));
    QCOMPARE(foundSpy.size(), 2);
    for (int frame = 0; frame < 2 && foundSpy.size() < 3; ++frame)
        QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
    QCOMPARE(foundSpy.size(), 3);
    QCOMPARE(resultArgument(foundSpy, 2).text(), firstText);
    QCOMPARE(resultArgument(foundSpy, 2).formatName(), QStringLiteral("QR Code"));
}

void tst_VideoScanner::invalidFrameLeavesTheScannerIdle()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);

    sink.setVideoFrame(QVideoFrame());
    QVERIFY(!isBusy(scanner));

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(isBusy(scanner));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(scanner.result().text(), firstText);
}

void tst_VideoScanner::formatsApplyFromTheNextAcceptedFrame()
{
    VideoScanner scanner;
    readPlainOnly(scanner);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy formatsSpy(&scanner, &VideoScanner::formatsChanged);

    scanner.setFormats(Format::EAN13);
    QCOMPARE(formatsSpy.size(), 1);
    scanner.setFormats(Format::EAN13);
    QCOMPARE(formatsSpy.size(), 1);

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(isBusy(scanner));
    scanner.setFormats(Format::QRCode | Format::EAN13);
    QCOMPARE(formatsSpy.size(), 2);
    QCOMPARE(scanner.formats(), Format::QRCode | Format::EAN13);
    QVERIFY(waitUntilIdle(scanner));
    QVERIFY(!scanner.result().hasContent());

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(scanner.result().text(), firstText);
}

void tst_VideoScanner::switchingSinks()
{
    VideoScanner scanner;
    QVideoSink first;
    QVideoSink second;
    QSignalSpy sinkSpy(&scanner, &VideoScanner::videoSinkChanged);

    scanner.setVideoSink(&first);
    QCOMPARE(sinkSpy.size(), 1);
    QCOMPARE(scanner.videoSink(), &first);
    scanner.setVideoSink(&first);
    QCOMPARE(sinkSpy.size(), 1);

    scanner.setVideoSink(&second);
    QCOMPARE(sinkSpy.size(), 2);
    QCOMPARE(scanner.videoSink(), &second);
    first.setVideoFrame(codeFrame(firstText));
    QVERIFY(!isBusy(scanner));
    second.setVideoFrame(codeFrame(secondText));
    QVERIFY(isBusy(scanner));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(scanner.result().text(), secondText);

    scanner.setVideoSink(nullptr);
    QCOMPARE(sinkSpy.size(), 3);
    QCOMPARE(scanner.videoSink(), nullptr);
    second.setVideoFrame(codeFrame(firstText));
    first.setVideoFrame(codeFrame(firstText));
    QVERIFY(!isBusy(scanner));
    scanner.setVideoSink(nullptr);
    QCOMPARE(sinkSpy.size(), 3);
    QCOMPARE(scanner.result().text(), secondText);
}

// A destroyed sink counts as unset: no dangling pointer, and the change is announced.
void tst_VideoScanner::sinkDestroyedWhileWatched()
{
    VideoScanner scanner;
    auto sink = std::make_unique<QVideoSink>();
    scanner.setVideoSink(sink.get());
    QSignalSpy sinkSpy(&scanner, &VideoScanner::videoSinkChanged);

    sink.reset();
    QCOMPARE(sinkSpy.size(), 1);
    QCOMPARE(scanner.videoSink(), nullptr);

    scanner.setVideoSink(nullptr);
    QCOMPARE(sinkSpy.size(), 1);

    QVideoSink replacement;
    scanner.setVideoSink(&replacement);
    QCOMPARE(sinkSpy.size(), 2);
    replacement.setVideoFrame(codeFrame(firstText));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(scanner.result().text(), firstText);
}

void tst_VideoScanner::sinkDestroyedAfterBeingReplaced()
{
    VideoScanner scanner;
    QVideoSink kept;
    auto replaced = std::make_unique<QVideoSink>();
    scanner.setVideoSink(replaced.get());
    scanner.setVideoSink(&kept);
    QSignalSpy sinkSpy(&scanner, &VideoScanner::videoSinkChanged);

    replaced.reset();
    QCOMPARE(sinkSpy.size(), 0);
    QCOMPARE(scanner.videoSink(), &kept);
}

// The rows are stored bottom to top, so a code the reader finds in stored rows
// 100 to 149 of a frame 480 rows high shows in rows 330 to 379. A hundred
// bytes make a QR Code of 49 modules, drawn at one pixel per module with a
// quiet zone of four, and the reader's corners lie on the outer edges of the
// modules: 50 rows from 100.
void tst_VideoScanner::bottomToTopFrameReportsTheFlippedRectangle()
{
    const QString text = QStringLiteral("flipped rows ").repeated(8).left(100);
    const SymbolPicture picture =
        ZebrantTest::zebrantPicture(BarcodeType::QRCode, text, QSize(640, 480), QPoint(200, 96), 1);

    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    sink.setVideoFrame(ZebrantTest::frameFromPicture(picture.image, QVideoFrameFormat::Format_NV12));
    QVERIFY(waitUntilIdle(scanner));
    const QRect topDown = scanner.result().boundingRect();
    QCOMPARE(topDown.top(), 100);
    QCOMPARE(topDown.bottom(), 149);

    sink.setVideoFrame(ZebrantTest::frameFromPicture(picture.image, QVideoFrameFormat::Format_NV12,
                                                     QVideoFrameFormat::BottomToTop));
    QVERIFY(waitUntilIdle(scanner));
    const ScanResult flipped = scanner.result();
    QCOMPARE(flipped.text(), text);
    QCOMPARE(flipped.boundingRect().top(), 330);
    QCOMPARE(flipped.boundingRect().bottom(), 379);
    QCOMPARE(flipped.boundingRect().left(), topDown.left());
    QCOMPARE(flipped.boundingRect().right(), topDown.right());
}

// Every code of the frame is listed; `result` is one of them, and stays on
// the code it showed while that is in view, whatever the order of the list.
void tst_VideoScanner::resultsListEveryCodeInView()
{
    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    readPlainOnly(scanner);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    QSignalSpy resultsSpy(&scanner, &VideoScanner::resultsChanged);
    QSignalSpy resultSpy(&scanner, &VideoScanner::resultChanged);

    // Codes that come into view together are listed from that frame on where
    // the reader reads several symbols as thoroughly as one, else from the next.
    int shown = 0;
    do {
        QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
        ++shown;
    } while (scanner.results().size() < 2 && shown < 2);
    QCOMPARE(textsOf(scanner.results()), (QStringList{firstText, secondText}));
    const qsizetype listed = resultsSpy.size();
    const qsizetype published = resultSpy.size();
    QCOMPARE(listed, qsizetype(shown));
    QVERIFY(scanner.results().contains(scanner.result()));
    for (const ScanResult &result : scanner.results()) {
        const bool isQrCode = result.text() == firstText;
        QCOMPARE(result.format(), isQrCode ? Format::QRCode : Format::Code128);
        QCOMPARE(result.boundingRect().center().x() < 320, isQrCode);
    }

    // The same codes at the same places: nothing changes.
    QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
    QCOMPARE(resultsSpy.size(), listed);
    QCOMPARE(resultSpy.size(), published);

    // The code that `result` did not show is left alone, then joined again.
    const QString inResult = scanner.result().text();
    const bool keepQrCode = inResult != firstText;
    QVERIFY(scanFrame(scanner, sink, twoCodesFrame(keepQrCode, !keepQrCode)));
    QCOMPARE(scanner.results().size(), 1);
    const QString alone = scanner.result().text();
    QVERIFY(alone != inResult);
    QCOMPARE(resultsSpy.size(), listed + 1);
    // While one code is in view, most frames are read for one symbol only:
    // the other is listed within a few frames, and `result` stays meanwhile.
    int frames = 0;
    while (scanner.results().size() < 2 && frames < 2) {
        QVERIFY(scanFrame(scanner, sink, twoCodesFrame(true, true)));
        QCOMPARE(scanner.result().text(), alone);
        ++frames;
    }
    QCOMPARE(scanner.results().size(), 2);
    const qsizetype changes = resultsSpy.size();
    QVERIFY(changes >= 3);

    QVERIFY(scanFrame(scanner, sink, blankFrame()));
    QCOMPARE(scanner.results(), QList<ScanResult>());
    QCOMPARE(resultsSpy.size(), changes + 1);
}

// Codes that the plain frame does not give away: each is found within one
// turn of the rotation, and the strategy that found it goes on reading the
// following frames, so that the code stays in view.
void tst_VideoScanner::secondChancesFindWithinOneRotation_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("finder");

    QImage inverted =
        ZebrantTest::zebrantPicture(BarcodeType::QRCode, firstText, QSize(320, 240), QPoint(80, 50)).image;
    inverted.invertPixels();
    QTest::newRow("light QR Code on a dark ground") << inverted << firstText << QByteArray("inverted");

    // Far from the middle of a wide frame, where the Data Matrix detector
    // does not look.
    const SymbolPicture dataMatrix =
        ZebrantTest::zebrantPicture(BarcodeType::DataMatrix, secondText, QSize(1280, 720), QPoint(40, 40), 4);
    QTest::newRow("Data Matrix near a corner") << dataMatrix.image << secondText << QByteArray("regions");
}

void tst_VideoScanner::secondChancesFindWithinOneRotation()
{
    QFETCH(QImage, picture);
    QFETCH(QString, text);
    QFETCH(QByteArray, finder);

    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    VideoScannerRotation &rotation = VideoScannerPrivate::get(&scanner)->worker->rotation();
    rotation.setExtraReadShare(1.0);

    size_t frames = 0;
    while (!scanner.result().hasContent() && frames <= rotation.secondChanceCount()) {
        QVERIFY(scanFrame(scanner, sink, ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_NV12)));
        ++frames;
    }
    QCOMPARE(scanner.result().text(), text);
    if (frames == 1)
        QSKIP("the reader of this zxing-cpp release finds it in the plain frame");
    const size_t finderIndex = rotation.nextIndex();
    QVERIFY2(rotation.nextSecondChance().name().startsWith(finder), rotation.nextSecondChance().name().constData());

    QSignalSpy resultSpy(&scanner, &VideoScanner::resultChanged);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(scanFrame(scanner, sink, ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_NV12)));
        QCOMPARE(rotation.nextIndex(), finderIndex);
    }
    QCOMPARE(resultSpy.size(), 0);
}

void tst_VideoScanner::turnedLinearCodesInEveryFrame_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("angle");

    for (const int angle : {90, 270}) {
        QTest::addRow("EAN-13 %d", angle) << int(BarcodeType::EAN13) << QStringLiteral("4006381333931") << angle;
        QTest::addRow("Code 128 %d", angle) << int(BarcodeType::Code128) << QStringLiteral("TURNED 128") << angle;
    }
}

// A linear code turned on its side, which the reader's default read finds,
// is reported in every frame that shows it: also right after frames without
// it, whatever second chance the scanner took meanwhile.
void tst_VideoScanner::turnedLinearCodesInEveryFrame()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, angle);

    const QImage symbol = ZebrantTest::zebrantPicture(BarcodeType(type), text, QSize(480, 180), QPoint(40, 40), 2, 100)
                              .image.transformed(QTransform().rotate(angle));
    QImage picture(QSize(1280, 720), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(400, 60), symbol);
    painter.end();
    QImage ground(picture.size(), QImage::Format_RGB32);
    ground.fill(Qt::white);

    VideoScanner scanner;
    // What each frame shows, as it comes.
    scanner.setHoldTime(0);
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    const bool frames[] = {true, true, false, true, false, false, true, true, true, false, true,
                           false, false, false, true, true, false, true};
    int shown = 0;
    for (const bool hasCode : frames) {
        // A new frame each time: a sink passes the same frame on once only.
        QVERIFY(scanFrame(scanner, sink,
                          ZebrantTest::frameFromPicture(hasCode ? picture : ground, QVideoFrameFormat::Format_NV12)));
        ++shown;
        QCOMPARE(scanner.result().hasContent(), hasCode);
        if (hasCode)
            QVERIFY2(scanner.result().text() == text, qPrintable(QStringLiteral("frame %1").arg(shown)));
    }
}

// The destructor returns while the worker reads; the read finishes on its
// own, its answer is never delivered and everything it held is freed. The
// read is held until the destructor has returned: a destructor that waited
// for it would be held a minute, and find the read finished.
void tst_VideoScanner::destructorDoesNotWaitForTheRead()
{
    const auto probe = std::make_shared<StrategyProbe>();
    auto scanner = std::make_unique<VideoScanner>();
    QVideoSink sink;
    scanner->setVideoSink(&sink);
    VideoScannerPrivate *d = VideoScannerPrivate::get(scanner.get());
    d->worker->setStrategies(ZebrantTest::onlyStrategy(std::make_unique<ProbedStrategy>(probe, plainStrategy(), true)));
    d->worker->rotation().setExtraReadShare(0);
    const std::weak_ptr<VideoScannerWorker> worker = d->worker;
    const std::weak_ptr<VideoScannerHandOver> handOver = d->handOver;
    int delivered = 0;
    for (const auto signal : {&VideoScanner::resultChanged, &VideoScanner::resultContentChanged})
        connect(scanner.get(), signal, this, [&delivered] { ++delivered; });
    connect(scanner.get(), &VideoScanner::resultsChanged, this, [&delivered] { ++delivered; });

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(probe->entered.tryAcquire(1, 120000));
    scanner.reset();
    QCOMPARE(probe->finishedReads.load(), 0);
    QVERIFY(!worker.expired());

    // The frame's code comes into view: it is read for every symbol too.
    probe->letGo.release(2);
    QVERIFY(QTest::qWaitFor([&] { return worker.expired() && handOver.expired(); }, 120000));
    QVERIFY(probe->destroyed);
    QCOMPARE(probe->finishedReads.load(), 2);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

// A process that returns from main while a read runs exits normally, whether
// the scanner went first or goes with the application object.
void tst_VideoScanner::processExitsWhileAReadRuns_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("scanner destroyed before the application") << QStringLiteral("destroyed");
    QTest::newRow("scanner a child of the application") << QStringLiteral("child");
}

void tst_VideoScanner::processExitsWhileAReadRuns()
{
    QFETCH(QString, mode);
    QProcess process;
    process.start(QStringLiteral(ZEBRANT_VIDEOSCANNER_EXIT_PATH), {mode});
    QVERIFY(process.waitForFinished(120000));
    const QByteArray errors = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, errors.constData());
    QCOMPARE(process.readAllStandardOutput(), QByteArray("read running\nleaving main\nread finished\n"));
}

QTEST_MAIN(tst_VideoScanner)

#include "tst_videoscanner.moc"
