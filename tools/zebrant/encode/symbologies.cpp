#include "encode/symbologies.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <iterator>

namespace ZebrantTool {

namespace {

// The most each symbology holds, in its densest form (one byte or character
// of input per encoded character). Input beyond it cannot fit, so it is
// refused before a generator sees it.
constexpr qsizetype qrMaximum = 7089;          // version 40-L, numeric mode (ISO/IEC 18004, Table 7)
constexpr qsizetype dataMatrixMaximum = 3116;  // 144x144, digits (ISO/IEC 16022, Table 7)
constexpr qsizetype aztecMaximum = 3832;       // 32 layers, digits (ISO/IEC 24778, Table 1)
constexpr qsizetype pdf417Maximum = 2710;      // 90 rows x 30 columns, numeric compaction
constexpr qsizetype ean13Maximum = 13;         // 12 digits and the check digit
constexpr qsizetype upcaMaximum = 12;          // 11 digits and the check digit
constexpr qsizetype upceMaximum = 8;           // number system, 6 digits, check digit
constexpr qsizetype ean8Maximum = 8;           // 7 digits and the check digit
constexpr qsizetype itfMaximum = 80;           // the most the ZXing writer takes
constexpr qsizetype itf14Maximum = 14;         // GTIN-14

// One-dimensional symbols have no limit of their own; theirs is the largest
// image the library draws, 8192 x 8192 pixels, at the preferred 2 pixels
// per module and 50 pixels high: 8192 * 8192 / 50 / 2 = 671088 modules.
constexpr qsizetype linearModules = qsizetype(8192) * 8192 / 50 / 2;
constexpr qsizetype code39Maximum = linearModules / 13;        // 12 modules and a gap per character
constexpr qsizetype code93Maximum = linearModules / 9;         // 9 modules per character
constexpr qsizetype code128Maximum = linearModules * 2 / 11;   // code set C: 11 modules per 2 digits
constexpr qsizetype codabarMaximum = linearModules / 10;       // at least 9 modules and a gap per character
static_assert(code39Maximum == 51622 && code93Maximum == 74565 && code128Maximum == 122016
              && codabarMaximum == 67108);

} // namespace

const Symbology symbologies[14] = {
    {"qr", Zebrant::BarcodeType::QRCode, "https://zebrant.example/demo?q=QR", nullptr, qrMaximum},
    {"datamatrix", Zebrant::BarcodeType::DataMatrix, "Zebrant Data Matrix 0123456789", nullptr, dataMatrixMaximum},
    {"aztec", Zebrant::BarcodeType::Aztec, "Zebrant Aztec: Hello, World! 12345", nullptr, aztecMaximum},
    {"code39", Zebrant::BarcodeType::Code39, "ZEBRANT-39", nullptr, code39Maximum},
    {"code93", Zebrant::BarcodeType::Code93, "Zebrant 93", nullptr, code93Maximum},
    {"code128", Zebrant::BarcodeType::Code128, "Zebrant-128 0123456789", nullptr, code128Maximum},
    {"pdf417", Zebrant::BarcodeType::PDF417, "Zebrant PDF417 sample 2026", nullptr, pdf417Maximum},
    {"ean13", Zebrant::BarcodeType::EAN13, "400638133393", "4006381333931", ean13Maximum},
    {"upca", Zebrant::BarcodeType::UPCA, "03600029145", "036000291452", upcaMaximum},
    {"upce", Zebrant::BarcodeType::UPCE, "0425261", "04252614", upceMaximum},
    {"ean8", Zebrant::BarcodeType::EAN8, "9638507", "96385074", ean8Maximum},
    {"itf", Zebrant::BarcodeType::ITF, "0123456789", nullptr, itfMaximum},
    {"itf14", Zebrant::BarcodeType::ITF, "1540014128876", "15400141288763", itf14Maximum, true},
    {"codabar", Zebrant::BarcodeType::Codabar, "A40156B", "40156", codabarMaximum},
};
static_assert(std::size(symbologies) == 14, "one row per Zebrant::BarcodeType, and ITF-14");

std::optional<Symbology> symbologyByName(const QString &name)
{
    for (const Symbology &symbology : symbologies) {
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
    default:
        return false;
    }
}

QString namesSupporting(Zebrant::Barcode::DataMode mode)
{
    QStringList names;
    for (const Symbology &symbology : symbologies) {
        if (Zebrant::Barcode::supportsDataMode(symbology.type, mode))
            names << QLatin1String(symbology.name);
    }
    if (names.size() > 1)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
    return names.join(QString());
}

} // namespace ZebrantTool
