#ifndef ZEBRANT_VIDEOSCANNERROTATION_H
#define ZEBRANT_VIDEOSCANNERROTATION_H

#include "videoscannerstrategy.h"

namespace Zebrant {

// Spreads a video scanner's second chances over successive frames: each
// frame is read with one strategy, the next one in turn while nothing is
// found. A strategy that finds something reads the following frames too, for
// as long as it goes on finding, so that a code in view stays in view.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerRotation
{
public:
    VideoScannerRotation();
    explicit VideoScannerRotation(VideoScannerStrategies strategies);

    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints);

    // The strategy that reads the next frame.
    const VideoScannerStrategy &nextStrategy() const { return *m_strategies[m_next]; }
    size_t nextIndex() const { return m_next; }
    size_t size() const { return m_strategies.size(); }

private:
    VideoScannerStrategies m_strategies;
    size_t m_next = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERROTATION_H
