#include "videoscannerworker.h"

#include "scanresult_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QRunnable>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QTransform>

#include <utility>

namespace Zebrant {

namespace {

// Frames that come at least this often are a stream faster than any reader:
// an answer can wait for the next one rather than wake the scanner's thread.
constexpr qint64 soonNanoseconds = 2'000'000;

void waitForVideoScannerReads()
{
    videoScannerThreadPool()->waitForDone();
}

} // namespace

QThreadPool *videoScannerThreadPool()
{
    // Never deleted: a read may still run in it while the library's statics
    // are destroyed at exit, and an empty pool holds no thread.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("Zebrant Barcode Scanner Worker"));
        threads->setExpiryTimeout(-1);
        threads->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
        qAddPostRoutine(waitForVideoScannerReads);
        return threads;
    }();
    return pool;
}

// Reads the frame it was started with, then every frame that waits by the
// time a read ends, while the pool has a thread to spare; run by the pool
// and deleted by it.
class VideoScannerWorker::ReadJob : public QRunnable
{
public:
    ReadJob(std::shared_ptr<VideoScannerWorker> worker, std::shared_ptr<VideoScannerHandOver> handOver,
            NumberedFrame frame)
        : m_worker(std::move(worker))
        , m_handOver(std::move(handOver))
        , m_frame(std::move(frame))
    {
    }

    // A read of the frame in a thread of the pool, queued behind the reads
    // that wait for one.
    static void start(std::shared_ptr<VideoScannerWorker> worker, std::shared_ptr<VideoScannerHandOver> handOver,
                      NumberedFrame frame)
    {
        auto *job = new ReadJob(std::move(worker), std::move(handOver), std::move(frame));
        ZEBRANT_TSAN_RELEASE(job);
        videoScannerThreadPool()->start(job);
    }

    void run() override
    {
        // Built in the scanner's thread, handed over by the pool.
        ZEBRANT_TSAN_ACQUIRE(this);
        std::optional<NumberedFrame> next = std::exchange(m_frame, std::nullopt);
        while (next) {
            // A scanner destroyed meanwhile wants no answer; its frames
            // go with this read.
            if (!m_handOver->isOpen()) {
                next.reset();
                next = m_worker->takeWaitingFrame().frame;
                continue;
            }
            VideoScannerAnswer answer;
            {
                // The frame goes before the answer does: nothing of it is
                // touched after the hand-over.
                NumberedFrame frame = std::move(*next);
                next.reset();
                answer = m_worker->read(frame.frame);
                answer.frameNumber = frame.number;
            }
            VideoScannerWorker::NextFrame waiting = m_worker->takeWaitingFrame();
            next = std::move(waiting.frame);
            m_handOver->publish(std::move(answer), next && waiting.comesSoon
                                                       ? VideoScannerHandOver::Wake::OnNextFrame
                                                       : VideoScannerHandOver::Wake::Mailbox);
            if (next && poolIsFull()) {
                // Every thread reads: other scanners' reads may be queued.
                // The next frame queues behind them, so that a stream faster
                // than its reads does not keep the thread from them.
                start(m_worker, m_handOver, std::move(*next));
                return;
            }
        }
    }

private:
    static bool poolIsFull()
    {
        const QThreadPool *pool = videoScannerThreadPool();
        return pool->activeThreadCount() >= pool->maxThreadCount();
    }


    std::shared_ptr<VideoScannerWorker> m_worker;
    std::shared_ptr<VideoScannerHandOver> m_handOver;
    std::optional<NumberedFrame> m_frame;
};

void VideoScannerWorker::offer(const std::shared_ptr<VideoScannerWorker> &worker,
                               const std::shared_ptr<VideoScannerHandOver> &handOver, VideoScannerFrame frame,
                               quint64 frameNumber)
{
    {
        const QMutexLocker locker(&worker->m_mutex);
        worker->noteOffer();
        if (worker->m_reading) {
            // The frame that waited before is dropped with the old value.
            worker->m_waiting = NumberedFrame{std::move(frame), frameNumber};
            return;
        }
        worker->m_reading = true;
    }
    ReadJob::start(worker, handOver, NumberedFrame{std::move(frame), frameNumber});
}

VideoScannerWorker::VideoScannerWorker()
{
    m_clock.start();
}

void VideoScannerWorker::noteOffer()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_offerInterval = m_lastOffer < 0 ? -1 : now - m_lastOffer;
    m_lastOffer = now;
}

VideoScannerWorker::NextFrame VideoScannerWorker::takeWaitingFrame()
{
    const QMutexLocker locker(&m_mutex);
    NextFrame next;
    next.frame = std::exchange(m_waiting, std::nullopt);
    if (!next.frame)
        m_reading = false;
    next.comesSoon = m_offerInterval >= 0 && m_offerInterval <= soonNanoseconds
        && m_clock.nsecsElapsed() - m_lastOffer <= soonNanoseconds;
    return next;
}

VideoScannerAnswer VideoScannerWorker::read(VideoScannerFrame &frame)
{
    // The reader sees the rows as stored; a bottom-to-top frame shows them
    // the other way up, so (x, y) is reported as (x, height - y).
    QTransform transform;
    if (frame.isVerticallyFlipped()) {
        transform.scale(1.0, -1.0);
        transform.translate(0.0, -frame.height());
    }
    VideoScannerAnswer answer;
    answer.frameTime = frame.startTime();
    // Outlines are found while the frame's pixels are mapped. Only the scan
    // region is read; what is found there is placed in the whole frame.
    readBarcodesFromFrame(frame, m_luminanceBuffer,
                          [this, &answer, &transform, &frame](const ZXing::ImageView &view, const ReaderOptions &hints) {
                              const QRect region = regionInView(frame.scanRegion(), view.width(), view.height(),
                                                                frame.isVerticallyFlipped());
                              const ZXing::ImageView part =
                                  region == QRect(0, 0, view.width(), view.height())
                                  ? view
                                  : view.cropped(region.x(), region.y(), region.width(), region.height());
                              const ReaderResults found = m_rotation.read(part, hints);
                              answer.results = ScanResultPrivate::fromZXingResults(
                                  found, part, QTransform::fromTranslate(region.x(), region.y()) * transform);
                              return ReaderResults();
                          });
    return answer;
}

} // namespace Zebrant
