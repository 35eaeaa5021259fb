#ifndef ZEBRANT_VIDEOSCANNERROTATION_H
#define ZEBRANT_VIDEOSCANNERROTATION_H

#include "videoscannerstrategy.h"

#include <vector>

namespace Zebrant {

// How a video scanner reads its frames. Every frame is read as the reader's
// own default read reads it, for the first symbol it finds, or for as many as
// the frame before held, so that a code that read finds is reported from that
// very frame at the reader's own cost.
//
// Reads that cost more come on top, paid from one budget: a small share of
// the time the frames' first reads take, a quarter of it while codes are in
// view (at most about 1 % of the time with codes, 4 % without). While codes are in view, the frame
// is now and then read for every symbol, so that a code that comes into view
// beside them is listed too; a frame without a code gets a second chance, the
// next in turn while nothing is found. A second chance that finds something
// reads the following frames too, for as long as it goes on finding. A
// second chance pays what it cost the last time it ran (a read of a frame
// until it has run), and one that finds often for little, such as the read
// of bars lying at a slant, takes every other turn. Such a one also fills the
// frames between turns, whose dearer chances may wait for their credit many
// frames: it has a quarter of the share to itself, runs at most every other
// frame from it, and runs on the first frame without a code, so that a code
// it finds is found within a few frames however long the rotation waits.
// Outside the budget, a
// frame whose codes come into view (after a spell without any, or another
// number of them than the frame before held) is read again for every symbol,
// so that codes that come together are reported together, and so is the
// frame after one that held another number of codes.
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
    // The turn of the rotation that comes next, and how many turns it has:
    // a second chance that takes every other turn takes several.
    size_t nextIndex() const { return m_next; }
    size_t secondChanceCount() const { return m_turns.size(); }

    // The share of the first reads' time that the dearer reads may take; 1
    // or more gives them every frame, 0 none (for tests).
    void setExtraReadShare(double share) { m_share = share; }
    static constexpr double defaultExtraReadShare = 0.04;

private:
    // Whether the credit covers a read expected to cost that many nanoseconds.
    bool budgetAllows(double cost) const { return m_share >= 1.0 || (m_share > 0 && m_credit >= cost); }
    ReaderResults readForEverySymbol(const ZXing::ImageView &view, const ReaderOptions &hints);
    double nextSecondChanceCost() const;
    ReaderResults readTimed(size_t index, const char *what, const ZXing::ImageView &view, const ReaderOptions &hints);
    ReaderResults readSecondChance(const ZXing::ImageView &view, const ReaderOptions &hints);
    // The chance that finds often for little, between turns, from its own
    // credit; nothing where none is due.
    bool oftenChanceIsDue() const;
    ReaderResults readOftenChance(const ZXing::ImageView &view, const ReaderOptions &hints);
    void earnCredit(double earned);
    void noteCodesFound(size_t found);
    // A code that comes back after a frame or two without it was missed
    // there, not new: only codes in view after a long spell without any, or a
    // number of codes unlike the frame before's, are new in view.
    bool codesComeIntoView(size_t found) const;

    static constexpr int framesUntilCodesAreNew = 15;

    std::unique_ptr<VideoScannerStrategy> m_everyFrame;
    VideoScannerStrategies m_secondChances;
    std::vector<size_t> m_turns; // indices into m_secondChances, in the order they are taken
    size_t m_next = 0;           // into m_turns
    bool m_secondChanceFinds = false; // the last one given found something
    double m_share = defaultExtraReadShare;
    // Nanoseconds of dearer reads earned by the first reads and not spent.
    double m_credit = 0;
    double m_lastFirstRead = 0; // nanoseconds
    // What the last read for every symbol cost beyond a first read; until
    // one was made, a guess of three first reads.
    double m_extraOfFullRead = -1;
    std::vector<double> m_secondChanceCosts; // the last cost of each strategy, 0 before it ran
    // The chances that find often for little, indices into m_secondChances,
    // and the one whose turn between turns is next.
    std::vector<size_t> m_often;
    size_t m_nextOften = 0;
    double m_oftenCredit = 0;    // nanoseconds of the often chances' own share
    bool m_oftenFinds = false;   // the last often chance taken between turns found something
    int m_framesSinceOften = 0;  // frames since one ran between turns
    size_t m_symbolsLastFound = 0;
    bool m_countChanged = false; // the next frame looks for every symbol
    int m_framesWithoutCode = framesUntilCodesAreNew;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERROTATION_H
