#ifndef ZEBRANT_TOOL_SCANMODULE_H
#define ZEBRANT_TOOL_SCANMODULE_H

#include <QtCore/QStringList>

namespace ZebrantTool {

// Runs decode or demo from the zebrant-scan module, which is loaded only
// for them; entry is the module's C name for the command. When the module
// cannot be loaded, says why and returns UsageError.
int runScanCommand(const char *command, const char *entry, const QStringList &arguments);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_SCANMODULE_H
