/*
 * Turns the command line into one command run and an exit status. main() installs the message
 * handler, answers help and version itself, and otherwise looks the first argument up in a table
 * of names and functions, running the match with the remaining arguments. Runs that get as far as
 * a command, and the help and version answers, leave through finish(), which flushes standard
 * output and may raise the status; a missing or unknown command returns directly, having written
 * only to standard error.
 */
#include "cli/application.h"
#include "cli/nativenames.h"
#include "cli/scanmodule.h"
#include "commands/commands.h"
#include "output/escaping.h"
#include "output/standardoutput.h"

#include <algorithm>
#include <cstdio>

using namespace ZebrantTool;

namespace ZebrantTool {

// Returns the status it was given, so a caller can report and leave in one statement. The line
// break is added after escaping, so it stays a real one.
int fail(ExitStatus status, const QString &message)
{
    // A file name may hold a line break or a terminal's escape sequence.
    writeStandardError("zebrant: " + escapedDiagnostic(message).toLocal8Bit() + '\n');
    return status;
}

void warn(const QString &where, const QString &message)
{
    // The two parts are escaped separately, which keeps the ": warning: " between them literal.
    writeStandardError("zebrant: " + escapedDiagnostic(where).toLocal8Bit() + ": warning: "
                       + escapedDiagnostic(message).toLocal8Bit() + '\n');
}

} // namespace ZebrantTool

namespace {

constexpr const char usage[] =
    "usage: zebrant <command> [options]\n"
    "\n"
    "commands:\n"
    "  encode -t NAME [options] TEXT    write a barcode image, SVG or PDF ('-' for\n"
    "                                   TEXT reads it from standard input)\n"
    "  encode [options] --batch FILE    write every barcode a batch file lists\n"
    "  decode [options] FILE...         read barcodes from images\n"
    "  types                            list the symbologies\n"
    "  formats                          list the image formats encode can write\n"
    "  demo DIR                         write a sample of every symbology and a gallery\n"
    "  mecard TEXT                      print a MECARD text as JSON\n"
    "\n"
    "options:\n"
    "  -h, --help                       show this help\n"
    "  -V, --version                    show the version\n"
    "\n"
    "Run 'zebrant <command> --help' for the options of a command, 'man zebrant' for\n"
    "all of them.\n"
    "\n"
    "exit status: 0 success, 1 data that cannot be encoded or no code found,\n"
    "2 bad arguments, unreadable input or output that cannot be written.\n";

int decodeFromModule(const QStringList &arguments)
{
    return runScanCommand("decode", "zebrantDecodeCommand", arguments);
}

int demoFromModule(const QStringList &arguments)
{
    return runScanCommand("demo", "zebrantDemoCommand", arguments);
}

struct Command
{
    const char *name;
    // Takes the arguments without the command's name and returns the exit status that finish()
    // then adjusts.
    int (*run)(const QStringList &);
};

constexpr Command commands[] = {
    {"encode", encodeCommand},
    {"decode", decodeFromModule},
    {"types", typesCommand},
    {"formats", formatsCommand},
    {"demo", demoFromModule},
    {"mecard", mecardCommand},
};

// The match is exact and case-sensitive: "Encode" finds nothing. The pointer refers to the static
// table, so it stays valid for the whole run.
const Command *findCommand(const QString &name)
{
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// The arguments after the command's name. Read before any application
// object exists, so that the command can choose which one it needs.
QStringList commandArguments(int argc, char *argv[])
{
    QStringList arguments;
    // Starts at 2 to skip the program and the command: "zebrant encode -t qr X" gives "-t", "qr",
    // "X", and a bare "zebrant types" an empty list.
    for (int i = 2; i < argc; ++i)
        arguments << fromNativeBytes(QByteArray(argv[i]));
    return arguments;
}

// Output that did not reach standard output is a failure, whatever the
// command made of it.
int finish(int status, const char *command = nullptr)
{
    const QString error = flushStandardOutput();
    stopApplication();
    if (!error.isEmpty())
        fail(UsageError, command ? QLatin1String(command) + QLatin1String(": ") + error : error);
    // Takes the larger value so that a failed write can raise the status but not lower it: 0 or 1
    // becomes UsageError.
    return standardOutputFailed() ? std::max(status, int(UsageError)) : status;
}

// Qt's own warnings quote what they read (the ids and links of an SVG):
// they reach the terminal escaped, as the tool's messages do.
void escapedQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Formatted first, so whatever the message pattern adds is escaped too.
    writeStandardError(escapedDiagnostic(qFormatLogMessage(type, context, message)).toLocal8Bit() + '\n');
}

} // namespace

int main(int argc, char *argv[])
{
    useUtf8Locale();
    guardStandardDescriptors();
    qInstallMessageHandler(escapedQtMessage);
    const QString name = argc > 1 ? fromNativeBytes(QByteArray(argv[1])) : QString();
    if (name.isEmpty()) {
        writeStandardError(usage);
        return UsageError;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        writeStandardOutput(usage);
        return finish(Success);
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
        printLine(QStringLiteral("zebrant " ZEBRANT_VERSION));
        return finish(Success);
    }
    const Command *command = findCommand(name);
    if (!command) {
        writeStandardError(usage);
        return fail(UsageError, QStringLiteral("unknown command '%1'").arg(name));
    }
    setApplicationArguments(argc, argv);
    // The command has returned before finish() starts, so its output is complete when flushed.
    return finish(command->run(commandArguments(argc, argv)), command->name);
}
