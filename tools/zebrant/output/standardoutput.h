#ifndef ZEBRANT_TOOL_STANDARDOUTPUT_H
#define ZEBRANT_TOOL_STANDARDOUTPUT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// Every byte the tool puts on standard output goes through here. A failed
// or short write (a full disk, a closed descriptor) is remembered, so the
// command can end with an error instead of reporting success.
bool writeStandardOutput(const QByteArray &bytes);

// A line of text, in the locale's encoding, and a newline.
void printLine(const QString &line);

// Diagnostics and progress on standard error. A closed or broken standard
// error (`2>&1 | head -1`) loses them but never stops the command: the
// SIGPIPE such a write raises is taken back, and the failure ignored.
void writeStandardError(const QByteArray &bytes);

// Flushes standard output. Returns why it failed the first time a failure
// is seen, so that it is reported once; an empty string otherwise.
QString flushStandardOutput();

// Whether anything written to standard output was lost.
bool standardOutputFailed();

// A standard descriptor the tool was started without gets /dev/null opened
// read-only in its place: otherwise the next file the tool opens would take
// its number, and output meant for the terminal would go into that file.
// Writes to it then fail, and are reported.
void guardStandardDescriptors();

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_STANDARDOUTPUT_H
