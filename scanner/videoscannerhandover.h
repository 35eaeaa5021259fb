#ifndef ZEBRANT_VIDEOSCANNERHANDOVER_H
#define ZEBRANT_VIDEOSCANNERHANDOVER_H

#include <Zebrant/scanresult.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <optional>

// ThreadSanitizer sees our code only: the locks and queues inside Qt, which is
// not built with it, order nothing in its eyes. The points where one thread
// hands data to another through them are marked, in ThreadSanitizer builds
// only, as a release by the thread that hands over and an acquire by the one
// that takes.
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

class VideoScanner;

// What a worker read in one frame.
struct VideoScannerAnswer
{
    QList<ScanResult> results;
};

// Where a scanner's reads hand their answers back. Shared by the scanner and
// the reads it started, it outlives a scanner that is destroyed while a read
// runs: that read's answer is then dropped. Safe to use from any thread.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerHandOver
{
public:
    explicit VideoScannerHandOver(VideoScanner *receiver);

    // The receiver is gone: answers are dropped from now on. Called by the
    // receiver's destructor, in its thread.
    void close();
    bool isOpen() const;

    // Keeps the answer for the receiver and calls take(), queued, in the
    // receiver's thread; drops it once the receiver is gone.
    void publish(VideoScannerAnswer answer);
    // The answer published last, once.
    std::optional<VideoScannerAnswer> take();

private:
    // QMutex with its ordering made visible to ThreadSanitizer.
    class Locker
    {
    public:
        explicit Locker(const VideoScannerHandOver *handOver);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        const VideoScannerHandOver *m_handOver;
    };

    mutable QMutex m_mutex;
    VideoScanner *m_receiver; // null once closed
    std::optional<VideoScannerAnswer> m_answer;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERHANDOVER_H
