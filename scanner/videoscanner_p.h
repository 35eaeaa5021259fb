#ifndef ZEBRANT_VIDEOSCANNER_P_H
#define ZEBRANT_VIDEOSCANNER_P_H

#include "videoscanner.h"
#include "videoscannerthread.h"
#include "videoscannerworker.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace Zebrant {

// Everything but the worker's bytes is touched only in the scanner's thread.
// Members are destroyed in reverse order: the worker before its thread.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerPrivate
{
    Q_DECLARE_PUBLIC(VideoScanner)

public:
    explicit VideoScannerPrivate(VideoScanner *scanner);

    static VideoScannerPrivate *get(VideoScanner *scanner) { return scanner->d_func(); }

    void newFrame(const QVideoFrame &frame, bool verticallyFlipped);
    void slotScanResult(const ScanResult &result);
    void sinkDestroyed();

    VideoScanner *q_ptr;
    QPointer<QVideoSink> sink; // not owned; null as soon as the sink is destroyed
    VideoScannerThread thread;
    VideoScannerWorker worker;
    QByteArray frameDataBuffer;
    ScanResult result;
    QVariant previousContent;
    Format::BarcodeFormats formats;
    bool workerBusy = false;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNER_P_H
