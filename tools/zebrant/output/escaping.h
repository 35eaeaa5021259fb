#ifndef ZEBRANT_TOOL_ESCAPING_H
#define ZEBRANT_TOOL_ESCAPING_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// Content made safe for one line of text output: a backslash becomes \\,
// tab, line feed and carriage return \t, \n and \r, and every other control
// character (C0, DEL, C1) \xNN, and the characters that break or reorder a
// line on a terminal (U+2028, U+2029 and the bidirectional marks, embeddings,
// overrides and isolates) \uNNNN; everything else stays as it is. So a line
// holds exactly one content, shown in its own order, and a program can undo
// the escaping.
QString escapedText(const QString &text);

// A message for standard error, made safe for a terminal as escapedText
// does, but with its backslashes kept: the parts of a message that are
// content (a text, a file name inside quotes) are often escaped already.
QString escapedDiagnostic(const QString &message);

// JSON text with the characters that break or reorder a line written as
// \uNNNN escapes, which every JSON reader takes for the same characters.
QByteArray withLayoutControlsEscaped(const QByteArray &json);

// Bytes that are not text: printable ASCII stays, the rest is escaped as
// escapedText does, and bytes from 0x80 up are \xNN too.
QString escapedBytes(const QByteArray &bytes);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_ESCAPING_H
