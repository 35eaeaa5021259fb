#include "videoscannerrotation.h"

#include "scannerlogging.h"

#include <algorithm>

namespace Zebrant {

VideoScannerRotation::VideoScannerRotation()
    : VideoScannerRotation(defaultVideoScannerStrategies())
{
}

// A rotation without strategies reads the plain frame.
VideoScannerRotation::VideoScannerRotation(VideoScannerStrategies strategies)
    : m_strategies(std::move(strategies))
{
    if (m_strategies.empty())
        m_strategies.push_back(plainStrategy());
}

ZXing::Results VideoScannerRotation::read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    VideoScannerStrategy &strategy = *m_strategies[m_next];
    ZXing::Results found = strategy.read(view, hints);
    found.erase(std::remove_if(found.begin(), found.end(), [](const ZXing::Result &result) { return !result.isValid(); }),
                found.end());
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height() << " read "
                                        << strategy.name().constData() << ": " << found.size() << " found";
    if (found.empty())
        m_next = (m_next + 1) % m_strategies.size();
    return found;
}

} // namespace Zebrant
