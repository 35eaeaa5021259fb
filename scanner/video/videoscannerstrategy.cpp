#include "videoscannerstrategy.h"

#include "reader/readbudget.h"

#include <cstring>

namespace Zebrant {

namespace {

// Holds its own copy of the still-image strategy (a name and a function):
// the table of those is destroyed at exit, perhaps while a read that
// outlived its scanner is still running.
class StillImageStrategy : public VideoScannerStrategy
{
public:
    StillImageStrategy(const ReadStrategy &strategy, VideoReadEffort effort)
        : m_strategy(strategy)
        , m_effort(effort)
    {
    }

    QByteArray name() const override
    {
        return m_effort == VideoReadEffort::Thorough ? QByteArray(m_strategy.name) + " thorough"
                                                     : QByteArray(m_strategy.name);
    }
    ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints) override
    {
        if (m_effort == VideoReadEffort::Thorough)
            return readWithStrategy(m_strategy, view, hints);
        // Every row and column, the downscaled pyramid: what the reader
        // tries harder at is left to the thorough read's turn.
        ReaderOptions quick = hints;
        quick.setTryHarder(false);
        quick.setTryRotate(false);
        quick.setTryDownscale(false);
        return readWithStrategy(m_strategy, view, quick);
    }

    bool takesEveryOtherTurn() const override { return m_strategy.oftenInVideo; }

private:
    const ReadStrategy m_strategy;
    const VideoReadEffort m_effort;
};

// The frame as the reader's own default read takes it, with the hints as
// given. Asked for one symbol, the reader is asked as ZXing::ReadBarcode asks
// it with its default hints, for the first it finds: asked for exactly one,
// zxing-cpp 1.4 would build its downscaled pyramid first, at a fifth more.
class DefaultReadStrategy : public VideoScannerStrategy
{
public:
    QByteArray name() const override { return QByteArrayLiteral("default"); }
    ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints) override
    {
        try {
            if (hints.maxNumberOfSymbols() > 1)
                return readBarcodesWithinBudget(view, hints);
            ReaderResults found;
            ReaderResult first = readBarcodeWithinBudget(view, ReaderOptions(hints).setMaxNumberOfSymbols(0xff));
            if (first.isValid())
                found.push_back(std::move(first));
            return found;
        } catch (...) {
            // Allocation failures inside the reader: nothing was found.
            return {};
        }
    }
};

// Enlarging is for pictures far smaller than a video frame; on a frame it
// would cost several reads and find nothing the others do not. The larger
// turns cost two or three reads of a frame of 1280 x 720; the smaller ones
// stay.
bool suitsVideo(const ReadStrategy &strategy)
{
    return strategy.readerNeedsIt && std::strstr(strategy.name, "enlarged") == nullptr && std::strcmp(strategy.name, "turned20") != 0
        && std::strcmp(strategy.name, "turned-20") != 0;
}

// The downscaled images are all this strategy reads: a quick read, which
// leaves them out, would read nothing.
VideoReadEffort effortFor(const ReadStrategy &strategy)
{
    return std::strcmp(strategy.name, "downscaled") == 0 ? VideoReadEffort::Thorough : VideoReadEffort::Quick;
}

} // namespace

VideoScannerStrategy::~VideoScannerStrategy() = default;

std::unique_ptr<VideoScannerStrategy> videoStrategy(const ReadStrategy &strategy, VideoReadEffort effort)
{
    return std::make_unique<StillImageStrategy>(strategy, effort);
}

std::unique_ptr<VideoScannerStrategy> plainStrategy(VideoReadEffort effort)
{
    return videoStrategy(readStrategies().front(), effort);
}

std::unique_ptr<VideoScannerStrategy> defaultReadStrategy()
{
    return std::make_unique<DefaultReadStrategy>();
}

// The default read on every frame; the second chances of still images,
// quick, in their order, the plain read itself left out.
VideoScannerStrategies defaultVideoScannerStrategies()
{
    const std::vector<ReadStrategy> &stillImageStrategies = readStrategies();
    VideoScannerStrategies strategies;
    strategies.push_back(defaultReadStrategy());
    for (size_t i = 1; i < stillImageStrategies.size(); ++i) {
        if (suitsVideo(stillImageStrategies[i]))
            strategies.push_back(videoStrategy(stillImageStrategies[i], effortFor(stillImageStrategies[i])));
    }
    return strategies;
}

} // namespace Zebrant
