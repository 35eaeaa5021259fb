#ifndef ZEBRANT_SYMBOLPAINTER_H
#define ZEBRANT_SYMBOLPAINTER_H

#include "barcode.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Zebrant {

class AbstractBarcodePrivate;

// A group of characters under the bars, centred at x (in modules from the
// symbol's left edge).
struct TextPiece
{
    QString text;
    qreal x = 0;
};

// The human-readable text under a linear symbol, measured for modules one
// unit wide: every length scales with the module width.
struct TextBand
{
    std::vector<TextPiece> pieces;
    qreal fontSize = 0;  // pixel size of the font
    qreal baseline = 0;  // from the bars' lower edge
    qreal height = 0;    // of the whole band
    // EAN and UPC: the bars that reach into the band, in modules, and how far.
    QList<Barcode::HumanReadableLayout::Bars> longBars;
    qreal longBarHeight = 0;
    // How far the text reaches beyond the symbol's left and right edges: a
    // digit printed beside the bars of a symbol with compact quiet zones.
    qreal overhangLeft = 0;
    qreal overhangRight = 0;
};

// Where paint() puts everything, in the painter's units.
struct SymbolGeometry
{
    QPointF origin;       // top left of the symbol, quiet zone included
    qreal moduleWidth = 0;
    qreal rowHeight = 0;  // of one row of the module image
    QSizeF symbolSize;    // bars (or matrix) and quiet zone, without text
    TextBand text;        // scaled to moduleWidth; empty without text

    // What is drawn: the symbol, its text below and beside it.
    QSizeF drawnSize() const;
};

// See Barcode::humanReadableLayout().
Barcode::HumanReadableLayout humanReadableLayoutOf(AbstractBarcodePrivate &barcode);

// The text band of the barcode's symbol at one unit per module: EAN and
// UPC in their digit groups with long guard bars, every other linear
// symbology its human-readable text centred.
TextBand textBandFor(AbstractBarcodePrivate &barcode);

// The symbol laid out at the given module width, with the bar height in
// modules (0: 25 modules) for linear symbols.
SymbolGeometry geometryAt(AbstractBarcodePrivate &barcode, qreal moduleWidth, bool withText);

// The symbol laid out in rect: see Barcode::paint(). Nothing when it does
// not fit.
std::optional<SymbolGeometry> geometryIn(AbstractBarcodePrivate &barcode, const QRectF &rect, bool withText);

// Fills rect with the background and draws the symbol as laid out.
void paintSymbol(QPainter &painter, const AbstractBarcodePrivate &barcode, const QRectF &rect,
                 const SymbolGeometry &geometry);

// The content as it can be printed: characters without a glyph (controls,
// unpaired surrogates) become U+FFFD.
QString printableText(const QString &content);

} // namespace Zebrant

#endif // ZEBRANT_SYMBOLPAINTER_H
