#ifndef ZEBRANT_ZXINGONEDBARCODE_H
#define ZEBRANT_ZXINGONEDBARCODE_H

#include "abstractbarcodeprivate.h"

#include <ZXing/BarcodeFormat.h>

namespace Zebrant {

// A linear symbology drawn by the ZXing writer as one row of modules, with
// the writer's own quiet zone and validation.
template <ZXing::BarcodeFormat Format>
class ZEBRANT_AUTOTEST_EXPORT ZXingOneDBarcode : public AbstractBarcodePrivate
{
public:
    ZXingOneDBarcode();

    QImage paintImage() override;
};

extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;

using Ean13Barcode = ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;

} // namespace Zebrant

#endif // ZEBRANT_ZXINGONEDBARCODE_H
