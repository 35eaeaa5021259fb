/*
 * Turns one MECARD text from the command line into an indented JSON object. The arguments go
 * through the shared parser, the single positional text through MeCard::parse and the card through
 * meCardToJson. A step that fails ends the command with its exit status before any JSON is
 * printed.
 */
#include "cli/application.h"
#include "cli/commandline.h"
#include "commands/commands.h"
#include "decode/mecardjson.h"
#include "output/standardoutput.h"

#include <Zebrant/mecard.h>

#include <QtCore/QJsonDocument>

namespace ZebrantTool {

namespace {

const CommandInfo mecardInfo{
    "mecard",
    "usage: zebrant mecard [--] TEXT",
    "Parses TEXT as a MECARD contact text (HEADER:KEY:VALUE;KEY:VALUE;;) and\n"
    "prints it as a JSON object: \"header\" holds the header word, \"fields\"\n"
    "one member per key, a string for a single value and an array of strings\n"
    "for a key that appears more than once. '--' ends the options, for a TEXT\n"
    "that starts with '-'.\n"
    "\n"
    "'zebrant decode --json' adds the same object to codes holding a MECARD.",
    "exit status: 0 parsed, 1 not a MECARD text, 2 usage error or output that\n"
    "cannot be written",
};

} // namespace

int mecardCommand(const QStringList &arguments)
{
    const std::vector<OptionInfo> infos;
    int status = Success;
    const std::optional<ParsedArguments> parsed = parseCommandArguments(mecardInfo, infos, arguments, &status);
    if (!parsed)
        return status;
    const QStringList &texts = parsed->positional;
    if (texts.size() != 1) {
        return fail(UsageError, QStringLiteral("mecard: expected exactly one TEXT, got %1 (see 'zebrant mecard --help')")
                                    .arg(texts.size()));
    }

    // The card holds views into the text, so parsed, which owns the string, has to outlive card.
    // Any header word is accepted here, unlike in meCardContactJson.
    const std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(texts.first());
    if (!card) {
        return fail(DataError, QStringLiteral("mecard: not a MECARD text, expected HEADER:KEY:VALUE;...;: '%1'")
                                   .arg(texts.first()));
    }
    // Indented JSON ends with a newline, which trimmed() takes off before the text goes to
    // printLine.
    const QByteArray json = QJsonDocument(meCardToJson(*card)).toJson(QJsonDocument::Indented);
    printLine(QString::fromUtf8(json).trimmed());
    return Success;
}

} // namespace ZebrantTool
