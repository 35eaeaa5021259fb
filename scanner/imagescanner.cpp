#include "imagescanner.h"

#include "barcodereader.h"
#include "scanresult_p.h"

namespace Zebrant {

ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats)
{
    return ScanResultPrivate::fromZXingResult(readBarcodeFromImage(image, formats), QTransform());
}

} // namespace Zebrant
