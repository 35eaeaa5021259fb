#include "output/vectoroutput.h"

#include "output/outputfile.h"

#include <QtCore/QBuffer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZebrantTool {

namespace {

constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pixelsPerInch = 96;  // the CSS pixel
constexpr qreal pointsPerInch = 72;
constexpr qreal roundingSlack = 1e-6;  // a page of 12.0000001 points is 12 points

qreal unitsPerInch(LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? millimetresPerInch : pixelsPerInch;
}

// Four decimals are a tenth of a micrometre in millimetres: far below what
// any printer resolves. Trailing zeros are dropped to keep the file small.
QByteArray svgNumber(qreal value)
{
    QByteArray number = QByteArray::number(value, 'f', 4);
    while (number.endsWith('0'))
        number.chop(1);
    if (number.endsWith('.'))
        number.chop(1);
    return number == "-0" ? QByteArray("0") : number;
}

QByteArray svgLength(qreal value, LengthUnit unit)
{
    return svgNumber(value) + (unit == LengthUnit::Millimetre ? "mm" : "");
}

// fill="#rrggbb" with fill-opacity only when the colour is translucent.
QByteArray svgFill(const QColor &color)
{
    QByteArray fill = "fill=\"" + color.name(QColor::HexRgb).toLatin1() + '"';
    if (color.alpha() != 255)
        fill += " fill-opacity=\"" + svgNumber(color.alphaF()) + '"';
    return fill;
}

QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;")).toUtf8();
}

QByteArray svgRect(const QRectF &rect)
{
    return "<rect x=\"" + svgNumber(rect.x()) + "\" y=\"" + svgNumber(rect.y()) + "\" width=\""
            + svgNumber(rect.width()) + "\" height=\"" + svgNumber(rect.height()) + "\"/>\n";
}

QRectF runRect(const QRect &run, const SymbolLayout &layout)
{
    return QRectF(run.x() * layout.moduleWidth, run.y() * layout.moduleHeight, run.width() * layout.moduleWidth,
                  layout.moduleHeight);
}

// The dark runs of the bars' last row inside the long-bar areas, continued
// below the symbol.
std::vector<QRectF> longBarRuns(const SymbolLayout &layout)
{
    std::vector<QRectF> runs;
    const qreal bottom = layout.symbolSize().height();
    const int lastRow = layout.modules.height() - 1;
    for (const QRect &run : darkRuns(layout.modules, layout.foreground, layout.background)) {
        if (run.y() != lastRow)
            continue;
        const QRectF bars = runRect(run, layout);
        for (const QRectF &area : layout.textBelow.longBars) {
            const qreal left = std::max(bars.left(), area.left());
            const qreal right = std::min(bars.right(), area.right());
            if (right > left)
                runs.emplace_back(left, bottom + area.top(), right - left, area.height());
        }
    }
    return runs;
}

} // namespace

QByteArray svgDocument(const SymbolLayout &layout)
{
    const QSizeF size = layout.size();
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
            + svgLength(size.width(), layout.unit) + "\" height=\"" + svgLength(size.height(), layout.unit)
            + "\" viewBox=\"0 0 " + svgNumber(size.width()) + ' ' + svgNumber(size.height()) + "\">\n";
    if (layout.background.alpha() != 0)
        svg += "<g " + svgFill(layout.background) + ">\n" + svgRect(QRectF(QPointF(0, 0), size)) + "</g>\n";

    const bool framed = layout.margins.left() > 0 || layout.margins.top() > 0;
    if (framed)
        svg += "<g transform=\"translate(" + svgNumber(layout.margins.left()) + ' ' + svgNumber(layout.margins.top())
                + ")\">\n";
    // crispEdges keeps renderers from blending the seams between rectangles.
    svg += "<g " + svgFill(layout.foreground) + " shape-rendering=\"crispEdges\">\n";
    for (const QRect &run : darkRuns(layout.modules, layout.foreground, layout.background))
        svg += svgRect(runRect(run, layout));
    svg += "</g>\n";

    const TextBelow &text = layout.textBelow;
    if (!text.longBars.empty()) {
        svg += "<g " + svgFill(layout.foreground) + " shape-rendering=\"crispEdges\">\n";
        for (const QRectF &bars : longBarRuns(layout))
            svg += svgRect(bars);
        svg += "</g>\n";
    }
    const auto svgText = [&](const QString &content, qreal x) {
        return "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(layout.symbolSize().height() + text.baseline)
                + "\" text-anchor=\"middle\" font-family=\"DejaVu Sans, sans-serif\" font-size=\""
                + svgNumber(text.fontSize) + "\" " + svgFill(layout.foreground) + '>' + xmlEscaped(content)
                + "</text>\n";
    };
    if (!text.text.isEmpty() && text.pieces.empty())
        svg += svgText(text.text, layout.symbolSize().width() / 2);
    for (const TextPiece &piece : text.pieces)
        svg += svgText(piece.text, piece.x);
    if (framed)
        svg += "</g>\n";
    svg += "</svg>\n";
    return svg;
}

QString writeSvg(const SymbolLayout &layout, const QString &path)
{
    return writeOutput(path, svgDocument(layout));
}

QString writePdf(const SymbolLayout &layout, const QString &path)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);

    // QPdfWriter sets the page in whole points. Rounding up and centring
    // the symbol keeps its modules at their exact size; the sliver of extra
    // page (under a point) is background like the quiet zone.
    const QSizeF size = layout.size();
    const qreal toPoints = pointsPerInch / unitsPerInch(layout.unit);
    const QSizeF pagePoints(std::ceil(size.width() * toPoints - roundingSlack),
                            std::ceil(size.height() * toPoints - roundingSlack));
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("zebrant"));
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    // Device units of the writer: its resolution in dots per inch.
    const qreal toDevice = writer.resolution() / unitsPerInch(layout.unit);
    const QSizeF page = pagePoints / toPoints;
    const QPointF offset((page.width() - size.width()) / 2 + layout.margins.left(),
                         (page.height() - size.height()) / 2 + layout.margins.top());
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("cannot write %1: cannot start the PDF").arg(path);
    painter.scale(toDevice, toDevice);
    painter.setPen(Qt::NoPen);
    if (layout.background.alpha() != 0)
        painter.fillRect(QRectF(QPointF(0, 0), page), layout.background);
    painter.translate(offset);
    for (const QRect &run : darkRuns(layout.modules, layout.foreground, layout.background))
        painter.fillRect(runRect(run, layout), layout.foreground);
    for (const QRectF &bars : longBarRuns(layout))
        painter.fillRect(bars, layout.foreground);

    const TextBelow &text = layout.textBelow;
    if (!text.text.isEmpty()) {
        // Fonts take whole pixel sizes, so the text is set in device units.
        painter.resetTransform();
        painter.translate(offset * toDevice);
        const QFont font = textFont(qRound(text.fontSize * toDevice));
        painter.setFont(font);
        painter.setPen(layout.foreground);
        const QFontMetricsF metrics(font, &writer);
        const qreal baseline = (layout.symbolSize().height() + text.baseline) * toDevice;
        if (text.pieces.empty())
            painter.drawText(QPointF(layout.symbolSize().width() * toDevice / 2
                                             - metrics.horizontalAdvance(text.text) / 2,
                                     baseline),
                             text.text);
        for (const TextPiece &piece : text.pieces)
            painter.drawText(QPointF(piece.x * toDevice - metrics.horizontalAdvance(piece.text) / 2, baseline),
                             piece.text);
    }
    if (!painter.end())
        return QStringLiteral("cannot write %1: the PDF is incomplete").arg(path);
    return writeOutput(path, file.data());
}

} // namespace ZebrantTool
