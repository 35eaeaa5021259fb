#include "stillimageread.h"

#include "reader/barcodereader.h"
#include "readstrategies.h"
#include "scancancellation.h"
#include "reader/symbolsearch.h"
#include "tiltedsymbol.h"

#include <ZXing/Point.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A row crossing bars this far off straight across may have left some out.
constexpr double slantedReadDegrees = 3;
constexpr double fragmentCheckHalfWidth = 4;

bool isLinear(ZXing::BarcodeFormat format)
{
    return (ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes) & format) == format;
}

ZXing::PointF centreOf(const ZXing::Position &position)
{
    return 0.25 * (ZXing::PointF(position[0]) + ZXing::PointF(position[1]) + ZXing::PointF(position[2])
                   + ZXing::PointF(position[3]));
}

// A row across a slanted linear symbol may enter or leave it through its
// long side and read part of it only: for symbologies of any length (ITF,
// Code 39) that part reads as a symbol of its own. It lies within half the
// symbol's length of the whole, and holds less of the same content.
bool isFragmentOf(const ReaderResult &part, const ReaderResult &whole)
{
    if (part.format() != whole.format() || !isLinear(part.format()))
        return false;
    const auto partText = part.text();
    const auto wholeText = whole.text();
    if (partText.size() >= wholeText.size() || wholeText.find(partText) == wholeText.npos)
        return false;
    const ZXing::Position &position = whole.position();
    const double length = ZXing::length(ZXing::PointF(position[1] - position[0]));
    return ZXing::length(centreOf(part.position()) - centreOf(position)) < 0.5 * length;
}

// A row across a slanted ITF symbol, whose start pattern recurs within its
// data, may read part of it only, and nothing tells that part from a whole
// symbol but the bars it leaves out.
bool mayBeFragment(const ZXing::ImageView &view, const ReaderResult &result)
{
    if (result.format() != ZXing::BarcodeFormat::ITF)
        return false;
    const ZXing::Position &position = result.position();
    const ZXing::PointF left = 0.5 * (ZXing::PointF(position[0]) + ZXing::PointF(position[3]));
    const ZXing::PointF right = 0.5 * (ZXing::PointF(position[1]) + ZXing::PointF(position[2]));
    const double length = ZXing::length(right - left);
    const ZXing::PointF across = barsAcross(view, left, right, fragmentCheckHalfWidth);
    return length > 0 && ZXing::length(across) > 0
        && std::abs(ZXing::dot(across, right - left)) / length < std::cos(slantedReadDegrees * M_PI / 180);
}

void dropFragments(ReaderResults &results)
{
    std::vector<bool> fragment(results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        fragment[i] = std::any_of(results.cbegin(), results.cend(),
                                  [&part = results[i]](const ReaderResult &whole) { return isFragmentOf(part, whole); });
    }
    ReaderResults kept;
    for (size_t i = 0; i < results.size(); ++i) {
        if (!fragment[i])
            kept.push_back(std::move(results[i]));
    }
    results = std::move(kept);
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
        {"tilted", AnyThorough, strategy("tilted")},
        {"smallupright", AnyThorough, strategy("smallupright")},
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
    const std::vector<StillImagePass> &passes = stillImagePasses();
    for (const StillImagePass &pass : passes) {
        if (!takesPass(pass, goal, effort, view))
            continue;
        if (cancellation && cancellation->isCancelled())
            return {};
        ReaderResults found = runPass(pass, view, hints);
        if (found.empty())
            continue;
        const auto tilted = std::find_if(passes.cbegin(), passes.cend(),
                                         [](const StillImagePass &p) { return std::strcmp(p.name, "tilted") == 0; });
        if (tilted != passes.cend() && &pass != &*tilted && takesPass(*tilted, goal, effort, view)
            && std::any_of(found.cbegin(), found.cend(),
                           [&view](const ReaderResult &result) { return mayBeFragment(view, result); })) {
            // The whole symbol, read upright, beside what the rows read of it.
            ReaderResults whole = runPass(*tilted, view, hints);
            appendNewSymbols(found, std::move(whole), size_t(-1));
            dropFragments(found);
            found.resize(std::min(found.size(), size_t(hints.maxNumberOfSymbols())));
        } else {
            dropFragments(found);
        }
        return found;
    }
    return {};
}

} // namespace Zebrant
