#include "decode/mecardjson.h"

#include <Zebrant/mecard.h>

#include <QtCore/QJsonArray>

namespace ZebrantTool {

// Fields live in their own object: a MECARD key may well be "header".
QJsonObject meCardToJson(const Zebrant::MeCard &card)
{
    QJsonObject fields;
    const QVariantMap map = card.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList values = card.values(it.key());
        if (values.size() == 1)
            fields.insert(it.key(), values.first());
        else
            fields.insert(it.key(), QJsonArray::fromStringList(values));
    }
    return QJsonObject{
        {QStringLiteral("header"), card.header()},
        {QStringLiteral("fields"), fields},
    };
}

std::optional<QJsonObject> meCardContactJson(const QString &text)
{
    // The card's header and keys are views into text, which outlives it here.
    const std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(text);
    if (!card || card->headerView().compare(QLatin1String("MECARD"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return meCardToJson(*card);
}

} // namespace ZebrantTool
