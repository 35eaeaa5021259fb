#include "symbolsaver.h"

#include <Zebrant/barcode.h>

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <optional>

namespace {

// Print sizes: 0.5 mm modules for matrix symbols, 0.33 mm bars 25 mm high
// for linear ones (a usual retail size), with a quiet zone already in the
// module image and 4 mm for the text under the bars.
constexpr qreal matrixModuleMillimetres = 0.5;
constexpr qreal linearModuleMillimetres = 0.33;
constexpr qreal barMillimetres = 25;
constexpr qreal textMillimetres = 4;
constexpr qreal millimetresPerInch = 25.4;

// Pixels of the PNG: 10 per module for matrix symbols, 4 for bars 300 high.
constexpr int matrixModulePixels = 10;
constexpr int linearModulePixels = 4;
constexpr int barPixels = 300;
constexpr int textPixels = 48;

// A run of dark modules on one row of the module image.
struct Run
{
    int row;
    int start;
    int length;
};

// The module image is drawn black on white for this, whatever the chosen
// colours: the vector formats paint those themselves.
QList<Run> darkRuns(const QImage &modules)
{
    const QImage grey = modules.convertToFormat(QImage::Format_Grayscale8);
    QList<Run> runs;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        const auto dark = [line](int x) { return line[x] < 128; };
        for (int x = 0; x < grey.width();) {
            if (!dark(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < grey.width() && dark(x))
                ++x;
            runs.append({y, start, x - start});
        }
    }
    return runs;
}

// The page: every size in millimetres, the symbol at the top, the text (if
// any) in the band under it.
struct Layout
{
    QSizeF page;
    qreal module = 0;     // width of a module
    qreal rowHeight = 0;  // height of a module row
    qreal textBand = 0;
};

Layout layoutFor(const QImage &modules, bool linear, bool withText)
{
    Layout layout;
    layout.module = linear ? linearModuleMillimetres : matrixModuleMillimetres;
    layout.rowHeight = linear ? barMillimetres : matrixModuleMillimetres;
    layout.textBand = linear && withText ? textMillimetres : 0;
    layout.page = QSizeF(modules.width() * layout.module,
                         modules.height() * layout.rowHeight + layout.textBand);
    return layout;
}

QString number(qreal value)
{
    return QString::number(value, 'f', 3);
}

QString svgColour(const QColor &colour)
{
    QString fill = QStringLiteral("fill=\"%1\"").arg(colour.name(QColor::HexRgb));
    if (colour.alpha() != 255)
        fill += QStringLiteral(" fill-opacity=\"%1\"").arg(number(colour.alphaF()));
    return fill;
}

QByteArray svgDocument(const QImage &modules, const Layout &layout, const QString &text, const QColor &foreground,
                       const QColor &background)
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                                 "viewBox=\"0 0 %1 %2\">\n")
                          .arg(number(layout.page.width()), number(layout.page.height()));
    svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" %3/>\n")
                   .arg(number(layout.page.width()), number(layout.page.height()), svgColour(background));
    svg += QStringLiteral("<path %1 d=\"").arg(svgColour(foreground));
    for (const Run &run : darkRuns(modules)) {
        svg += QStringLiteral("M%1 %2h%3v%4h-%3z")
                       .arg(number(run.start * layout.module), number(run.row * layout.rowHeight),
                            number(run.length * layout.module), number(layout.rowHeight));
    }
    svg += QStringLiteral("\"/>\n");
    if (layout.textBand > 0) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"monospace\" font-size=\"%3\" "
                              "text-anchor=\"middle\" %4>%5</text>\n")
                       .arg(number(layout.page.width() / 2), number(layout.page.height() - layout.textBand * 0.2),
                            number(layout.textBand * 0.75), svgColour(foreground), text.toHtmlEscaped());
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QString commit(QSaveFile &file)
{
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return QString();
}

QString saveSvg(const QImage &modules, const Layout &layout, const QString &text, const QColor &foreground,
                const QColor &background, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    file.write(svgDocument(modules, layout, text, foreground, background));
    return commit(file);
}

QString savePdf(const QImage &modules, const Layout &layout, const QString &text, const QColor &foreground,
                const QColor &background, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(layout.page, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        QPainter painter(&writer);
        // From here on one unit is a millimetre.
        const qreal scale = writer.resolution() / millimetresPerInch;
        painter.scale(scale, scale);
        painter.fillRect(QRectF(QPointF(0, 0), layout.page), background);
        for (const Run &run : darkRuns(modules)) {
            painter.fillRect(QRectF(run.start * layout.module, run.row * layout.rowHeight,
                                    run.length * layout.module, layout.rowHeight),
                             foreground);
        }
        if (layout.textBand > 0) {
            QFont font(QStringLiteral("monospace"));
            font.setStyleHint(QFont::Monospace);
            font.setPointSizeF(layout.textBand * 0.75 * 72 / millimetresPerInch);
            painter.setFont(font);
            painter.setPen(foreground);
            painter.drawText(QRectF(0, layout.page.height() - layout.textBand, layout.page.width(), layout.textBand),
                             Qt::AlignCenter, text);
        }
        if (!painter.end())
            return QStringLiteral("cannot draw the PDF page of %1").arg(path);
    }
    return commit(file);
}

QString savePng(Zebrant::Barcode &barcode, const QString &text, const QColor &foreground, const QColor &background,
                const QString &path)
{
    const QSizeF modules = barcode.minimumSize();
    const bool linear = barcode.dimensions() == Zebrant::Barcode::OneDimension;
    const QSizeF size = linear ? QSizeF(modules.width() * linearModulePixels, barPixels)
                               : modules * matrixModulePixels;
    const QImage symbol = barcode.toImage(size);
    if (symbol.isNull())
        return barcode.errorString();
    const int band = linear && !text.isEmpty() ? textPixels : 0;
    QImage image(symbol.width(), symbol.height() + band, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawImage(0, 0, symbol);
    if (band > 0) {
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(band * 3 / 4);
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(QRect(0, symbol.height(), symbol.width(), band), Qt::AlignCenter, text);
    }
    painter.end();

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
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType(type));
    if (!barcode)
        return QStringLiteral("barcode type %1 names no symbology").arg(type);
    if (content.typeId() == QMetaType::QByteArray)
        barcode->setData(content.toByteArray());
    else
        barcode->setData(content.toString());
    barcode->setForegroundColor(foreground);
    barcode->setBackgroundColor(background);
    if (barcode->minimumSize().isEmpty())
        return barcode->errorString();
    const QString humanReadableText = barcode->humanReadableText();

    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return savePng(*barcode, humanReadableText, foreground, background, path);

    barcode->setForegroundColor(Qt::black);
    barcode->setBackgroundColor(Qt::white);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    const bool linear = barcode->dimensions() == Zebrant::Barcode::OneDimension;
    const Layout layout = layoutFor(modules, linear, !humanReadableText.isEmpty());
    if (suffix == QLatin1String("svg"))
        return saveSvg(modules, layout, humanReadableText, foreground, background, path);
    if (suffix == QLatin1String("pdf"))
        return savePdf(modules, layout, humanReadableText, foreground, background, path);
    return QStringLiteral("cannot tell the format of %1: name it .png, .svg or .pdf").arg(path);
}
