#ifndef ZEBRANT_VIDEOSCANNERTHREAD_H
#define ZEBRANT_VIDEOSCANNERTHREAD_H

#include <QtCore/QThread>

namespace Zebrant {

// The worker's thread: nothing but an event loop, from the scanner's
// construction to its destruction.
class VideoScannerThread : public QThread
{
protected:
    void run() override { exec(); }
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERTHREAD_H
