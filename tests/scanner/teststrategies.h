#ifndef ZEBRANT_TESTS_TESTSTRATEGIES_H
#define ZEBRANT_TESTS_TESTSTRATEGIES_H

// Ways of reading a video frame that tests put into a scanner's rotation:
// they count their reads, answer from a script, or hold a read until the
// test lets it go.

#include "video/videoscannerstrategy.h"

#include <QtCore/QSemaphore>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ZebrantTest {

// What a test watches of its strategies, from any thread.
struct StrategyProbe
{
    std::atomic<int> reads{0};
    std::atomic<int> finishedReads{0};
    std::atomic<bool> destroyed{false};
    QSemaphore entered;   // released as each read begins
    QSemaphore letGo;     // acquired by each read of a holding strategy
};

// Reads with another strategy, or finds nothing without one.
class ProbedStrategy : public Zebrant::VideoScannerStrategy
{
public:
    ProbedStrategy(std::shared_ptr<StrategyProbe> probe, std::unique_ptr<Zebrant::VideoScannerStrategy> inner = {},
                   bool holds = false, QByteArray name = QByteArrayLiteral("probed"))
        : m_probe(std::move(probe))
        , m_inner(std::move(inner))
        , m_holds(holds)
        , m_name(std::move(name))
    {
    }
    ~ProbedStrategy() override { m_probe->destroyed = true; }

    QByteArray name() const override { return m_name; }
    Zebrant::ReaderResults read(const ZXing::ImageView &view, const Zebrant::ReaderOptions &hints) override
    {
        ++m_probe->reads;
        m_probe->entered.release();
        // A guard against a hang only: a test lets the read go long before.
        if (m_holds)
            m_probe->letGo.tryAcquire(1, 60000);
        Zebrant::ReaderResults found = m_inner ? m_inner->read(view, hints) : Zebrant::ReaderResults();
        ++m_probe->finishedReads;
        return found;
    }

private:
    std::shared_ptr<StrategyProbe> m_probe;
    std::unique_ptr<Zebrant::VideoScannerStrategy> m_inner;
    bool m_holds;
    QByteArray m_name;
};

// Calls back from the thread of each read, and finds nothing.
class CallbackStrategy : public Zebrant::VideoScannerStrategy
{
public:
    explicit CallbackStrategy(std::function<void()> callback)
        : m_callback(std::move(callback))
    {
    }

    QByteArray name() const override { return QByteArrayLiteral("callback"); }
    Zebrant::ReaderResults read(const ZXing::ImageView &, const Zebrant::ReaderOptions &) override
    {
        m_callback();
        return {};
    }

private:
    std::function<void()> m_callback;
};

inline Zebrant::VideoScannerStrategies onlyStrategy(std::unique_ptr<Zebrant::VideoScannerStrategy> strategy)
{
    Zebrant::VideoScannerStrategies strategies;
    strategies.push_back(std::move(strategy));
    return strategies;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_TESTSTRATEGIES_H
