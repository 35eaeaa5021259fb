#include "commands.h"

namespace ZebrantTool {

int mecardCommand(const QStringList &)
{
    return fail(UsageError, QStringLiteral("mecard: not available in this build"));
}

} // namespace ZebrantTool
