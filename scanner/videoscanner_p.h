#ifndef ZEBRANT_VIDEOSCANNER_P_H
#define ZEBRANT_VIDEOSCANNER_P_H

#include "videoscanner.h"
#include "videoscannerhandover.h"
#include "videoscannerworker.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

namespace Zebrant {

// Everything here is touched only in the scanner's thread; the worker and the
// hand-over are shared with the read that runs, which may outlive the scanner.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerPrivate
{
    Q_DECLARE_PUBLIC(VideoScanner)

public:
    explicit VideoScannerPrivate(VideoScanner *scanner);

    static VideoScannerPrivate *get(VideoScanner *scanner) { return scanner->d_func(); }

    void newFrame(const QVideoFrame &frame, bool verticallyFlipped);
    // Applies the answers waiting; false when a slot destroyed the scanner.
    bool takeAnswer();
    void sinkDestroyed();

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
    // Frames are numbered as they are offered to the worker; it is busy
    // until the answer to the last one offered is in. Frames dropped while
    // another waited never answer, but a later one does.
    quint64 framesOffered = 0;
    quint64 lastFrameAnswered = 0;

    bool isWorkerBusy() const { return lastFrameAnswered < framesOffered; }

private:
    void applyAnswer(const VideoScannerAnswer &answer);
    void announceResult(const ScanResult &scanResult);
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNER_P_H
