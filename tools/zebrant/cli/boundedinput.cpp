/*
 * Loads a file or standard input into memory in bounded chunks and gives up with an error text
 * once more than the limit has arrived; the error texts name the source through sourceName.
 */
#include "cli/boundedinput.h"

#include "cli/nativenames.h"

#include <QtCore/QFile>

#include <cstdio>

namespace ZebrantTool {

QString sourceName(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("standard input") : path;
}

std::optional<QByteArray> readAtMost(const QString &path, qint64 limit, QString *error)
{
    QFile file;
    // Has to outlive the reading, since the path it hands out may depend on a descriptor it holds
    // open.
    const NativePath native(path);
    const bool opened = path == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)
            : (file.setFileName(native.path()), file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(sourceName(path), file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed tells a source at the limit from a longer one.
    QByteArray bytes;
    qint64 wanted = limit + 1;
    constexpr qint64 chunk = 64 * 1024;
    while (wanted > 0) {
        const qsizetype start = bytes.size();
        // Grows by one chunk at a time, so a large limit costs no memory up front: a limit of
        // 65536 wants 65537 bytes, at most 65536 first and then the rest.
        bytes.resize(start + qsizetype(std::min(chunk, wanted)));
        const qint64 got = file.read(bytes.data() + start, bytes.size() - start);
        if (got < 0) {
            *error = QStringLiteral("cannot read %1: %2").arg(sourceName(path), file.errorString());
            return std::nullopt;
        }
        // Cuts off the tail a short read left unfilled, before the next chunk is appended.
        bytes.resize(start + qsizetype(got));
        if (got == 0)
            break;
        wanted -= got;
    }
    if (bytes.size() > limit) {
        *error = QStringLiteral("%1 holds more than %2 bytes, the most that can be used")
                         .arg(sourceName(path)).arg(limit);
        return std::nullopt;
    }
    return bytes;
}

} // namespace ZebrantTool
