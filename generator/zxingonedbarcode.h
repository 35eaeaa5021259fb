#ifndef ZEBRANT_ZXINGONEDBARCODE_H
#define ZEBRANT_ZXINGONEDBARCODE_H

#include "abstractbarcodeprivate.h"
#include "gtin.h"

#include <ZXing/BarcodeFormat.h>

namespace Zebrant {

// The contents a linear ZXing writer is given for text: EAN and UPC digits
// completed with their check digit (a wrong one refused), Codabar between
// start and stop characters; or the reason the text gives no symbol.
ZEBRANT_AUTOTEST_EXPORT CheckedDigits linearWriterContents(ZXing::BarcodeFormat format, const QString &text);

// A linear symbology drawn by the ZXing writer as one row of modules, with
// the writer's quiet zone or, for EAN and UPC when asked, the standard ones
// (Barcode::StandardQuietZones). The contents are checked here first, so that
// a refusal carries its reason.
template <ZXing::BarcodeFormat Format>
class ZEBRANT_AUTOTEST_EXPORT ZXingOneDBarcode : public AbstractBarcodePrivate
{
public:
    ZXingOneDBarcode();

    QImage paintImage() override;
    QString humanReadableText() override;
};

extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;
extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN8>;
extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::UPCA>;
extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::UPCE>;
extern template class ZXingOneDBarcode<ZXing::BarcodeFormat::Codabar>;

using Ean13Barcode = ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;
using Ean8Barcode = ZXingOneDBarcode<ZXing::BarcodeFormat::EAN8>;
using UpcABarcode = ZXingOneDBarcode<ZXing::BarcodeFormat::UPCA>;
using UpcEBarcode = ZXingOneDBarcode<ZXing::BarcodeFormat::UPCE>;
using CodabarBarcode = ZXingOneDBarcode<ZXing::BarcodeFormat::Codabar>;

} // namespace Zebrant

#endif // ZEBRANT_ZXINGONEDBARCODE_H
