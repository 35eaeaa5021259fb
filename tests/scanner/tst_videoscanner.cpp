#include "videoframes.h"
#include "videoscanner_p.h"

#include <Zebrant/videoscanner.h>

#include <QtCore/QSemaphore>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

using namespace Zebrant;
using ZebrantTest::SymbolPicture;

namespace {

const QSize groundSize(320, 240);
const QString firstText = QStringLiteral("first code");
const QString secondText = QStringLiteral("second code");

// Signals, scans and the busy mark are all watched from this (the scanner's)
// thread; the worker's answers arrive through its event queue.
bool waitUntilIdle(VideoScanner &scanner)
{
    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    return QTest::qWaitFor([d] { return !d->workerBusy; }, 120000);
}

bool isBusy(VideoScanner &scanner)
{
    return VideoScannerPrivate::get(&scanner)->workerBusy;
}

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

} // namespace

class tst_VideoScanner : public QObject
{
    Q_OBJECT

private slots:
    void freshScanner();
    void signalSequence();
    void framesArrivingWhileBusyAreDropped();
    void invalidFrameLeavesTheScannerIdle();
    void formatsApplyFromTheNextAcceptedFrame();
    void switchingSinks();
    void sinkDestroyedWhileWatched();
    void sinkDestroyedAfterBeingReplaced();
    void bottomToTopFrameReportsTheFlippedRectangle();
    void destroyedWhileScanning();
};

void tst_VideoScanner::freshScanner()
{
    VideoScanner scanner;
    QCOMPARE(scanner.result(), ScanResult());
    QCOMPARE(scanner.formats(), Format::BarcodeFormats(Format::NoFormat));
    QCOMPARE(scanner.videoSink(), nullptr);

    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    QVERIFY(d->thread.isRunning());
    QCOMPARE(d->thread.objectName(), QStringLiteral("Zebrant Barcode Scanner Worker"));
    QCOMPARE(d->worker.thread(), &d->thread);
    QVERIFY(!d->workerBusy);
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

// Frames shown while the worker reads are neither queued nor read later: the
// answers that come back are those of the accepted frames only.
void tst_VideoScanner::framesArrivingWhileBusyAreDropped()
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    int answers = 0;
    connect(&VideoScannerPrivate::get(&scanner)->worker, &VideoScannerWorker::result, this,
            [&answers] { ++answers; }, Qt::QueuedConnection);
    QSignalSpy resultSpy(&scanner, &VideoScanner::resultChanged);

    sink.setVideoFrame(codeFrame(firstText));
    QVERIFY(isBusy(scanner));
    for (int i = 0; i < 3; ++i)
        sink.setVideoFrame(codeFrame(secondText, QPoint(100, 40)));
    QVERIFY(waitUntilIdle(scanner));
    QCOMPARE(scanner.result().text(), firstText);

    sink.setVideoFrame(blankFrame());
    QVERIFY(isBusy(scanner));
    QVERIFY(waitUntilIdle(scanner));
    QCoreApplication::processEvents();

    QCOMPARE(resultSpy.size(), 2);
    QCOMPARE(resultArgument(resultSpy, 0).text(), firstText);
    QCOMPARE(resultArgument(resultSpy, 1).hasContent(), false);
    QCOMPARE(answers, 2);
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

// The destructor waits for the scan that runs, and the answer of that scan is
// never delivered. The worker's answer is held up until the destructor has
// been entered, so the scan is still running when it asks the thread to quit.
void tst_VideoScanner::destroyedWhileScanning()
{
    auto scanner = std::make_unique<VideoScanner>();
    QVideoSink sink;
    scanner->setVideoSink(&sink);
    int delivered = 0;
    connect(scanner.get(), &VideoScanner::resultChanged, this, [&delivered] { ++delivered; });
    connect(scanner.get(), &VideoScanner::resultContentChanged, this, [&delivered] { ++delivered; });

    QSemaphore scanning;
    QSemaphore destroying;
    std::atomic<bool> scanFinished{false};
    VideoScannerWorker *worker = &VideoScannerPrivate::get(scanner.get())->worker;
    connect(worker, &VideoScannerWorker::result, worker, [&] {
        scanning.release();
        destroying.acquire();
        QThread::msleep(20); // let the destructor reach its wait
        scanFinished = true;
    }, Qt::DirectConnection);

    sink.setVideoFrame(codeFrame(firstText));
    scanning.acquire();
    destroying.release();
    scanner.reset();
    QVERIFY(scanFinished);

    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

QTEST_MAIN(tst_VideoScanner)

#include "tst_videoscanner.moc"
