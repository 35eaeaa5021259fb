#ifndef ZEBRANT_VIDEOSCANNERROTATION_H
#define ZEBRANT_VIDEOSCANNERROTATION_H

#include "videoscannerstrategy.h"

namespace Zebrant {

// Spreads a video scanner's second chances over successive frames: each
// frame is read with one strategy, the next one in turn while nothing is
// found. A strategy that finds something reads the following frames too, for
// as long as it goes on finding, so that a code in view stays in view. While
// it does, most frames ask the reader for no more symbols than the frame
// before held, so that the reader stops as soon as it has them, as a raw read
// of one symbol does; every few frames it is asked for every symbol, so that
// a code that comes into view beside them is listed too.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerRotation
{
public:
    VideoScannerRotation();
    explicit VideoScannerRotation(VideoScannerStrategies strategies);

    ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints);

    // The strategy that reads the next frame.
    const VideoScannerStrategy &nextStrategy() const { return *m_strategies[m_next]; }
    size_t nextIndex() const { return m_next; }
    size_t size() const { return m_strategies.size(); }

    // Frames read for as many symbols as the last one held, between two
    // frames read for every symbol.
    static constexpr int framesBetweenFullReads = 3;

private:
    VideoScannerStrategies m_strategies;
    size_t m_next = 0;
    size_t m_symbolsLastFound = 0;
    int m_framesSinceFullRead = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERROTATION_H
