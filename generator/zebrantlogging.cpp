/*
 * Defines the single category object behind the declaration in the header.
 */
#include "zebrantlogging.h"

namespace Zebrant {

Q_LOGGING_CATEGORY(lcZebrant, "tov.zebrant", QtInfoMsg)

} // namespace Zebrant
