/*
 * Names the barcode formats as one-bit flags known to Qt's meta-object system, and converts
 * between a single format and the generator's BarcodeType. A set of flags restricts what is
 * scanned.
 */
#ifndef ZEBRANT_FORMAT_H
#define ZEBRANT_FORMAT_H

#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QFlags>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Zebrant {

// Declared in full by <Zebrant/barcode.h>, which scanning does not need.
enum BarcodeType : int;

namespace Format {

Q_NAMESPACE_EXPORT(ZEBRANTSCANNER_EXPORT)

enum BarcodeFormat {
    NoFormat = 0x0000,
    Aztec = 0x0001,
    Codabar = 0x0002,
    Code39 = 0x0004,
    Code93 = 0x0008,
    Code128 = 0x0010,
    DataBar = 0x0020,
    DataBarExpanded = 0x0040,
    DataMatrix = 0x0080,
    EAN8 = 0x0100,
    EAN13 = 0x0200,
    ITF = 0x0400,
    MaxiCode = 0x0800,
    PDF417 = 0x1000,
    QRCode = 0x2000,
    UPCA = 0x4000,
    UPCE = 0x8000,
};
Q_ENUM_NS(BarcodeFormat)

Q_DECLARE_FLAGS(BarcodeFormats, BarcodeFormat)
Q_FLAG_NS(BarcodeFormats)

ZEBRANTSCANNER_EXPORT QString displayName(BarcodeFormat format);
ZEBRANTSCANNER_EXPORT BarcodeFormat fromBarcodeType(BarcodeType type);
// Optional because some formats, such as MaxiCode, are only read and have no type to give back.
ZEBRANTSCANNER_EXPORT std::optional<BarcodeType> toBarcodeType(BarcodeFormat format);

} // namespace Format
} // namespace Zebrant

// Makes | on two enumerators yield a BarcodeFormats instead of an int: QRCode | EAN13 holds
// 0x2200.
Q_DECLARE_OPERATORS_FOR_FLAGS(Zebrant::Format::BarcodeFormats)

#endif // ZEBRANT_FORMAT_H
