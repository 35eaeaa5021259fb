#ifndef ZEBRANT_TOOL_COMMANDS_H
#define ZEBRANT_TOOL_COMMANDS_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZebrantTool {

// Exit statuses shared by every subcommand.
enum ExitStatus {
    Success = 0,
    DataError = 1,   // data the symbology cannot encode, nothing found, size too small
    UsageError = 2,  // bad arguments, unreadable or unsupported input
};

// Each subcommand gets the arguments after its own name.
int encodeCommand(const QStringList &arguments);
int typesCommand(const QStringList &arguments);
int demoCommand(const QStringList &arguments);
int decodeCommand(const QStringList &arguments);
int mecardCommand(const QStringList &arguments);

// Prints "zebrant: <message>" on standard error and returns status.
int fail(ExitStatus status, const QString &message);
void printLine(const QString &line);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_COMMANDS_H
