#ifndef ZEBRANT_TOOL_SYMBOLLAYOUT_H
#define ZEBRANT_TOOL_SYMBOLLAYOUT_H

#include <Zebrant/barcode.h>

#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <vector>

namespace ZebrantTool {

enum class LengthUnit {
    Pixel,       // a CSS pixel in vector output, 1/96 inch
    Millimetre,
};

// A group of characters centred at x, in the output's unit from the
// symbol's left edge.
struct TextPiece
{
    QString text;
    qreal x = 0;
};

// Room below a one-dimensional symbol for its human-readable text, in the
// output's unit. The text is centred; baseline is measured from the symbol's
// lower edge.
struct TextBelow
{
    QString text;
    qreal fontSize = 0;  // pixel size of the font, in the output's unit
    qreal baseline = 0;
    qreal height = 0;    // of the whole band under the symbol
    // EAN and UPC: the digit groups, drawn instead of text centred, and the
    // bars that reach into the band (y from the symbol's lower edge).
    std::vector<TextPiece> pieces;
    std::vector<QRectF> longBars;
};

// The font the human-readable text is set in, at the given pixel size.
QFont textFont(int pixelSize);

// The text band for text under a symbol whose modules are moduleWidth wide.
// The font is eight modules high and shrinks when the text would be wider
// than the symbol. Pixel output gets whole pixels.
TextBelow layoutTextBelow(const QString &text, qreal moduleWidth, qreal symbolWidth, bool wholePixels);

// The text band of an EAN or UPC symbol: digit groups set in one font, as
// large as the widest group allows and at most eight modules high, with the
// guard bars five modules longer.
TextBelow layoutRetailText(const Zebrant::Barcode::HumanReadableLayout &retail, qreal moduleWidth, bool wholePixels);

// The content as it can be printed: characters without a glyph (controls,
// unpaired surrogates) become U+FFFD.
QString printableText(const QString &content);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_SYMBOLLAYOUT_H
