#ifndef ZEBRANT_TOOL_MECARDJSON_H
#define ZEBRANT_TOOL_MECARDJSON_H

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace Zebrant {
class MeCard;
}

namespace ZebrantTool {

// {"header": HEADER, "fields": {KEY: VALUE or [VALUE, ...], ...}}; a key
// that appears more than once holds its values in text order.
QJsonObject meCardToJson(const Zebrant::MeCard &card);

// The JSON form of text when it is a contact card: a MECARD header (in any
// case) and at least one field. The parser takes any header word, but a
// decoded "http://..." is no contact.
std::optional<QJsonObject> meCardContactJson(const QString &text);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_MECARDJSON_H
