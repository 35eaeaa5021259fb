#ifndef ZEBRANT_DATAMATRIXBARCODE_H
#define ZEBRANT_DATAMATRIXBARCODE_H

#include "abstractbarcodeprivate.h"

#include <optional>

namespace Zebrant {

// Data Matrix through libdmtx, which picks a square symbol size (unless the
// caller fixes one) and renders it into its own pixel buffer. GS1 data
// begins with FNC1 and has FNC1 as its separator.
class ZEBRANT_AUTOTEST_EXPORT DataMatrixBarcode : public AbstractBarcodePrivate
{
public:
    DataMatrixBarcode();

    QImage paintImage() override;
    bool supportsDataMode(Barcode::DataMode mode) const override;

private:
    std::optional<QByteArray> encoderInput();
    QString encodingFailure(const QByteArray &input) const;
};

} // namespace Zebrant

#endif // ZEBRANT_DATAMATRIXBARCODE_H
