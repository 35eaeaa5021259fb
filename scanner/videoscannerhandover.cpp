#include "videoscannerhandover.h"

#include "videoscanner_p.h"

namespace Zebrant {

VideoScannerHandOver::Locker::Locker(const VideoScannerHandOver *handOver)
    : m_handOver(handOver)
{
    m_handOver->m_mutex.lock();
    ZEBRANT_TSAN_ACQUIRE(m_handOver);
}

VideoScannerHandOver::Locker::~Locker()
{
    ZEBRANT_TSAN_RELEASE(m_handOver);
    m_handOver->m_mutex.unlock();
}

VideoScannerHandOver::VideoScannerHandOver(VideoScanner *receiver)
    : m_receiver(receiver)
{
}

void VideoScannerHandOver::close()
{
    const Locker locker(this);
    m_receiver = nullptr;
    m_answer.reset();
}

bool VideoScannerHandOver::isOpen() const
{
    const Locker locker(this);
    return m_receiver != nullptr;
}

// Posting under the lock keeps the receiver from being destroyed meanwhile;
// a call still queued when it is destroyed is dropped with it.
void VideoScannerHandOver::publish(VideoScannerAnswer answer)
{
    const Locker locker(this);
    if (!m_receiver)
        return;
    m_answer = std::move(answer);
    VideoScanner *receiver = m_receiver;
    QMetaObject::invokeMethod(
        receiver, [receiver] { VideoScannerPrivate::get(receiver)->takeAnswer(); }, Qt::QueuedConnection);
}

std::optional<VideoScannerAnswer> VideoScannerHandOver::take()
{
    const Locker locker(this);
    return std::exchange(m_answer, std::nullopt);
}

} // namespace Zebrant
