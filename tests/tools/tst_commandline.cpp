/*
 * Runs the tool with different spellings of its arguments and compares exit status, streams and
 * written images with exact expectations. Most tests are table driven: a data slot lists argument
 * lists with their results, and the slot of the same name runs the tool once per row. Tests that
 * write images do so in a temporary directory used as the working directory, and encodeOptionForms
 * and textFromStandardInput also decode what was written, so a wrong text shows up as well as a
 * wrong size.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

QString decodedFile(const QString &path)
{
    // The added white margin gives the reader the quiet zone it needs around the symbol.
    return ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path))).text;
}

} // namespace

// The conventions every command shares: one parser, one message style,
// short options, "-" for standard input and "--" to end the options.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void version_data();
    void version();
    void oneMessageStyle_data();
    void oneMessageStyle();
    void encodeOptionForms_data();
    void encodeOptionForms();
    void textFromStandardInput_data();
    void textFromStandardInput();
    void formats();
};

// Both spellings go through the same checks, so their output has to be identical.
void tst_CommandLine::version_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--version") << "--version";
    QTest::newRow("-V") << "-V";
}

void tst_CommandLine::version()
{
    QFETCH(QString, option);
    const ToolRun run = runZebrant({option});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    // Adjacent literals are joined at compile time, so the expected text follows the
    // ZEBRANT_VERSION the test is built with.
    QCOMPARE(run.out, QByteArray("zebrant " ZEBRANT_VERSION "\n"));
}

void tst_CommandLine::oneMessageStyle_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The %1 marker appears twice in the pattern and arg() replaces both, so for "decode" the
    // message names that command before the error and again in the help hint.
    for (const char *command : {"encode", "decode", "types", "formats", "demo", "mecard"}) {
        const QString name = QLatin1String(command);
        QTest::addRow("%s long", command) << QStringList{name, "--hello"}
                                          << QStringLiteral("zebrant: %1: unknown option '--hello' "
                                                            "(see 'zebrant %1 --help')\n").arg(name);
        QTest::addRow("%s short", command) << QStringList{name, "-q"}
                                           << QStringLiteral("zebrant: %1: unknown option '-q' "
                                                             "(see 'zebrant %1 --help')\n").arg(name);
    }
    QTest::newRow("missing value") << QStringList{"encode", "X", "--type"}
                                   << "zebrant: encode: missing value after '--type' (see 'zebrant encode --help')\n";
    QTest::newRow("missing short value") << QStringList{"decode", "x.png", "-f"}
                                         << "zebrant: decode: missing value after '-f' (see 'zebrant decode --help')\n";
}

void tst_CommandLine::oneMessageStyle()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const ToolRun run = runZebrant(arguments);
    // Usage errors end with status 2 and leave standard output empty, so a pipe never receives the
    // message as data.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QString::fromLocal8Bit(run.err), message);
}

void tst_CommandLine::encodeOptionForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("size");

    // "A" in Code 39 is 58 modules wide.
    QTest::newRow("long options") << QStringList{"--type", "code39", "--output", "out.png", "--scale", "3", "A"}
                                  << QSize(174, 75);
    // Scale 3 gives 58 * 3 = 174 pixels in width, and the height of 75 is 25 * 3.
    QTest::newRow("short options") << QStringList{"-t", "code39", "-o", "out.png", "-x", "3", "A"} << QSize(174, 75);
    QTest::newRow("attached values") << QStringList{"-tcode39", "-oout.png", "-s116x40", "A"} << QSize(116, 40);
    QTest::newRow("equals signs") << QStringList{"--type=code39", "--output=out.png", "--size=116x40", "A"}
                                  << QSize(116, 40);
    // No size or scale is given here: 116 is 58 * 2 and 50 is 25 * 2, so the default is two pixels
    // per module.
    QTest::newRow("options after the text") << QStringList{"A", "-t", "code39", "-o", "out.png"} << QSize(116, 50);
}

void tst_CommandLine::encodeOptionForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    const ToolRun run = runZebrant(QStringList{"encode"} + arguments, QByteArray(), dir.path());
    // Standard error is printed on failure, as the status alone would not tell which option was
    // rejected.
    QVERIFY2(run.status == 0, run.err.constData());
    const QString path = dir.filePath(QStringLiteral("out.png"));
    QCOMPARE(QImage(path).size(), size);
    QCOMPARE(decodedFile(path), QStringLiteral("A"));
}

void tst_CommandLine::textFromStandardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // The meaning depends on the status column: the decoded text for 0, the start of the message
    // after "zebrant: " otherwise.
    QTest::addColumn<QString>("decoded");  // or the message

    QTest::newRow("a line from echo") << QStringList{"-"} << QByteArray("FROM STDIN\n") << 0 << "FROM STDIN";
    QTest::newRow("a CRLF line") << QStringList{"-"} << QByteArray("CRLF\r\n") << 0 << "CRLF";
    QTest::newRow("no line break") << QStringList{"-"} << QByteArray("PLAIN") << 0 << "PLAIN";
    // One line break is removed and no more, so "TWO\n\n" is encoded as "TWO\n".
    QTest::newRow("only the last break goes") << QStringList{"-"} << QByteArray("TWO\n\n") << 0 << "TWO\n";
    // After "--" a dash is plain text, and the bytes waiting on standard input must be ignored.
    QTest::newRow("a literal dash after --") << QStringList{"--", "-"} << QByteArray("IGNORED") << 0 << "-";
    QTest::newRow("a dash text after --") << QStringList{"--", "-A-"} << QByteArray() << 0 << "-A-";
    QTest::newRow("empty input") << QStringList{"-"} << QByteArray() << 2 << "encode: empty data";
    // The byte 0xff occurs in no valid UTF-8 sequence.
    QTest::newRow("not UTF-8") << QStringList{"-"} << QByteArray("A\xff") << 2
                               << "encode: standard input is not UTF-8 text";
}

void tst_CommandLine::textFromStandardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, decoded);

    QTemporaryDir dir;
    // The options come before the row's arguments, since a "--" in the row would turn anything
    // after it into text.
    const ToolRun run = runZebrant(QStringList{"encode", "-t", "code128", "-o", "in.png"} + arguments, input,
                                   dir.path());
    QCOMPARE(run.status, status);
    if (status != 0) {
        QVERIFY2(QString::fromLocal8Bit(run.err).startsWith(QLatin1String("zebrant: ") + decoded), run.err.constData());
        // A refused text must not leave an output file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("in.png"))));
        return;
    }
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("in.png"))), decoded);
}

void tst_CommandLine::formats()
{
    const ToolRun run = runZebrant({"formats"});
    QCOMPARE(run.status, 0);
    const QStringList formats = QString::fromLocal8Bit(run.out).split(u'\n', Qt::SkipEmptyParts);
    // The two vector formats lead the list in this order. What follows is checked by membership,
    // not position.
    QCOMPARE(formats.mid(0, 2), (QStringList{"svg", "pdf"}));
    QVERIFY(formats.contains(QLatin1String("png")));
    QVERIFY(formats.contains(QLatin1String("jpg")));

    // Every format listed is one encode writes.
    QTemporaryDir dir;
    // The listed name is used as the file extension, so encode has to recognise each format from
    // the output name.
    for (const QString &format : formats) {
        const QString file = QStringLiteral("out.") + format;
        const ToolRun encode = runZebrant({"encode", "-t", "qr", "-o", file, "FORMAT"}, QByteArray(), dir.path());
        QVERIFY2(encode.status == 0, qPrintable(format + QLatin1String(": ") + QString::fromLocal8Bit(encode.err)));
        QVERIFY2(QFileInfo(dir.filePath(file)).size() > 0, qPrintable(format));
    }
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
