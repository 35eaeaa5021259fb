#ifndef ZEBRANT_IMAGESCANNER_H
#define ZEBRANT_IMAGESCANNER_H

#include <Zebrant/format.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QList>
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
    static ScanResult scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort);
    static QList<ScanResult> scanAll(const QImage &image, Format::BarcodeFormats formats = Format::NoFormat);
    static QList<ScanResult> scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort);
};

} // namespace Zebrant

#endif // ZEBRANT_IMAGESCANNER_H
