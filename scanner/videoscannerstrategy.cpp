#include "videoscannerstrategy.h"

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

private:
    const ReadStrategy m_strategy;
    const VideoReadEffort m_effort;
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

// Every other frame is read plain and quick, so that an ordinary code is
// found within two frames at less than the cost of one raw read; the second
// chances take the frames between, the thorough plain read first.
VideoScannerStrategies defaultVideoScannerStrategies()
{
    const std::vector<ReadStrategy> &stillImageStrategies = readStrategies();
    VideoScannerStrategies secondChances;
    secondChances.push_back(plainStrategy(VideoReadEffort::Thorough));
    for (size_t i = 1; i < stillImageStrategies.size(); ++i) {
        if (suitsVideo(stillImageStrategies[i]))
            secondChances.push_back(videoStrategy(stillImageStrategies[i], effortFor(stillImageStrategies[i])));
    }
    VideoScannerStrategies strategies;
    for (std::unique_ptr<VideoScannerStrategy> &secondChance : secondChances) {
        strategies.push_back(plainStrategy());
        strategies.push_back(std::move(secondChance));
    }
    if (strategies.empty())
        strategies.push_back(plainStrategy());
    return strategies;
}

} // namespace Zebrant
