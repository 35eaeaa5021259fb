#ifndef ZEBRANT_DATAMATRIXBARCODE_H
#define ZEBRANT_DATAMATRIXBARCODE_H

#include "abstractbarcodeprivate.h"

namespace Zebrant {

// Data Matrix through libdmtx, which picks a square symbol size and renders
// it into its own pixel buffer.
class ZEBRANT_AUTOTEST_EXPORT DataMatrixBarcode : public AbstractBarcodePrivate
{
public:
    DataMatrixBarcode();

    QImage paintImage() override;
};

} // namespace Zebrant

#endif // ZEBRANT_DATAMATRIXBARCODE_H
