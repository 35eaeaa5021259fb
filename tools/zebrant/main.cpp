#include "commands.h"

#include <QtCore/QCoreApplication>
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
    "  encode --type NAME [options] TEXT   write a barcode image, SVG or PDF\n"
    "  encode [options] --batch FILE       write every barcode a batch file lists\n"
    "  decode [--formats LIST] [--json] [--all] FILE...   read barcodes from images\n"
    "  types                               list the symbologies\n"
    "  demo DIR                            write a sample of every symbology and a gallery\n"
    "  mecard TEXT                         print a MECARD text as JSON\n"
    "\n"
    "Run 'zebrant <command> --help' for the options of a command, 'man zebrant' for\n"
    "all of them.\n"
    "\n"
    "exit status: 0 success, 1 data that cannot be encoded or nothing found,\n"
    "2 bad arguments or unreadable input.\n";

struct Command
{
    const char *name;
    int (*run)(const QStringList &);
    bool needsFonts; // draws text, so it needs a (headless) GUI application
};

constexpr Command commands[] = {
    {"encode", encodeCommand, true},
    {"decode", decodeCommand, false},
    {"types", typesCommand, false},
    {"demo", demoCommand, true},
    {"mecard", mecardCommand, false},
};

const Command *findCommand(const QString &name)
{
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QtMessageHandler previousMessageHandler = nullptr;

// Starting the GUI application complains when XDG_RUNTIME_DIR is unset, as it
// is under cron and in containers. The tool never uses that folder, and the
// complaint would bury its own messages on standard error.
void withoutRuntimeDirWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

int runCommand(const Command &command, int argc, char *argv[])
{
    if (!command.needsFonts) {
        QCoreApplication app(argc, argv);
        return command.run(QCoreApplication::arguments().mid(2));
    }
    // The tool never shows a window; it only needs fonts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousMessageHandler = qInstallMessageHandler(withoutRuntimeDirWarning);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    return command.run(QCoreApplication::arguments().mid(2));
}

} // namespace

int main(int argc, char *argv[])
{
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (name.isEmpty()) {
        std::fputs(usage, stderr);
        return UsageError;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return Success;
    }
    if (const Command *command = findCommand(name))
        return runCommand(*command, argc, argv);
    std::fputs(usage, stderr);
    return fail(UsageError, QStringLiteral("unknown command '%1'").arg(name));
}
