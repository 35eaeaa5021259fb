#ifndef ZEBRANT_TOOL_COMMANDLINE_H
#define ZEBRANT_TOOL_COMMANDLINE_H

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace ZebrantTool {

// What every command's option table says about one option; the parser,
// the help text and the completion all read it from here.
struct OptionInfo
{
    char shortName;         // 0 when the option has only a long name
    const char *longName;
    const char *valueName;  // nullptr for a switch
    const char *help;       // lines after the first are indented under it
};

// A command's description for its help text: usage lines, a paragraph, and
// the exit statuses (the option list is generated between them).
struct CommandInfo
{
    const char *name;
    const char *usage;        // "usage: zebrant encode ..." lines
    const char *description;
    const char *exitStatus;   // "exit status: 0 ..., 1 ..., 2 ..."
};

// One option as it was given, in table order; a switch has an empty value.
struct GivenOption
{
    size_t index;           // into the option table
    QString value;
};

struct ParsedArguments
{
    std::vector<GivenOption> options;
    QStringList positional;
    // How many of the last positional arguments followed "--": those are
    // never read as "-" for standard input.
    qsizetype literalCount = 0;
    bool help = false;

    bool isLiteral(qsizetype index) const { return index >= positional.size() - literalCount; }
};

// The help text: usage, description, the option table (with -h, --help
// added), the appendix when there is one, exit statuses.
QString helpText(const CommandInfo &command, const std::vector<OptionInfo> &options,
                 const QString &appendix = QString());

// Parses arguments (those after the command's name) with QCommandLineParser;
// -h and --help are added to every table. On a bad argument it prints the
// message in the tool's one style and returns nullopt.
std::optional<ParsedArguments> parseArguments(const CommandInfo &command, const std::vector<OptionInfo> &options,
                                              const QStringList &arguments);

// parseArguments as every command starts: when the arguments are bad, or
// ask for the help text (which it prints), the command is over and *status
// says how it ends; otherwise the parsed arguments come back.
std::optional<ParsedArguments> parseCommandArguments(const CommandInfo &command,
                                                     const std::vector<OptionInfo> &options,
                                                     const QStringList &arguments, int *status,
                                                     const QString &helpAppendix = QString());

// A command's option table: what the parser and the help text need, and how
// each option's value goes into the command's settings record. apply returns
// an error message, or an empty string when the value is good.
template <typename Settings>
struct Option
{
    OptionInfo info;
    QString (*apply)(Settings &settings, const QString &value);
};

template <typename Settings>
std::vector<OptionInfo> optionInfos(const std::vector<Option<Settings>> &table)
{
    std::vector<OptionInfo> infos;
    infos.reserve(table.size());
    for (const Option<Settings> &option : table)
        infos.push_back(option.info);
    return infos;
}

// Feeds every given option into settings, in table order. Returns the first
// error message, without the command's prefix.
template <typename Settings>
QString applyOptions(const std::vector<Option<Settings>> &table, const ParsedArguments &parsed, Settings &settings)
{
    for (const GivenOption &given : parsed.options) {
        const QString error = table[given.index].apply(settings, given.value);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_COMMANDLINE_H
