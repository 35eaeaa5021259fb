#ifndef ZEBRANT_VIDEOSCANNERWORKER_H
#define ZEBRANT_VIDEOSCANNERWORKER_H

#include "videoscannerframe.h"
#include "videoscannerhandover.h"
#include "videoscannerrotation.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QThreadPool;
QT_END_NAMESPACE

namespace Zebrant {

// The threads the video scanners read in, named "Zebrant Barcode Scanner
// Worker": a pool of the library's own, so that an application keeping Qt's
// global pool busy does not hold the scanners up. Its threads stay once
// started. The application object waits for the reads in it when it is
// destroyed, as it does for the jobs of Qt's global pool.
ZEBRANTSCANNER_AUTOTEST_EXPORT QThreadPool *videoScannerThreadPool();

// What a scanner keeps from one frame's read to the next: the rotation of
// strategies, the buffers, and the frame that waits for the read that runs.
// A worker reads one frame at a time, in a thread of videoScannerThreadPool().
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerWorker
{
public:
    VideoScannerWorker();

    // Reads the frame numbered frameNumber (by its scanner) at once when no
    // read runs; else the frame waits, in place of the one that waited, and
    // the read that runs takes it up as soon as it ends. Each read's answer
    // goes to handOver. A read holds the worker and the hand-over until it
    // ends, whether or not the scanner is still there. Called in the scanner's
    // thread.
    static void offer(const std::shared_ptr<VideoScannerWorker> &worker,
                      const std::shared_ptr<VideoScannerHandOver> &handOver, VideoScannerFrame frame,
                      quint64 frameNumber);

    VideoScannerAnswer read(VideoScannerFrame &frame);

    VideoScannerRotation &rotation() { return m_rotation; }
    // For tests: strategies of their own, set while no read runs.
    void setStrategies(VideoScannerStrategies strategies) { m_rotation = VideoScannerRotation(std::move(strategies)); }

private:
    struct NumberedFrame
    {
        VideoScannerFrame frame;
        quint64 number = 0;
    };
    class ReadJob;

    struct NextFrame
    {
        std::optional<NumberedFrame> frame; // the one that waited
        bool comesSoon = false; // another is due within a couple of milliseconds
    };

    // The waiting frame, which the read that ends takes up; none ends the
    // reading.
    NextFrame takeWaitingFrame();
    void noteOffer();

    VideoScannerRotation m_rotation;
    QByteArray m_luminanceBuffer; // ten-bit frames are narrowed here

    QMutex m_mutex; // guards what follows, shared by the scanner's thread and the read's
    std::optional<NumberedFrame> m_waiting;
    bool m_reading = false;
    QElapsedTimer m_clock;
    qint64 m_lastOffer = -1; // nanoseconds on m_clock
    qint64 m_offerInterval = -1; // between the last two offers
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERWORKER_H
