#ifndef ZEBRANT_TOOL_VECTOROUTPUT_H
#define ZEBRANT_TOOL_VECTOROUTPUT_H

#include "layout/symbollayout.h"

#include <Zebrant/barcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace ZebrantTool {

// A vector page: its size in its unit, and where on it the barcode draws
// its symbol (Barcode::paint) and text. The rest of the page is background.
struct VectorPage
{
    QSizeF size;
    LengthUnit unit = LengthUnit::Pixel;
    QRectF symbol;
    Zebrant::Barcode::TextPlacement text = Zebrant::Barcode::NoText;
};

// The SVG document of the page: one rectangle per run of dark modules, in
// the page's unit.
QByteArray svgDocument(const Zebrant::Barcode &barcode, const VectorPage &page);

// Write the page as SVG or as a one-page PDF of exactly its size, through
// writeOutput: a failure leaves any old file as it was. Return an error
// message, or an empty string on success.
QString writeSvg(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path);
QString writePdf(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_VECTOROUTPUT_H
