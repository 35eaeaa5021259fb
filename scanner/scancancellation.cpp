#include "scancancellation.h"

#include <atomic>

namespace Zebrant {

class ScanCancellationPrivate
{
public:
    explicit ScanCancellationPrivate(QDeadlineTimer deadline)
        : deadline(deadline)
    {
    }

    const QDeadlineTimer deadline;
    std::atomic<bool> cancelled = false;
};

/*!
    \class Zebrant::ScanCancellation scancancellation.h <Zebrant/scancancellation.h>
    \brief Stops a running scan: when cancel() is called from any thread, or
    when a deadline passes.

    A scan given a ScanCancellation looks at it before each of its reads and
    gives up, with an empty result, as soon as it is cancelled; a read that
    has begun runs to its end. A scan so returns within one read of the
    reader rather than after all its second chances: tens of milliseconds on
    a photo; on the worst picture known, a 4000 x 3000 one-pixel
    checkerboard, about 2 s with zxing-cpp 1.4 (whole scan 8 s) and 7.5 s
    with 2.3 (whole scan 15 s). A scan cancelled before it begins returns at
    once.

    Copies share one flag: cancelling any copy cancels them all, which lets
    one ScanCancellation stop every scan of a folder, in whichever thread each
    runs:

    \code
    const Zebrant::ScanCancellation stop;            // kept by the dialog's Cancel button
    for (const QString &path : paths) {
        QString reason;
        const QList<Zebrant::ScanResult> found = Zebrant::ImageScanner::scanFile(
                path, Zebrant::Format::NoFormat, Zebrant::ImageScanner::Thorough, stop, &reason);
        if (stop.isCancelled())
            break;
        report(path, found, reason);
    }
    \endcode

    The default ScanCancellation has no deadline and stops only when
    cancelled.

    \sa ImageScanner::scan(), ImageScanner::scanFile()
*/

/*!
    Makes a cancellation with no deadline.
*/
ScanCancellation::ScanCancellation()
    : ScanCancellation(QDeadlineTimer(QDeadlineTimer::Forever))
{
}

/*!
    Makes a cancellation that also stops a scan when \a deadline has passed.

    \code
    const Zebrant::ScanCancellation withinASecond(QDeadlineTimer(1000));
    \endcode
*/
ScanCancellation::ScanCancellation(QDeadlineTimer deadline)
    : d(std::make_shared<ScanCancellationPrivate>(deadline))
{
}

/*! Makes a copy of \a other that shares its flag. */
ScanCancellation::ScanCancellation(const ScanCancellation &other) noexcept = default;
/*! Moves \a other's flag into this one. */
ScanCancellation::ScanCancellation(ScanCancellation &&other) noexcept = default;
/*! Shares \a other's flag. */
ScanCancellation &ScanCancellation::operator=(const ScanCancellation &other) noexcept = default;
/*! Moves \a other's flag into this one. */
ScanCancellation &ScanCancellation::operator=(ScanCancellation &&other) noexcept = default;
/*! Releases this copy of the flag. */
ScanCancellation::~ScanCancellation() = default;

/*!
    Stops every scan that holds this cancellation or a copy of it. May be
    called from any thread, any number of times.
*/
void ScanCancellation::cancel() const noexcept
{
    if (d)
        d->cancelled.store(true, std::memory_order_relaxed);
}

/*!
    Returns whether cancel() was called on this cancellation or a copy of it,
    or its deadline has passed.
*/
bool ScanCancellation::isCancelled() const noexcept
{
    // A moved-from cancellation stops nothing more: it has no flag to share.
    if (!d)
        return false;
    return d->cancelled.load(std::memory_order_relaxed) || d->deadline.hasExpired();
}

/*!
    Returns the deadline; QDeadlineTimer::Forever when there is none.
*/
QDeadlineTimer ScanCancellation::deadline() const noexcept
{
    return d ? d->deadline : QDeadlineTimer(QDeadlineTimer::Forever);
}

} // namespace Zebrant
