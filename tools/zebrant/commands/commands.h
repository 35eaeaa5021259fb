#ifndef ZEBRANT_TOOL_COMMANDS_H
#define ZEBRANT_TOOL_COMMANDS_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZebrantTool {

// Exit statuses shared by every subcommand.
enum ExitStatus {
    Success = 0,
    DataError = 1,   // data the symbology cannot encode, nothing found, size too small
    UsageError = 2,  // bad arguments, unreadable or unsupported input, output that cannot be written
};

// Each subcommand gets the arguments after its own name and starts the
// application object it needs once it has read them.
int encodeCommand(const QStringList &arguments);
int typesCommand(const QStringList &arguments);
int formatsCommand(const QStringList &arguments);
int demoCommand(const QStringList &arguments);
int decodeCommand(const QStringList &arguments);
int mecardCommand(const QStringList &arguments);

// Prints "zebrant: <message>" on standard error and returns status.
int fail(ExitStatus status, const QString &message);

// Prints "zebrant: <where>: warning: <message>" on standard error; where
// is the command, with the batch file and line when there is one.
void warn(const QString &where, const QString &message);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_COMMANDS_H
