/*
 * Turns a command's option table into both its parser and its help text. parseCommandArguments is
 * the full path: it runs parseArguments, which translates the table for QCommandLineParser and
 * gathers the given options by table index, then either settles how the command ends or passes the
 * result on. helpText reads the same kind of table, so an option added there is both accepted and
 * listed. The help option is not part of the tables; parsing and help text each add it themselves.
 */
#include "cli/commandline.h"

#include "commands/commands.h"
#include "output/standardoutput.h"

#include <QtCore/QCommandLineParser>

#include <algorithm>

namespace ZebrantTool {

namespace {

constexpr qsizetype widestOptionColumn = 24;

QCommandLineOption toParserOption(const OptionInfo &info)
{
    QStringList names;
    if (info.shortName)
        names << QString(QLatin1Char(info.shortName));
    names << QLatin1String(info.longName);
    if (info.valueName)
        return QCommandLineOption(names, QString(), QLatin1String(info.valueName));
    return QCommandLineOption(names);
}

QString optionColumn(const OptionInfo &option)
{
    QString column = option.shortName ? QStringLiteral("  -%1, ").arg(QLatin1Char(option.shortName))
                                      : QStringLiteral("      ");
    column += QLatin1String("--") + QLatin1String(option.longName);
    if (option.valueName)
        column += QLatin1Char(' ') + QLatin1String(option.valueName);
    return column;
}

const OptionInfo helpOption{'h', "help", nullptr, "show this help"};

// Everything after a "--" that is not itself the value of an option.
qsizetype literalCount(const QStringList &arguments, const std::vector<OptionInfo> &options)
{
    // The argument after a match is skipped below, so in "-o --" the second word is the option's
    // value and not the separator. The form --name=value does not match, as it carries its value
    // within the same argument.
    auto takesValue = [&options](const QString &argument) {
        return std::any_of(options.begin(), options.end(), [&argument](const OptionInfo &option) {
            if (!option.valueName)
                return false;
            return argument == QLatin1String("--") + QLatin1String(option.longName)
                    || (option.shortName && argument == QStringLiteral("-%1").arg(QLatin1Char(option.shortName)));
        });
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--"))
            return arguments.size() - i - 1;
        if (takesValue(arguments.at(i)))
            ++i;
    }
    return 0;
}

// QCommandLineParser's own messages are sentences ("Missing value after
// '--type'."); the tool's are lower-case phrases.
QString asPhrase(QString message)
{
    if (message.endsWith(u'.'))
        message.chop(1);
    if (!message.isEmpty())
        message[0] = message.at(0).toLower();
    return message;
}

// An unknown option takes precedence over the parser's other errors, and just the first one is
// named. The parser reports names without dashes, so they are put back: one for a single letter,
// two for a longer name.
QString parserError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return asPhrase(parser.errorText());
    const QString name = unknown.first();
    return QStringLiteral("unknown option '%1%2'").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                                       name);
}

} // namespace

QString helpText(const CommandInfo &command, const std::vector<OptionInfo> &options, const QString &appendix)
{
    std::vector<OptionInfo> all = options;
    all.push_back(helpOption);
    qsizetype width = 0;
    for (const OptionInfo &option : all)
        width = std::max(width, optionColumn(option).size());
    // The help starts two characters after the widest option, but no further right than 24: if "
    // -t, --type NAME" with its 17 characters is the widest, the width is 19.
    width = std::min(width + 2, widestOptionColumn);

    QString text = QLatin1String(command.usage) + QLatin1Char('\n');
    if (command.description && *command.description)
        text += QLatin1Char('\n') + QLatin1String(command.description) + QLatin1Char('\n');
    text += QStringLiteral("\noptions:\n");
    for (const OptionInfo &option : all) {
        const QString column = optionColumn(option);
        const QStringList lines = QString::fromUtf8(option.help).split(u'\n');
        // At least one space must separate an option from its help: at width 24 an option of 23
        // characters still shares the line, while one of 24 gets its help on the next.
        if (column.size() + 1 > width)
            text += column + QLatin1Char('\n') + QString(width, u' ') + lines.first() + QLatin1Char('\n');
        else
            text += column.leftJustified(width) + lines.first() + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(width, u' ') + lines.at(i) + QLatin1Char('\n');
    }
    if (!appendix.isEmpty())
        text += QLatin1Char('\n') + appendix;
    text += QLatin1Char('\n') + QLatin1String(command.exitStatus) + QLatin1Char('\n');
    return text;
}

std::optional<ParsedArguments> parseArguments(const CommandInfo &command, const std::vector<OptionInfo> &options,
                                              const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QList<QCommandLineOption> parserOptions;
    for (const OptionInfo &option : options)
        parserOptions << toParserOption(option);
    // Kept out of parserOptions, whose positions must match those in options for the lookup by
    // index below.
    const QCommandLineOption help = toParserOption(helpOption);
    parser.addOptions(parserOptions);
    parser.addOption(help);

    // parse takes the first string for the program's name, so without the extra one the first real
    // argument would be ignored. Unlike process, it returns on an error instead of ending the
    // program.
    if (!parser.parse(QStringList{QStringLiteral("zebrant")} + arguments)) {
        fail(UsageError, QStringLiteral("%1: %2 (see 'zebrant %1 --help')")
                                 .arg(QLatin1String(command.name), parserError(parser)));
        return std::nullopt;
    }

    ParsedArguments parsed;
    parsed.help = parser.isSet(help);
    // Walking the table instead of the command line is what gives table order. A switch given
    // twice leaves one entry; an option with a value leaves one for each value, in the order
    // given.
    for (size_t i = 0; i < options.size(); ++i) {
        const QCommandLineOption &option = parserOptions.at(qsizetype(i));
        if (!parser.isSet(option))
            continue;
        if (!options[i].valueName) {
            parsed.options.push_back({i, QString()});
            continue;
        }
        for (const QString &value : parser.values(option))
            parsed.options.push_back({i, value});
    }
    parsed.positional = parser.positionalArguments();
    // For "a -- -" one argument follows the separator, so the second of the two positional
    // arguments is literal. The cap keeps the subtraction in isLiteral from going below zero.
    parsed.literalCount = std::min(parsed.positional.size(), literalCount(arguments, options));
    return parsed;
}

std::optional<ParsedArguments> parseCommandArguments(const CommandInfo &command,
                                                     const std::vector<OptionInfo> &options,
                                                     const QStringList &arguments, int *status,
                                                     const QString &helpAppendix)
{
    std::optional<ParsedArguments> parsed = parseArguments(command, options, arguments);
    if (!parsed) {
        *status = UsageError;
        return std::nullopt;
    }
    // Reached after a successful parse, so --help next to an unknown option still ends as a usage
    // error.
    if (parsed->help) {
        writeStandardOutput(helpText(command, options, helpAppendix).toLocal8Bit());
        *status = Success;
        return std::nullopt;
    }
    return parsed;
}

} // namespace ZebrantTool
