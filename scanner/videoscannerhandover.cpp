#include "videoscannerhandover.h"

#include "videoscanner_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMutexLocker>

namespace Zebrant {

VideoScannerMailbox::VideoScannerMailbox(VideoScannerPrivate *scanner, QObject *parent)
    : QObject(parent)
    , m_scanner(scanner)
{
}

QEvent::Type VideoScannerMailbox::answerEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool VideoScannerMailbox::event(QEvent *event)
{
    // Allocated by the worker, delivered through Qt's queue.
    ZEBRANT_TSAN_ACQUIRE(event);
    if (event->type() != answerEventType())
        return QObject::event(event);
    m_scanner->takeAnswer();
    return true;
}

VideoScannerHandOver::VideoScannerHandOver(VideoScannerMailbox *mailbox)
    : m_mailbox(mailbox)
{
}

void VideoScannerHandOver::close()
{
    const QMutexLocker locker(&m_mutex);
    m_mailbox = nullptr;
    m_answer.reset();
}

bool VideoScannerHandOver::isOpen() const
{
    const QMutexLocker locker(&m_mutex);
    return m_mailbox != nullptr;
}

// Posting under the lock keeps the mailbox from being destroyed meanwhile;
// an event still queued when it is destroyed is dropped with it.
void VideoScannerHandOver::publish(VideoScannerAnswer answer)
{
    const QMutexLocker locker(&m_mutex);
    if (!m_mailbox)
        return;
    m_answer = std::move(answer);
    auto *event = new QEvent(VideoScannerMailbox::answerEventType());
    ZEBRANT_TSAN_RELEASE(event);
    QCoreApplication::postEvent(m_mailbox, event);
}

std::optional<VideoScannerAnswer> VideoScannerHandOver::take()
{
    const QMutexLocker locker(&m_mutex);
    return std::exchange(m_answer, std::nullopt);
}

} // namespace Zebrant
