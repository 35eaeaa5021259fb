#include "labeldocument.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageSize>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextItem>

#include <climits>
#include <cmath>

namespace Zebrant {

namespace {

constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pixelsPerInch = 96; // the CSS pixel
constexpr qreal pointsPerInch = 72;

// Indexed by LabelDocument::Unit.
constexpr struct
{
    qreal perInch;
    const char *svgSuffix;
} unitTable[] = {
    {millimetresPerInch, "mm"}, // Millimetre
    {pixelsPerInch, ""},        // Pixel
    {pointsPerInch, "pt"},      // Point
};
static_assert(std::size(unitTable) == LabelDocument::Point + 1);

qreal unitsPerInch(LabelDocument::Unit unit)
{
    return unitTable[qMin<size_t>(unit, std::size(unitTable) - 1)].perInch;
}

bool isUsablePage(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height());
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

QByteArray svgLength(qreal value, LabelDocument::Unit unit)
{
    return svgNumber(value) + unitTable[qMin<size_t>(unit, std::size(unitTable) - 1)].svgSuffix;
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

/*!
    \class Zebrant::LabelDocument labeldocument.h <Zebrant/labeldocument.h>
    \brief Writes a page of exactly the size asked for, as PDF or SVG, with a
    barcode or whatever a painter draws on it.

    QPdfWriter, QPrinter and QPageSize keep a page size in whole points
    (1/72 inch), so a label page of 40 x 30 mm comes out 39.87 x 29.99 mm.
    pdf() writes the page QPdfWriter makes and then gives its media box the
    exact size, in as many characters as the rounded one had; the drawing is
    placed from the top of the exact page. The painter's coordinates are the
    page's \a unit, its origin the page's top left corner:

    \code
    const QByteArray label = Zebrant::LabelDocument::pdf(QSizeF(40, 30), Zebrant::LabelDocument::Millimetre,
                                                          [&](QPainter &painter) {
        painter.drawText(QPointF(2, 5), QStringLiteral("Lot 42"));
        return barcode->paint(&painter, QRectF(QPointF(2, 8), barcode->sizeForModuleWidth(0.375)));
    });
    \endcode

    svg() writes the same page as an SVG document with one rectangle per run
    of dark modules; it records rectangles and text only, which is all that
    Barcode::paint() draws, so it takes a barcode rather than a painting.

    Every function returns an empty QByteArray when the page size is empty
    or not finite or when the drawing fails; nothing throws.

    \sa DotGrid, Barcode::paint()
*/

/*!
    \fn Zebrant::LabelDocument::LabelDocument()
    Deleted: LabelDocument has static functions only.
*/

/*!
    \enum LabelDocument::Unit
    \brief The unit of a page's size and of the painter's coordinates.
*/

/*!
    \var Zebrant::LabelDocument::Millimetre
    A millimetre.
*/

/*!
    \var Zebrant::LabelDocument::Pixel
    A CSS pixel, 1/96 inch.
*/

/*!
    \var Zebrant::LabelDocument::Point
    A typographic point, 1/72 inch.
*/

/*!
    \typedef Zebrant::LabelDocument::Painting
    Draws a page with the painter it is given, in the page's unit; returns
    false when the drawing failed, which makes the document empty.
*/

/*!
    Returns a one-page PDF of exactly \a pageSize in \a unit, drawn by \a
    painting, with \a creator as its creator (Qt's default when empty); an
    empty QByteArray when \a pageSize is not usable or \a painting returns
    false.
*/
QByteArray LabelDocument::pdf(const QSizeF &pageSize, Unit unit, const Painting &painting, const QString &creator)
{
    if (!isUsablePage(pageSize) || !painting)
        return QByteArray();
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const qreal toPoints = pointsPerInch / unitsPerInch(unit);
    const QSizeF points = pageSize * toPoints;
    QPdfWriter writer(&file);
    if (!creator.isEmpty())
        writer.setCreator(creator);
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    QPainter painter;
    if (!painter.begin(&writer))
        return QByteArray();
    // The writer places its drawing from the top of its rounded page; moved
    // by the difference, it starts at the top of the exact one.
    const qreal pointsToDevice = writer.resolution() / pointsPerInch;
    const qreal roundedHeight = writer.pageLayout().fullRectPoints().height();
    painter.translate(0, (roundedHeight - points.height()) * pointsToDevice);
    painter.scale(pointsToDevice * toPoints, pointsToDevice * toPoints);
    const bool painted = painting(painter);
    if (!painter.end() || !painted)
        return QByteArray();
    QByteArray document = file.data();
    if (!setExactMediaBox(document, points))
        return QByteArray();
    return document;
}

/*!
    \overload

    Returns a one-page PDF of exactly \a pageSize in \a unit with \a barcode
    drawn into \a symbol (in the same unit) by paintPage().
*/
QByteArray LabelDocument::pdf(const Barcode &barcode, const QSizeF &pageSize, Unit unit, const QRectF &symbol,
                              Barcode::TextPlacement text)
{
    return pdf(pageSize, unit, [&](QPainter &painter) { return paintPage(painter, barcode, pageSize, symbol, text); });
}

/*!
    Returns an SVG document of exactly \a pageSize in \a unit with \a barcode
    drawn into \a symbol (in the same unit) by paintPage(): one rectangle per
    run of dark modules, in the page's unit, and the text as SVG text.
*/
QByteArray LabelDocument::svg(const Barcode &barcode, const QSizeF &pageSize, Unit unit, const QRectF &symbol,
                              Barcode::TextPlacement text)
{
    if (!isUsablePage(pageSize))
        return QByteArray();
    SvgRecorder recorder(pageSize);
    QPainter painter;
    if (!painter.begin(&recorder) || !paintPage(painter, barcode, pageSize, symbol, text))
        return QByteArray();
    painter.end();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
            + svgLength(pageSize.width(), unit) + "\" height=\"" + svgLength(pageSize.height(), unit)
            + "\" viewBox=\"0 0 " + svgNumber(pageSize.width()) + ' ' + svgNumber(pageSize.height()) + "\">\n"
            + recorder.elements() + "</svg>\n";
}

/*!
    Fills the page of \a pageSize with the background colour of \a barcode,
    where the symbol does not cover it, and draws \a barcode into \a symbol
    with \a text; returns what Barcode::paint() returns.
*/
bool LabelDocument::paintPage(QPainter &painter, const Barcode &barcode, const QSizeF &pageSize, const QRectF &symbol,
                              Barcode::TextPlacement text)
{
    const QColor background = barcode.backgroundColor();
    if (symbol != QRectF(QPointF(0, 0), pageSize) && background.alpha() != 0)
        painter.fillRect(QRectF(QPointF(0, 0), pageSize), background);
    return barcode.paint(&painter, symbol, text);
}

/*!
    \class Zebrant::DotGrid labeldocument.h <Zebrant/labeldocument.h>
    \brief The dots of a printer of a given resolution, in millimetres: a
    module width that is a whole number of dots, and places on a dot's edge.

    A thermal printer draws whole dots: at 203 dpi a module of 0.33 mm is
    2.64 dots, so its bars come out 2 or 3 dots wide and the symbol's bar
    widths are no longer in proportion. A module of a whole number of dots,
    drawn from a place on a dot's edge, keeps every bar the same number of
    dots:

    \code
    const Zebrant::DotGrid printer(203);
    const qreal module = printer.nearestModuleWidth(0.33);   // 3 dots, 0.3754 mm
    const QRectF symbol(printer.snapped(QPointF(2, 3)), barcode->sizeForModuleWidth(module));
    barcode->paint(&painter, symbol);                        // painter in millimetres
    \endcode

    A DotGrid of a resolution that is not a positive finite number is not
    valid, and its functions return 0 (or the place unchanged).
*/

/*!
    \fn constexpr Zebrant::DotGrid::DotGrid(qreal dotsPerInch)
    Makes the grid of a printer of \a dotsPerInch dots per inch.
*/

/*!
    \fn constexpr qreal Zebrant::DotGrid::dotsPerInch() const
    Returns the printer's resolution in dots per inch.
*/

/*!
    Returns whether the resolution is a positive finite number.
*/
bool DotGrid::isValid() const noexcept
{
    return m_dotsPerInch > 0 && std::isfinite(m_dotsPerInch);
}

/*!
    Returns the width of one dot in millimetres.
*/
qreal DotGrid::dotMillimetres() const noexcept
{
    return isValid() ? millimetresPerInch / m_dotsPerInch : 0;
}

/*!
    Returns the whole number of dots nearest \a millimetres.
*/
int DotGrid::dots(qreal millimetres) const noexcept
{
    if (!isValid() || !std::isfinite(millimetres))
        return 0;
    return int(qBound<qreal>(INT_MIN, std::round(millimetres / dotMillimetres()), INT_MAX));
}

/*!
    Returns the module width, in millimetres, that is the whole number of
    dots nearest \a millimetres, and at least one dot; 0 when \a millimetres
    is not a positive number.
*/
qreal DotGrid::nearestModuleWidth(qreal millimetres) const noexcept
{
    if (!isValid() || !(millimetres > 0) || !std::isfinite(millimetres))
        return 0;
    return qMax(1, dots(millimetres)) * dotMillimetres();
}

/*!
    Returns the edge of a dot nearest \a millimetres.
*/
qreal DotGrid::snapped(qreal millimetres) const noexcept
{
    if (!isValid() || !std::isfinite(millimetres))
        return millimetres;
    return dots(millimetres) * dotMillimetres();
}

/*!
    \overload
    Returns the corner of a dot nearest \a millimetres.
*/
QPointF DotGrid::snapped(const QPointF &millimetres) const noexcept
{
    return QPointF(snapped(millimetres.x()), snapped(millimetres.y()));
}

} // namespace Zebrant
