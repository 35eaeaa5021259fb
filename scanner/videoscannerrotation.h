#ifndef ZEBRANT_VIDEOSCANNERROTATION_H
#define ZEBRANT_VIDEOSCANNERROTATION_H

#include "videoscannerstrategy.h"

namespace Zebrant {

// How a video scanner reads its frames. Every frame is read as the reader's
// own default read reads it, so that a code that read finds is reported from
// that very frame. Second chances come on top, one per frame, the next in
// turn while nothing is found, on frames where the first read found nothing;
// they are given only as often as their cost stays within a small share of
// the frames' reading time, so that frames without a code are read about as
// fast as the reader alone reads them. A second chance that finds something
// reads the following frames too, for as long as it goes on finding.
//
// While codes are in view most frames ask the reader for no more symbols than
// the frame before held, so that it stops as soon as it has them, as a read of
// one symbol does; every few frames it is asked for every symbol, so that a
// code that comes into view beside them is listed too.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerRotation
{
public:
    VideoScannerRotation();
    // The first strategy reads every frame; the others are the second chances.
    explicit VideoScannerRotation(VideoScannerStrategies strategies);

    ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints);

    const VideoScannerStrategy &everyFrameStrategy() const { return *m_everyFrame; }
    // The second chance a frame without a code gets next; the first read when
    // there are none.
    const VideoScannerStrategy &nextSecondChance() const;
    size_t nextIndex() const { return m_next; }
    size_t secondChanceCount() const { return m_secondChances.size(); }

    // The share of the first reads' time that second chances may take; 1 or
    // more gives every frame without a code its second chance (for tests).
    void setSecondChanceShare(double share) { m_share = share; }
    static constexpr double defaultSecondChanceShare = 0.04;

    // Frames read for as many symbols as the last one held, between two
    // frames read for every symbol.
    static constexpr int framesBetweenFullReads = 9;

private:
    ReaderOptions hintsForThisFrame(const ReaderOptions &hints);
    bool mayGiveSecondChance() const;
    ReaderResults readSecondChance(const ZXing::ImageView &view, const ReaderOptions &hints);

    std::unique_ptr<VideoScannerStrategy> m_everyFrame;
    VideoScannerStrategies m_secondChances;
    size_t m_next = 0;
    bool m_secondChanceFinds = false; // the last one given found something
    double m_share = defaultSecondChanceShare;
    // Nanoseconds of second chances earned by the first reads and not spent.
    double m_credit = 0;
    size_t m_symbolsLastFound = 0;
    bool m_sceneChanged = false; // the last frame held another number of codes than the one before
    int m_framesSinceFullRead = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERROTATION_H
