#ifndef ZEBRANT_TOOL_IMAGEOUTPUT_H
#define ZEBRANT_TOOL_IMAGEOUTPUT_H

#include "symbollayout.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace ZebrantTool {

// Writes image to path ("-" is standard output, as PNG). The image format
// follows the file's extension, PNG when there is none. A file is written to
// a temporary name in the target folder and renamed when complete, so a
// failure never leaves a partial file behind. Returns an error message, or an
// empty string on success.
QString writeImage(const QImage &image, const QString &path);

// The symbol image with the text band added below it in the background
// colour; the symbol's own pixels stay as they are.
QImage withTextBelow(const QImage &symbol, const TextBelow &text, const QColor &foreground,
                     const QColor &background);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_IMAGEOUTPUT_H
