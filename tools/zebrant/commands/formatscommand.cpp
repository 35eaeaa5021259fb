/*
 * Prints the extensions that encode can write, one a line: svg and pdf first, then the formats
 * QImageWriter reports for this installation.
 */
#include "cli/application.h"
#include "cli/commandline.h"
#include "commands/commands.h"
#include "output/standardoutput.h"

#include <QtGui/QImageWriter>

namespace ZebrantTool {

namespace {

const CommandInfo formatsInfo{
    "formats",
    "usage: zebrant formats",
    "Lists the output formats 'zebrant encode -o FILE' can write, one file\n"
    "extension a line: svg and pdf (vector files), then every image format this\n"
    "installation of Qt writes (its image-format plug-ins add TIFF, WebP and more).",
    "exit status: 0 listed, 2 bad arguments or output that cannot be written.",
};

} // namespace

int formatsCommand(const QStringList &arguments)
{
    const std::vector<OptionInfo> infos;
    int status = Success;
    const std::optional<ParsedArguments> parsed = parseCommandArguments(formatsInfo, infos, arguments, &status);
    if (!parsed)
        return status;
    if (!parsed->positional.isEmpty())
        return fail(UsageError, QStringLiteral("formats: unexpected argument '%1'").arg(parsed->positional.first()));
    // Comes before the query below, since Qt's plug-in search includes the program's own directory
    // only once an application object exists.
    startApplication(ApplicationNeeds{});
    printLine(QStringLiteral("svg"));
    printLine(QStringLiteral("pdf"));
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        // Both were printed above, so a plug-in that reports them as well must not list them
        // twice.
        if (format != "svg" && format != "pdf")
            printLine(QString::fromLatin1(format));
    }
    return Success;
}

} // namespace ZebrantTool
