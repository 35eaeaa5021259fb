#ifndef ZEBRANT_VIDEOSCANNERWORKER_H
#define ZEBRANT_VIDEOSCANNERWORKER_H

#include "videoscannerframe.h"
#include "videoscannerhandover.h"
#include "videoscannerrotation.h"

#include <QtCore/QByteArray>

#include <memory>

namespace Zebrant {

// What a scanner keeps from one frame's read to the next: the rotation of
// strategies and the buffers. Used by one read at a time, in whichever thread
// of Qt's global thread pool runs it.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerWorker
{
public:
    VideoScannerWorker() = default;

    // Starts reading frame in the global thread pool; the answer goes to
    // handOver. The read holds the worker, the hand-over and the frame until
    // it ends, whether or not the scanner is still there.
    static void start(const std::shared_ptr<VideoScannerWorker> &worker,
                      const std::shared_ptr<VideoScannerHandOver> &handOver, const VideoScannerFrame &frame);

    VideoScannerAnswer read(VideoScannerFrame &frame);

    VideoScannerRotation &rotation() { return m_rotation; }
    // For tests: strategies of their own, set while no read runs.
    void setStrategies(VideoScannerStrategies strategies) { m_rotation = VideoScannerRotation(std::move(strategies)); }

private:
    VideoScannerRotation m_rotation;
    QByteArray m_luminanceBuffer; // ten-bit frames are narrowed here
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERWORKER_H
