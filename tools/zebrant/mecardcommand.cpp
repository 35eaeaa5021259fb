#include "commands.h"

#include <Zebrant/mecard.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdio>

namespace ZebrantTool {

namespace {

constexpr const char mecardUsage[] =
    "usage: zebrant mecard [--] TEXT\n"
    "\n"
    "Parses TEXT as a MECARD contact text (HEADER:KEY:VALUE;KEY:VALUE;;) and\n"
    "prints it as a JSON object: \"header\" holds the header word, \"fields\"\n"
    "one member per key, a string for a single value and an array of strings\n"
    "for a key that appears more than once.\n"
    "\n"
    "Use -- before a TEXT that starts with '-'.\n"
    "\n"
    "exit status: 0 parsed, 1 not a MECARD text, 2 usage error\n";

// Fields live in their own object: a MECARD key may well be "header".
QJsonObject toJson(const Zebrant::MeCard &card)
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

} // namespace

int mecardCommand(const QStringList &arguments)
{
    QStringList texts;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            std::fputs(mecardUsage, stdout);
            return Success;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(u'-')) {
            return fail(UsageError, QStringLiteral("mecard: unknown option '%1' (see 'zebrant mecard --help')")
                                        .arg(argument));
        } else {
            texts.append(argument);
        }
    }
    if (texts.size() != 1) {
        return fail(UsageError, QStringLiteral("mecard: expected exactly one TEXT, got %1 (see 'zebrant mecard --help')")
                                    .arg(texts.size()));
    }

    const std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(texts.first());
    if (!card) {
        return fail(DataError, QStringLiteral("mecard: not a MECARD text, expected HEADER:KEY:VALUE;...;: '%1'")
                                   .arg(texts.first()));
    }
    const QByteArray json = QJsonDocument(toJson(*card)).toJson(QJsonDocument::Indented);
    printLine(QString::fromUtf8(json).trimmed());
    return Success;
}

} // namespace ZebrantTool
