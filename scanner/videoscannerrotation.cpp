#include "videoscannerrotation.h"

#include "scannerlogging.h"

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

void logRead(const ZXing::ImageView &view, const char *what, const QByteArray &name, size_t found)
{
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height() << ' ' << what
                                        << ' ' << name.constData() << ": " << found << " found";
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

// What it costs beyond the first read it stands in for is paid from the budget.
ReaderResults VideoScannerRotation::readForEverySymbol(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = m_everyFrame->read(view, hints);
    dropInvalid(found);
    m_credit -= std::max(0.0, double(clock.nsecsElapsed()) - m_lastFirstRead);
    logRead(view, "read for every symbol", m_everyFrame->name(), found.size());
    return found;
}

ReaderResults VideoScannerRotation::readSecondChance(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    VideoScannerStrategy &strategy = *m_secondChances[m_next];
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = strategy.read(view, hints);
    dropInvalid(found);
    m_credit -= double(clock.nsecsElapsed());
    logRead(view, "second chance", strategy.name(), found.size());
    m_secondChanceFinds = !found.empty();
    if (found.empty())
        m_next = (m_next + 1) % m_secondChances.size();
    return found;
}

ReaderResults VideoScannerRotation::read(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const size_t limit = hints.maxNumberOfSymbols();
    // Codes in view: now and then every symbol is asked for; one more read
    // is not needed when the frame before changed, which asks for them anyway.
    if (m_symbolsLastFound > 0 && (m_sceneChanged || budgetAllows())) {
        ReaderResults found = m_sceneChanged ? m_everyFrame->read(view, hints) : readForEverySymbol(view, hints);
        if (m_sceneChanged) {
            dropInvalid(found);
            logRead(view, "read for every symbol", m_everyFrame->name(), found.size());
        }
        m_sceneChanged = found.size() != m_symbolsLastFound;
        m_symbolsLastFound = found.size();
        if (!found.empty())
            return found;
    }

    ReaderOptions frameHints = hints;
    frameHints.setMaxNumberOfSymbols(uint8_t(std::clamp<size_t>(m_symbolsLastFound, 1, limit)));
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = m_everyFrame->read(view, frameHints);
    dropInvalid(found);
    m_lastFirstRead = double(clock.nsecsElapsed());
    logRead(view, "read", m_everyFrame->name(), found.size());
    // Earned by every first read, banked up to one read's worth, so that a
    // long spell of plain frames does not pay for a burst of dearer reads.
    m_credit = std::min(m_credit + m_share * m_lastFirstRead, m_lastFirstRead);

    if (found.size() == 1 && m_symbolsLastFound == 0 && limit > 1) {
        // A code has come into view where there was none: others may have
        // come with it.
        ReaderResults all = m_everyFrame->read(view, hints);
        dropInvalid(all);
        logRead(view, "read for every symbol", m_everyFrame->name(), all.size());
        if (all.size() > found.size())
            found = std::move(all);
    }
    if (found.empty() && !m_secondChances.empty() && (m_secondChanceFinds || budgetAllows()))
        found = readSecondChance(view, frameHints);
    else if (!found.empty())
        m_secondChanceFinds = false;
    m_sceneChanged = found.size() != m_symbolsLastFound;
    m_symbolsLastFound = found.size();
    return found;
}

} // namespace Zebrant
