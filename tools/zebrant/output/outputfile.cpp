#include "output/outputfile.h"

#include "output/standardoutput.h"

#include <QtCore/QSaveFile>

namespace ZebrantTool {

QString writeOutput(const QString &path, const QByteArray &bytes)
{
    if (path == QLatin1String("-"))
    {
        // Flushed at once, so the caller learns now whether the image went out.
        writeStandardOutput(bytes);
        return flushStandardOutput();
    }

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
