#ifndef ZEBRANT_TOOL_IMAGEOUTPUT_H
#define ZEBRANT_TOOL_IMAGEOUTPUT_H

#include <QtCore/QString>
#include <QtGui/QImage>

namespace ZebrantTool {

// Writes image to path ("-" is standard output, as PNG). The image format
// follows the file's extension, PNG when there is none. A file is written to
// a temporary name in the target folder and renamed when complete, so a
// failure never leaves a partial file behind. Returns an error message, or an
// empty string on success.
QString writeImage(const QImage &image, const QString &path);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_IMAGEOUTPUT_H
