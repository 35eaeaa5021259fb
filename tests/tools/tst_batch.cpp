/*
 * Drives `zebrant encode --batch` as a separate process and checks its exit status, its standard
 * error and the files it leaves. Most tests hand runBatch the batch text, which is saved in a
 * temporary directory that is also the tool's working directory, so relative outputs land there.
 * Standard error is split into lines and compared by position, and PNG outputs are read back with
 * a barcode reader. The tests expect status 0 for full success, 1 when some entries fail and 2
 * when the batch or its options are refused as a whole.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// When the batch cannot be written this returns a default ToolRun, whose status -1 fails the
// status comparison in the calling test.
ToolRun runBatch(const QString &workingDir, const QByteArray &batch, const QStringList &options = QStringList())
{
    QFile file(QDir(workingDir).filePath(QStringLiteral("batch.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(batch) != batch.size())
        return {};
    // The data must be flushed before the tool starts. Without this the destructor would close the
    // file only after runZebrant has returned.
    file.close();
    // The name stays relative, which is why expected messages begin with "batch.txt" and not with
    // a temporary path.
    return runZebrant(QStringList{"encode", "--batch", "batch.txt"} + options, QByteArray(), workingDir);
}

QString decodedFile(const QString &path)
{
    // The picture gets a white margin first, because barcode readers need a quiet zone around the
    // symbol.
    return ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path))).text;
}

// Empty lines are dropped, so the newline that ends the last message does not add an entry.
QStringList errorLines(const ToolRun &run)
{
    return QString::fromLocal8Bit(run.err).split(u'\n', Qt::SkipEmptyParts);
}

// The lines that say what a symbol holds instead of its content, and the others.
QStringList warningLines(const QStringList &lines, bool warnings)
{
    QStringList chosen;
    for (const QString &line : lines) {
        // Comparing with the flag lets one loop serve both halves: true keeps the warnings, false
        // keeps the other lines. Order is kept either way, so callers can compare by index.
        if (line.contains(QLatin1String(": warning: ")) == warnings)
            chosen << line;
    }
    return chosen;
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus "_data", and runs it once per row
// added there.
class tst_Batch : public QObject
{
    Q_OBJECT

private slots:
    void goodAndBadLines_data();
    void goodAndBadLines();
    void everyLineGood();
    void optionsApplyToEveryEntry();
    void fromStandardInput();
    void notABatch_data();
    void notABatch();
    void progressForLargeBatches();
};

void tst_Batch::goodAndBadLines_data()
{
    // The columns are fetched by name and type in goodAndBadLines, so a change here needs the same
    // change there.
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

    // A fresh directory for each row keeps the files of one row from satisfying the existence
    // checks of another.
    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), batch);
    // Failed lines give status 1 but do not stop the batch: the good entries around them are
    // checked further down.
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());

    const QStringList warned = warningLines(errorLines(run), true);
    // Comparing the sizes first keeps the index below in range.
    QCOMPARE(warned.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QCOMPARE(warned.at(i), QLatin1String("zebrant: encode: ") + warnings.at(i));
    const QStringList lines = warningLines(errorLines(run), false);
    // The extra line is the closing summary. Five failures in the tab-separated row therefore make
    // six lines that are not warnings.
    QCOMPARE(lines.size(), failures.size() + 1);
    for (int i = 0; i < failures.size(); ++i)
        QCOMPARE(lines.at(i), QLatin1String("zebrant: encode: ") + failures.at(i));
    QVERIFY2(lines.last().contains(QLatin1String("symbols failed")), qPrintable(lines.last()));

    for (const QString &entry : written) {
        // The split is at the first equals sign, so "a.png=A1" gives file "a.png" and content
        // "A1", and content may itself hold further equals signs.
        const QString file = entry.section(u'=', 0, 0);
        const QString content = entry.section(u'=', 1);
        QVERIFY2(QFile::exists(dir.filePath(file)), qPrintable(file));
        // An entry such as f.svg is checked for existence alone, since only the PNG files are
        // decoded.
        if (file.endsWith(QLatin1String(".png")))
            QCOMPARE(decodedFile(dir.filePath(file)), content);
    }
    for (const QString &file : absent)
        QVERIFY2(!QFile::exists(dir.filePath(file)), qPrintable(file));
}

void tst_Batch::everyLineGood()
{
    QTemporaryDir dir;
    // The outputs name a subdirectory, which is created here before the tool runs.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    QByteArray batch;
    for (int i = 0; i < 40; ++i)
        batch += "code39\tITEM " + QByteArray::number(i) + "\tout/item" + QByteArray::number(i) + ".png\n";
    const ToolRun run = runBatch(dir.path(), batch);
    QCOMPARE(run.status, 0);
    // With 40 entries nothing at all may appear on standard error, not even progress.
    QCOMPARE(run.err, QByteArray());
    for (int i = 0; i < 40; ++i)
        QCOMPARE(decodedFile(dir.filePath(QStringLiteral("out/item%1.png").arg(i))), QStringLiteral("ITEM %1").arg(i));
}

void tst_Batch::optionsApplyToEveryEntry()
{
    QTemporaryDir dir;
    const ToolRun run = runBatch(dir.path(), "code39\tA\ta.png\ncode39\tA\tb.png\n", {"--scale", "3", "--text-below"});
    QCOMPARE(run.status, 0);
    for (const QString &file : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
        const QImage image(dir.filePath(file));
        // "A" is 58 modules wide in Code 39, so scale 3 gives 58 * 3 = 174 pixels.
        QCOMPARE(image.width(), 58 * 3);
        // At scale 3 the bars alone are 75 pixels high, so a greater height shows that
        // --text-below took effect.
        QVERIFY(image.height() > 75);  // the bars, then the text
        QCOMPARE(decodedFile(dir.filePath(file)), QStringLiteral("A"));
    }
}

void tst_Batch::fromStandardInput()
{
    QTemporaryDir dir;
    // With "-" the entries come from standard input, and messages name that source where a file
    // name would stand. The second line fails while the first is still written.
    const ToolRun run = runZebrant({"encode", "--batch", "-"}, "code39\tSTDIN\tin.png\nqr-ish\tX\tx.png\n", dir.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("zebrant: encode: standard input:2: unknown type 'qr-ish'"), run.err.constData());
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("in.png"))), QStringLiteral("STDIN"));
}

void tst_Batch::notABatch_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // Each row pairs a batch or option set with a fragment of the message expected. Fragments are
    // enough because notABatch searches for them anywhere in standard error.
    QTest::newRow("no tabs and no header") << QByteArray("code39 A a.png\n") << QStringList()
                                           << "batch.txt: line 1: not a batch";
    QTest::newRow("header lacks a column") << QByteArray("type,content\ncode39,A\n") << QStringList()
                                           << "must name type, content and output";
    QTest::newRow("header repeats a column") << QByteArray("type,type,output\n") << QStringList()
                                             << "batch.txt: line 1: not a batch";
    QTest::newRow("with --type") << QByteArray("code39\tA\ta.png\n") << QStringList{"--type", "code39"}
                                 << "--batch takes the types";
    QTest::newRow("with -o") << QByteArray("code39\tA\ta.png\n") << QStringList{"-o", "x.png"}
                             << "--batch takes the types";
    // The scale applies to the whole batch, so a bad value is refused once, before any entry is
    // written.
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
    // Nothing but the batch itself may remain: a refusal has to come before the first output is
    // created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("batch.txt")});

    // This run does not depend on the row and is simply repeated with each one.
    const ToolRun missing = runZebrant({"encode", "--batch", "/nonexistent/batch.txt"});
    QCOMPARE(missing.status, 2);
    QVERIFY(missing.err.contains("cannot read /nonexistent/batch.txt"));
}

void tst_Batch::progressForLargeBatches()
{
    // Standard error is a pipe here, so progress comes as whole lines.
    QTemporaryDir dir;
    QByteArray batch;
    // Each number serves as both content and file name, so the 500 outputs are distinct and can be
    // counted below.
    for (int i = 0; i < 500; ++i)
        batch += "code39\t" + QByteArray::number(i) + "\t" + QByteArray::number(i) + ".svg\n";
    const ToolRun run = runBatch(dir.path(), batch);
    QCOMPARE(run.status, 0);
    const QStringList lines = errorLines(run);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), QStringLiteral("zebrant: encode: 100% (500 of 500 symbols)"));
    // The percentages between are not fixed, but each line must be complete and carry the total.
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QLatin1String("zebrant: encode: ")) && line.contains(QLatin1String(" of 500 symbols)")),
                 qPrintable(line));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.svg")}).size(), 500);

    // A single entry in the same directory shows that small batches stay silent. It runs after the
    // SVG count, which a.svg would otherwise raise to 501.
    const ToolRun small = runBatch(dir.path(), "code39\tA\ta.svg\n");
    QCOMPARE(small.err, QByteArray());
}

QTEST_MAIN(tst_Batch)
#include "tst_batch.moc"
