#include "commands.h"

#include <QtGui/QGuiApplication>

#include <cstdio>

using namespace ZebrantTool;

namespace ZebrantTool {

int fail(ExitStatus status, const QString &message)
{
    std::fprintf(stderr, "zebrant: %s\n", qPrintable(message));
    return status;
}

void printLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace ZebrantTool

namespace {

constexpr const char usage[] =
    "usage: zebrant <command> [options]\n"
    "\n"
    "commands:\n"
    "  encode --type NAME [options] TEXT   write a barcode image\n"
    "  decode [--formats LIST] [--json] FILE...   read barcodes from images\n"
    "  types                               list the symbologies\n"
    "  demo DIR                            write a sample of every symbology and a gallery\n"
    "  mecard TEXT                         print a MECARD text as JSON\n"
    "\n"
    "Run 'zebrant <command> --help' for the options of a command.\n";

struct Command
{
    const char *name;
    int (*run)(const QStringList &);
};

constexpr Command commands[] = {
    {"encode", encodeCommand},
    {"decode", decodeCommand},
    {"types", typesCommand},
    {"demo", demoCommand},
    {"mecard", mecardCommand},
};

} // namespace

int main(int argc, char *argv[])
{
    // The tool never shows a window; it only needs fonts and image codecs.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zebrant"));

    QStringList arguments = QGuiApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs(usage, stderr);
        return UsageError;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return Success;
    }
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    }
    std::fputs(usage, stderr);
    return fail(UsageError, QStringLiteral("unknown command '%1'").arg(name));
}
