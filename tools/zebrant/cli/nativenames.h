#ifndef ZEBRANT_TOOL_NATIVENAMES_H
#define ZEBRANT_TOOL_NATIVENAMES_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// Arguments and file names are bytes. Those that are not UTF-8 keep every
// byte: each byte of a sequence that is not UTF-8 becomes the lone
// surrogate U+DC80 + byte, which no valid text holds, so nativeBytes() gives
// back exactly what was named.
QString fromNativeBytes(const QByteArray &bytes);
QByteArray nativeBytes(const QString &text);

// Whether text holds bytes that were not UTF-8.
bool holdsForeignBytes(const QString &text);

// A name Qt can open for path: path itself when it is UTF-8, otherwise
// /proc/self/fd/N of the file opened by its bytes (kept open as long as
// this object lives). When that open fails, path() is the path as given
// and error() the system's errno.
class NativePath
{
public:
    explicit NativePath(const QString &path);
    ~NativePath();
    NativePath(const NativePath &) = delete;
    NativePath &operator=(const NativePath &) = delete;

    QString path() const { return m_path; }
    int error() const { return m_error; }

private:
    QString m_path;
    int m_descriptor = -1;
    int m_error = 0;
};

// Writes bytes to a path that is not UTF-8 as writeOutput does to others:
// through a temporary file beside it, synced and renamed over it, or
// directly into a device or a named pipe. Returns an error message naming
// displayName, or an empty string.
QString writeNativePath(const QString &path, const QByteArray &bytes, const QString &displayName);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_NATIVENAMES_H
