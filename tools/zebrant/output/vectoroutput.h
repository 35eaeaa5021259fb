#ifndef ZEBRANT_TOOL_VECTOROUTPUT_H
#define ZEBRANT_TOOL_VECTOROUTPUT_H

#include "layout/symbollayout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// The SVG document of a symbol: a background rectangle over the whole
// symbol (quiet zone and text band included) and one rectangle per run of
// dark modules, in the layout's physical unit.
QByteArray svgDocument(const SymbolLayout &layout);

// Write the symbol as SVG or as a one-page PDF of exactly its size, through
// writeOutput: a failure leaves any old file as it was. Return an error message, or
// an empty string on success.
QString writeSvg(const SymbolLayout &layout, const QString &path);
QString writePdf(const SymbolLayout &layout, const QString &path);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_VECTOROUTPUT_H
