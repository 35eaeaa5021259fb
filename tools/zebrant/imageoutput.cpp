/*
 * Adds a band of text to a symbol image and saves images to a file or to standard output.
 * withTextBelow() copies the symbol into a taller image and draws the text under it; writeImage()
 * picks the format from the path and writes files through QSaveFile, so the target changes only on
 * commit.
 */
#include "imageoutput.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <cmath>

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
    // Checked before the file is opened, so an unknown extension fails with a clear message and
    // touches nothing on disk.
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

QImage withTextBelow(const QImage &symbol, const TextBelow &text, const QColor &foreground,
                     const QColor &background)
{
    if (text.text.isEmpty())
        return symbol;
    // Rounding up gives a text height of 12.3 a band of 13 rows, so the last partial row is not
    // cut off.
    QImage image(symbol.width(), symbol.height() + int(std::ceil(text.height)), symbol.format());
    image.fill(background);
    QPainter painter(&image);
    // Source keeps translucent pixels of the symbol exactly as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, symbol);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QFont font = textFont(qRound(text.fontSize));
    painter.setFont(font);
    painter.setPen(foreground);
    // The metrics are taken for this image so that the measured width matches what the painter
    // draws at its resolution.
    const qreal width = QFontMetricsF(font, &image).horizontalAdvance(text.text);
    painter.drawText(QPointF((image.width() - width) / 2, symbol.height() + text.baseline), text.text);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

} // namespace ZebrantTool
