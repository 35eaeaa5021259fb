/*
 * Defines the scanners' logging category, with debug messages off by default.
 */
#include "scannerlogging.h"

namespace Zebrant {

Q_LOGGING_CATEGORY(lcZebrantScanner, "tov.zebrant.scanner", QtInfoMsg)

} // namespace Zebrant
