#include "commands.h"

namespace ZebrantTool {

int decodeCommand(const QStringList &)
{
    return fail(UsageError, QStringLiteral("decode: not available in this build"));
}

} // namespace ZebrantTool
