#include "output/vectoroutput.h"

#include "output/outputfile.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageSize>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextItem>

#include <cmath>

namespace ZebrantTool {

namespace {

constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pixelsPerInch = 96;  // the CSS pixel
constexpr qreal pointsPerInch = 72;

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

// Turns what a QPainter draws into SVG elements: filled rectangles, in
// groups of one colour, and text centred where it was set. That is all
// Barcode::paint draws.
class SvgPaintEngine : public QPaintEngine
{
public:
    SvgPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override
    {
        closeGroup();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        if (m_brush.style() == Qt::NoBrush || m_brush.color().alpha() == 0)
            return;
        openGroup(m_brush.color());
        for (int i = 0; i < count; ++i) {
            const QRectF rect = m_transform.mapRect(rects[i]);
            m_svg += "<rect x=\"" + svgNumber(rect.x()) + "\" y=\"" + svgNumber(rect.y()) + "\" width=\""
                    + svgNumber(rect.width()) + "\" height=\"" + svgNumber(rect.height()) + "\"/>\n";
        }
    }

    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        closeGroup();
        const QFont font = item.font();
        const qreal advance = QFontMetricsF(font).horizontalAdvance(item.text());
        const QPointF centre = m_transform.map(position + QPointF(advance / 2, 0));
        const qreal size = font.pixelSize() * m_transform.m22();
        m_svg += "<text x=\"" + svgNumber(centre.x()) + "\" y=\"" + svgNumber(centre.y())
                + "\" text-anchor=\"middle\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" + svgNumber(size)
                + "\" " + svgFill(m_pen.color()) + '>' + xmlEscaped(item.text()) + "</text>\n";
    }

    // Only rectangles and text are drawn here.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

    const QByteArray &elements() const { return m_svg; }

private:
    void openGroup(const QColor &color)
    {
        if (m_group && m_groupColor == color)
            return;
        closeGroup();
        // crispEdges keeps renderers from blending the seams between rectangles.
        m_svg += "<g " + svgFill(color) + " shape-rendering=\"crispEdges\">\n";
        m_group = true;
        m_groupColor = color;
    }

    void closeGroup()
    {
        if (m_group)
            m_svg += "</g>\n";
        m_group = false;
    }

    QByteArray m_svg;
    QTransform m_transform;
    QBrush m_brush;
    QPen m_pen;
    QColor m_groupColor;
    bool m_group = false;
};

class SvgRecorder : public QPaintDevice
{
public:
    explicit SvgRecorder(const QSizeF &size)
        : m_size(size)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QByteArray &elements() const { return m_engine.elements(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return int(std::ceil(m_size.width()));
        case PdmHeight:
            return int(std::ceil(m_size.height()));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(pixelsPerInch);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSizeF m_size;
    mutable SvgPaintEngine m_engine;
};

// The page and the symbol on it, in the page's unit.
bool paintPage(QPainter &painter, const Zebrant::Barcode &barcode, const VectorPage &page)
{
    const QColor background = barcode.backgroundColor();
    if (page.symbol != QRectF(QPointF(0, 0), page.size) && background.alpha() != 0)
        painter.fillRect(QRectF(QPointF(0, 0), page.size), background);
    return barcode.paint(&painter, page.symbol, page.text);
}

// A number as long as `length` characters, with as many decimals as that
// leaves (one at least); empty when it needs more.
QByteArray numberOfLength(qreal value, qsizetype length)
{
    const qsizetype whole = QByteArray::number(std::floor(value), 'f', 0).size();
    const int decimals = int(length - whole - 1);
    if (decimals < 1)
        return QByteArray();
    const QByteArray number = QByteArray::number(value, 'f', decimals);
    return number.size() == length ? number : QByteArray();
}

// QPdfWriter keeps page sizes in whole points and writes its media box so.
// The box is written with the page's exact size instead, in the place of
// the rounded one and in as many characters: the file keeps its length, so
// the cross-reference table stays right.
bool setExactMediaBox(QByteArray &pdf, const QSizeF &points)
{
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    if (!match.hasMatch())
        return false;
    const QByteArray width = numberOfLength(points.width(), match.capturedLength(1));
    const QByteArray height = numberOfLength(points.height(), match.capturedLength(2));
    if (width.isEmpty() || height.isEmpty())
        return false;
    pdf.replace(match.capturedStart(1), width.size(), width);
    pdf.replace(match.capturedStart(2), height.size(), height);
    return true;
}

} // namespace

QByteArray svgDocument(const Zebrant::Barcode &barcode, const VectorPage &page)
{
    SvgRecorder recorder(page.size);
    QPainter painter;
    if (!painter.begin(&recorder) || !paintPage(painter, barcode, page))
        return QByteArray();
    painter.end();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
            + svgLength(page.size.width(), page.unit) + "\" height=\"" + svgLength(page.size.height(), page.unit)
            + "\" viewBox=\"0 0 " + svgNumber(page.size.width()) + ' ' + svgNumber(page.size.height()) + "\">\n"
            + recorder.elements() + "</svg>\n";
}

QString writeSvg(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path)
{
    const QByteArray svg = svgDocument(barcode, page);
    if (svg.isEmpty())
        return QStringLiteral("cannot write %1: the symbol does not fit the page").arg(path);
    return writeOutput(path, svg);
}

QString writePdf(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const qreal toPoints = pointsPerInch / unitsPerInch(page.unit);
    const QSizeF points = page.size * toPoints;
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("zebrant"));
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("cannot write %1: cannot start the PDF").arg(path);
    // The writer places its drawing from the top of its rounded page; moved
    // by the difference, it starts at the top of the exact one.
    const qreal pointsToDevice = writer.resolution() / pointsPerInch;
    const qreal roundedHeight = writer.pageLayout().fullRectPoints().height();
    painter.translate(0, (roundedHeight - points.height()) * pointsToDevice);
    painter.scale(pointsToDevice * toPoints, pointsToDevice * toPoints);
    const bool painted = paintPage(painter, barcode, page);
    if (!painter.end())
        return QStringLiteral("cannot write %1: the PDF is incomplete").arg(path);
    if (!painted)
        return QStringLiteral("cannot write %1: the symbol does not fit the page").arg(path);
    QByteArray pdf = file.data();
    if (!setExactMediaBox(pdf, points))
        return QStringLiteral("cannot write %1: the PDF has no page size to set").arg(path);
    return writeOutput(path, pdf);
}

} // namespace ZebrantTool
