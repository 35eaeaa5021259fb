#ifndef ZEBRANT_VIDEOSCANNERWORKER_H
#define ZEBRANT_VIDEOSCANNERWORKER_H

#include "scanresult.h"
#include "videoscannerframe.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

namespace Zebrant {

// Lives in the scanner's worker thread and answers every frame it is sent
// with exactly one result.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerWorker : public QObject
{
    Q_OBJECT

public:
    VideoScannerWorker();

Q_SIGNALS:
    void scanFrameRequest(const VideoScannerFrame &frame);
    void result(const Zebrant::ScanResult &result);

public Q_SLOTS:
    void slotScanFrame(const VideoScannerFrame &frame);

private:
    // Ten-bit frames are narrowed here; touched only in the worker's thread.
    QByteArray m_luminanceBuffer;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERWORKER_H
