/*
 * Prints one line per entry of the symbologies table: its name, its dimension and whether this
 * build can draw it. The command has no options of its own, and a stray argument ends it before
 * the first line is printed.
 */
#include "cli/application.h"
#include "cli/commandline.h"
#include "commands/commands.h"
#include "encode/symbologies.h"
#include "output/standardoutput.h"

namespace ZebrantTool {

namespace {

const CommandInfo typesInfo{
    "types",
    "usage: zebrant types",
    "Lists every symbology: its name for --type, 1-D or 2-D, and whether this\n"
    "build can draw it.",
    "exit status: 0 listed, 2 bad arguments or output that cannot be written.",
};

} // namespace

int typesCommand(const QStringList &arguments)
{
    const std::vector<OptionInfo> infos;
    int status = Success;
    const std::optional<ParsedArguments> parsed = parseCommandArguments(typesInfo, infos, arguments, &status);
    if (!parsed)
        return status;
    if (!parsed->positional.isEmpty())
        return fail(UsageError, QStringLiteral("types: unexpected argument '%1'").arg(parsed->positional.first()));
    for (const Symbology &symbology : symbologies) {
        // The width of -11 pads the name on the right, so a two-letter name gets nine spaces. A
        // longer name is not cut and moves the rest of its line along.
        printLine(QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(symbology.name), -11)
                          .arg(isTwoDimensional(symbology.type) ? QStringLiteral("2-D") : QStringLiteral("1-D"))
                          .arg(isAvailable(symbology.type) ? QStringLiteral("available")
                                                           : QStringLiteral("not available")));
    }
    return Success;
}

} // namespace ZebrantTool
