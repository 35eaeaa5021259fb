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

/*!
    \namespace Zebrant::Format
    \brief The barcode formats the scanning library can read, as one-bit flags.

    The namespace carries Qt meta-object information, so the enumeration and
    the flag set reach QML (as the \c Format type of velmar.zebrant.scanner)
    and travel through queued connections under the names
    "Zebrant::Format::BarcodeFormat" and "Zebrant::Format::BarcodeFormats".
*/

/*!
    \enum Format::BarcodeFormat
    \brief One barcode format, a single bit, so that formats combine into
    BarcodeFormats.

    The reading side knows more formats than the generation side draws (see
    BarcodeType). The values are stable.
*/

/*!
    \var Format::NoFormat
    No format: as a filter, the empty set, which means every format; as a result, no barcode was found.
*/

/*!
    \var Format::Aztec
    Aztec Code.
*/

/*!
    \var Format::Codabar
    Codabar (NW-7), used by libraries, blood banks and parcel services.
*/

/*!
    \var Format::Code39
    Code 39.
*/

/*!
    \var Format::Code93
    Code 93.
*/

/*!
    \var Format::Code128
    Code 128, also GS1-128.
*/

/*!
    \var Format::DataBar
    GS1 DataBar (RSS-14), omnidirectional.
*/

/*!
    \var Format::DataBarExpanded
    GS1 DataBar Expanded.
*/

/*!
    \var Format::DataMatrix
    Data Matrix ECC 200.
*/

/*!
    \var Format::EAN8
    EAN-8.
*/

/*!
    \var Format::EAN13
    EAN-13.
*/

/*!
    \var Format::ITF
    Interleaved 2 of 5 (ITF, ITF-14).
*/

/*!
    \var Format::MaxiCode
    MaxiCode, the parcel code of UPS.
*/

/*!
    \var Format::PDF417
    PDF417.
*/

/*!
    \var Format::QRCode
    QR Code and Micro QR Code.
*/

/*!
    \var Format::UPCA
    UPC-A.
*/

/*!
    \var Format::UPCE
    UPC-E.
*/

/*!
    \typedef Format::BarcodeFormats
    \brief A set of BarcodeFormat flags, as QFlags.

    Scanners take such a set to restrict what they look for; an empty set
    (NoFormat) means every format.
*/

} // namespace Zebrant
