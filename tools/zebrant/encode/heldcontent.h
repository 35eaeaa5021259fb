#ifndef ZEBRANT_TOOL_HELDCONTENT_H
#define ZEBRANT_TOOL_HELDCONTENT_H

#include <Zebrant/barcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZebrantTool {

// What a symbol of a symbology will hold for some input, as the library's
// generators define it (Code 39 upper-cases and drops what it cannot carry,
// QR Code and Data Matrix trim white space, characters outside Latin-1 become
// '?', and so on), and the changes made to get there.
struct HeldContent
{
    QString text;          // text input
    QByteArray bytes;      // byte input
    bool isBytes = false;
    QStringList changes;   // empty when the symbol holds the input exactly

    bool isEmpty() const { return isBytes ? bytes.isEmpty() : text.isEmpty(); }
};

HeldContent heldContent(Zebrant::BarcodeType type, const QString &text);
HeldContent heldContent(Zebrant::BarcodeType type, const QByteArray &bytes);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_HELDCONTENT_H
