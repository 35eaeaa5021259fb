/*
 * Parses one MECARD text from the command line and prints it as indented JSON. The arguments are
 * first sorted into options and texts, and parsing starts only when exactly one text is left. Bad
 * arguments end in UsageError and a text that does not parse in DataError, both with a message
 * from fail().
 */
#include "commands.h"
#include "mecardjson.h"

#include <Zebrant/mecard.h>

#include <QtCore/QJsonDocument>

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
    "'zebrant decode --json' adds the same object to codes holding a MECARD.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n"
    "  --           ends the options, for a TEXT that starts with '-'\n"
    "\n"
    "exit status: 0 parsed, 1 not a MECARD text, 2 usage error\n";

} // namespace

int mecardCommand(const QStringList &arguments)
{
    QStringList texts;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Only the first "--" ends the options; a second one is taken as a text.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            // Arguments are handled in order, so help wins over a wrong option after it, but not
            // over one before it.
            std::fputs(mecardUsage, stdout);
            return Success;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(u'-')) {
            // A lone "-" does not get here: the size check lets it through as a text.
            return fail(UsageError, QStringLiteral("mecard: unknown option '%1' (see 'zebrant mecard --help')")
                                        .arg(argument));
        } else {
            texts.append(argument);
        }
    }
    // An unquoted text that the shell split at its spaces arrives as several and is refused, not
    // joined.
    if (texts.size() != 1) {
        return fail(UsageError, QStringLiteral("mecard: expected exactly one TEXT, got %1 (see 'zebrant mecard --help')")
                                    .arg(texts.size()));
    }

    const std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(texts.first());
    if (!card) {
        return fail(DataError, QStringLiteral("mecard: not a MECARD text, expected HEADER:KEY:VALUE;...;: '%1'")
                                   .arg(texts.first()));
    }
    const QByteArray json = QJsonDocument(meCardToJson(*card)).toJson(QJsonDocument::Indented);
    // Indented JSON ends in a newline and printLine() adds another, so trimming leaves just one.
    printLine(QString::fromUtf8(json).trimmed());
    return Success;
}

} // namespace ZebrantTool
