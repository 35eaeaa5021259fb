/*
 * Maps between barcode formats and their command-line names in both directions. One constant table
 * serves all three functions, so a name that is printed can also be read back, and the listing
 * follows the table's order.
 */
#include "decode/formatnames.h"

#include <QtCore/QMetaEnum>

#include <iterator>

namespace ZebrantTool {

namespace {

using Zebrant::Format::BarcodeFormat;

struct NamedFormat
{
    BarcodeFormat format;
    const char *name;
};

constexpr NamedFormat namedFormats[] = {
    {Zebrant::Format::Aztec, "aztec"},
    {Zebrant::Format::Codabar, "codabar"},
    {Zebrant::Format::Code39, "code39"},
    {Zebrant::Format::Code93, "code93"},
    {Zebrant::Format::Code128, "code128"},
    {Zebrant::Format::DataBar, "databar"},
    {Zebrant::Format::DataBarExpanded, "databar-expanded"},
    {Zebrant::Format::DataMatrix, "datamatrix"},
    {Zebrant::Format::EAN8, "ean8"},
    {Zebrant::Format::EAN13, "ean13"},
    {Zebrant::Format::ITF, "itf"},
    {Zebrant::Format::MaxiCode, "maxicode"},
    {Zebrant::Format::PDF417, "pdf417"},
    {Zebrant::Format::QRCode, "qr"},
    {Zebrant::Format::UPCA, "upca"},
    {Zebrant::Format::UPCE, "upce"},
};
// Counts rows only, so a new scannable format needs both its row and a higher number here.
static_assert(std::size(namedFormats) == 16, "every scannable format except NoFormat");

} // namespace

QString formatName(BarcodeFormat format)
{
    for (const NamedFormat &named : namedFormats) {
        if (named.format == format)
            return QString::fromLatin1(named.name);
    }
    // NoFormat and combinations of several flags equal no row and end up here.
    return QStringLiteral("unknown");
}

std::optional<BarcodeFormat> formatFromName(const QString &name)
{
    const QMetaEnum enumerator = QMetaEnum::fromType<BarcodeFormat>();
    for (const NamedFormat &named : namedFormats) {
        // "qr" and "QR" match by the short name, "qrcode" by the enumerator's key; all three give
        // QRCode.
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(enumerator.valueToKey(named.format)), Qt::CaseInsensitive) == 0)
            return named.format;
    }
    return std::nullopt;
}

QStringList formatNames()
{
    QStringList names;
    for (const NamedFormat &named : namedFormats)
        names << QString::fromLatin1(named.name);
    return names;
}

} // namespace ZebrantTool
