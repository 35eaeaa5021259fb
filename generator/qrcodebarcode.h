#ifndef ZEBRANT_QRCODEBARCODE_H
#define ZEBRANT_QRCODEBARCODE_H

#include "abstractbarcodeprivate.h"

namespace Zebrant {

// QR Code through libqrencode, which picks modes and mask, and the version
// unless the caller fixes it.
class ZEBRANT_AUTOTEST_EXPORT QRCodeBarcode : public AbstractBarcodePrivate
{
public:
    QRCodeBarcode();

    QImage paintImage() override;
    bool supportsDataMode(Barcode::DataMode mode) const override;

    // Whether bytes may take libqrencode's zero-terminated string path: every
    // byte is printable ASCII, a white-space control (tab to carriage return)
    // or at least 0x80.
    static bool isTextLike(const QByteArray &bytes);
};

} // namespace Zebrant

#endif // ZEBRANT_QRCODEBARCODE_H
