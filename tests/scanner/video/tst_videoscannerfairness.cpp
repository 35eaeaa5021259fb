// Many scanners on few threads: each one's reads make progress, however long
// the others' streams go on.

#include "teststrategies.h"
#include "videoframes.h"
#include "videoscanner_p.h"

#include <Zebrant/videoscanner.h>

#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace Zebrant;

class tst_VideoScannerFairness : public QObject
{
    Q_OBJECT

private slots:
    void everyScannerReadsOnTwoThreads();
};

// Forty scanners, each shown a frame every few milliseconds, share a pool of two
// threads; each read takes 30 ms, longer than frames take to come. A read that went on with its
// scanner's next frame for as long as frames came would hold its thread for
// good, and the scanners after the first two would never read.
void tst_VideoScannerFairness::everyScannerReadsOnTwoThreads()
{
    QThreadPool *pool = videoScannerThreadPool();
    const int threadsBefore = pool->maxThreadCount();
    pool->setMaxThreadCount(2);

    constexpr int scannerCount = 40;
    std::vector<std::unique_ptr<QVideoSink>> sinks;
    std::vector<std::unique_ptr<VideoScanner>> scanners;
    auto reads = std::make_shared<std::vector<std::atomic<int>>>(scannerCount);
    for (int i = 0; i < scannerCount; ++i) {
        sinks.push_back(std::make_unique<QVideoSink>());
        scanners.push_back(std::make_unique<VideoScanner>());
        scanners.back()->setVideoSink(sinks.back().get());
        VideoScannerPrivate::get(scanners.back().get())
            ->worker->setStrategies(ZebrantTest::onlyStrategy(std::make_unique<ZebrantTest::CallbackStrategy>([reads, i] {
                QThread::msleep(30);
                ++(*reads)[size_t(i)];
            })));
    }

    QImage blank(QSize(64, 48), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Frames unlike the one before, as a sink passes on only those.
    const QVideoFrame frames[] = {
        ZebrantTest::frameFromPicture(blank, QVideoFrameFormat::Format_Y8),
        ZebrantTest::frameFromPicture(blank, QVideoFrameFormat::Format_Y8),
    };
    int shown = 0;
    QTimer stream;
    stream.setInterval(1);
    connect(&stream, &QTimer::timeout, this, [&] {
        ++shown;
        for (const std::unique_ptr<QVideoSink> &sink : sinks)
            sink->setVideoFrame(frames[shown % 2]);
    });
    stream.start();

    const auto everyScannerRead = [&reads] {
        for (const std::atomic<int> &count : *reads) {
            if (count.load() == 0)
                return false;
        }
        return true;
    };
    const bool allRead = QTest::qWaitFor(everyScannerRead, 20000);
    stream.stop();
    int unread = 0;
    for (const std::atomic<int> &count : *reads)
        unread += count.load() == 0 ? 1 : 0;
    scanners.clear();
    pool->waitForDone();
    pool->setMaxThreadCount(threadsBefore);
    QVERIFY2(allRead, qPrintable(QStringLiteral("%1 of %2 scanners never read").arg(unread).arg(scannerCount)));
}

QTEST_MAIN(tst_VideoScannerFairness)
#include "tst_videoscannerfairness.moc"
