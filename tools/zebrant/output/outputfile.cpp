#include "output/outputfile.h"

#include "cli/nativenames.h"
#include "output/standardoutput.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <cerrno>
#include <cstring>

namespace ZebrantTool {

namespace {

// Qt reports a write that stops part-way (a file size limit, a quota) as a
// short count without an error; writing the rest brings the system's reason.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

QString writeError(const QString &path, const QFileDevice &file, int error)
{
    const QString reason = file.error() != QFileDevice::NoError || !error
            ? file.errorString()
            : QString::fromLocal8Bit(std::strerror(error));
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

// A device, a named pipe or a socket (/dev/null, a FIFO a script reads)
// has no old contents to keep, and renaming a finished file over it would
// replace the device itself: it is written to directly, each write checked.
QString writeDirectly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    errno = 0;
    if (!writeAll(file, bytes))
        return writeError(path, file, errno);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace

QString writeOutput(const QString &path, const QByteArray &bytes)
{
    if (path == QLatin1String("-")) {
        // Flushed at once, so the caller learns now whether the image went out.
        writeStandardOutput(bytes);
        return flushStandardOutput();
    }
    if (holdsForeignBytes(path))
        return writeNativePath(path, bytes, path);
    // QFileInfo follows symbolic links, so /dev/stdout counts as what it points to.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeDirectly(path, bytes);

    QSaveFile file(path);
    // Unbuffered, so that every write is the system's and says why it failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    errno = 0;
    if (!writeAll(file, bytes) || !file.flush()) {
        const QString error = writeError(path, file, errno);
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace ZebrantTool
