#ifndef ZEBRANT_TOOL_IMAGEOUTPUT_H
#define ZEBRANT_TOOL_IMAGEOUTPUT_H

#include "layout/symbollayout.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace ZebrantTool {

// Writes image to path ("-" is standard output, as PNG) through writeOutput,
// so a failure leaves any old file as it was. The image format follows the
// file's extension, PNG when there is none. Returns an error message, or an
// empty string on success.
QString writeImage(const QImage &image, const QString &path);

// The image as it is saved: two opaque colours become a 1-bit image and a
// few more opaque colours an indexed one, so that PNG files stay small; a
// resolution (dots per inch, 0 for none) is recorded in the image.
QImage forSaving(const QImage &image, int dpi);

// The image centred on a page of exactly size, in background, as vector
// files centre the symbol on theirs.
QImage onPage(const QImage &image, const QSize &size, const QColor &background);

// Whether the format path asks for is one Qt writes without a plug-in.
bool isBuiltInImageFormat(const QString &path);

// The symbol image with the text band added below it in the background
// colour; the symbol's own pixels stay as they are.
QImage withTextBelow(const QImage &symbol, const TextBelow &text, const QColor &foreground,
                     const QColor &background);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_IMAGEOUTPUT_H
