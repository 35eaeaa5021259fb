/*
 * Holds the tool's help, man page and bash completion to one another. The help text is the
 * reference: options are picked out of it and looked for in the man page, while completion runs in
 * a real bash that loads the completion file and is given the tool's path. That file and the man
 * page are read from the source directory, whose path the build supplies as a macro, as it does
 * the tool's. Where groff or bash is not installed, the tests that need it are skipped.
 */
#include "toolrunner.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

const QString toolSourceDir = QStringLiteral(ZEBRANT_TOOL_SOURCE_DIR);

// The options a help text lists: the dashed words on its option lines.
QStringList listedOptions(const QByteArray &help)
{
    // Only indented lines that start with a dash count, so options named in the running text are
    // left out.
    static const QRegularExpression optionLine(QStringLiteral("^\\s+-"));
    // A line starting with -t, --type yields both -t and --type; a number such as -1 does not
    // match.
    static const QRegularExpression option(QStringLiteral("--?[a-z][a-z-]*"));
    QStringList options;
    for (const QString &line : QString::fromLocal8Bit(help).split(u'\n')) {
        if (!optionLine.match(line).hasMatch())
            continue;
        for (const QRegularExpressionMatch &match : option.globalMatch(line))
            options << match.captured();
    }
    return options;
}

// The man page as text, with roff's escaped dashes read as dashes.
QString manPageSource()
{
    QFile file(toolSourceDir + QLatin1String("/zebrant.1"));
    // An unreadable page gives an empty string, for which manPageCoversEncodeOptions() has its own
    // check.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
}

QStringList complete(const QStringList &words)
{
    // After source and shift the remaining arguments are the command line, with the tool's path as
    // its first word. For encode --t there are three words, so COMP_CWORD is 2: the last word is
    // the one being completed. _zebrant leaves its answers in COMPREPLY, printed one per line.
    const QString script = QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                          "_zebrant; printf '%s\\n' \"${COMPREPLY[@]}\"");
    QProcess bash;
    // The bash after the script becomes $0, so the completion file arrives as $1.
    bash.start(QStringLiteral("bash"), QStringList{"-c", script, "bash",
                                                   toolSourceDir + QLatin1String("/zebrant.bash-completion"),
                                                   QStringLiteral(ZEBRANT_TOOL_PATH)} + words);
    bash.waitForFinished(60000);
    // With no answers printf still prints one empty line, which is dropped here, so no completion
    // gives an empty list.
    return QString::fromLocal8Bit(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_Help : public QObject
{
    Q_OBJECT

private slots:
    void commandHelp_data();
    void commandHelp();
    void manPageCoversEncodeOptions();
    void manPageCoversDecodeOptions();
    void manPageFormats();
    void completion_data();
    void completion();
};

void tst_Help::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    QTest::newRow("encode --help") << QStringList{"encode", "--help"} << "usage: zebrant encode";
    QTest::newRow("encode -h") << QStringList{"encode", "-h"} << "usage: zebrant encode";
    QTest::newRow("types --help") << QStringList{"types", "--help"} << "usage: zebrant types";
    QTest::newRow("types -h") << QStringList{"types", "-h"} << "usage: zebrant types";
    QTest::newRow("demo --help") << QStringList{"demo", "--help"} << "usage: zebrant demo";
    QTest::newRow("demo -h") << QStringList{"demo", "-h"} << "usage: zebrant demo";
    QTest::newRow("decode --help") << QStringList{"decode", "--help"} << "usage: zebrant decode";
    QTest::newRow("decode -h") << QStringList{"decode", "-h"} << "usage: zebrant decode";
    QTest::newRow("mecard --help") << QStringList{"mecard", "--help"} << "usage: zebrant mecard";
    QTest::newRow("mecard -h") << QStringList{"mecard", "-h"} << "usage: zebrant mecard";
    QTest::newRow("formats --help") << QStringList{"formats", "--help"} << "usage: zebrant formats";
    QTest::newRow("zebrant --help") << QStringList{"--help"} << "usage: zebrant <command>";
}

void tst_Help::commandHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);

    const ToolRun run = runZebrant(arguments);
    QCOMPARE(run.status, 0);
    // Help that was asked for is output, not an error, so nothing may appear on standard error.
    QCOMPARE(run.err, QByteArray());
    const QString help = QString::fromLocal8Bit(run.out);
    QVERIFY2(help.startsWith(usage), qPrintable(help));
    // Only the help of a single command is held to these two checks; the general help is called
    // with one argument and stops here.
    if (arguments.size() > 1) {
        QVERIFY2(help.contains(QLatin1String("\nexit status: 0 ")), qPrintable(help));
        QVERIFY2(listedOptions(run.out).contains(QLatin1String("--help")), qPrintable(help));
    }
}

void tst_Help::manPageCoversEncodeOptions()
{
    const QString manPage = manPageSource();
    QVERIFY(!manPage.isEmpty());
    const QStringList options = listedOptions(runZebrant({"encode", "--help"}).out);
    // Without a known option to look for, a change of layout that left the list empty would make
    // the loop pass with nothing checked.
    QVERIFY(options.contains(QLatin1String("--batch")));
    for (const QString &option : options)
        QVERIFY2(manPage.contains(option), qPrintable(option));
    for (const char *command : {"encode", "decode", "types", "demo", "mecard"})
        QVERIFY2(manPage.contains(QLatin1String(".B ") + QLatin1String(command)), command);
    QVERIFY(manPage.contains(QLatin1String(".SH EXIT STATUS")));
}

void tst_Help::manPageCoversDecodeOptions()
{
    const QString manPage = manPageSource();
    const QStringList options = listedOptions(runZebrant({"decode", "--help"}).out);
    QVERIFY(options.contains(QLatin1String("--all")));
    for (const QString &option : options)
        QVERIFY2(manPage.contains(option), qPrintable(option));
    QVERIFY(manPage.contains(QLatin1String(".SH DECODE OPTIONS")));
    // The JSON shape is documented with every member the tool prints.
    QVERIFY(manPage.contains(QLatin1String(".SH DECODE OUTPUT")));
    // A name also counts without its quotes: mid(1) and chopped(1) cut off the first and last
    // character, leaving the bare word.
    for (const char *member : {"\"file\"", "\"barcodes\"", "\"error\"", "\"format\"", "\"text\"", "\"position\"",
                               "\"rect\"", "\"symbologyIdentifier\"", "\"mirrored\"", "\"mecard\"", "base64"})
        QVERIFY2(manPage.contains(QLatin1String(member)) || manPage.contains(QLatin1String(member).mid(1).chopped(1)),
                 member);
    // --help says which status means that no code was found.
    QVERIFY(runZebrant({"decode", "--help"}).out.contains("1 no code found"));
}

void tst_Help::manPageFormats()
{
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
        QSKIP("groff is not installed");
    QProcess groff;
    // -ww turns on all warnings and -z suppresses the formatted page, so only complaints are left.
    groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                                          QStringLiteral("-z"), toolSourceDir + QLatin1String("/zebrant.1")});
    QVERIFY(groff.waitForFinished(60000));
    QCOMPARE(groff.exitCode(), 0);
    // A warning need not change the exit code, so standard error has to be empty too.
    QCOMPARE(groff.readAllStandardError(), QByteArray());
}

void tst_Help::completion_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("commands") << QStringList{"e"} << QStringList{"encode"};
    // The order counts as well, since the lists are compared element by element.
    QTest::newRow("options from the help") << QStringList{"encode", "--t"} << QStringList{"--type", "--text-below"};
    QTest::newRow("module size") << QStringList{"encode", "--mod"} << QStringList{"--module-size"};
    // codabar is absent because it does not begin with code.
    QTest::newRow("type names") << QStringList{"encode", "--type", "code"}
                                << QStringList{"code39", "code93", "code128"};
    QTest::newRow("type names after -t") << QStringList{"encode", "-t", "q"} << QStringList{"qr"};
    QTest::newRow("commands with formats") << QStringList{"f"} << QStringList{"formats"};
    // The empty last word is a cursor after a space; a colour is free text, so nothing is offered.
    QTest::newRow("no guess for a colour") << QStringList{"encode", "--foreground", ""} << QStringList();
    QTest::newRow("demo options") << QStringList{"demo", "--he"} << QStringList{"--help"};
    QTest::newRow("decode --all") << QStringList{"decode", "--a"} << QStringList{"--all"};
    QTest::newRow("decode options") << QStringList{"decode", "--"}
                                    << QStringList{"--formats", "--all", "--json", "--raw", "--fast", "--help"};
}

void tst_Help::completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);

    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("bash is not installed");
    QCOMPARE(complete(words), expected);
}

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
