/*
 * Carries a stop flag and a deadline into a scan: the caller keeps one copy to cancel by, while
 * the scan polls another.
 */
#ifndef ZEBRANT_SCANCANCELLATION_H
#define ZEBRANT_SCANCANCELLATION_H

#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QDeadlineTimer>

#include <memory>

namespace Zebrant {

class ScanCancellationPrivate;

class ZEBRANTSCANNER_EXPORT ScanCancellation
{
public:
    ScanCancellation();
    explicit ScanCancellation(QDeadlineTimer deadline);
    ScanCancellation(const ScanCancellation &other) noexcept;
    ScanCancellation(ScanCancellation &&other) noexcept;
    ScanCancellation &operator=(const ScanCancellation &other) noexcept;
    ScanCancellation &operator=(ScanCancellation &&other) noexcept;
    ~ScanCancellation();

    // Const because it writes the shared record, not this handle.
    void cancel() const noexcept;
    bool isCancelled() const noexcept;
    QDeadlineTimer deadline() const noexcept;

private:
    // Null after a move; the methods check for that.
    std::shared_ptr<ScanCancellationPrivate> d;
};

} // namespace Zebrant

#endif // ZEBRANT_SCANCANCELLATION_H
