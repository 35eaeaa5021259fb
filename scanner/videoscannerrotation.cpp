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

ReaderResults VideoScannerRotation::read(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    VideoScannerStrategy &strategy = *m_strategies[m_next];
    ReaderOptions frameHints = hints;
    const size_t limit = hints.maxNumberOfSymbols();
    if (m_symbolsLastFound > 0 && m_symbolsLastFound < limit && m_framesSinceFullRead < framesBetweenFullReads) {
        frameHints.setMaxNumberOfSymbols(uint8_t(m_symbolsLastFound));
        ++m_framesSinceFullRead;
    } else {
        m_framesSinceFullRead = 0;
    }
    ReaderResults found = strategy.read(view, frameHints);
    found.erase(std::remove_if(found.begin(), found.end(), [](const ReaderResult &result) { return !result.isValid(); }),
                found.end());
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height() << " read "
                                        << strategy.name().constData() << ": " << found.size() << " found";
    m_symbolsLastFound = found.size();
    if (found.empty())
        m_next = (m_next + 1) % m_strategies.size();
    return found;
}

} // namespace Zebrant
