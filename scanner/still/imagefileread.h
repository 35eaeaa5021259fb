#ifndef ZEBRANT_IMAGEFILEREAD_H
#define ZEBRANT_IMAGEFILEREAD_H

// A picture file read for scanning: upright by its EXIF orientation and
// scaled down to a budget of pixels while it is decoded.

#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Zebrant {

struct ImageFileRead
{
    QImage image;     // null when the file cannot be read
    QSize uprightSize; // the picture's own size, turned upright
    QString errorString;
};

// Pictures whose format cannot decode scaled are decoded whole first, up to
// this many pixels (8192 x 8192, the most the reader reads at full size).
constexpr qint64 wholeDecodePixelLimit = qint64(8192) * 8192;

ZEBRANTSCANNER_AUTOTEST_EXPORT ImageFileRead readImageFile(const QString &path, qint64 pixelBudget);
ZEBRANTSCANNER_AUTOTEST_EXPORT ImageFileRead readImageFile(QIODevice *device, qint64 pixelBudget);

} // namespace Zebrant

#endif // ZEBRANT_IMAGEFILEREAD_H
