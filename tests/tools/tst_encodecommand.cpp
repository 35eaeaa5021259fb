/*
 * Checks encode, and with it types and demo, by exit status, messages and the pictures written.
 * Symbols are read back in two ways: by the reader from zxingreader.h inside the test, and by the
 * tool's own decode command in the round trip at the end. Two thin wrappers add the command name
 * and pass on standard input and working directory. Pictures that should succeed go into one
 * directory shared by the tests, while the error rows and demo use fresh directories because they
 * check which files appear.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using Run = ZebrantTest::ToolRun;

Run runTool(const QStringList &arguments, const QByteArray &input = QByteArray(), const QString &workingDir = QString())
{
    return ZebrantTest::runZebrant(arguments, input, workingDir);
}

Run runEncode(const QStringList &arguments, const QByteArray &input = QByteArray(), const QString &workingDir = QString())
{
    return runTool(QStringList{QStringLiteral("encode")} + arguments, input, workingDir);
}

} // namespace

class tst_EncodeCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void errors_data();
    void errors();
    void writesReadableImage_data();
    void writesReadableImage();
    void sizeAndScale_data();
    void sizeAndScale();
    void bytesFromStandardInput();
    void pngToStandardOutput();
    void colours();
    void types();
    void demo();
    void decodeReadsWhatEncodeWrote_data();
    void decodeReadsWhatEncodeWrote();

private:
    // Lives as long as the test object, so a picture from one test is still there during the next;
    // reused names are overwritten.
    QTemporaryDir m_dir;
};

void tst_EncodeCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_EncodeCommand::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Status 2 stands for arguments or input that cannot be used; status 1, further down, for a
    // well-formed size that the symbol does not fit.
    QTest::newRow("unknown type") << QStringList{"--type", "nope", "X"} << 2 << "unknown type 'nope'";
    QTest::newRow("no type") << QStringList{"X"} << 2 << "--type is required";
    QTest::newRow("bad colour") << QStringList{"--type", "code39", "--foreground", "#12", "X"} << 2
                                << "cannot parse colour '#12'";
    QTest::newRow("bad background") << QStringList{"--type", "code39", "--background", "blurple", "X"} << 2
                                    << "cannot parse colour 'blurple'";
    QTest::newRow("bad size") << QStringList{"--type", "code39", "--size", "12by4", "X"} << 2
                              << "cannot parse size '12by4'";
    // This is a width of zero and a height of ten, not a hexadecimal number.
    QTest::newRow("zero size") << QStringList{"--type", "code39", "--size", "0x10", "X"} << 2
                               << "cannot parse size '0x10'";
    QTest::newRow("bad scale") << QStringList{"--type", "code39", "--scale", "-1", "X"} << 2
                               << "cannot parse scale '-1'";
    // An empty TEXT differs from the missing one in the next row: both are refused, with different
    // messages.
    QTest::newRow("empty data") << QStringList{"--type", "code39", ""} << 2 << "empty data";
    QTest::newRow("no data") << QStringList{"--type", "code39"} << 2 << "no TEXT given";
    QTest::newRow("unreadable file") << QStringList{"--type", "code39", "--bytes", "/nonexistent/file"} << 2
                                     << "cannot read /nonexistent/file";
    // One Code 39 character takes 58 modules with its start, stop and margins, so 20 pixels cannot
    // hold it even at one pixel per module.
    QTest::newRow("size smaller than the symbol") << QStringList{"--type", "code39", "--size", "20x20", "X"} << 1
                                                  << "smaller than the symbol";
    // The relative name lands in the working directory, which errors() sets to the directory it
    // inspects.
    QTest::newRow("unknown image format") << QStringList{"--type", "code39", "X", "-o", "out.nope"} << 2
                                          << "unsupported image format 'nope'";
}

void tst_EncodeCommand::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QStringList withOutput = arguments;
    // A row that names no output gets one inside dir, so that a file written in spite of the error
    // would be found below.
    if (!withOutput.contains(QLatin1String("-o")))
        withOutput << QStringLiteral("-o") << dir.filePath(QStringLiteral("out.png"));
    const Run run = runEncode(withOutput, QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QLatin1String("zebrant: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
    // Hidden files are listed too, so a temporary file left behind fails the test just as a
    // half-written picture does.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_EncodeCommand::writesReadableImage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");

    QTest::newRow("code39 png") << "code39" << "code.png";
    QTest::newRow("upper-case type name, bmp") << "CODE39" << "code.bmp";
    QTest::newRow("no extension gives png") << "Code39" << "code";
}

void tst_EncodeCommand::writesReadableImage()
{
    QFETCH(QString, type);
    QFETCH(QString, file);

    const QString path = m_dir.filePath(file);
    const Run run = runEncode({QStringLiteral("--type"), type, QStringLiteral("-o"), path, QStringLiteral("ZEBRANT 1")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    const QImage image(path);
    QVERIFY(!image.isNull());
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, QStringLiteral("ZEBRANT 1"));
}

void tst_EncodeCommand::sizeAndScale_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");

    // "A" is 58 modules wide.
    QTest::newRow("preferred size by default") << QStringList() << QSize(116, 50);
    // A module is a whole number of pixels: 300 / 58 gives 5, so the width is 5 * 58 = 290 and the
    // 10 pixels left over are dropped, while the height is used as given.
    QTest::newRow("size") << QStringList{"--size", "300x80"} << QSize(290, 80);
    // Four pixels per module make 4 * 58 = 232. The default size corresponds to two, 2 * 58 = 116,
    // so the height doubles from 50 to 100 as well.
    QTest::newRow("scale") << QStringList{"--scale", "4"} << QSize(232, 100);
}

void tst_EncodeCommand::sizeAndScale()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);

    const QString path = m_dir.filePath(QStringLiteral("sized.png"));
    const Run run = runEncode(QStringList{"--type", "code39", "-o", path, "A"} + options);
    QCOMPARE(run.status, 0);
    QCOMPARE(QImage(path).size(), size);
}

void tst_EncodeCommand::bytesFromStandardInput()
{
    const QString path = m_dir.filePath(QStringLiteral("stdin.png"));
    const Run run = runEncode({"--type", "code39", "--bytes", "-", "-o", path}, QByteArray("FROM STDIN"));
    QCOMPARE(run.status, 0);
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path)));
    QCOMPARE(decoded.text, QStringLiteral("FROM STDIN"));

    // Empty input is refused like an empty TEXT. The second path has not been used before, so a
    // file found there could only come from this run.
    const Run empty = runEncode({"--type", "code39", "--bytes", "-", "-o", path + ".2"}, QByteArray());
    QCOMPARE(empty.status, 2);
    QVERIFY(!QFile::exists(path + ".2"));
}

void tst_EncodeCommand::pngToStandardOutput()
{
    const Run run = runEncode({"--type", "code39", "-o", "-", "PIPE"});
    QCOMPARE(run.status, 0);
    // The signature must be the very first bytes, so the tool may print nothing else to standard
    // output before the picture.
    QVERIFY(run.out.startsWith("\x89PNG"));
    QImage image;
    QVERIFY(image.loadFromData(run.out, "PNG"));
    QCOMPARE(ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image)).text, QStringLiteral("PIPE"));
}

void tst_EncodeCommand::colours()
{
    const QString path = m_dir.filePath(QStringLiteral("colours.png"));
    const Run run = runEncode({"--type", "code39", "--foreground", "#80ff0000", "--background", "navy", "-o", path, "A"});
    QCOMPARE(run.status, 0);
    // In this format pixels are not premultiplied by alpha, so the values below compare exactly
    // whatever format was loaded.
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixel(0, 0), QColor(QStringLiteral("navy")).rgba());
    // At two pixels per module the margin of 10 modules ends at x = 20, the first column of the
    // first bar. Its alpha of 0x80 must survive, not be blended with navy.
    QCOMPARE(image.pixel(20, 0), qRgba(255, 0, 0, 0x80));
}

void tst_EncodeCommand::types()
{
    const Run run = runTool({"types"});
    QCOMPARE(run.status, 0);
    const QStringList lines = QString::fromLocal8Bit(run.out).split(u'\n', Qt::SkipEmptyParts);
    const QStringList names{"qr",   "datamatrix", "aztec", "code39", "code93", "code128", "pdf417",
                            "ean13", "upca",      "upce",  "ean8",   "itf",    "itf14",   "codabar"};
    QCOMPARE(lines.size(), names.size());
    // Order matters, since lines are matched by index and the checks after the loop rely on code39
    // being fourth and qr first. The added space keeps itf14 from passing for itf.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(names.at(i) + u' '), qPrintable(lines.at(i)));
    QVERIFY(lines.at(3).contains(QLatin1String("1-D")));
    QVERIFY(lines.at(3).endsWith(QLatin1String(" available")));
    QVERIFY(lines.at(0).contains(QLatin1String("2-D")));
}

void tst_EncodeCommand::demo()
{
    QTemporaryDir dir;
    const Run run = runTool({"demo", dir.path()});
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("code39.png"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gallery.png"))));
    QVERIFY(run.out.contains("code39.png"));
    QVERIFY(run.out.contains("gallery.png"));
    // Every symbol written is read back and reported.
    const QStringList lines = QString::fromLocal8Bit(run.out).split(u'\n');
    for (const char *name : {"qr", "datamatrix", "aztec", "code39", "code93", "code128", "pdf417", "ean13", "upca",
                             "upce", "ean8", "itf", "itf14", "codabar"}) {
        QVERIFY(QFile::exists(dir.filePath(QLatin1String(name) + QLatin1String(".png"))));
        // Here the lines may come in any order and among others, so each symbol's line is searched
        // for by its name.
        const auto row = std::find_if(lines.begin(), lines.end(), [name](const QString &line) {
            return line.startsWith(QLatin1String(name) + u' ');
        });
        // Must come before the next check, which reads through the iterator.
        QVERIFY2(row != lines.end(), name);
        QVERIFY2(row->endsWith(QLatin1String(" ok")), qPrintable(*row));
    }
    QVERIFY(!run.out.contains("FAIL"));
}

void tst_EncodeCommand::decodeReadsWhatEncodeWrote_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("decoded");

    // The decoder names formats as encode names types.
    QTest::newRow("qr") << "qr" << "Hello, QR" << "Hello, QR";
    QTest::newRow("datamatrix") << "datamatrix" << "Hello, DM" << "Hello, DM";
    QTest::newRow("aztec") << "aztec" << "Hello, Aztec" << "Hello, Aztec";
    QTest::newRow("code39") << "code39" << "HELLO 39" << "HELLO 39";
    QTest::newRow("code93") << "code93" << "Hello 93" << "Hello 93";
    QTest::newRow("code128") << "code128" << "Hello 128" << "Hello 128";
    QTest::newRow("pdf417") << "pdf417" << "Hello, PDF417" << "Hello, PDF417";
    // The weights 1 and 3 alternate over the twelve digits and give a sum of 83; 7 more reach 90,
    // so 7 is the thirteenth digit.
    QTest::newRow("ean13 adds its check digit") << "ean13" << "590123412345" << "5901234123457";
}

void tst_EncodeCommand::decodeReadsWhatEncodeWrote()
{
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(QString, decoded);

    const QString path = m_dir.filePath(type + QLatin1String("-roundtrip.png"));
    QCOMPARE(runEncode({"--type", type, "-o", path, content}).status, 0);
    const Run run = runTool({"decode", "--json", path});
    QCOMPARE(run.status, 0);
    const QJsonObject object =
            QJsonDocument::fromJson(run.out).object().value(QLatin1String("barcodes")).toArray().first().toObject();
    QCOMPARE(object.value(QLatin1String("text")).toString(), decoded);
    QCOMPARE(object.value(QLatin1String("format")).toString(), type);
}

QTEST_MAIN(tst_EncodeCommand)
#include "tst_encodecommand.moc"
