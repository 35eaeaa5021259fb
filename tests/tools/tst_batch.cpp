/*
 * Runs the command-line tool's encode --batch on batch texts and checks its exit status, its
 * messages and the symbols it writes. runBatch saves a text as batch.txt in a temporary directory
 * and starts the tool there; the tests then decode the images found in that directory and compare
 * them with the content asked for. The exit status separates three outcomes: 0 when each entry was
 * written, 1 when some lines failed and the others were still written, and 2 when the batch was
 * refused and nothing was written. Messages are compared with their line numbers, so the batch
 * texts depend on the exact place of comments, blank lines and line breaks.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// The tool is started in workingDir and given the bare file name, so its messages begin with
// "batch.txt:" whatever the temporary path is, and relative outputs land beside the batch. If the
// batch cannot be written in full, the tool is not started and an empty ToolRun is returned.
ToolRun runBatch(const QString &workingDir, const QByteArray &batch, const QStringList &options = QStringList())
{
    QFile file(QDir(workingDir).filePath(QStringLiteral("batch.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(batch) != batch.size())
        return {};
    // Flushes the buffered bytes; the tool could otherwise read a batch that is cut short.
    file.close();
    return runZebrant(QStringList{"encode", "--batch", "batch.txt"} + options, QByteArray(), workingDir);
}

QString decodedFile(const QString &path)
{
    return ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path))).text;
}

// The lines joined as a spreadsheet would save them.
QByteArray joinedLines(const QList<QByteArray> &lines, const QByteArray &lineEnd)
{
    // The last line gets a line end too, so a batch never stops in the middle of a line.
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + lineEnd;
    return text;
}

// Puts the byte-order mark FF FE first and then each UTF-16 unit with its low byte first: U+00E4
// becomes E4 00. A character beyond U+FFFF is two QChars and so goes out as its surrogate pair.
QByteArray utf16LittleEndian(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xff\xfe");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// What a symbol holds, read as the UTF-8 it was written in.
QString decodedUtf8(const QString &path)
{
    return QString::fromUtf8(ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path))).bytes);
}

QStringList errorLines(const ToolRun &run)
{
    // SkipEmptyParts drops the empty piece after the final newline, so the size of the list is the
    // number of messages. Blank lines in the output are dropped as well.
    return QString::fromLocal8Bit(run.err).split(u'\n', Qt::SkipEmptyParts);
}

// The lines that say what a symbol holds instead of its content, and the others.
QStringList warningLines(const QStringList &lines, bool warnings)
{
    // Called once with true and once with false, this splits the lines into two lists that share
    // none and lose none, each in the order of the output.
    QStringList chosen;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String(": warning: ")) == warnings)
            chosen << line;
    }
    return chosen;
}

} // namespace

// The tests ending in _data list batches as table rows; the test of the same name runs the tool
// once for each row, in a new directory.
class tst_Batch : public QObject
{
    Q_OBJECT

private slots:
    void goodAndBadLines_data();
    void goodAndBadLines();
    void everyLineGood();
    void optionsApplyToEveryEntry();
    void fromStandardInput();
    void spreadsheetExports_data();
    void spreadsheetExports();
    void repeatedOptionsRefused_data();
    void repeatedOptionsRefused();
    void notABatch_data();
    void notABatch();
    void progressForLargeBatches();
};

void tst_Batch::goodAndBadLines_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QStringList>("written");   // file=decoded text (Code 39 drops what it cannot carry)
    QTest::addColumn<QStringList>("failures");  // each one line on standard error
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("warnings");  // what symbols hold when it is not their content

    QTest::newRow("tab-separated")
            << QByteArray("# labels for shelf 4\n"
                          "code39\tSHELF 4A\tshelf-a.png\n"
                          "\n"
                          "nope\tX\tnope.png\n"
                          "code39\t\tempty.png\n"
                          "code39 SHELF 4B shelf-b.png\n"
                          "CODE39\tSHELF 4C\tshelf-c.png\r\n"
                          "code39\tAGAIN\tshelf-a.png\n"
                          "code39\tTO STDOUT\t-\n"
                          "code39\tTAB\tINSIDE\ttab.png\n")
            << QStringList{"shelf-a.png=SHELF 4A", "shelf-c.png=SHELF 4C", "tab.png=TABINSIDE"}
            << QStringList{"batch.txt:4: unknown type 'nope'", "batch.txt:5: empty data",
                           "batch.txt:6: expected type<TAB>content<TAB>output",
                           "batch.txt:8: shelf-a.png is also written by line 2",
                           "batch.txt:9: standard output cannot take the symbols of a batch"}
            << QStringList{"nope.png", "empty.png"}
            << QStringList{"batch.txt:10: warning: the code39 symbol holds \"TABINSIDE\" "
                           "(1 character Code 39 cannot carry dropped)"};
    // Quoted fields may hold commas, quotes and line breaks; a record is
    // reported by the line it starts on.
    QTest::newRow("csv with a header")
            << QByteArray("output,Type,content\n"
                          "a.png,code39,\"A,1\"\n"
                          "b.png,code39,\"SAY \"\"B\"\"\"\n"
                          "c.png,code39,\"TWO\n"
                          "LINES\"\n"
                          "d.png,nope,D\n"
                          "e.png,code39\n"
                          "f.svg,code39,F 6\n")
            << QStringList{"a.png=A1", "b.png=SAY B", "c.png=TWOLINES", "f.svg=F 6"}
            << QStringList{"batch.txt:6: unknown type 'nope'", "batch.txt:7: expected 3 fields, found 2"}
            << QStringList{"d.png", "e.png"}
            << QStringList{"batch.txt:2: warning: the code39 symbol holds \"A1\" (1 character Code 39 cannot carry dropped)",
                           "batch.txt:3: warning: the code39 symbol holds \"SAY B\" "
                           "(2 characters Code 39 cannot carry dropped)",
                           "batch.txt:4: warning: the code39 symbol holds \"TWOLINES\" "
                           "(1 character Code 39 cannot carry dropped)"};
}

void tst_Batch::goodAndBadLines()
{
    QFETCH(QByteArray, batch);
    QFETCH(QStringList, written);
    QFETCH(QStringList, failures);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), batch);
    // One bad line is enough for status 1, although the good lines are written.
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());

    // Warnings are taken out first, because they may stand between the failures and would shift
    // the positions compared below.
    const QStringList warned = warningLines(errorLines(run), true);
    // QCOMPARE leaves the function when the sizes differ, so at(i) stays in range in the loop
    // below.
    QCOMPARE(warned.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QCOMPARE(warned.at(i), QLatin1String("zebrant: encode: ") + warnings.at(i));
    const QStringList lines = warningLines(errorLines(run), false);
    // One line for each failure, and one more at the end that sums them up.
    QCOMPARE(lines.size(), failures.size() + 1);
    for (int i = 0; i < failures.size(); ++i)
        QCOMPARE(lines.at(i), QLatin1String("zebrant: encode: ") + failures.at(i));
    QVERIFY2(lines.last().contains(QLatin1String("symbols failed")), qPrintable(lines.last()));

    for (const QString &entry : written) {
        const QString file = entry.section(u'=', 0, 0);
        // Takes all that follows the first '=', so the content may hold that sign itself.
        const QString content = entry.section(u'=', 1);
        QVERIFY2(QFile::exists(dir.filePath(file)), qPrintable(file));
        // Other files, such as f.svg, are only checked for being there.
        if (file.endsWith(QLatin1String(".png")))
            QCOMPARE(decodedFile(dir.filePath(file)), content);
    }
    // A line that fails must not leave an empty or partial file behind.
    for (const QString &file : absent)
        QVERIFY2(!QFile::exists(dir.filePath(file)), qPrintable(file));
}

void tst_Batch::everyLineGood()
{
    QTemporaryDir dir;
    // The outputs go into a subdirectory that is made beforehand, so the test does not depend on
    // the tool creating it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    QByteArray batch;
    for (int i = 0; i < 40; ++i)
        batch += "code39\tITEM " + QByteArray::number(i) + "\tout/item" + QByteArray::number(i) + ".png\n";
    const ToolRun run = runBatch(dir.path(), batch);
    QCOMPARE(run.status, 0);
    // A batch of 40 that succeeds prints nothing at all, no progress either.
    QCOMPARE(run.err, QByteArray());
    // Content and file name carry the same number, so symbols written to each other's files would
    // be noticed.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(decodedFile(dir.filePath(QStringLiteral("out/item%1.png").arg(i))), QStringLiteral("ITEM %1").arg(i));
}

// Options on the command line hold for the whole batch: both files are checked for the scale and
// the text, not just the first.
void tst_Batch::optionsApplyToEveryEntry()
{
    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), "code39\tA\ta.png\ncode39\tA\tb.png\n", {"--scale", "3", "--text-below"});
    QCOMPARE(run.status, 0);
    for (const QString &file : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
        const QImage image(dir.filePath(file));
        // The symbol is 58 wide at scale 1, so scale 3 makes it 174 pixels.
        QCOMPARE(image.width(), 58 * 3);
        QVERIFY(image.height() > 75);  // the bars, then the text
        QCOMPARE(decodedFile(dir.filePath(file)), QStringLiteral("A"));
    }
}

// With "-" the batch comes through standard input, and messages say "standard input" where the
// file name would be. The good first line is written although the second one fails.
void tst_Batch::fromStandardInput()
{
    QTemporaryDir dir;
    const ToolRun run = runZebrant({"encode", "--batch", "-"}, "code39\tSTDIN\tin.png\nqr-ish\tX\tx.png\n", dir.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("zebrant: encode: standard input:2: unknown type 'qr-ish'"), run.err.constData());
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("in.png"))), QStringLiteral("STDIN"));
}

void tst_Batch::spreadsheetExports_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QStringList>("written");  // file=decoded text
    QTest::addColumn<QString>("failure");      // the one line that fails, or empty

    const QList<QByteArray> tabLines{"# shelf labels", "qr\tR\xc3\xa4um 1\tone.png", "", "qr\tTWO\ttwo.png\tscale=3",
                                     "nope\tX\tx.png"};
    const QList<QByteArray> csvLines{"# exported from the shelf list", "# columns: type, content, output", "",
                                     "Type,Content,Output,scale", "qr,\"R\xc3\xa4um 1\",one.png,", "# not a row",
                                     "qr,\"TWO\",two.png,3", "nope,X,x.png,"};
    // The header is quoted as well, so its names must be unquoted before they are matched.
    const QList<QByteArray> semicolonLines{"\"type\";\"content\";\"output\"", "qr;\"R\xc3\xa4um 1\";one.png",
                                           "qr;TWO;two.png", "nope;X;x.png"};
    // With a header, tab-separated fields may be quoted like those of CSV, and the quotes do not
    // become part of the content.
    const QList<QByteArray> headedTabLines{"type\tcontent\toutput", "qr\t\"R\xc3\xa4um 1\"\tone.png",
                                           "qr\tTWO\ttwo.png", "nope\tX\tx.png"};
    const QStringList written{"one.png=R\u00e4um 1", "two.png=TWO"};
    // A lone CR must end a line too, and a CRLF must count as one line end, not two.
    const struct
    {
        const char *name;
        QByteArray lineEnd;
    } lineEnds[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};
    for (const auto &[name, lineEnd] : lineEnds) {
        const QByteArray tab = joinedLines(tabLines, lineEnd);
        const QByteArray csv = joinedLines(csvLines, lineEnd);
        // Qt Test stores a plain string literal as a QString, which is the type of the failure
        // column.
        QTest::addRow("tab %s", name) << tab << written << "batch.txt:5: unknown type 'nope'";
        QTest::addRow("tab %s with byte-order mark", name) << "\xef\xbb\xbf" + tab << written
                                                           << "batch.txt:5: unknown type 'nope'";
        // The text is joined first and converted whole, so the line ends become two-byte units as
        // well.
        QTest::addRow("tab %s in UTF-16", name) << utf16LittleEndian(tab) << written
                                                << "batch.txt:5: unknown type 'nope'";
        QTest::addRow("csv %s", name) << csv << written << "batch.txt:8: unknown type 'nope'";
        QTest::addRow("csv %s with byte-order mark", name) << "\xef\xbb\xbf" + csv << written
                                                           << "batch.txt:8: unknown type 'nope'";
        QTest::addRow("semicolons %s with byte-order mark", name)
                << "\xef\xbb\xbf" + joinedLines(semicolonLines, lineEnd) << written << "batch.txt:4: unknown type 'nope'";
        QTest::addRow("tab with header %s", name) << joinedLines(headedTabLines, lineEnd) << written
                                                  << "batch.txt:4: unknown type 'nope'";
    }
    // A line break inside a quoted field stays as it was written; the line
    // after it is counted all the same.
    QTest::newRow("csv break in a field, CR") << QByteArray("type,content,output\rqr,\"A\rB\",ab.png\rnope,X,x.png\r")
                                              << QStringList{"ab.png=A\rB"} << "batch.txt:4: unknown type 'nope'";
    QTest::newRow("csv break in a field, CRLF")
            << QByteArray("type,content,output\r\nqr,\"A\r\nB\",ab.png\r\nnope,X,x.png\r\n")
            << QStringList{"ab.png=A\r\nB"} << "batch.txt:4: unknown type 'nope'";
    // Cells past the last column used, and empty rows, as separators alone.
    QTest::newRow("csv with empty columns and rows") << QByteArray("type,content,output,,\r\n"
                                                                   "qr,A,a.png,,\r\n"
                                                                   ",,,,\r\n"
                                                                   "qr,B,b.png,,x\r\n"
                                                                   ",,,,\r\n")
                                                     << QStringList{"a.png=A"}
                                                     << "batch.txt:4: column 5 holds 'x', but the header gives it no "
                                                        "name";
    // Where the first column is the content, a row may start with '#'.
    QTest::newRow("csv content starting with #") << QByteArray("content,type,output\r\n#1,qr,hash.png\r\n")
                                                 << QStringList{"hash.png=#1"} << QString();
}

// An empty failure stands for a batch that succeeds without a word; otherwise exactly one line
// fails and the rest is written.
void tst_Batch::spreadsheetExports()
{
    QFETCH(QByteArray, batch);
    QFETCH(QStringList, written);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), batch);
    const QStringList lines = errorLines(run);
    if (failure.isEmpty()) {
        QCOMPARE(run.status, 0);
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(run.status, 1);
        // The failing line and the summary; a comment or an empty row taken for an entry would add
        // to them.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QLatin1String("zebrant: encode: ") + failure);
    }
    for (const QString &entry : written)
        QCOMPARE(decodedUtf8(dir.filePath(entry.section(u'=', 0, 0))), entry.section(u'=', 1));
    // Counts the images, so a file written for a failing line or under an unexpected name is
    // caught too.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), written.size());
}

// An option and its short form count as the same option: fg is foreground, and bg is background.
void tst_Batch::repeatedOptionsRefused_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QString>("failure");

    QTest::newRow("tab, one key twice") << QByteArray("qr\tA\ta.png\nqr\tB\tb.png\tscale=2 scale=3\n")
                                        << "batch.txt:2: option scale is given twice";
    QTest::newRow("tab, a name and its short form") << QByteArray("qr\tA\ta.png\nqr\tB\tb.png\tfg=red foreground=blue\n")
                                                    << "batch.txt:2: option foreground is given twice";
    QTest::newRow("csv, a column and its short form") << QByteArray("type,content,output,bg,background\n"
                                                                    "qr,A,a.png,,\nqr,B,b.png,white,red\n")
                                                      << "batch.txt:3: option background is given twice";
}

// A repeated option fails its own line only: a.png is still written, while b.png is not written
// with either of the two values.
void tst_Batch::repeatedOptionsRefused()
{
    QFETCH(QByteArray, batch);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), batch);
    QCOMPARE(run.status, 1);
    QCOMPARE(errorLines(run).first(), QLatin1String("zebrant: encode: ") + failure);
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("a.png"))), QStringLiteral("A"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.png"))));
}

// Batches refused as a whole. A header that repeats a name, a command-line option that clashes
// with --batch or a value that cannot be parsed would affect all entries, so it is reported once
// and not for each line.
void tst_Batch::notABatch_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // The only line has neither tabs nor the names of a header, so there is no format to read it
    // by. In goodAndBadLines a similar line among tab-separated ones fails alone.
    QTest::newRow("no tabs and no header") << QByteArray("code39 A a.png\n") << QStringList()
                                           << "batch.txt:1: not a batch";
    QTest::newRow("header lacks a column") << QByteArray("type,content\ncode39,A\n") << QStringList()
                                           << "must name type, content and output";
    QTest::newRow("header repeats a column") << QByteArray("type,type,output\n") << QStringList()
                                             << "batch.txt:1: the column 'type' is named twice (columns 1 and 2)";
    QTest::newRow("header repeats an option") << QByteArray("# exported\r\ntype,content,output,Scale,scale\r\n")
                                              << QStringList()
                                              << "batch.txt:2: the column 'scale' is named twice (columns 4 and 5)";
    QTest::newRow("header after comments lacks a column") << QByteArray("# a\r# b\rtype,content\rqr,A\r")
                                                          << QStringList()
                                                          << "batch.txt:3: the CSV header must name type, content "
                                                             "and output";
    // The first line is valid UTF-16. In the second, the unit D800 opens a surrogate pair but a
    // tab follows it, which UTF-16 does not allow. QByteArrayLiteral keeps the zero bytes, where a
    // plain C string would end at the first one.
    QTest::newRow("bad UTF-16") << utf16LittleEndian("qr\tA\ta.png\r\n") + QByteArrayLiteral("q\0r\0\t\0\0\xd8\t\0b\0")
                                << QStringList()
                                << "batch.txt:2: the batch is UTF-16 (it starts with its byte-order mark), but this "
                                   "line is not UTF-16 text";
    QTest::newRow("with --type") << QByteArray("code39\tA\ta.png\n") << QStringList{"--type", "code39"}
                                 << "--batch takes the types";
    QTest::newRow("with -o") << QByteArray("code39\tA\ta.png\n") << QStringList{"-o", "x.png"}
                             << "--batch takes the types";
    // The value is checked before the entries, so the message does not name a line of the batch.
    QTest::newRow("bad option for all") << QByteArray("code39\tA\ta.png\n") << QStringList{"--scale", "0"}
                                        << "cannot parse scale '0'";
}

void tst_Batch::notABatch()
{
    QFETCH(QByteArray, batch);
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), batch, options);
    QCOMPARE(run.status, 2);
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    // Only the batch itself is left in the directory, so nothing was written, not even for good
    // lines that come before the bad one, as in the UTF-16 batch.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("batch.txt")});

    // A batch file that does not exist is refused with the same status; this does not depend on
    // the table row.
    const ToolRun missing = runZebrant({"encode", "--batch", "/nonexistent/batch.txt"});
    QCOMPARE(missing.status, 2);
    QVERIFY(missing.err.contains("cannot read /nonexistent/batch.txt"));
}

void tst_Batch::progressForLargeBatches()
{
    // Standard error is a pipe here, so progress comes as whole lines.
    QTemporaryDir dir;
    // SVG outputs are enough here, since they are counted and not decoded.
    QByteArray batch;
    for (int i = 0; i < 500; ++i)
        batch += "code39\t" + QByteArray::number(i) + "\t" + QByteArray::number(i) + ".svg\n";
    const ToolRun run = runBatch(dir.path(), batch);
    QCOMPARE(run.status, 0);
    const QStringList lines = errorLines(run);
    QVERIFY(!lines.isEmpty());
    // The last report must give the full count, so the progress does not stop short of 100%.
    QCOMPARE(lines.last(), QStringLiteral("zebrant: encode: 100% (500 of 500 symbols)"));
    // How many reports come is left open, but nothing other than progress may be among them.
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QLatin1String("zebrant: encode: ")) && line.contains(QLatin1String(" of 500 symbols)")),
                 qPrintable(line));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.svg")}).size(), 500);

    // A batch of one symbol reports no progress.
    const ToolRun small = runBatch(dir.path(), "code39\tA\ta.svg\n");
    QCOMPARE(small.err, QByteArray());
}

QTEST_MAIN(tst_Batch)
#include "tst_batch.moc"
