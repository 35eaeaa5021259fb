/*
 * Offers static functions that read barcodes from a QImage or directly from a picture file. The
 * shorter overloads scan with thorough effort, the longer ones let the caller choose the effort
 * and pass a cancellation. File scanning first decodes the picture within a pixel budget, then
 * scans it as an image.
 */
#ifndef ZEBRANT_IMAGESCANNER_H
#define ZEBRANT_IMAGESCANNER_H

#include <Zebrant/format.h>
#include <Zebrant/scancancellation.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace Zebrant {

class ZEBRANTSCANNER_EXPORT ImageScanner
{
public:
    ImageScanner() = delete;

    enum ScanEffort : quint8 {
        Thorough,
        Plain,
    };

    static ScanResult scan(const QImage &image, Format::BarcodeFormats formats = Format::NoFormat);
    // Effort has no default here, since scan(image, formats) would otherwise be ambiguous with the
    // overload above.
    static ScanResult scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort);
    static QList<ScanResult> scanAll(const QImage &image, Format::BarcodeFormats formats = Format::NoFormat);
    static QList<ScanResult> scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort);

    static ScanResult scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort,
                           const ScanCancellation &cancellation);
    static QList<ScanResult> scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort,
                                     const ScanCancellation &cancellation);

    // The cast comes before the multiplication, so the product, 12,000,000, is computed in 64
    // bits.
    static constexpr qint64 DefaultPixelBudget = qint64(4000) * 3000;
    static QImage readImageFile(const QString &path, qint64 pixelBudget = DefaultPixelBudget,
                                QString *errorString = nullptr);
    // A picture of 8000 x 6000 read at 4000 x 3000 has its positions scaled by 2 in each
    // direction.
    static QList<ScanResult> scanFile(const QString &path, Format::BarcodeFormats formats = Format::NoFormat,
                                      ScanEffort effort = ScanEffort::Thorough,
                                      const ScanCancellation &cancellation = ScanCancellation(),
                                      QString *errorString = nullptr);
};

} // namespace Zebrant

#endif // ZEBRANT_IMAGESCANNER_H
