#include "commands.h"

namespace ZebrantTool {

int typesCommand(const QStringList &)
{
    return fail(UsageError, QStringLiteral("types: not available in this build"));
}

} // namespace ZebrantTool
