#ifndef ZEBRANT_TOOL_QMLGALLERY_H
#define ZEBRANT_TOOL_QMLGALLERY_H

#include <QtCore/QString>

namespace ZebrantTool {

// Draws the QML gallery (every symbology as a Barcode element) offscreen
// and writes the window to path. Needs a QGuiApplication. Returns an error
// message, or an empty string on success.
QString renderQmlGallery(const QString &path);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_QMLGALLERY_H
