#ifndef ZEBRANT_TOOL_ENCODEJOB_H
#define ZEBRANT_TOOL_ENCODEJOB_H

#include "commands/commands.h"
#include "layout/symbollayout.h"

#include <Zebrant/barcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace ZebrantTool {

// The drawing options of `zebrant encode`, shared by every symbol of a batch.
struct EncodeOptions
{
    std::optional<QSizeF> size;  // --size, in sizeUnit
    LengthUnit sizeUnit = LengthUnit::Pixel;
    int scale = 0;               // --scale, pixels per module
    qreal moduleSize = 0;        // --module-size, millimetres per module
    std::optional<qreal> height; // --height: of the bars of a 1-D symbol, in heightUnit
    LengthUnit heightUnit = LengthUnit::Pixel;
    bool standardHeight = false; // --height standard: the GS1 height of the symbology
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    bool textBelow = false;
    int dpi = 0;                 // --dpi: pixels per inch of raster output, and its recorded resolution
    int margin = 0;              // --margin: modules of background around the quiet zone
    bool gs1 = false;            // --gs1: the content is a GS1 element string
    bool digitalLink = false;    // --digital-link: the content's GS1 data become a Digital Link URI
    QString resolver;            // --resolver: the Digital Link's domain (empty: GS1's own)
    std::optional<Zebrant::Barcode::ErrorCorrection> qrLevel;  // --ecc L|M|Q|H
    int aztecPercent = 0;        // --ecc PERCENT
    int qrVersion = 0;           // --qr-version
    QSize dataMatrixSize;        // --dm-size, columns by rows
    // A batch row passes over the options its symbology has no use for; a
    // single symbol refuses them.
    bool ignoreInapplicable = false;
};

// One symbol to write.
struct EncodeJob
{
    QString type;
    QString text;
    QByteArray bytes;       // used instead of text when isBytes is set
    bool isBytes = false;
    QString output;         // the extension picks the format; "-" is PNG on standard output
};

struct EncodeOutcome
{
    ExitStatus status = Success;
    QString message;        // why it failed, without the command's prefix
    QString warning;        // what the symbol holds when that differs from the input
    QString note;           // what was written when it differs from what was asked
};

enum class OutputKind { Raster, Svg, Pdf };

// The output format a file name asks for: .svg and .pdf are vector files,
// anything else (and "-") an image.
OutputKind outputKind(const QString &path);

// Whether type names a symbology this build can draw.
EncodeOutcome checkType(const QString &type);

// Encodes and writes one symbol. Re-entrant: batches call it from several
// threads at once.
EncodeOutcome encodeSymbol(const EncodeJob &job, const EncodeOptions &options);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_ENCODEJOB_H
