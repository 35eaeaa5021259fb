#include "format.h"
#include "scanresult.h"

namespace Zebrant {

namespace {

// Queued connections and QML look the types up by name, so they are known
// from the moment the library is loaded; the flag set also answers to the
// name callers write in C++.
void registerScannerMetaTypes()
{
    qRegisterMetaType<Format::BarcodeFormat>();
    const QMetaType flags = QMetaType::fromType<Format::BarcodeFormats>();
    flags.id();
    QMetaType::registerNormalizedTypedef("Zebrant::Format::BarcodeFormats", flags);
    qRegisterMetaType<ScanResult>();
}

Q_CONSTRUCTOR_FUNCTION(registerScannerMetaTypes)

} // namespace

} // namespace Zebrant
