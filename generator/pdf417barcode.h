#ifndef ZEBRANT_PDF417BARCODE_H
#define ZEBRANT_PDF417BARCODE_H

#include "abstractbarcodeprivate.h"

namespace Zebrant {

// PDF417 through the ZXing writer, with its groups of six bytes packed here
// (pdf417bytegroups.h). Its rows are several modules high, so it is preferred
// at half the scale of the other two-dimensional symbologies.
class ZEBRANT_AUTOTEST_EXPORT Pdf417Barcode : public AbstractBarcodePrivate
{
public:
    Pdf417Barcode();

    QImage paintImage() override;
    QSizeF preferredSize(qreal devicePixelRatio) const override;
};

} // namespace Zebrant

#endif // ZEBRANT_PDF417BARCODE_H
