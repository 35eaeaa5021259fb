#ifndef ZEBRANT_TOOL_ESCAPING_H
#define ZEBRANT_TOOL_ESCAPING_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// Content made safe for one line of text output: a backslash becomes \\,
// tab, line feed and carriage return \t, \n and \r, and every other control
// character (C0, DEL, C1) \xNN; everything else stays as it is. So a line
// holds exactly one content, and a program can undo the escaping.
QString escapedText(const QString &text);

// Bytes that are not text: printable ASCII stays, the rest is escaped as
// escapedText does, and bytes from 0x80 up are \xNN too.
QString escapedBytes(const QByteArray &bytes);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_ESCAPING_H
