#ifndef ZEBRANT_TOOL_BOUNDEDINPUT_H
#define ZEBRANT_TOOL_BOUNDEDINPUT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace ZebrantTool {

// Reads the file at path ("-" is standard input), but never more than limit
// bytes: a source that holds more is refused after limit + 1 bytes, so
// /dev/zero or an endless pipe cannot exhaust memory. On failure error says
// why, naming the source and the limit.
std::optional<QByteArray> readAtMost(const QString &path, qint64 limit, QString *error);

// "standard input" for "-", the path otherwise.
QString sourceName(const QString &path);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_BOUNDEDINPUT_H
