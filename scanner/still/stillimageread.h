#ifndef ZEBRANT_STILLIMAGEREAD_H
#define ZEBRANT_STILLIMAGEREAD_H

// One read of a still image, from the reader's plain read to the last second
// chance: an ordered list of passes (stillImagePasses) and the one driver that
// takes them in turn (readStillImage). Each read of the reader inside a pass is
// bounded by the read budget (readbudget.h) and goes through the guarded reads
// (readercomparison.h).

#include <Zebrant/zebrantscanner_export.h>

#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>

#include <vector>

namespace Zebrant {

class ScanCancellation;
struct ReadStrategy;

// What a still-image read looks for.
enum class StillImageGoal {
    FirstSymbol, // the first symbol found
    EverySymbol, // every symbol of the first pass that finds any
};

// How hard a still-image read tries.
enum class StillImageEffort {
    Plain,    // the reader's own read, nothing more
    Thorough, // and then the second chances, until one finds something
};

// The reads a pass is taken by, a set of StillImageRead values.
enum StillImageRead : unsigned {
    FirstPlain = 1,
    FirstThorough = 2,
    EveryPlain = 4,
    EveryThorough = 8,
    AnyThorough = FirstThorough | EveryThorough,
};

struct StillImagePass
{
    const char *name;
    unsigned takenBy; // StillImageRead values
    // The read strategy the pass runs (readstrategies.h); nullptr for the
    // search of every symbol of the picture, dark and light (symbolsearch.h).
    const ReadStrategy *strategy;
};

// The passes in the order a still-image read takes them.
ZEBRANTSCANNER_AUTOTEST_EXPORT const std::vector<StillImagePass> &stillImagePasses();

// Whether the read of that goal and effort takes the pass on that view: a
// pass of a strategy the linked reader runs itself is left out, and so, on a
// picture too large for most of them, are those not made for large pictures.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool takesPass(const StillImagePass &pass, StillImageGoal goal,
                                              StillImageEffort effort, const ZXing::ImageView &view);

// What the first pass taken that finds anything finds, with positions in the
// view's coordinates; hints.maxNumberOfSymbols() should be 1 for FirstSymbol.
// Nothing once cancellation (when given) is cancelled: it is looked at before
// each pass. Never throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readStillImage(const ZXing::ImageView &view,
                                                             const ReaderOptions &hints, StillImageGoal goal,
                                                             StillImageEffort effort,
                                                             const ScanCancellation *cancellation = nullptr);

} // namespace Zebrant

#endif // ZEBRANT_STILLIMAGEREAD_H
