#ifndef ZEBRANT_VIDEOSCANNER_P_H
#define ZEBRANT_VIDEOSCANNER_P_H

#include "videoscanner.h"
#include "video/videoscannerhandover.h"
#include "video/videoscannerworker.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <memory>

namespace Zebrant {

// A code the scanner holds in view: from the frame that first showed it
// until it has gone unseen for the hold time. Part of the scanner's private
// record, hence the name.
struct CodeInViewPrivate
{
    ScanResult latest;  // as the last frame that showed it showed it
    qint64 lastSeen = 0; // milliseconds on the scanner's clock
    quint64 lastAnswer = 0; // the number of the answer that last showed it
    int framesSeen = 0;
    bool announced = false; // listed in results and announced by codeFound
    int trackingId = 0;
};

// Everything here is touched only in the scanner's thread; the worker and the
// hand-over are shared with the read that runs, which may outlive the scanner.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerPrivate
{
    Q_DECLARE_PUBLIC(VideoScanner)

public:
    explicit VideoScannerPrivate(VideoScanner *scanner);

    static VideoScannerPrivate *get(VideoScanner *scanner) { return scanner->d_func(); }

    void newFrame(const QVideoFrame &frame);
    // Applies the answers waiting, in the scanner's thread's event loop;
    // false when a slot destroyed the scanner.
    bool takeAnswer();
    void sinkDestroyed();
    void setActive(bool active);
    // Drops the codes whose hold time has passed and publishes what is left.
    void expireCodes();

    VideoScanner *q_ptr;
    QPointer<QVideoSink> sink; // not owned; null as soon as the sink is destroyed
    std::shared_ptr<VideoScannerWorker> worker = std::make_shared<VideoScannerWorker>();
    // A child of the scanner, so that it follows the scanner to another thread.
    VideoScannerMailbox *mailbox;
    std::shared_ptr<VideoScannerHandOver> handOver;
    // Shared with the record of the frame being read, reused once that is gone.
    QByteArray frameDataBuffer;
    ScanResult result;
    QList<ScanResult> results;
    QVariant previousContent;
    Format::BarcodeFormats formats;
    QList<CodeInViewPrivate> codesInView; // in the order they came into view
    QElapsedTimer clock;
    QTimer *expiryTimer; // a child of the scanner; fires when the next code's hold time passes
    int holdTime = VideoScanner::defaultHoldTime;
    QRectF scanRegion;
    bool active = true;
    // Frames are numbered as they are offered to the worker; it is busy
    // until the answer to the last one offered is in. Frames dropped while
    // another waited never answer, but a later one does.
    quint64 framesOffered = 0;
    quint64 lastFrameAnswered = 0;
    // The newest texture frame that came during a read, copied once it ends.
    QVideoFrame textureWaiting;
    quint64 texturesCopied = 0;
    // For tests: every frame is treated as a texture, copied in this thread.
    bool framesCountAsTextures = false;

    bool isWorkerBusy() const { return lastFrameAnswered < framesOffered; }

private:
    // The apply and announce steps return false when a slot destroyed the scanner.
    bool applyAnswer(const VideoScannerAnswer &answer);
    void noteCodes(const VideoScannerAnswer &answer, qint64 now, QList<ScanResult> &comeIntoView);
    int lastTrackingId = 0;
    void dropCodesUnseenSince(qint64 time);
    quint64 answersApplied = 0;
    void scheduleExpiry(qint64 now);
    bool publish(const QList<ScanResult> &comeIntoView);
    bool announceResult(const ScanResult &scanResult);
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNER_P_H
