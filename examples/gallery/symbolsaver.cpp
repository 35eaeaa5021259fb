#include "symbolsaver.h"

#include <Zebrant/barcode.h>

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtSvg/QSvgGenerator>

#include <cmath>
#include <optional>

namespace {

using Zebrant::Barcode;

// Print sizes: 0.5 mm modules for matrix symbols, 0.33 mm bars 25 mm high
// for linear ones (a usual retail size), the text below the bars.
constexpr qreal matrixModuleMillimetres = 0.5;
constexpr qreal linearModuleMillimetres = 0.33;
constexpr qreal barMillimetres = 25;

// Pixels of the PNG: 10 per module for matrix symbols, 4 for linear ones.
constexpr int matrixModulePixels = 10;
constexpr int linearModulePixels = 4;

// The SVG's pixel grid: a hundredth of a millimetre, so that its width and
// height in millimetres come out as asked.
constexpr int svgDotsPerInch = 2540;
constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pointsPerInch = 72;

bool isLinear(const Barcode &barcode)
{
    return barcode.dimensions() == Barcode::OneDimension;
}

// The symbol's size on paper, in millimetres, text included.
QSizeF printSize(Barcode &barcode)
{
    if (!isLinear(barcode))
        return barcode.sizeForModuleWidth(matrixModuleMillimetres);
    barcode.setBarHeight(barMillimetres / linearModuleMillimetres);
    return barcode.sizeForModuleWidth(linearModuleMillimetres, Barcode::TextBelow);
}

QString commit(QSaveFile &file)
{
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return QString();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    file.write(bytes);
    return commit(file);
}

// Drawn in millimetres: the view box is the page in millimetres, and the
// library paints every module as a rectangle in those units.
QString saveSvg(Barcode &barcode, const QString &path)
{
    const QSizeF millimetres = printSize(barcode);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(svgDotsPerInch);
    const qreal dotsPerMillimetre = svgDotsPerInch / millimetresPerInch;
    generator.setSize(QSize(qRound(millimetres.width() * dotsPerMillimetre),
                            qRound(millimetres.height() * dotsPerMillimetre)));
    generator.setViewBox(QRectF(QPointF(0, 0), millimetres));
    generator.setTitle(barcode.humanReadableText());
    QPainter painter;
    if (!painter.begin(&generator))
        return QStringLiteral("cannot start the SVG drawing of %1").arg(path);
    const bool painted = barcode.paint(&painter, QRectF(QPointF(0, 0), millimetres), Barcode::TextBelow);
    painter.end();
    if (!painted)
        return barcode.errorString();
    return writeFile(path, buffer.data());
}

// The page in millimetres; the painter is scaled so that one unit is one.
QString savePdf(Barcode &barcode, const QString &path)
{
    const QSizeF millimetres = printSize(barcode);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(millimetres * pointsPerInch / millimetresPerInch, QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("cannot start the PDF page of %1").arg(path);
        const qreal scale = writer.resolution() / millimetresPerInch;
        painter.scale(scale, scale);
        painted = barcode.paint(&painter, QRectF(QPointF(0, 0), millimetres), Barcode::TextBelow);
        if (!painter.end())
            return QStringLiteral("cannot draw the PDF page of %1").arg(path);
    }
    if (!painted)
        return barcode.errorString();
    return commit(file);
}

// Whole pixels per module: the drawing is the library's, at a module width
// of so many pixels, on an image of exactly that size.
QString savePng(Barcode &barcode, const QString &path)
{
    const bool linear = isLinear(barcode);
    const int modulePixels = linear ? linearModulePixels : matrixModulePixels;
    if (linear)
        barcode.setBarHeight(barMillimetres / linearModuleMillimetres);
    const QSizeF size = barcode.sizeForModuleWidth(modulePixels, linear ? Barcode::TextBelow : Barcode::NoText);
    QImage image(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), QImage::Format_ARGB32);
    image.fill(barcode.backgroundColor());
    QPainter painter(&image);
    const bool painted = barcode.paint(&painter, QRectF(QPointF(0, 0), size),
                                       linear ? Barcode::TextBelow : Barcode::NoText);
    painter.end();
    if (!painted)
        return barcode.errorString();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    if (!image.save(&file, "PNG"))
        return QStringLiteral("cannot encode the PNG image of %1").arg(path);
    return commit(file);
}

} // namespace

QString SymbolSaver::save(int type, const QVariant &content, const QColor &foreground, const QColor &background,
                          const QString &path) const
{
    if (path.isEmpty())
        return QStringLiteral("no file name given");
    std::optional<Barcode> barcode = Barcode::create(Zebrant::BarcodeType(type));
    if (!barcode)
        return QStringLiteral("barcode type %1 names no symbology").arg(type);
    if (content.typeId() == QMetaType::QByteArray)
        barcode->setData(content.toByteArray());
    else
        barcode->setData(content.toString());
    barcode->setForegroundColor(foreground);
    barcode->setBackgroundColor(background);
    // The leading digit of EAN and UPC symbols is printed in the quiet zone.
    barcode->setQuietZones(Barcode::StandardQuietZones);
    if (barcode->minimumSize().isEmpty())
        return barcode->errorString();

    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return savePng(*barcode, path);
    if (suffix == QLatin1String("svg"))
        return saveSvg(*barcode, path);
    if (suffix == QLatin1String("pdf"))
        return savePdf(*barcode, path);
    return QStringLiteral("cannot tell the format of %1: name it .png, .svg or .pdf").arg(path);
}
