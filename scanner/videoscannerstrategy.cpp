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
    explicit StillImageStrategy(const ReadStrategy &strategy)
        : m_strategy(strategy)
    {
    }

    QByteArray name() const override { return QByteArray(m_strategy.name); }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        return readWithStrategy(m_strategy, view, hints);
    }

private:
    const ReadStrategy m_strategy;
};

// Video frames are never small enough for it: it would only take a frame
// from the others.
bool suitsVideo(const ReadStrategy &strategy)
{
    return std::strcmp(strategy.name, "enlarged") != 0;
}

} // namespace

VideoScannerStrategy::~VideoScannerStrategy() = default;

std::unique_ptr<VideoScannerStrategy> videoStrategy(const ReadStrategy &strategy)
{
    return std::make_unique<StillImageStrategy>(strategy);
}

std::unique_ptr<VideoScannerStrategy> plainStrategy()
{
    return videoStrategy(readStrategies().front());
}

// Every other frame is read plain, so that an ordinary code is found within
// two frames; the second chances take the frames between.
VideoScannerStrategies defaultVideoScannerStrategies()
{
    const std::vector<ReadStrategy> &stillImageStrategies = readStrategies();
    VideoScannerStrategies strategies;
    for (size_t i = 1; i < stillImageStrategies.size(); ++i) {
        if (!suitsVideo(stillImageStrategies[i]))
            continue;
        strategies.push_back(plainStrategy());
        strategies.push_back(videoStrategy(stillImageStrategies[i]));
    }
    if (strategies.empty())
        strategies.push_back(plainStrategy());
    return strategies;
}

} // namespace Zebrant
