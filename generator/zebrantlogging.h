#ifndef ZEBRANT_ZEBRANTLOGGING_H
#define ZEBRANT_ZEBRANTLOGGING_H

#include <QtCore/QLoggingCategory>

namespace Zebrant {

// "tov.zebrant": info and above are enabled by default, debug only by rule.
Q_DECLARE_LOGGING_CATEGORY(lcZebrant)

} // namespace Zebrant

#endif // ZEBRANT_ZEBRANTLOGGING_H
