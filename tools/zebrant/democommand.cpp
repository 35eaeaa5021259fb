#include "commands.h"

namespace ZebrantTool {

int demoCommand(const QStringList &)
{
    return fail(UsageError, QStringLiteral("demo: not available in this build"));
}

} // namespace ZebrantTool
