#include "commands/commands.h"

// The entry points the tool looks up when it loads this module; their names
// are C names, so the lookup does not depend on the compiler's mangling.
extern "C" {

__attribute__((visibility("default"))) int zebrantDecodeCommand(const QStringList &arguments)
{
    return ZebrantTool::decodeCommand(arguments);
}

__attribute__((visibility("default"))) int zebrantDemoCommand(const QStringList &arguments)
{
    return ZebrantTool::demoCommand(arguments);
}

} // extern "C"
