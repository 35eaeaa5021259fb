#include "videoscannerhandover.h"

#include "videoscanner_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMutexLocker>

namespace Zebrant {

namespace {

constexpr size_t keptAnswers = 2;

} // namespace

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
    const QMutexLocker mailboxLocker(&m_mailboxMutex);
    m_mailbox = nullptr;
    const QMutexLocker answerLocker(&m_answerMutex);
    m_answers.clear();
    m_told = false;
}

bool VideoScannerHandOver::isOpen() const
{
    const QMutexLocker locker(&m_mailboxMutex);
    return m_mailbox != nullptr;
}

// Posting under the lock keeps the mailbox from being destroyed meanwhile;
// an event still queued when it is destroyed is dropped with it. A post wakes
// the scanner's thread, which on a virtual machine costs the worker tens of
// microseconds, a hundredth of a read: one event stands for any number of
// answers until one is taken.
void VideoScannerHandOver::publish(VideoScannerAnswer answer, Wake wake)
{
    const QMutexLocker mailboxLocker(&m_mailboxMutex);
    if (!m_mailbox)
        return;
    {
        const QMutexLocker answerLocker(&m_answerMutex);
        // An answer left for the next frame is not lost when the stream
        // stops before it: the read of the frame that waited brings it along.
        if (m_answers.size() == keptAnswers)
            m_answers.erase(m_answers.begin());
        m_answers.push_back(std::move(answer));
        if (m_told || wake == Wake::OnNextFrame)
            return;
        m_told = true;
    }
    postToMailbox();
}

// With the mailbox's lock held.
void VideoScannerHandOver::postToMailbox()
{
    auto *event = new QEvent(VideoScannerMailbox::answerEventType());
    ZEBRANT_TSAN_RELEASE(event);
    QCoreApplication::postEvent(m_mailbox, event);
}

void VideoScannerHandOver::tellOfAnswersLeft()
{
    const QMutexLocker mailboxLocker(&m_mailboxMutex);
    if (!m_mailbox)
        return;
    {
        const QMutexLocker answerLocker(&m_answerMutex);
        if (m_answers.empty() || m_told)
            return;
        m_told = true;
    }
    postToMailbox();
}

// Taken by the event: an event that finds nothing does no harm, an answer
// that waits for an event that never comes would.
std::vector<VideoScannerAnswer> VideoScannerHandOver::take()
{
    const QMutexLocker locker(&m_answerMutex);
    m_told = false;
    return std::exchange(m_answers, {});
}

} // namespace Zebrant
