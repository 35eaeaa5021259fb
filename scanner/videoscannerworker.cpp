#include "videoscannerworker.h"

#include "scanresult_p.h"

#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>
#include <QtGui/QTransform>

#include <utility>

namespace Zebrant {

namespace {

// One frame's read, run by the pool and deleted by it.
class ReadJob : public QRunnable
{
public:
    ReadJob(std::shared_ptr<VideoScannerWorker> worker, std::shared_ptr<VideoScannerHandOver> handOver,
            VideoScannerFrame frame)
        : m_worker(std::move(worker))
        , m_handOver(std::move(handOver))
        , m_frame(std::move(frame))
    {
    }

    void run() override
    {
        // Built in the scanner's thread, handed over by the pool.
        ZEBRANT_TSAN_ACQUIRE(this);
        // A scanner destroyed before the read began wants no answer.
        if (!m_handOver->isOpen())
            return;
        VideoScannerAnswer answer;
        {
            // The frame goes before the answer does: nothing of it is touched
            // after the hand-over.
            VideoScannerFrame frame = std::exchange(m_frame, VideoScannerFrame());
            answer = m_worker->read(frame);
        }
        m_handOver->publish(std::move(answer));
    }

private:
    std::shared_ptr<VideoScannerWorker> m_worker;
    std::shared_ptr<VideoScannerHandOver> m_handOver;
    VideoScannerFrame m_frame;
};

} // namespace

void VideoScannerWorker::start(const std::shared_ptr<VideoScannerWorker> &worker,
                               const std::shared_ptr<VideoScannerHandOver> &handOver,
                               const VideoScannerFrame &frame)
{
    auto *job = new ReadJob(worker, handOver, frame);
    ZEBRANT_TSAN_RELEASE(job);
    QThreadPool::globalInstance()->start(job);
}

VideoScannerAnswer VideoScannerWorker::read(VideoScannerFrame &frame)
{
    const ReaderResults found = readBarcodesFromFrame(
        frame, m_luminanceBuffer, [this](const ZXing::ImageView &view, const ReaderOptions &hints) {
            return m_rotation.read(view, hints);
        });
    // The reader saw the rows as stored; a bottom-to-top frame shows them
    // the other way up, so (x, y) is reported as (x, height - y).
    QTransform transform;
    if (frame.isVerticallyFlipped()) {
        transform.scale(1.0, -1.0);
        transform.translate(0.0, -frame.height());
    }
    VideoScannerAnswer answer;
    answer.results.reserve(qsizetype(found.size()));
    for (const ReaderResult &result : found) {
        if (result.isValid())
            answer.results.append(ScanResultPrivate::fromZXingResult(result, transform));
    }
    return answer;
}

} // namespace Zebrant
