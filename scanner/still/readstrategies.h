#ifndef ZEBRANT_READSTRATEGIES_H
#define ZEBRANT_READSTRATEGIES_H

// Ways of reading one picture with the zxing-cpp reader. The first is the
// plain read; the others are second chances for a picture in which the plain
// read found nothing: each reads a changed copy of the picture (downscaled
// as the reader's own pyramid would, inverted, halved, turned a little, given a quiet zone, enlarged) or reads it
// differently (the other binarizer, region by region). Only those that found
// more in real pictures without misreading any are kept; the corpus report
// (bench/corpus_report.cpp, --strategies) measures each.
//
// A still image takes them as passes of its read (stillimageread.h); a video
// frame may take one strategy per frame in turn. Every strategy takes the reader's view of the picture and the decode
// hints and returns what it found, with positions in the view's own
// coordinates; one that does not apply to the picture (enlarging a large one,
// halving a small one) returns nothing without reading. The
// pixels a strategy reads are bounded (secondChancePixelLimit), so that a
// second chance costs about one plain read of a picture of that size at most.

#include <Zebrant/zebrantscanner_export.h>

#include "reader/symbolsearch.h"
#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>

#include <vector>

namespace Zebrant {

struct ReadStrategy
{
    const char *name; // short, for measurements and logs
    ReaderResults (*read)(const ZXing::ImageView &view, const ReaderOptions &hints);
    // Also tried, among the second chances, on a picture of more than
    // secondChancePixelLimit pixels: those pay for every further read with
    // most of a read of the picture scaled down to the limit.
    bool forLargePictures = false;
    // False where the linked reader does this itself: such a strategy is
    // left out of the second chances (still kept for measurements).
    bool readerNeedsIt = true;
    // Finds often for little, as a video frame's second chance: takes every
    // other turn of the video scanner's rotation.
    bool oftenInVideo = false;
};

// The most pixels a second chance that makes a new picture reads; larger
// pictures are scaled down to it first.
constexpr int secondChancePixelLimit = 2'100'000;

// A tightly packed luminance copy, scaled down by a whole factor (the mean of
// each factor × factor block).
struct ScaledCopy
{
    LuminanceCopy picture;
    int factor = 1;
};

ZEBRANTSCANNER_AUTOTEST_EXPORT ScaledCopy luminanceScaledBy(const ZXing::ImageView &view, int factor);

// The view's luminance scaled down by the smallest whole factor that leaves
// at most maxPixels.
ZEBRANTSCANNER_AUTOTEST_EXPORT ScaledCopy luminanceOf(const ZXing::ImageView &view,
                                                      qint64 maxPixels = secondChancePixelLimit);

// The plain read first, then the second chances.
ZEBRANTSCANNER_AUTOTEST_EXPORT const std::vector<ReadStrategy> &readStrategies();

// The strategy of that name, or nullptr.
ZEBRANTSCANNER_AUTOTEST_EXPORT const ReadStrategy *findReadStrategy(const char *name);

// strategy.read on the view, returning only valid results, nothing for an
// empty view, and nothing when the reader fails to allocate. Never throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readWithStrategy(const ReadStrategy &strategy,
                                                               const ZXing::ImageView &view,
                                                               const ReaderOptions &hints);

} // namespace Zebrant

#endif // ZEBRANT_READSTRATEGIES_H
