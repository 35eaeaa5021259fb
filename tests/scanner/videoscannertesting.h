#ifndef ZEBRANT_TESTS_VIDEOSCANNERTESTING_H
#define ZEBRANT_TESTS_VIDEOSCANNERTESTING_H

// Waiting for a video scanner's reads, and what it lists. Signals, scans and
// the busy mark are all watched from the scanner's thread; the worker's
// answers arrive through its event queue.

#include "videoscanner_p.h"

#include <QtTest/QtTest>

namespace ZebrantTest {

inline bool isBusy(Zebrant::VideoScanner &scanner)
{
    return Zebrant::VideoScannerPrivate::get(&scanner)->isWorkerBusy();
}

inline bool waitUntilIdle(Zebrant::VideoScanner &scanner)
{
    Zebrant::VideoScannerPrivate *d = Zebrant::VideoScannerPrivate::get(&scanner);
    return QTest::qWaitFor([d] { return !d->isWorkerBusy(); }, 120000);
}

// The texts of the results, sorted: the list a scanner holds, whatever its order.
inline QStringList textsOf(const QList<Zebrant::ScanResult> &results)
{
    QStringList texts;
    for (const Zebrant::ScanResult &result : results)
        texts << result.text();
    texts.sort();
    return texts;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_VIDEOSCANNERTESTING_H
