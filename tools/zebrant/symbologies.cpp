/*
 * Holds the table of symbologies and answers questions about it: lookup by name, whether the
 * library can create a type, and whether a type is 2-D. The last two take only the type and never
 * read the table.
 */
#include "symbologies.h"

namespace ZebrantTool {

// Only ean13 fills the fourth value: its 12-digit sample plus the check digit. The weighted digit
// sum is 89, so 1 completes it to 90.
const Symbology symbologies[8] = {
    {"qr", Zebrant::BarcodeType::QRCode, "https://zebrant.example/demo?q=QR", nullptr},
    {"datamatrix", Zebrant::BarcodeType::DataMatrix, "Zebrant Data Matrix 0123456789", nullptr},
    {"aztec", Zebrant::BarcodeType::Aztec, "Zebrant Aztec: Hello, World! 12345", nullptr},
    {"code39", Zebrant::BarcodeType::Code39, "ZEBRANT-39", nullptr},
    {"code93", Zebrant::BarcodeType::Code93, "Zebrant 93", nullptr},
    {"code128", Zebrant::BarcodeType::Code128, "Zebrant-128 0123456789", nullptr},
    {"pdf417", Zebrant::BarcodeType::PDF417, "Zebrant PDF417 sample 2026", nullptr},
    {"ean13", Zebrant::BarcodeType::EAN13, "400638133393", "4006381333931"},
};

std::optional<Symbology> symbologyByName(const QString &name)
{
    for (const Symbology &symbology : symbologies) {
        // The whole name must match, in either case: "QR" finds qr, "ean" finds nothing.
        if (name.compare(QLatin1String(symbology.name), Qt::CaseInsensitive) == 0)
            return symbology;
    }
    return std::nullopt;
}

bool isAvailable(Zebrant::BarcodeType type)
{
    return Zebrant::Barcode::create(type).has_value();
}

bool isTwoDimensional(Zebrant::BarcodeType type)
{
    switch (type) {
    case Zebrant::BarcodeType::QRCode:
    case Zebrant::BarcodeType::DataMatrix:
    case Zebrant::BarcodeType::Aztec:
    case Zebrant::BarcodeType::PDF417:
        return true;
    // A type missing from the cases above counts as 1-D, so a new 2-D type needs its own case.
    default:
        return false;
    }
}

} // namespace ZebrantTool
