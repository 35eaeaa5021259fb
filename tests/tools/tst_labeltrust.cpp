// What stands between a label file and a wrong label: typos in batch rows,
// GS1 Digital Link, readable message envelopes, and inputs that are refused
// rather than taken for something else.

#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <fcntl.h>
#include <unistd.h>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// False if the file can't be opened or takes fewer bytes than given; empty contents count as
// written. Folders are not made, so a path in a subfolder needs that folder first.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Each step falls back to an empty value: output that is not JSON, or has no barcodes, gives an
// empty object. The caller's comparison then fails on the missing value instead of the test
// crashing here.
QJsonObject firstBarcode(const QByteArray &jsonLine)
{
    return QJsonDocument::fromJson(jsonLine).object().value(QStringLiteral("barcodes")).toArray().first().toObject();
}

// Runs the tool through execve with arguments as raw bytes, as a shell
// passes names that are not UTF-8.
ToolRun runWithBytes(const QList<QByteArray> &arguments, const QString &workingDir)
{
    // Each argument travels through the environment, where it stays bytes.
    QString expanded = QStringLiteral("cd \"$1\" && exec \"$2\"");
    // For two arguments the script becomes cd "$1" && exec "$2" "$ZEBRANT_ARG0" "$ZEBRANT_ARG1".
    // The double quotes keep an argument with spaces, or an empty one, as one word.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString name = QStringLiteral("ZEBRANT_ARG%1").arg(i);
        // QProcess takes its arguments as QString, where a lone byte such as 0xE9 would not
        // survive. The variable is set in this process, and the shell inherits it.
        qputenv(name.toLatin1().constData(), arguments.at(i));
        expanded += QStringLiteral(" \"$%1\"").arg(name);
    }
    QProcess process;
    // The words after the script fill $0, $1 and $2: a name for the shell, the folder and the
    // tool. Because of exec the tool takes the shell's place, so the exit code read below is the
    // tool's own.
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), expanded, QStringLiteral("sh"), workingDir,
                                         QStringLiteral(ZEBRANT_TOOL_PATH)});
    process.waitForFinished(120000);
    // Cleared only once the child is done with them; otherwise processes started by later tests
    // would inherit these arguments.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        qunsetenv(QStringLiteral("ZEBRANT_ARG%1").arg(i).toLatin1().constData());
    // A crash becomes -1, which no exit code of a normal end can equal, so a test can't mistake it
    // for an expected failure.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Asks the system with the name's own bytes. QFileInfo would need a QString, and a name that is
// not UTF-8 can't pass through one unchanged.
bool existsByBytes(const QString &folder, const QByteArray &name)
{
    return access((QFile::encodeName(folder) + '/' + name).constData(), F_OK) == 0;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row when a slot of the same name ending
// in _data exists. The tests share no fields and no folder: each makes its own temporary
// directory, so they can run alone or in any order.
class tst_LabelTrust : public QObject
{
    Q_OBJECT

private slots:
    void batchTyposAreRowErrors_data();
    void batchTyposAreRowErrors();
    void digitalLinkRoundTrip_data();
    void digitalLinkRoundTrip();
    void digitalLinkRefusals_data();
    void digitalLinkRefusals();
    void brokenDigitalLinkReported_data();
    void brokenDigitalLinkReported();
    void messageEnvelopeIsText();
    void refusedOptions_data();
    void refusedOptions();
    void oneLinePerFileWhenAStreamIsTooLarge();
    void costlySvgIsRefused();
    void namesThatAreNotUtf8();
    void closedStandardErrorKeepsABatchGoing();
};

// The rows separate two outcomes. A bad option in a TAB row costs that row alone and ends with
// status 1, while a bad CSV header refuses the whole file with status 2.
void tst_LabelTrust::batchTyposAreRowErrors_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("written");

    // Row 1 fails and row 2 is still encoded, so p2.png must be the only image. The number in
    // b.txt:1 counts lines from 1.
    QTest::newRow("a misspelt key in the fourth TAB field")
            << QByteArray("qr\tPART-1\tp1.png\tscael=3\nqr\tPART-2\tp2.png\tscale=3\n") << "b.txt" << 1
            << "b.txt:1: unknown option 'scael' in the fourth field" << QStringList{"p2.png"};
    QTest::newRow("one misspelt key among good ones")
            << QByteArray("qr\tPART-1\tp1.png\tscale=3 dpy=300\n") << "b.txt" << 1
            << "b.txt:1: unknown option 'dpy' in the fourth field" << QStringList();
    // Also four TAB fields, but the last one is a file name and has no equals sign. The tab
    // between A and B then belongs to the content, and the row must not be taken for a misspelt
    // option.
    QTest::newRow("content with tabs and an output that is no option")
            << QByteArray("qr\tA\tB\tp1.png\n") << "b.txt" << 0 << "" << QStringList{"p1.png"};
    QTest::newRow("an unknown CSV column") << QByteArray("type,content,output,scael\nqr,A,a.png,3\n") << "b.csv" << 2
                                           << "b.csv:1: unknown column 'scael'" << QStringList();
}

void tst_LabelTrust::batchTyposAreRowErrors()
{
    QFETCH(QByteArray, batch);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QStringList, written);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(fileName), batch));
    // The batch file is named relative to the working folder, so messages begin with the bare file
    // name and the outputs land where they are listed below.
    const ToolRun run = runZebrant({"encode", "--batch", fileName}, QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // With the batch file taken out, the list is exactly what the run wrote. An image too many
    // fails the comparison just as a missing one does.
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.removeAll(fileName);
    QCOMPARE(files, written);
}

void tst_LabelTrust::digitalLinkRoundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("uri");

    QTest::newRow("qr on GS1's resolver")
            << "qr" << QStringList() << "(01)09506000134352(10)ABC123"
            << "https://id.gs1.org/01/09506000134352/10/ABC123";
    // The data gives 21 before 10, but the path must hold 10 before 21. 17 goes to the query
    // because it does not qualify the key. In the values, + becomes %2B and / becomes %2F; a bare
    // slash would split X/1 into two path segments.
    QTest::newRow("datamatrix on a domain, qualifiers reordered, query and percent-encoding")
            << "datamatrix" << QStringList{"--resolver", "https://example.com/dl"}
            << "(01)09506000134352(21)X/1(17)271231(10)L+2"
            << "https://example.com/dl/01/09506000134352/10/L%2B2/21/X%2F1?17=271231";
}

void tst_LabelTrust::digitalLinkRoundTrip()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QString, data);
    QFETCH(QString, uri);

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("dl.png"));
    const ToolRun encoded = runZebrant(QStringList{"encode", "-t", type, "--digital-link"} + options
                                       + QStringList{"-o", output, data});
    QVERIFY2(encoded.status == 0, encoded.err.constData());
    // The symbol is first read without the tool's own decode command, so a mistake shared by its
    // encoder and decoder can't hide here.
    QCOMPARE(ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(output))).text, uri);

    const ToolRun text = runZebrant({"decode", output});
    QCOMPARE(text.status, 0);
    // A valid link has five TAB fields: the content is at index 2 and the element string at index
    // 4. Trimming removes the line end, which would otherwise stick to the last field.
    const QList<QByteArray> fields = text.out.trimmed().split('\t');
    QCOMPARE(fields.size(), 5);
    QCOMPARE(QString::fromUtf8(fields.at(2)), uri);
    const QString elementString = QString::fromUtf8(fields.at(4));
    // Only the length and the leading key are compared, since the elements may come back in the
    // order of the address. In the second row both orders have 42 characters: 18 + 7 + 10 + 7.
    QCOMPARE(elementString.size(), data.size());
    QVERIFY2(elementString.startsWith(QLatin1String("(01)09506000134352")), fields.at(4).constData());

    const ToolRun json = runZebrant({"decode", "--json", output});
    const QJsonObject link = firstBarcode(json.out).value(QStringLiteral("gs1DigitalLink")).toObject();
    QCOMPARE(link.value(QStringLiteral("elementString")).toString(), elementString);
    // The primary key comes first among the elements, whatever qualifiers and attributes follow
    // it.
    const QJsonObject key = link.value(QStringLiteral("elements")).toArray().first().toObject();
    QCOMPARE(key.value(QStringLiteral("ai")).toString(), QStringLiteral("01"));
    QCOMPARE(key.value(QStringLiteral("value")).toString(), QStringLiteral("09506000134352"));
}

// Options that do not go together end with status 2; a value that is wrong in itself, in the data
// or the resolver, ends with status 1.
void tst_LabelTrust::digitalLinkRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The weights 3 and 1 alternate over 0950600013435 and give the sum 78. The digit that
    // completes it to 80 is 2, so the final 3 is wrong.
    QTest::newRow("a bad check digit, as --gs1 checks")
            << QStringList{"-t", "qr", "--digital-link", "(01)09506000134353"} << 1
            << "GS1 Digital Link: AI (01): check digit 3 is wrong, expected 2";
    QTest::newRow("a linear symbology") << QStringList{"-t", "code128", "--digital-link", "(01)09506000134352"}
                                        << 2 << "--digital-link is for qr and datamatrix, not code128";
    QTest::newRow("with --gs1") << QStringList{"-t", "datamatrix", "--gs1", "--digital-link", "(01)09506000134352"}
                                << 2 << "give either --gs1 or --digital-link, not both";
    QTest::newRow("--resolver alone") << QStringList{"-t", "qr", "--resolver", "example.com", "x"} << 2
                                      << "--resolver is the domain of --digital-link";
    QTest::newRow("a resolver with one slash") << QStringList{"-t", "qr", "--digital-link", "--resolver",
                                                              "https:/example.com", "(01)09506000134352"}
                                               << 1 << "'https:/example.com' is not an http or https address";
    QTest::newRow("a resolver on port 0") << QStringList{"-t", "qr", "--digital-link", "--resolver",
                                                         "https://example.com:0", "(01)09506000134352"}
                                          << 1 << "'https://example.com:0' names port 0";
    // URL software resolves dot segments, so /dl/../01/ would turn into /01/ and the printed
    // address would lead somewhere other than it says.
    QTest::newRow("a resolver with dot segments") << QStringList{"-t", "qr", "--digital-link", "--resolver",
                                                                 "https://example.com/dl/..", "(01)09506000134352"}
                                                  << 1 << "holds the path segment '..'";
}

void tst_LabelTrust::digitalLinkRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const ToolRun run = runZebrant(QStringList{"encode", "-o", dir.filePath("x.png")} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // A refusal must also leave no image behind, since a script might print whatever file it
    // finds.
    QVERIFY(!QFileInfo::exists(dir.filePath("x.png")));
}

void tst_LabelTrust::brokenDigitalLinkReported_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("error");

    // AI 10 stands in the query here, although the encoder puts it in the path. The repetition is
    // the error expected to be named.
    QTest::newRow("two lots") << "https://id.gs1.org/01/09506000134352?10=A&10=B" << "AI (10) is given twice";
    QTest::newRow("two expiry dates") << "https://id.gs1.org/01/09506000134352/10/A?17=271231&17=281231"
                                      << "AI (17) is given twice";
    QTest::newRow("a second primary key") << "https://id.gs1.org/01/09506000134352?00=106141411234567897"
                                          << "a Digital Link has one primary key; (01) and (00) given";
    QTest::newRow("a serial number in the query") << "https://id.gs1.org/01/09506000134352?21=S1"
                                                  << "AI (21) qualifies the key (01): it belongs in the path, not "
                                                     "the query";
    QTest::newRow("an unknown AI") << "https://id.gs1.org/01/09506000134352?7777=1" << "AI (7777) is not supported";
    // Positions count from 1. The 8 characters of the scheme, 10 of the host, 4 of /01/, 14
    // digits, 4 of /10/ and the A make 41, so the percent sign is character 42.
    QTest::newRow("bad percent-encoding") << "https://id.gs1.org/01/09506000134352/10/A%G1"
                                          << "bad percent-encoding at character 42: '%G1' is no %XX escape";
}

// A code whose content is a Digital Link address that breaks the rules is
// read as the address it is, and what is wrong with it said.
void tst_LabelTrust::brokenDigitalLinkReported()
{
    QFETCH(QString, uri);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("broken.png"));
    // Encoded as plain text, without --digital-link, because that option would refuse most of what
    // these rows need inside a symbol.
    const ToolRun encoded = runZebrant({"encode", "-t", "qr", "-o", output, uri});
    QVERIFY2(encoded.status == 0, encoded.err.constData());

    const ToolRun text = runZebrant({"decode", output});
    QCOMPARE(text.status, 0);
    const QList<QByteArray> fields = text.out.trimmed().split('\t');
    // One field fewer than for a valid link: the element string is left out, while the address
    // itself still stands at index 2.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(QString::fromUtf8(fields.at(2)), uri);
    // The whole of standard error is compared, so the warning must come once and alone. The status
    // stays 0 because the symbol itself was read.
    QCOMPARE(QString::fromUtf8(text.err),
             QStringLiteral("zebrant: %1: warning: not a valid GS1 Digital Link: %2\n").arg(output, error));

    const ToolRun json = runZebrant({"decode", "--json", output});
    QCOMPARE(json.status, 0);
    const QJsonObject link = firstBarcode(json.out).value(QStringLiteral("gs1DigitalLink")).toObject();
    QCOMPARE(link.value(QStringLiteral("error")).toString(), error);
    // An address with an error must not also offer elements, or a consumer could use half of a
    // broken link.
    QVERIFY(!link.contains(QStringLiteral("elements")));
}

// [)> RS 06 GS ... RS EOT: text with its controls escaped, the bytes as they
// are with --raw.
void tst_LabelTrust::messageEnvelopeIsText()
{
    QTemporaryDir dir;
    // The literal is split after \x1e because a hex escape takes every hex digit that follows:
    // \x1e06 would be read as one character. The P and Q after \x1d are not hex digits, so no
    // split is needed there.
    const QByteArray envelope("[)>\x1e" "06\x1dP12345\x1dQ10\x1e\x04");
    QVERIFY(writeFile(dir.filePath("envelope.bin"), envelope));
    const QString image = dir.filePath("envelope.png");
    QCOMPARE(runZebrant({"encode", "-t", "datamatrix", "--bytes", dir.filePath("envelope.bin"), "-o", image}).status, 0);

    const ToolRun text = runZebrant({"decode", image});
    QCOMPARE(text.out.split('\t').at(2), QByteArray("[)>\\x1e06\\x1dP12345\\x1dQ10\\x1e\\x04"));
    const ToolRun json = runZebrant({"decode", "--json", image});
    // JSON has its own escapes for control characters, so parsing restores them as they were.
    // Latin-1 maps each byte to the character of the same number, which makes the two strings
    // comparable.
    QCOMPARE(firstBarcode(json.out).value(QStringLiteral("text")).toString(), QString::fromLatin1(envelope));
    const ToolRun raw = runZebrant({"decode", "--raw", image});
    QCOMPARE(raw.out, envelope + '\n');
}

void tst_LabelTrust::refusedOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // A and B are themselves start and stop characters in Codabar, so nothing is left between them
    // to encode.
    QTest::newRow("codabar without data between its guards") << QStringList{"-t", "codabar", "AB"}
            << "Codabar needs at least one character between its start and stop characters";
    QTest::newRow("an empty output name") << QStringList{"-t", "qr", "-o", "", "x"}
                                          << "the output file name is empty";
    QTest::newRow("a Data Matrix size of no modules") << QStringList{"-t", "datamatrix", "--dm-size", "0x0", "x"}
                                                      << "Data Matrix size '0x0' has no modules";
    QTest::newRow("an AI the GS1 table does not hold")
            << QStringList{"-t", "code128", "--gs1", "(3109)000450"} << "AI (3109) is not supported";
}

void tst_LabelTrust::refusedOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const ToolRun run = runZebrant(QStringList{"encode"} + arguments, QByteArray(), dir.path());
    QVERIFY2(run.status != 0, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // No row names a usable output file, so the whole folder is checked: nothing may be written
    // under a name the tool picked either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void tst_LabelTrust::oneLinePerFileWhenAStreamIsTooLarge()
{
    QTemporaryDir dir;
    const QString image = dir.filePath("q.png");
    QCOMPARE(runZebrant({"encode", "-t", "qr", "-o", image, "HELLO"}).status, 0);
    // /dev/zero never ends, so the tool must stop reading by itself. The same good image before
    // and after it shows that the run goes on past the failure.
    const ToolRun run = runZebrant({"decode", image, "/dev/zero", image});
    QCOMPARE(run.status, 2);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains("\tqr\tHELLO\t"));
    // A failed input keeps its line in standard output, with the word error in the second field,
    // so lines still match the arguments one to one.
    QVERIFY2(lines.at(1).startsWith("/dev/zero\terror\tholds more than "), lines.at(1).constData());
    QVERIFY(lines.at(2).contains("\tqr\tHELLO\t"));
}

void tst_LabelTrust::costlySvgIsRefused()
{
    QTemporaryDir dir;
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">\n");
    // x runs from 0 to 89 and each rectangle is 90 wide, so they all overlap. Being half
    // transparent, none hides those below it, which makes a modest file expensive to paint.
    for (int i = 0; i < 20000; ++i)
        svg += "<rect x=\"" + QByteArray::number(i % 90) + "\" y=\"5\" width=\"90\" height=\"90\" fill=\"#102030\" "
               "fill-opacity=\"0.5\"/>\n";
    svg += "</svg>\n";
    QVERIFY(writeFile(dir.filePath("costly.svg"), svg));
    const ToolRun run = runZebrant({"decode", dir.filePath("costly.svg")});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.out.contains("\terror\tan SVG of more than 40000 elements"), run.out.constData());
}

void tst_LabelTrust::namesThatAreNotUtf8()
{
    QTemporaryDir dir;
    // The byte 0xE9 starts a longer sequence in UTF-8, and the dot after it can't continue one, so
    // the name is not valid UTF-8.
    const QByteArray output("out\xe9.png");
    ToolRun run = runWithBytes({"encode", "-t", "qr", "-o", output, "HELLO"}, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(existsByBytes(dir.path(), output));

    run = runWithBytes({"decode", output}, dir.path());
    QCOMPARE(run.status, 0);
    // The file on disk keeps the raw byte, but the printed name shows it as the four characters
    // \xe9, which keeps the output valid text.
    QCOMPARE(run.out.split('\t').mid(0, 3), (QList<QByteArray>{"out\\xe9.png", "qr", "HELLO"}));

    // The same byte is refused in the content: a file name can stay bytes, but text must become
    // characters before it is encoded.
    run = runWithBytes({"encode", "-t", "qr", "-o", "text.png", "caf\xe9"}, dir.path());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("TEXT is not UTF-8 text"), run.err.constData());
    QVERIFY(!QFileInfo::exists(dir.filePath("text.png")));
}

// Progress goes to standard error; a reader that stops early takes it away.
void tst_LabelTrust::closedStandardErrorKeepsABatchGoing()
{
    QTemporaryDir dir;
    QByteArray batch;
    for (int i = 0; i < 1000; ++i)
        batch += "code128\tP" + QByteArray::number(i) + "\tout/p" + QByteArray::number(i) + ".png\n";
    QVERIFY(writeFile(dir.filePath("b.txt"), batch));
    QVERIFY(QDir(dir.path()).mkdir("out"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // head quits after one byte and closes the pipe, so what the tool writes later has no reader.
    // The shell ends with the status of echo, which is why the test counts files rather than
    // looking at an exit code.
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("\"$0\" encode --batch b.txt 2>&1 | head -c 1 >/dev/null; "
                                                        "echo \"${PIPESTATUS:-}\""),
                                         QStringLiteral(ZEBRANT_TOOL_PATH)});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files).size(), 1000);
}

QTEST_GUILESS_MAIN(tst_LabelTrust)
#include "tst_labeltrust.moc"
