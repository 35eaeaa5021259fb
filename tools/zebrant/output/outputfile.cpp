#include "output/outputfile.h"

#include "output/standardoutput.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace ZebrantTool {

namespace {

// A device, a named pipe or a socket (/dev/null, a FIFO a script reads)
// has no old contents to keep, and renaming a finished file over it would
// replace the device itself: it is written to directly, each write checked.
QString writeDirectly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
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
    // QFileInfo follows symbolic links, so /dev/stdout counts as what it points to.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeDirectly(path, bytes);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, error);
    }
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace ZebrantTool
