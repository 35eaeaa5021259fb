#include "videoscannerrotation.h"

#include "scannerlogging.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>

namespace Zebrant {

namespace {

// The most credit kept, in first reads.
constexpr double creditLimit = 16;

// The part of the share that the chances that find often for little have
// to themselves between turns, and the frames from one such read to the next.
constexpr double oftenShare = 0.25;
constexpr int oftenSpacing = 2;

void dropInvalid(ReaderResults &results)
{
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [](const ReaderResult &result) { return !result.isValid(); }),
                  results.end());
}

// One line for each read of a frame, then one for the frame.
void logRead(const char *what, const QByteArray &name, size_t found)
{
    qCDebug(lcZebrantScanner).nospace() << "  " << what << ' ' << name.constData() << ": " << found << " found";
}

void logFrame(const ZXing::ImageView &view, size_t found)
{
    qCDebug(lcZebrantScanner).nospace() << "video frame " << view.width() << 'x' << view.height() << " read: "
                                        << found << " found";
}

// The strategies in their order, those that take every other turn before
// each of the others (and alone, when there are no others).
std::vector<size_t> turnsOf(const VideoScannerStrategies &strategies)
{
    std::vector<size_t> often, rest;
    for (size_t i = 0; i < strategies.size(); ++i)
        (strategies[i]->takesEveryOtherTurn() ? often : rest).push_back(i);
    if (rest.empty())
        return often;
    std::vector<size_t> turns;
    for (const size_t other : rest) {
        turns.insert(turns.end(), often.cbegin(), often.cend());
        turns.push_back(other);
    }
    return turns;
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
    m_secondChanceCosts.assign(m_secondChances.size(), 0);
    m_turns = turnsOf(m_secondChances);
    for (size_t i = 0; i < m_secondChances.size(); ++i) {
        if (m_secondChances[i]->takesEveryOtherTurn())
            m_often.push_back(i);
    }
    m_framesSinceOften = oftenSpacing;
}

const VideoScannerStrategy &VideoScannerRotation::nextSecondChance() const
{
    return m_secondChances.empty() ? *m_everyFrame : *m_secondChances[m_turns[m_next]];
}

// What it costs beyond the first read it stands in for is paid from the budget.
ReaderResults VideoScannerRotation::readForEverySymbol(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = m_everyFrame->read(view, hints);
    dropInvalid(found);
    m_extraOfFullRead = std::max(0.0, double(clock.nsecsElapsed()) - m_lastFirstRead);
    m_credit -= m_extraOfFullRead;
    logRead("read for every symbol", m_everyFrame->name(), found.size());
    return found;
}

// Its cost is noted for the next time it is due.
ReaderResults VideoScannerRotation::readTimed(size_t index, const char *what, const ZXing::ImageView &view,
                                              const ReaderOptions &hints)
{
    VideoScannerStrategy &strategy = *m_secondChances[index];
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = strategy.read(view, hints);
    dropInvalid(found);
    m_secondChanceCosts[index] = double(clock.nsecsElapsed());
    logRead(what, strategy.name(), found.size());
    return found;
}

ReaderResults VideoScannerRotation::readSecondChance(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const size_t index = m_turns[m_next];
    ReaderResults found = readTimed(index, "second chance", view, hints);
    m_credit -= m_secondChanceCosts[index];
    m_secondChanceFinds = !found.empty();
    if (found.empty())
        m_next = (m_next + 1) % m_turns.size();
    return found;
}

ReaderResults VideoScannerRotation::read(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const size_t limit = hints.maxNumberOfSymbols();
    // Codes in view: now and then every symbol is asked for, and after a
    // frame that held another number of codes than the one before, whose
    // codes may be coming or going.
    const double fullReadExtra = m_extraOfFullRead >= 0 ? m_extraOfFullRead : 3 * m_lastFirstRead;
    if (m_symbolsLastFound > 0 && (m_countChanged || budgetAllows(fullReadExtra))) {
        ReaderResults found = m_countChanged ? m_everyFrame->read(view, hints) : readForEverySymbol(view, hints);
        if (m_countChanged) {
            dropInvalid(found);
            logRead("read for every symbol", m_everyFrame->name(), found.size());
        }
        if (!found.empty()) {
            noteCodesFound(found.size());
            logFrame(view, found.size());
            return found;
        }
    }

    ReaderOptions frameHints = hints;
    frameHints.setMaxNumberOfSymbols(uint8_t(std::clamp<size_t>(m_symbolsLastFound, 1, limit)));
    QElapsedTimer clock;
    clock.start();
    ReaderResults found = m_everyFrame->read(view, frameHints);
    dropInvalid(found);
    m_lastFirstRead = double(clock.nsecsElapsed());
    logRead("read", m_everyFrame->name(), found.size());
    // Earned by every first read, banked up to what a few dearer reads cost,
    // so that a long spell of plain frames does not pay for a burst of them.
    // While codes are in view, at a quarter of the rate: a read for every
    // symbol, which is what a code beside them takes, costs about four first
    // reads of such a frame, and most frames with a code need none.
    const double share = m_symbolsLastFound > 0 ? m_share / 4 : m_share;
    earnCredit(share * m_lastFirstRead);
    ++m_framesSinceOften;

    if (found.empty() && m_oftenFinds)
        found = readOftenChance(view, frameHints);
    else if (found.empty() && !m_secondChances.empty() && (m_secondChanceFinds || budgetAllows(nextSecondChanceCost())))
        found = readSecondChance(view, frameHints);
    else if (found.empty() && oftenChanceIsDue())
        found = readOftenChance(view, frameHints);
    else if (!found.empty())
        m_secondChanceFinds = m_oftenFinds = false;
    // Codes that come into view together are reported together, from the
    // frame they come in: the same frame is read for every symbol, outside
    // the budget, as it happens once per scene.
    if (!found.empty() && found.size() < limit && found.size() >= frameHints.maxNumberOfSymbols()
        && codesComeIntoView(found.size())) {
        ReaderResults every = m_everyFrame->read(view, hints);
        dropInvalid(every);
        logRead("read for every symbol", m_everyFrame->name(), every.size());
        if (every.size() > found.size())
            found = std::move(every);
    }
    noteCodesFound(found.size());
    logFrame(view, found.size());
    return found;
}

// Earned by a first read: the often chances' part, up to what one of them
// costs, and the rest for the rotation.
void VideoScannerRotation::earnCredit(double earned)
{
    double often = 0;
    if (!m_often.empty()) {
        const double cost = m_secondChanceCosts[m_often[m_nextOften]];
        often = std::clamp(std::max(cost, m_lastFirstRead * m_share) - m_oftenCredit, 0.0, earned * oftenShare);
        m_oftenCredit += often;
    }
    m_credit = std::min(m_credit + earned - often, creditLimit * m_lastFirstRead);
}

// Never on two frames running; the first time it runs unpaid, as its cost is
// not known until then and is small.
bool VideoScannerRotation::oftenChanceIsDue() const
{
    if (m_often.empty() || m_share <= 0 || m_framesSinceOften < oftenSpacing)
        return false;
    const double cost = m_secondChanceCosts[m_often[m_nextOften]];
    return cost == 0 || m_oftenCredit >= cost;
}

ReaderResults VideoScannerRotation::readOftenChance(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const size_t index = m_often[m_nextOften];
    ReaderResults found = readTimed(index, "second chance between turns", view, hints);
    // One that goes on finding is paid by the rotation's credit, as a
    // second chance that finds is.
    (m_oftenFinds ? m_credit : m_oftenCredit) -= m_secondChanceCosts[index];
    m_oftenCredit = std::max(m_oftenCredit, 0.0);
    m_framesSinceOften = 0;
    m_oftenFinds = !found.empty();
    if (found.empty())
        m_nextOften = (m_nextOften + 1) % m_often.size();
    return found;
}

bool VideoScannerRotation::codesComeIntoView(size_t found) const
{
    const bool afterNone = m_symbolsLastFound == 0 && m_framesWithoutCode >= framesUntilCodesAreNew;
    return afterNone || (m_symbolsLastFound > 0 && found != m_symbolsLastFound);
}

// What the next second chance cost the last time; a first read until it ran.
double VideoScannerRotation::nextSecondChanceCost() const
{
    const double last = m_secondChanceCosts[m_turns[m_next]];
    return last > 0 ? last : m_lastFirstRead;
}

void VideoScannerRotation::noteCodesFound(size_t found)
{
    m_countChanged = m_symbolsLastFound > 0 && found > 0 && found != m_symbolsLastFound;
    m_framesWithoutCode = found > 0 ? 0 : std::min(m_framesWithoutCode + 1, framesUntilCodesAreNew);
    m_symbolsLastFound = found;
}

} // namespace Zebrant
