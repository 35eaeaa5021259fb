#ifndef ZEBRANT_SCANNERLOGGING_H
#define ZEBRANT_SCANNERLOGGING_H

#include <QtCore/QLoggingCategory>

namespace Zebrant {

// "tov.zebrant.scanner": what the scanners do, frame by frame at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcZebrantScanner)

} // namespace Zebrant

#endif // ZEBRANT_SCANNERLOGGING_H
