/*
 * Prints one line per row of the symbologies table, in table order, and takes no arguments but the
 * help options. Availability is worked out on each run by trying to create a barcode of the type,
 * so an unavailable type is still listed and the exit status stays Success.
 */
#include "commands.h"
#include "symbologies.h"

namespace ZebrantTool {

int typesCommand(const QStringList &arguments)
{
    // Checked before the stray-argument test, so help wins wherever it stands: "types foo --help"
    // prints the usage and succeeds.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        printLine(QStringLiteral("usage: zebrant types\n"
                                 "\n"
                                 "Lists every symbology: its name for --type, 1-D or 2-D, and whether this\n"
                                 "build can draw it.\n"
                                 "\n"
                                 "options:\n"
                                 "  -h, --help  show this help\n"
                                 "\n"
                                 "exit status: 0 listed, 2 bad arguments."));
        return Success;
    }
    if (!arguments.isEmpty())
        return fail(UsageError, QStringLiteral("types: unexpected argument '%1'").arg(arguments.first()));
    for (const Symbology &symbology : symbologies) {
        // The width -11 pads the name on the right: datamatrix, the longest at 10 characters, gets
        // one space, qr gets nine. A name over 11 would not be cut but would push its columns out
        // of line.
        printLine(QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(symbology.name), -11)
                          .arg(isTwoDimensional(symbology.type) ? QStringLiteral("2-D") : QStringLiteral("1-D"))
                          .arg(isAvailable(symbology.type) ? QStringLiteral("available")
                                                           : QStringLiteral("not available")));
    }
    return Success;
}

} // namespace ZebrantTool
