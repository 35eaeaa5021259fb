#ifndef ZEBRANT_TOOL_FORMATNAMES_H
#define ZEBRANT_TOOL_FORMATNAMES_H

#include <Zebrant/format.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace ZebrantTool {

// The short name of a scannable format on the command line ("qr", "ean13").
QString formatName(Zebrant::Format::BarcodeFormat format);

// Accepts the short name or the enumerator's name, in any case.
std::optional<Zebrant::Format::BarcodeFormat> formatFromName(const QString &name);

QStringList formatNames();

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_FORMATNAMES_H
