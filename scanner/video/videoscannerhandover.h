#ifndef ZEBRANT_VIDEOSCANNERHANDOVER_H
#define ZEBRANT_VIDEOSCANNERHANDOVER_H

#include <Zebrant/scanresult.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QList>
#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QObject>

#include <vector>

// ThreadSanitizer sees our code only: the queues inside Qt, which is not
// built with it, order nothing in its eyes (QMutex is seen: its inline code
// tells ThreadSanitizer about every lock). Where one thread hands data to
// another through such a queue, the hand-over is marked, in ThreadSanitizer
// builds only, as a release by the thread that hands over and an acquire by
// the one that takes.
#if defined(__SANITIZE_THREAD__)
#  define ZEBRANT_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
#    define ZEBRANT_TSAN_ANNOTATIONS 1
#  endif
#endif

#ifdef ZEBRANT_TSAN_ANNOTATIONS
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#  define ZEBRANT_TSAN_ACQUIRE(address) __tsan_acquire(const_cast<void *>(static_cast<const void *>(address)))
#  define ZEBRANT_TSAN_RELEASE(address) __tsan_release(const_cast<void *>(static_cast<const void *>(address)))
#else
#  define ZEBRANT_TSAN_ACQUIRE(address) static_cast<void>(address)
#  define ZEBRANT_TSAN_RELEASE(address) static_cast<void>(address)
#endif

namespace Zebrant {

class VideoScannerPrivate;

// What a worker read in one frame.
struct VideoScannerAnswer
{
    QList<ScanResult> results;
    quint64 frameNumber = 0; // the scanner's number of the frame read
    qint64 frameTime = -1; // its presentation time in microseconds, -1 for none
};

// Receives, in the scanner's thread, the word that an answer is waiting. A
// posted event carries nothing but its type, so nothing the worker wrote
// travels through Qt's queue; the answer itself waits in the hand-over.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerMailbox : public QObject
{
public:
    VideoScannerMailbox(VideoScannerPrivate *scanner, QObject *parent);

    static QEvent::Type answerEventType();

protected:
    bool event(QEvent *event) override;

private:
    VideoScannerPrivate *m_scanner;
};

// Where a scanner's reads hand their answers back. Shared by the scanner and
// the reads it started, it outlives a scanner that is destroyed while a read
// runs: that read's answer is then dropped. Safe to use from any thread.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerHandOver
{
public:
    explicit VideoScannerHandOver(VideoScannerMailbox *mailbox);

    // The mailbox is about to go: answers are dropped from now on. Called in
    // the mailbox's thread.
    void close();
    bool isOpen() const;

    // Whether the mailbox is woken for an answer: not while frames come
    // faster than they are read, as the scanner's thread, which offers the
    // next frame before this read's successor ends, takes it then.
    enum class Wake { Mailbox, OnNextFrame };

    // Keeps the answer with the one before it, if that is not taken yet
    // (older ones are dropped); drops it once the mailbox is closed. The
    // mailbox is told unless it waits to be told of an answer already or is
    // to take it on the next frame.
    void publish(VideoScannerAnswer answer, Wake wake);
    // The answers kept, oldest first, once.
    std::vector<VideoScannerAnswer> take();
    // Tells the mailbox of answers left for the next frame, which has come:
    // they are taken through its thread's event loop too, so that their
    // signals never run inside the sink's. Called in the mailbox's thread,
    // where a post wakes no other thread.
    void tellOfAnswersLeft();

private:
    void postToMailbox();

    // Held while an answer is posted, so that close() waits for the post.
    mutable QMutex m_mailboxMutex;
    VideoScannerMailbox *m_mailbox; // null once closed
    // The answer's own: the scanner's thread, woken by the post, takes it
    // while the worker may still be returning from the post.
    QMutex m_answerMutex;
    std::vector<VideoScannerAnswer> m_answers;
    bool m_told = false; // an event is posted, and nothing was taken since
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERHANDOVER_H
