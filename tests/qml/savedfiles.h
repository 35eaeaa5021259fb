#ifndef ZEBRANT_TESTS_SAVEDFILES_H
#define ZEBRANT_TESTS_SAVEDFILES_H

// Saved symbol files (PNG, SVG, PDF) turned back into pictures and read by
// the zxing-cpp reader, and the page sizes they declare.

#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace ZebrantTest {

inline ZXing::BarcodeFormat readerFormatOf(int type)
{
    switch (type) {
    case Zebrant::QRCode: return ZXing::BarcodeFormat::QRCode;
    case Zebrant::DataMatrix: return ZXing::BarcodeFormat::DataMatrix;
    case Zebrant::Aztec: return ZXing::BarcodeFormat::Aztec;
    case Zebrant::Code39: return ZXing::BarcodeFormat::Code39;
    case Zebrant::Code93: return ZXing::BarcodeFormat::Code93;
    case Zebrant::Code128: return ZXing::BarcodeFormat::Code128;
    case Zebrant::PDF417: return ZXing::BarcodeFormat::PDF417;
    case Zebrant::EAN13: return ZXing::BarcodeFormat::EAN13;
    case Zebrant::UPCA: return ZXing::BarcodeFormat::UPCA;
    case Zebrant::UPCE: return ZXing::BarcodeFormat::UPCE;
    case Zebrant::EAN8: return ZXing::BarcodeFormat::EAN8;
    case Zebrant::ITF: return ZXing::BarcodeFormat::ITF;
    case Zebrant::Codabar: return ZXing::BarcodeFormat::Codabar;
    }
    return ZXing::BarcodeFormat::None;
}

// Drawn at 8 pixels a unit of the view box: 4 per module of 0.5 mm.
inline QImage renderedSvg(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    const QSizeF units = renderer.viewBoxF().size();
    QImage image((units * 8).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

inline bool canRenderPdf()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

inline QImage renderedPdf(const QString &path)
{
    const QString prefix = path + QLatin1String(".page");
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                   QStringLiteral("-singlefile"), path, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QLatin1String(".png"));
}

// The text zxing-cpp reads in a saved PNG, SVG or PDF file when restricted
// to the symbology of type; empty when it reads nothing.
inline QString decodedFile(const QString &path, int type)
{
    QImage picture;
    if (path.endsWith(QLatin1String(".svg")))
        picture = renderedSvg(path);
    else if (path.endsWith(QLatin1String(".pdf")))
        picture = renderedPdf(path);
    else
        picture.load(path);
    if (picture.isNull())
        return QString();
    return readSymbol(onWhiteMargin(picture, 32), readerFormatOf(type)).text;
}

// The page an SVG (width and height in mm) or a PDF (its media box) declares,
// in millimetres; empty when it declares none.
inline QSizeF pageMillimetresOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSizeF();
    if (path.endsWith(QLatin1String(".svg"))) {
        QXmlStreamReader xml(&file);
        if (!xml.readNextStartElement())
            return QSizeF();
        const QString width = xml.attributes().value(QLatin1String("width")).toString();
        const QString height = xml.attributes().value(QLatin1String("height")).toString();
        if (!width.endsWith(QLatin1String("mm")) || !height.endsWith(QLatin1String("mm")))
            return QSizeF();
        return QSizeF(width.chopped(2).toDouble(), height.chopped(2).toDouble());
    }
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(file.readAll()));
    if (!match.hasMatch())
        return QSizeF();
    const qreal toMillimetres = 25.4 / 72;
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) * toMillimetres;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_SAVEDFILES_H
