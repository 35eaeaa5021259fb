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

// Flushes standard output. Returns an empty string when everything written
// reached it, otherwise why not.
QString finishStandardOutput();

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_STANDARDOUTPUT_H
