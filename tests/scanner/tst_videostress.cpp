// VideoScanners come and go while frames flow: feeder threads show frames
// holding a code on a few sinks, as a camera or a decoder does from threads
// of its own, and fifty scanners are created, moved between those sinks and
// destroyed, many of them while their worker reads. Nothing may crash, leak
// (the sanitizer build checks) or race (./run.sh tsan runs this through the
// folder's "threads" label); every result is one of the codes shown.

#include "videoframes.h"
#include "videoscanner_p.h"
#include "videoscannertesting.h"

#include <Zebrant/videoscanner.h>

#include <QtTest/QtTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

using namespace Zebrant;

namespace {

constexpr int scannerCount = 50;
constexpr int sinkCount = 6;
constexpr int feederCount = 3; // feeder f shows frames on sinks f, f + feederCount, ...
constexpr int liveScanners = 5; // the oldest goes when another is made
constexpr int waitMilliseconds = 120000; // a guard against a hang, not a measure of speed

const QSize groundSize(240, 180);

struct CodeFrame
{
    QString text;
    QVideoFrame frame;
};

std::vector<CodeFrame> codeFrames()
{
    const QVideoFrameFormat::PixelFormat formats[] = {QVideoFrameFormat::Format_Y8,
                                                      QVideoFrameFormat::Format_NV12,
                                                      QVideoFrameFormat::Format_BGRA8888};
    std::vector<CodeFrame> frames;
    for (int i = 0; i < 3; ++i) {
        const QString text = QStringLiteral("stress %1").arg(i);
        const QImage picture =
            ZebrantTest::zebrantPicture(BarcodeType::QRCode, text, groundSize, QPoint(30 + 20 * i, 20)).image;
        frames.push_back({text, ZebrantTest::frameFromPicture(picture, formats[i])});
    }
    return frames;
}

// Shows the frames in turn on its sinks until told to stop. A sink is shown
// frames by one feeder only, as QVideoSink::setVideoFrame wants.
class Feeder
{
public:
    Feeder(std::vector<QVideoSink *> sinks, std::vector<CodeFrame> frames)
        : m_sinks(std::move(sinks))
        , m_frames(std::move(frames))
        , m_thread([this] { run(); })
    {
    }
    ~Feeder() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int framesShown() const { return m_shown; }

private:
    void run()
    {
        for (size_t i = 0; !m_stop; ++i) {
            for (QVideoSink *sink : m_sinks)
                sink->setVideoFrame(m_frames[i % m_frames.size()].frame);
            m_shown += int(m_sinks.size());
            // Pacing only: the scanners' thread must not drown in queued frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<QVideoSink *> m_sinks;
    std::vector<CodeFrame> m_frames;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{0};
    std::thread m_thread;
};

using ZebrantTest::isBusy;

} // namespace

class tst_VideoStress : public QObject
{
    Q_OBJECT

private slots:
    void scannersComeAndGoWhileFramesFlow();
};

void tst_VideoStress::scannersComeAndGoWhileFramesFlow()
{
    const std::vector<CodeFrame> frames = codeFrames();
    QStringList texts;
    for (const CodeFrame &frame : frames)
        texts << frame.text;

    std::vector<std::unique_ptr<QVideoSink>> sinks;
    for (int i = 0; i < sinkCount; ++i)
        sinks.push_back(std::make_unique<QVideoSink>());
    std::vector<std::unique_ptr<Feeder>> feeders;
    for (int f = 0; f < feederCount; ++f) {
        std::vector<QVideoSink *> own;
        for (int s = f; s < sinkCount; s += feederCount)
            own.push_back(sinks[size_t(s)].get());
        feeders.push_back(std::make_unique<Feeder>(std::move(own), frames));
    }

    QStringList unexpected;
    std::deque<std::unique_ptr<VideoScanner>> scanners;
    for (int i = 0; i < scannerCount; ++i) {
        auto scanner = std::make_unique<VideoScanner>();
        connect(scanner.get(), &VideoScanner::resultChanged, this, [&](const ScanResult &result) {
            if (!result.hasContent())
                return;
            if (!texts.contains(result.text()))
                unexpected << result.text();
        });
        scanner->setVideoSink(sinks[size_t(i % sinkCount)].get());
        VideoScanner &watched = *scanner;

        if (i % 5 == 4) {
            // Gone while its worker reads: the frame with the worker is dropped.
            QVERIFY(QTest::qWaitFor([&watched] { return isBusy(watched); }, waitMilliseconds));
            scanner.reset();
            continue;
        }
        QVERIFY2(QTest::qWaitFor([&watched] { return watched.result().hasContent(); }, waitMilliseconds),
                 qPrintable(QStringLiteral("scanner %1 found nothing").arg(i)));
        if (i % 7 == 3)
            scanner->setVideoSink(sinks[size_t((i + 1) % sinkCount)].get());
        scanners.push_back(std::move(scanner));
        if (scanners.size() > size_t(liveScanners))
            scanners.pop_front();
    }

    for (const std::unique_ptr<Feeder> &feeder : feeders) {
        feeder->stop();
        QVERIFY(feeder->framesShown() > 0);
    }
    scanners.clear();
    // Frames still queued for the scanners went with them.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(unexpected, QStringList());
}

QTEST_MAIN(tst_VideoStress)
#include "tst_videostress.moc"
