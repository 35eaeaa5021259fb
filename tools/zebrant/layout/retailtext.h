#ifndef ZEBRANT_TOOL_RETAILTEXT_H
#define ZEBRANT_TOOL_RETAILTEXT_H

#include <Zebrant/barcode.h>

#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>
#include <vector>

namespace ZebrantTool {

// A group of digits printed under (or beside) the bars, centred on a module
// position.
struct DigitGroup
{
    QString digits;
    qreal centre = 0;  // in modules from the left edge of the module row
};

// A run of modules whose bars reach down into the text band.
struct LongBars
{
    int start = 0;     // first module
    int modules = 0;
};

// The human-readable layout of EAN-13, UPC-A, EAN-8 and UPC-E as GS1 prints
// it: digit groups between the guard bars, which are longer than the others,
// and the first (and for UPC the last) digit outside the bars.
struct RetailText
{
    std::vector<DigitGroup> groups;
    std::vector<LongBars> longBars;
    int widestGroup = 0;  // digits in the longest group
    qreal groupModules = 0;  // modules the longest group may take
};

// The layout for digits (as Barcode::humanReadableText() gives them) of a
// symbol whose one-row module image is row; nothing for other symbologies.
std::optional<RetailText> retailText(Zebrant::BarcodeType type, const QString &digits, const QImage &row);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_RETAILTEXT_H
