#include "stillimageread.h"

#include "barcodereader.h"
#include "readstrategies.h"
#include "scancancellation.h"

namespace Zebrant {

namespace {

const ReadStrategy *strategy(const char *name)
{
    const ReadStrategy *found = findReadStrategy(name);
    Q_ASSERT(found);
    return found;
}

unsigned readOf(StillImageGoal goal, StillImageEffort effort)
{
    if (goal == StillImageGoal::FirstSymbol)
        return effort == StillImageEffort::Plain ? FirstPlain : FirstThorough;
    return effort == StillImageEffort::Plain ? EveryPlain : EveryThorough;
}

ReaderResults runPass(const StillImagePass &pass, const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (pass.strategy)
        return readWithStrategy(*pass.strategy, view, hints);
    return readBarcodes(view, hints);
}

} // namespace

/*
    A read for one symbol stops at the first symbol; a read for every symbol
    searches the whole picture first (every symbol painted over in turn and
    the picture read again, its detailed regions one by one, its inverted
    copy likewise), which is why the downscaled, inverted and region passes
    are for one symbol only.

    The second chances are what a picture without a code pays for in full,
    so they are chosen and ordered by what each found in real pictures that
    the passes before it missed, per plain read it costs: most first. Those
    that found least for their cost (the halved read, the turns other than
    by 10 degrees, the enlargement by half for the 2-D symbologies) are left
    out: with them a picture without a code cost about 15 plain reads, without
    them about 8, for a few per cent of the symbols that only second chances
    find.
*/
const std::vector<StillImagePass> &stillImagePasses()
{
    static const std::vector<StillImagePass> passes = {
        {"plain", FirstPlain | FirstThorough | EveryPlain, strategy("plain")},
        {"everysymbol", EveryThorough, nullptr},
        {"downscaled", FirstThorough, strategy("downscaled")},
        {"regions", FirstThorough, strategy("regions")},
        {"enlarged", AnyThorough, strategy("enlarged")},
        {"halvedbinarizer", AnyThorough, strategy("halvedbinarizer")},
        {"binarizer", AnyThorough, strategy("binarizer")},
        {"quarterturns", AnyThorough, strategy("quarterturns")},
        {"linearenlarged150", AnyThorough, strategy("linearenlarged150")},
        {"inverted", FirstThorough, strategy("inverted")},
        {"quietzone", AnyThorough, strategy("quietzone")},
        {"turned10", AnyThorough, strategy("turned10")},
    };
    return passes;
}

bool takesPass(const StillImagePass &pass, StillImageGoal goal, StillImageEffort effort,
               const ZXing::ImageView &view)
{
    if ((pass.takenBy & readOf(goal, effort)) == 0)
        return false;
    if (!pass.strategy)
        return true;
    const bool large = qint64(view.width()) * view.height() > secondChancePixelLimit;
    return pass.strategy->readerNeedsIt && (pass.strategy->forLargePictures || !large);
}

ReaderResults readStillImage(const ZXing::ImageView &view, const ReaderOptions &hints, StillImageGoal goal,
                             StillImageEffort effort, const ScanCancellation *cancellation)
{
    for (const StillImagePass &pass : stillImagePasses()) {
        if (!takesPass(pass, goal, effort, view))
            continue;
        if (cancellation && cancellation->isCancelled())
            return {};
        ReaderResults found = runPass(pass, view, hints);
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace Zebrant
