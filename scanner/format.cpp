#include "format.h"

#include "scanresult.h"

#include <Zebrant/barcode.h>

#include <QtGui/QPolygon>

#include <iterator>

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
    // QML reads a result's position and outline as lists of points, which
    // is what the properties are; C++ asks for the polygons the getters give.
    if (!QMetaType::hasRegisteredConverterFunction<QList<QPoint>, QPolygon>())
        QMetaType::registerConverter<QList<QPoint>, QPolygon>([](const QList<QPoint> &points) { return QPolygon(points); });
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

namespace Format {

namespace {

struct FormatName
{
    BarcodeFormat format;
    const char *name;
};

// As the symbologies' standards write them.
constexpr FormatName formatNames[] = {
    {Aztec, "Aztec"},
    {Codabar, "Codabar"},
    {Code39, "Code 39"},
    {Code93, "Code 93"},
    {Code128, "Code 128"},
    {DataBar, "DataBar"},
    {DataBarExpanded, "DataBar Expanded"},
    {DataMatrix, "Data Matrix"},
    {EAN8, "EAN-8"},
    {EAN13, "EAN-13"},
    {ITF, "ITF"},
    {MaxiCode, "MaxiCode"},
    {PDF417, "PDF417"},
    {QRCode, "QR Code"},
    {UPCA, "UPC-A"},
    {UPCE, "UPC-E"},
};
static_assert(std::size(formatNames) == 16, "every format but NoFormat");

struct GeneratedFormat
{
    BarcodeType type;
    BarcodeFormat format;
};

// Every symbology the generator draws; DataBar and MaxiCode are read only.
constexpr GeneratedFormat generatedFormats[] = {
    {BarcodeType::QRCode, QRCode},
    {BarcodeType::DataMatrix, DataMatrix},
    {BarcodeType::Aztec, Aztec},
    {BarcodeType::Code39, Code39},
    {BarcodeType::Code93, Code93},
    {BarcodeType::Code128, Code128},
    {BarcodeType::PDF417, PDF417},
    {BarcodeType::EAN13, EAN13},
    {BarcodeType::UPCA, UPCA},
    {BarcodeType::UPCE, UPCE},
    {BarcodeType::EAN8, EAN8},
    {BarcodeType::ITF, ITF},
    {BarcodeType::Codabar, Codabar},
};
static_assert(std::size(generatedFormats) == 13, "every BarcodeType");

} // namespace

/*!
    \fn QString Zebrant::Format::displayName(Zebrant::Format::BarcodeFormat format)

    Returns the name of \a format as people write it ("QR Code", "EAN-13",
    "Data Matrix"), for showing to users; an empty string for NoFormat and
    for a value that is not a single format. ScanResult::formatName gives the
    same for a result, also in QML.
*/
QString displayName(BarcodeFormat format)
{
    for (const FormatName &named : formatNames) {
        if (named.format == format)
            return QString::fromLatin1(named.name);
    }
    return QString();
}

/*!
    \fn Zebrant::Format::BarcodeFormat Zebrant::Format::fromBarcodeType(Zebrant::BarcodeType type)

    Returns the format a symbol that Zebrant::Barcode draws as \a type is
    scanned as, for instance QRCode for BarcodeType::QRCode; NoFormat for a
    value that is not a BarcodeType. A GS1-128 or GS1 DataMatrix symbol is
    scanned as Code128 or DataMatrix.

    \sa toBarcodeType()
*/
BarcodeFormat fromBarcodeType(BarcodeType type)
{
    for (const GeneratedFormat &generated : generatedFormats) {
        if (generated.type == type)
            return generated.format;
    }
    return NoFormat;
}

/*!
    \fn std::optional<Zebrant::BarcodeType> Zebrant::Format::toBarcodeType(Zebrant::Format::BarcodeFormat format)

    Returns the Zebrant::Barcode type that draws a symbol of \a format, so
    that a scanned code can be drawn again; no value for DataBar,
    DataBarExpanded, MaxiCode (which the generator does not draw), NoFormat
    and a value that is not a single format.

    \sa fromBarcodeType()
*/
std::optional<BarcodeType> toBarcodeType(BarcodeFormat format)
{
    for (const GeneratedFormat &generated : generatedFormats) {
        if (generated.format == format)
            return generated.type;
    }
    return std::nullopt;
}

} // namespace Format

/*!
    \typedef Format::BarcodeFormats
    \brief A set of BarcodeFormat flags, as QFlags.

    Scanners take such a set to restrict what they look for; an empty set
    (NoFormat) means every format.
*/

} // namespace Zebrant
