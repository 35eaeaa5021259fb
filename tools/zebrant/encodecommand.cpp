#include "commands.h"

namespace ZebrantTool {

int encodeCommand(const QStringList &)
{
    return fail(UsageError, QStringLiteral("encode: not available in this build"));
}

} // namespace ZebrantTool
