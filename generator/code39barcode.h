#ifndef ZEBRANT_CODE39BARCODE_H
#define ZEBRANT_CODE39BARCODE_H

#include "abstractbarcodeprivate.h"

namespace Zebrant {

// Plain Code 39: 43 data characters between '*' start and stop characters,
// no check character, wide elements twice as wide as narrow ones.
class ZEBRANT_AUTOTEST_EXPORT Code39Barcode : public AbstractBarcodePrivate
{
public:
    Code39Barcode();

    QImage paintImage() override;
    QString humanReadableText() override;
};

} // namespace Zebrant

#endif // ZEBRANT_CODE39BARCODE_H
