#include "videoscannerworker.h"

#include "scanresult_p.h"

#include <QtCore/QThreadPool>
#include <QtGui/QTransform>

#include <functional>
#include <utility>

namespace Zebrant {

void VideoScannerWorker::start(const std::shared_ptr<VideoScannerWorker> &worker,
                               const std::shared_ptr<VideoScannerHandOver> &handOver,
                               const VideoScannerFrame &frame)
{
    std::function<void()> job = [worker, handOver, pending = frame]() mutable {
        ZEBRANT_TSAN_ACQUIRE(worker.get());
        // A scanner destroyed before the read began wants no answer.
        if (!handOver->isOpen())
            return;
        VideoScannerAnswer answer;
        {
            // The frame goes before the answer does: nothing of it is touched
            // after the hand-over.
            VideoScannerFrame record = std::exchange(pending, VideoScannerFrame());
            answer = worker->read(record);
        }
        handOver->publish(std::move(answer));
    };
    // The job is built here and run in the pool's thread.
    ZEBRANT_TSAN_RELEASE(worker.get());
    QThreadPool::globalInstance()->start(std::move(job));
}

VideoScannerAnswer VideoScannerWorker::read(VideoScannerFrame &frame)
{
    const ZXing::Results found = readBarcodesFromFrame(
        frame, m_luminanceBuffer, [this](const ZXing::ImageView &view, const ZXing::DecodeHints &hints) {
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
    for (const ZXing::Result &result : found) {
        if (result.isValid())
            answer.results.append(ScanResultPrivate::fromZXingResult(result, transform));
    }
    return answer;
}

} // namespace Zebrant
