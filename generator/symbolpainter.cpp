#include "symbolpainter.h"

#include "abstractbarcodeprivate.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace Zebrant {

namespace {

constexpr int referenceFontSize = 100;  // text is measured and drawn at this size, then scaled
constexpr qreal textModules = 8;        // font size in module widths
constexpr qreal textGapModules = 1;     // between the bars and the text
constexpr qreal longBarModules = 5;     // guard bars reach this far below the others
// Linear symbols without a bar height of their own: the height the
// preferred size gives them (50 pixels at 2 pixels per module).
constexpr qreal automaticBarModules = 25;

// Module widths of the EAN/UPC pieces (ISO/IEC 15420, 5.1): a normal guard
// (101), the centre guard (01010), UPC-E's end guard (010101) and one digit.
constexpr int guardModules = 3;
constexpr int centreGuardModules = 5;
constexpr int upcEEndGuardModules = 6;
constexpr int digitModules = 7;
// A digit printed beside the bars sits in the quiet zone, centred this far
// from the nearest bar.
constexpr qreal outsideDigitOffset = 4.5;

using Layout = Barcode::HumanReadableLayout;

// The digit groups of an EAN or UPC symbol whose bars begin at module x, and
// the runs of modules whose bars reach down: the guards, and for UPC-A the
// first and last digit with them.
struct RetailLayout
{
    QList<Layout::Group> groups;
    std::vector<Layout::Bars> longAreas;
    qreal groupModules = 0;  // modules the longest group may take
};

// EAN-13: the first digit left of the bars, then two groups of six.
RetailLayout ean13(const QString &digits, int x)
{
    const int left = x + guardModules;
    const int right = left + 6 * digitModules + centreGuardModules;
    return {{{digits.left(1), x - outsideDigitOffset},
             {digits.mid(1, 6), left + 3.0 * digitModules},
             {digits.mid(7, 6), right + 3.0 * digitModules}},
            {{x, guardModules}, {left + 6 * digitModules, centreGuardModules}, {right + 6 * digitModules, guardModules}},
            6 * digitModules};
}

// UPC-A: the number system digit and the check digit outside the bars, whose
// characters reach down like the guards, and two groups of five.
RetailLayout upcA(const QString &digits, int x)
{
    const int left = x + guardModules;
    const int right = left + 6 * digitModules + centreGuardModules;
    const int end = right + 6 * digitModules;
    return {{{digits.left(1), x - outsideDigitOffset},
             {digits.mid(1, 5), left + digitModules + 2.5 * digitModules},
             {digits.mid(6, 5), right + 2.5 * digitModules},
             {digits.mid(11, 1), end + guardModules + outsideDigitOffset}},
            {{x, guardModules + digitModules},
             {left + 6 * digitModules, centreGuardModules},
             {end - digitModules, digitModules + guardModules}},
            5 * digitModules};
}

// EAN-8: two groups of four between the guards.
RetailLayout ean8(const QString &digits, int x)
{
    const int left = x + guardModules;
    const int right = left + 4 * digitModules + centreGuardModules;
    return {{{digits.left(4), left + 2.0 * digitModules}, {digits.mid(4, 4), right + 2.0 * digitModules}},
            {{x, guardModules}, {left + 4 * digitModules, centreGuardModules}, {right + 4 * digitModules, guardModules}},
            4 * digitModules};
}

// UPC-E: the number system digit left, six digits, the check digit right.
RetailLayout upcE(const QString &digits, int x)
{
    const int left = x + guardModules;
    const int end = left + 6 * digitModules;
    return {{{digits.left(1), x - outsideDigitOffset},
             {digits.mid(1, 6), left + 3.0 * digitModules},
             {digits.mid(7, 1), end + upcEEndGuardModules + outsideDigitOffset}},
            {{x, guardModules}, {end, upcEEndGuardModules}},
            6 * digitModules};
}

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
            + std::abs(qAlpha(a) - qAlpha(b));
}

// Runs of dark modules, row by row, each one row high, in module
// coordinates. A pixel is dark when it is nearer to the foreground colour
// than to the background colour.
std::vector<QRect> darkRuns(const QImage &modules, const QColor &foreground, const QColor &background)
{
    // Generators without an alpha channel drop the colours' alpha, so compare
    // what the image can hold.
    const bool alpha = modules.hasAlphaChannel();
    const QImage image = modules.convertToFormat(QImage::Format_ARGB32);
    const QRgb dark = alpha ? foreground.rgba() : foreground.rgb();
    const QRgb light = alpha ? background.rgba() : background.rgb();
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool isDark = x < image.width() && colourDistance(line[x], dark) < colourDistance(line[x], light);
            if (isDark && start < 0)
                start = x;
            if (!isDark && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return runs;
}

int firstDarkModule(const AbstractBarcodePrivate &barcode)
{
    for (const QRect &run : darkRuns(barcode.moduleImage, barcode.foreground, barcode.background))
        return run.x();
    return -1;
}

std::optional<RetailLayout> retailLayout(const AbstractBarcodePrivate &barcode, const QString &digits)
{
    const int x = firstDarkModule(barcode);
    if (x < 0)
        return std::nullopt;
    switch (barcode.format) {
    case BarcodeType::EAN13:
        return digits.size() == 13 ? std::optional(ean13(digits, x)) : std::nullopt;
    case BarcodeType::UPCA:
        return digits.size() == 12 ? std::optional(upcA(digits, x)) : std::nullopt;
    case BarcodeType::EAN8:
        return digits.size() == 8 ? std::optional(ean8(digits, x)) : std::nullopt;
    case BarcodeType::UPCE:
        return digits.size() == 8 ? std::optional(upcE(digits, x)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// The dark runs of the bars' last row inside the long-bar areas.
QList<Layout::Bars> longBarsIn(const AbstractBarcodePrivate &barcode, const std::vector<Layout::Bars> &areas)
{
    QList<Layout::Bars> bars;
    const int lastRow = barcode.moduleImage.height() - 1;
    for (const QRect &run : darkRuns(barcode.moduleImage, barcode.foreground, barcode.background)) {
        if (run.y() != lastRow)
            continue;
        for (const Layout::Bars &area : areas) {
            const int from = std::max(run.x(), area.start);
            const int to = std::min(run.x() + run.width(), area.start + area.modules);
            if (to > from)
                bars.append({from, to - from});
        }
    }
    return bars;
}

int widestGroup(const Layout &layout)
{
    qsizetype widest = 0;
    for (const Layout::Group &group : layout.groups)
        widest = std::max(widest, group.text.size());
    return int(widest);
}

QFont referenceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(referenceFontSize);
    return font;
}

// Fonts exist only in a GUI application.
bool haveFonts()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The font size, baseline and band height of text whose widest part is
// referenceWidth at the reference size and may take `available` modules.
void setTextMetrics(TextBand &band, qreal referenceWidth, qreal available)
{
    const QFontMetricsF reference(referenceFont());
    qreal size = textModules;
    if (referenceWidth > 0)
        size = std::min(size, referenceFontSize * available / referenceWidth);
    const qreal scale = size / referenceFontSize;
    band.fontSize = size;
    band.baseline = textGapModules + reference.ascent() * scale;
    band.height = textGapModules + (reference.ascent() + reference.descent()) * scale;
}

TextBand scaled(const TextBand &band, qreal factor)
{
    TextBand result = band;
    result.fontSize *= factor;
    result.baseline *= factor;
    result.height *= factor;
    for (TextPiece &piece : result.pieces)
        piece.x *= factor;
    result.longBarHeight *= factor;
    result.overhangLeft *= factor;
    result.overhangRight *= factor;
    return result;
}

// How far the ink of the pieces of text reaches past either edge of a
// symbol `width` modules wide (each piece is centred on its advance).
void setOverhangs(TextBand &band, qreal width)
{
    const QFontMetricsF reference(referenceFont());
    const qreal scale = band.fontSize / referenceFontSize;
    for (const TextPiece &piece : band.pieces) {
        const qreal start = -reference.horizontalAdvance(piece.text) / 2;
        const QRectF ink = reference.boundingRect(piece.text);
        band.overhangLeft = std::max(band.overhangLeft, -(piece.x + (start + ink.left()) * scale));
        band.overhangRight = std::max(band.overhangRight, piece.x + (start + ink.right()) * scale - width);
    }
}

qreal barModules(const AbstractBarcodePrivate &barcode)
{
    const qreal bars = barcode.barHeight > 0 ? barcode.barHeight : automaticBarModules;
    return bars * barcode.moduleImage.height() / std::max(1, barcode.barRowCount());
}

// The long bars continued below the symbol.
std::vector<QRectF> longBarRuns(const SymbolGeometry &geometry)
{
    std::vector<QRectF> runs;
    for (const Layout::Bars &bars : geometry.text.longBars) {
        const qreal from = bars.start * geometry.moduleWidth;
        const qreal to = (bars.start + bars.modules) * geometry.moduleWidth;
        runs.emplace_back(from, geometry.symbolSize.height(), to - from, geometry.text.longBarHeight);
    }
    return runs;
}

} // namespace

Barcode::HumanReadableLayout humanReadableLayoutOf(AbstractBarcodePrivate &barcode)
{
    Layout layout;
    const std::optional<RetailLayout> retail = retailLayout(barcode, barcode.humanReadableText());
    if (!retail)
        return layout;
    layout.groups = retail->groups;
    layout.longBars = longBarsIn(barcode, retail->longAreas);
    layout.groupModules = retail->groupModules;
    return layout;
}

TextBand textBandFor(AbstractBarcodePrivate &barcode)
{
    TextBand band;
    if (barcode.dimensions != Barcode::OneDimension || !haveFonts())
        return band;
    const QString text = printableText(barcode.humanReadableText());
    if (text.isEmpty())
        return band;
    const QFontMetricsF reference(referenceFont());
    const Layout retail = humanReadableLayoutOf(barcode);
    if (!retail.groups.isEmpty()) {
        for (const Layout::Group &group : retail.groups)
            band.pieces.push_back({group.text, group.centre});
        // A group keeps half a module clear at either end.
        setTextMetrics(band, reference.horizontalAdvance(QString(widestGroup(retail), u'0')),
                       retail.groupModules - 1);
        band.height = std::max(longBarModules, band.height);
        band.longBars = retail.longBars;
        band.longBarHeight = longBarModules;
        setOverhangs(band, barcode.moduleImage.width());
        return band;
    }
    const qreal width = barcode.moduleImage.width();
    band.pieces = {{text, width / 2}};
    // A module clear on either side, so the text never touches the edge.
    setTextMetrics(band, reference.horizontalAdvance(text), std::max<qreal>(1, width - 2));
    return band;
}

SymbolGeometry geometryAt(AbstractBarcodePrivate &barcode, qreal moduleWidth, bool withText)
{
    SymbolGeometry geometry;
    geometry.moduleWidth = moduleWidth;
    const QSize modules = barcode.moduleImage.size();
    if (barcode.dimensions == Barcode::OneDimension) {
        geometry.rowHeight = barModules(barcode) * moduleWidth / modules.height();
        if (withText)
            geometry.text = scaled(textBandFor(barcode), moduleWidth);
    } else {
        geometry.rowHeight = moduleWidth;
    }
    geometry.symbolSize = QSizeF(modules.width() * moduleWidth, modules.height() * geometry.rowHeight);
    return geometry;
}

std::optional<SymbolGeometry> geometryIn(AbstractBarcodePrivate &barcode, const QRectF &rect, bool withText)
{
    const QSize modules = barcode.moduleImage.size();
    const bool linear = barcode.dimensions == Barcode::OneDimension;
    const TextBand band = linear && withText ? textBandFor(barcode) : TextBand();
    // The text beside the bars takes its share of the width.
    const qreal widthModules = modules.width() + band.overhangLeft + band.overhangRight;
    SymbolGeometry geometry;
    if (!linear) {
        geometry = geometryAt(barcode, std::min(rect.width() / modules.width(), rect.height() / modules.height()),
                              false);
    } else if (barcode.barHeight > 0) {
        const qreal heightModules = barModules(barcode) + band.height;
        geometry = geometryAt(barcode, std::min(rect.width() / widthModules, rect.height() / heightModules),
                              withText);
    } else {
        // The bars take the height the text leaves.
        const qreal moduleWidth = rect.width() / widthModules;
        const qreal bars = rect.height() - band.height * moduleWidth;
        if (!(bars > 0))
            return std::nullopt;
        geometry.moduleWidth = moduleWidth;
        geometry.rowHeight = bars / modules.height();
        geometry.symbolSize = QSizeF(modules.width() * moduleWidth, bars);
        geometry.text = scaled(band, moduleWidth);
    }
    const QSizeF size = geometry.drawnSize();
    geometry.origin = rect.topLeft()
            + QPointF((rect.width() - size.width()) / 2 + geometry.text.overhangLeft,
                      (rect.height() - size.height()) / 2);
    return geometry;
}

QSizeF SymbolGeometry::drawnSize() const
{
    return QSizeF(symbolSize.width() + text.overhangLeft + text.overhangRight, symbolSize.height() + text.height);
}

void paintSymbol(QPainter &painter, const AbstractBarcodePrivate &barcode, const QRectF &rect,
                 const SymbolGeometry &geometry)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    if (barcode.background.alpha() != 0)
        painter.fillRect(rect, barcode.background);
    painter.translate(geometry.origin);
    for (const QRect &run : darkRuns(barcode.moduleImage, barcode.foreground, barcode.background))
        painter.fillRect(QRectF(run.x() * geometry.moduleWidth, run.y() * geometry.rowHeight,
                                run.width() * geometry.moduleWidth, geometry.rowHeight),
                         barcode.foreground);
    for (const QRectF &bars : longBarRuns(geometry))
        painter.fillRect(bars, barcode.foreground);

    // Fonts come in whole pixel sizes: the text is set at a large size and
    // scaled to the exact one.
    const QFont font = geometry.text.pieces.empty() ? QFont() : referenceFont();
    const QFontMetricsF metrics(font);
    const qreal scale = geometry.text.fontSize / referenceFontSize;
    painter.setPen(barcode.foreground);
    painter.setFont(font);
    for (const TextPiece &piece : geometry.text.pieces) {
        painter.save();
        painter.translate(piece.x, geometry.symbolSize.height() + geometry.text.baseline);
        painter.scale(scale, scale);
        painter.drawText(QPointF(-metrics.horizontalAdvance(piece.text) / 2, 0), piece.text);
        painter.restore();
    }
    painter.restore();
}

QString printableText(const QString &content)
{
    QString printable;
    printable.reserve(content.size());
    for (const char32_t codePoint : content.toUcs4()) {
        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        if (!surrogate && QChar::isPrint(codePoint))
            printable.append(QString::fromUcs4(&codePoint, 1));
        else
            printable.append(QChar(QChar::ReplacementCharacter));
    }
    return printable;
}

} // namespace Zebrant
