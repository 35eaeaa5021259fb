#include "stillimageread.h"

#include "barcodereader.h"
#include "readstrategies.h"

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
    are for one symbol only. The second chances after them are ordered by
    what they found on real pictures, most first, with the cheaper one first
    where they found about as much.
*/
const std::vector<StillImagePass> &stillImagePasses()
{
    static const std::vector<StillImagePass> passes = {
        {"plain", FirstPlain | FirstThorough | EveryPlain, strategy("plain")},
        {"everysymbol", EveryThorough, nullptr},
        {"downscaled", FirstThorough, strategy("downscaled")},
        {"inverted", FirstThorough, strategy("inverted")},
        {"regions", FirstThorough, strategy("regions")},
        {"binarizer", AnyThorough, strategy("binarizer")},
        {"halved", AnyThorough, strategy("halved")},
        {"halvedbinarizer", AnyThorough, strategy("halvedbinarizer")},
        {"turned10", AnyThorough, strategy("turned10")},
        {"turned-10", AnyThorough, strategy("turned-10")},
        {"turned20", AnyThorough, strategy("turned20")},
        {"turned-20", AnyThorough, strategy("turned-20")},
        {"enlarged150", AnyThorough, strategy("enlarged150")},
        {"linearenlarged150", AnyThorough, strategy("linearenlarged150")},
        {"quarterturns", AnyThorough, strategy("quarterturns")},
        {"quietzone", AnyThorough, strategy("quietzone")},
        {"enlarged", AnyThorough, strategy("enlarged")},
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
                             StillImageEffort effort)
{
    for (const StillImagePass &pass : stillImagePasses()) {
        if (!takesPass(pass, goal, effort, view))
            continue;
        ReaderResults found = runPass(pass, view, hints);
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace Zebrant
