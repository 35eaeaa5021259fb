#include "commands.h"
#include "symbologies.h"

namespace ZebrantTool {

int typesCommand(const QStringList &arguments)
{
    if (arguments.contains(QLatin1String("--help"))) {
        printLine(QStringLiteral("usage: zebrant types\n"
                                 "Lists every symbology: its name, 1-D or 2-D, and whether this build can draw it.\n"
                                 "Exit status: 0."));
        return Success;
    }
    if (!arguments.isEmpty())
        return fail(UsageError, QStringLiteral("types: unexpected argument '%1'").arg(arguments.first()));
    for (const Symbology &symbology : symbologies) {
        printLine(QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(symbology.name), -11)
                          .arg(isTwoDimensional(symbology.type) ? QStringLiteral("2-D") : QStringLiteral("1-D"))
                          .arg(isAvailable(symbology.type) ? QStringLiteral("available")
                                                           : QStringLiteral("not available")));
    }
    return Success;
}

} // namespace ZebrantTool
