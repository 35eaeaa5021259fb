#ifndef ZEBRANT_TOOL_SYMBOLOGIES_H
#define ZEBRANT_TOOL_SYMBOLOGIES_H

#include <Zebrant/barcode.h>

#include <QtCore/QString>

#include <optional>

namespace ZebrantTool {

struct Symbology
{
    const char *name;           // as typed on the command line
    Zebrant::BarcodeType type;
    const char *sample;         // content the demo encodes
    const char *sampleDecoded;  // what a reader returns for it (EAN-13 adds its check digit)
    qsizetype maximumInput;     // characters or bytes the largest symbol can hold at best
    bool bearerBars = false;    // ITF-14: ITF with a GTIN-14 between bearer bars
};

extern const Symbology symbologies[14];

std::optional<Symbology> symbologyByName(const QString &name);
bool isAvailable(Zebrant::BarcodeType type);
bool isTwoDimensional(Zebrant::BarcodeType type);

// The names of the symbologies that can carry data of mode, for messages:
// "code128 or datamatrix".
QString namesSupporting(Zebrant::Barcode::DataMode mode);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_SYMBOLOGIES_H
