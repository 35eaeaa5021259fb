#include "videoscannerrotation.h"

#include "scannerlogging.h"
#include "zxingadapter.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>

namespace Zebrant {

namespace {

void dropInvalid(ReaderResults &results)
{
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [](const ReaderResult &result) { return !result.isValid(); }),
                  results.end());
}

} // namespace

VideoScannerRotation::VideoScannerRotation()
    : VideoScannerRotation(defaultVideoScannerStrategies())
{
}

VideoScannerRotation::VideoScannerRotation(VideoScannerStrategies strategies)
{
    if (strategies.empty())
        strategies.push_back(defaultReadStrategy());
    m_everyFrame = std::move(strategies.front());
    m_secondChances.assign(std::make_move_iterator(strategies.begin() + 1), std::make_move_iterator(strategies.end()));
}

const VideoScannerStrategy &VideoScannerRotation::nextSecondChance() const
{
    return m_secondChances.empty() ? *m_everyFrame : *m_secondChances[m_next];
}

// Where the reader leaves its reduced copies out of a read for several
// symbols, a frame without a code is read for one, as the default read does
// (and read again for every symbol once that finds one); after a frame that
// held another number of codes than the one before, every symbol is asked for.
ReaderOptions VideoScannerRotation::hintsForThisFrame(const ReaderOptions &hints)
{
    ReaderOptions frameHints = hints;
    const size_t limit = hints.maxNumberOfSymbols();
    size_t wanted = limit;
    if (m_symbolsLastFound == 0)
        wanted = readerReadsDownscaledLayers ? limit : 1;
    else if (!m_sceneChanged && m_framesSinceFullRead < framesBetweenFullReads)
        wanted = m_symbolsLastFound;
    if (wanted < limit) {
        frameHints.setMaxNumberOfSymbols(uint8_t(wanted));
        ++m_framesSinceFullRead;
    } else {
        m_framesSinceFullRead = 0;
    }
    return frameHints;
}

// A second chance that goes on finding keeps its frames whatever it costs:
// it is what shows the code in view.
bool VideoScannerRotation::mayGiveSecondChance() const
{
    return !m_secondChances.empty() && (m_secondChanceFinds || m_share >= 1.0 || m_credit >= 0);
}

ReaderResults VideoScannerRotation::readSecondChance(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    VideoScannerStrategy &strategy = *m_secondChances[m_next];
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = strategy.read(view, hints);
    dropInvalid(found);
    m_credit -= double(clock.nsecsElapsed());
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height()
                                        << " second chance " << strategy.name().constData() << ": " << found.size()
                                        << " found";
    m_secondChanceFinds = !found.empty();
    if (found.empty())
        m_next = (m_next + 1) % m_secondChances.size();
    return found;
}

ReaderResults VideoScannerRotation::read(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const ReaderOptions frameHints = hintsForThisFrame(hints);
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = m_everyFrame->read(view, frameHints);
    dropInvalid(found);
    const double firstRead = double(clock.nsecsElapsed());
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height() << " read "
                                        << m_everyFrame->name().constData() << ": " << found.size() << " found";
    // Earned by every first read, banked up to one read's worth, so that a
    // long spell of codes in view does not pay for a burst of second chances.
    m_credit = std::min(m_credit + m_share * firstRead, firstRead);
    if (found.size() == 1 && m_symbolsLastFound == 0 && frameHints.maxNumberOfSymbols() < hints.maxNumberOfSymbols()) {
        // A code has come into view where there was none, read for one
        // symbol: others may have come with it.
        ReaderResults all = m_everyFrame->read(view, hints);
        dropInvalid(all);
        if (all.size() > found.size())
            found = std::move(all);
    }
    if (found.empty() && mayGiveSecondChance())
        found = readSecondChance(view, frameHints);
    else if (!found.empty())
        m_secondChanceFinds = false;
    m_sceneChanged = found.size() != m_symbolsLastFound;
    m_symbolsLastFound = found.size();
    return found;
}

} // namespace Zebrant
