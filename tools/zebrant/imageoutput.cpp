#include "imageoutput.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>

namespace ZebrantTool {

namespace {

QByteArray formatForPath(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return suffix.isEmpty() ? QByteArray("png") : suffix;
}

} // namespace

QString writeImage(const QImage &image, const QString &path)
{
    if (path == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return QStringLiteral("cannot open standard output");
        QImageWriter writer(&out, "png");
        if (!writer.write(image))
            return QStringLiteral("cannot write to standard output: %1").arg(writer.errorString());
        return QString();
    }

    const QByteArray format = formatForPath(path);
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("unsupported image format '%1' for %2").arg(QString::fromLatin1(format), path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
    }
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace ZebrantTool
