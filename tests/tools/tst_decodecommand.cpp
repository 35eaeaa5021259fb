/*
 * Runs `zebrant decode` as a separate process on pictures made at start-up and checks exit status,
 * messages and both output forms. initTestCase fills one shared directory with good, blank,
 * damaged and oversized images, and must succeed before the other slots make sense. The tests then
 * call run, which uses that directory as working directory and returns the streams already split.
 * Text output is checked as four tab-separated fields per line, JSON output as one object per
 * line, whose structure shapeProblem verifies before values are compared.
 */
#include "../scanner/symbolpictures.h"

#include <Zebrant/barcode.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

namespace {

// What one call of the tool produced, split for the checks. Messages are taken from err, so tests
// can compare them exactly without depending on other lines there.
struct Run
{
    // Kept when the tool crashes or does not finish in time.
    int exitCode = -1;
    QStringList out;
    QString err;      // the whole of standard error, usage text included
    QStringList messages; // the tool's own "zebrant: " lines, without Qt's environment notes
};

const QString qrText = QStringLiteral("Hello, Zebrant");
// The text mixes two-byte characters with an emoji that takes four bytes in UTF-8 and a surrogate
// pair in QString, so a wrong conversion on the way shows up.
const QString unicodeText = QStringLiteral("Grüße aus Köln 🙂");
// The last digit is the check digit: 20 from the odd places plus 3 * 23 from the even ones is 89,
// and 1 more reaches 90.
const QString eanDigits = QStringLiteral("4006381333931");
// The length is given because the literal starts with a zero byte, where a length taken from the C
// string would be 0.
const QByteArray binaryBytes("\x00\x01\xfe\xff\x7f", 5);

// PNG chunks close with the CRC-32 of their type and data.
quint32 crc32(const QByteArray &bytes)
{
    // The register starts with all bits set and is inverted at the end, as the PNG checksum
    // requires.
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast to uchar prevents sign extension: a plain char of 0xfe could otherwise flip the
        // upper 24 bits too.
        crc ^= uchar(byte);
        // Each round shifts out one bit. If it was 1, 0 - 1 wraps to 0xffffffff and the polynomial
        // is applied; if it was 0 the mask is 0 and nothing but the shift remains.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims a huge picture: the decompression bomb
// that must be refused before any pixel memory is taken.
QByteArray pngClaiming(int width, int height)
{
    // Encodes a real 8 x 8 picture and then overwrites the two size fields, so all other parts of
    // the file stay as the encoder wrote them.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    // signature (8) | length (4) | "IHDR" (4) | width (4) | height (4) | ... | CRC after 13 data bytes
    qToBigEndian(quint32(width), png.data() + 16);
    // The width starts at 8 + 4 + 4 = 16, and the height follows four bytes later. Both are
    // big-endian, as PNG stores its numbers.
    qToBigEndian(quint32(height), png.data() + 20);
    // The checksum covers the chunk type and its data but not the length: 17 bytes from offset 12,
    // ending at 29, where the value is stored. It must be computed after both sizes are patched,
    // or the header would be rejected for its checksum and not for its size.
    qToBigEndian(crc32(png.mid(12, 4 + 13)), png.data() + 29);
    return png;
}

// Lets the rows below be written with plain literals, which are taken as UTF-8.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList strings;
    for (const char *string : list)
        strings << QString::fromUtf8(string);
    return strings;
}

QImage code39Image(const QString &text)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::Code39);
    barcode->setData(text);
    // Three times the minimum width gives the bars enough pixels for the reader.
    const QImage symbol = barcode->toImage(QSizeF(barcode->minimumSize().width() * 3, 60));
    // The extra 40 pixels leave a white border of 20 on each side, the quiet zone of the symbol.
    QImage picture(symbol.width() + 40, symbol.height() + 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(20, 20, symbol);
    return picture;
}

// One symbol of the sheet, with the type to draw and the two values the tool is expected to print
// for it.
struct SheetSymbol
{
    Zebrant::BarcodeType type;
    QString format; // as the tool names it
    QString content;
};

// Both the picture and the expectations come from this list, so an entry added here is drawn by
// sheetImage and expected by sheetPairs.
const QList<SheetSymbol> sheetSymbols = {
    {Zebrant::BarcodeType::QRCode, QStringLiteral("qr"), QStringLiteral("first on the sheet")},
    {Zebrant::BarcodeType::DataMatrix, QStringLiteral("datamatrix"), QStringLiteral("second on the sheet")},
    {Zebrant::BarcodeType::Code128, QStringLiteral("code128"), QStringLiteral("THIRD-128")},
    {Zebrant::BarcodeType::EAN13, QStringLiteral("ean13"), eanDigits},
};

// The sheet's symbols drawn by libZebrant one under the other, white between.
QImage sheetImage()
{
    QList<QImage> symbols;
    // The height starts with the 30 pixels of the top margin, and each symbol then adds its own
    // height and the gap below it.
    QSize size(0, 30);
    for (const SheetSymbol &symbol : sheetSymbols) {
        std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbol.type);
        barcode->setData(symbol.content);
        const QSizeF minimum = barcode->minimumSize();
        // Linear symbols are doubled in width and get a fixed height of 60, while the others are
        // scaled by 4 in both directions to stay square where they were.
        symbols << barcode->toImage(barcode->dimensions() == Zebrant::Barcode::OneDimension
                                        ? QSizeF(minimum.width() * 2, 60)
                                        : minimum * 4);
        // The widest symbol decides the width, with 30 pixels on either side. For symbols 100 and
        // 60 pixels high the height grows from 30 to 160 and then to 250.
        size = QSize(qMax(size.width(), symbols.last().width() + 60), size.height() + symbols.last().height() + 30);
    }
    QImage sheet(size, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    // This walk must use the same margins as the size above: heights of 100 and 60 are placed at
    // 30 and 160, and the last gap ends at 250.
    int y = 30;
    for (const QImage &symbol : std::as_const(symbols)) {
        painter.drawImage(30, y, symbol);
        y += symbol.height() + 30;
    }
    return sheet;
}

// FORMAT<tab>CONTENT of each line, sorted.
QStringList formatsAndContents(const QStringList &lines)
{
    // Fields 1 and 2 are kept, which drops the file name and the rectangle. Sorting makes the
    // result independent of the order in which symbols are found.
    QStringList pairs;
    for (const QString &line : lines)
        pairs << line.section(QLatin1Char('\t'), 1, 2);
    pairs.sort();
    return pairs;
}

// The expected counterpart of formatsAndContents, sorted the same way so the two lists compare
// directly. An empty list of formats selects the whole sheet.
QStringList sheetPairs(const QStringList &formats)
{
    QStringList pairs;
    for (const SheetSymbol &symbol : sheetSymbols) {
        if (formats.isEmpty() || formats.contains(symbol.format))
            pairs << symbol.format + QLatin1Char('\t') + symbol.content;
    }
    pairs.sort();
    return pairs;
}

// TEL occurs twice on purpose: a repeated field is expected as an array in JSON, a single one as a
// string.
const QString meCardText = QStringLiteral("MECARD:N:Doe,John;TEL:5551234;TEL:5559876;EMAIL:john@example.org;;");

// Returns an empty object for text that does not parse or whose top level is not an object, so
// callers see missing members in place of a parse error.
QJsonObject jsonObject(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
}

// The one shape of a file object, member by member: what is missing, of the
// wrong type or unknown. Empty when the object is well formed.
QString shapeProblem(const QJsonObject &file)
{
    // The checks stop at the first problem, and its description becomes the failure text when a
    // test compares the result with an empty string.
    if (!file.value(u"file").isString())
        return QStringLiteral("no file name");
    if (!file.value(u"barcodes").isArray())
        return QStringLiteral("no barcodes array");
    // The error member may be absent, but if present it has to be a string.
    if (file.contains(u"error") && !file.value(u"error").isString())
        return QStringLiteral("error is not a string");
    // Looking at the keys catches members nobody expects, which the checks by name above would
    // pass over.
    for (const QString &key : file.keys()) {
        if (key != u"file" && key != u"barcodes" && key != u"error")
            return QStringLiteral("unknown member ") + key;
    }
    // This is the list of permitted members. Being listed does not make one required: "mecard" is
    // accepted here but neither demanded nor checked for its content.
    const QStringList barcodeKeys{u"format"_s, u"text"_s, u"bytes"_s, u"position"_s, u"rect"_s,
                                  u"symbologyIdentifier"_s, u"mirrored"_s, u"mecard"_s};
    for (const QJsonValue &value : file.value(u"barcodes").toArray()) {
        const QJsonObject barcode = value.toObject();
        for (const QString &key : barcode.keys()) {
            if (!barcodeKeys.contains(key))
                return QStringLiteral("unknown barcode member ") + key;
        }
        if (!barcode.value(u"format").isString())
            return QStringLiteral("no format");
        // Equality is wrong in both directions: true and true means both members are there, false
        // and false means neither is.
        if (barcode.contains(u"text") == barcode.contains(u"bytes"))
            return QStringLiteral("not exactly one of text and bytes");
        if (barcode.contains(u"text") ? !barcode.value(u"text").isString() : !barcode.value(u"bytes").isString())
            return QStringLiteral("content is not a string");
        const QJsonArray position = barcode.value(u"position").toArray();
        // A missing or mistyped position becomes an empty array through toArray() and is caught
        // here as well.
        if (position.size() != 4)
            return QStringLiteral("not four corners");
        for (const QJsonValue &corner : position) {
            // QJsonObject returns its keys sorted, so comparing the whole list proves that x and y
            // are there and nothing else is.
            if (corner.toObject().keys() != QStringList{u"x"_s, u"y"_s} || !corner.toObject().value(u"x").isDouble()
                || !corner.toObject().value(u"y").isDouble())
                return QStringLiteral("a corner is not {x, y}");
        }
        // The expected names are in alphabetical order because keys() returns them that way, not
        // in the order the message lists them.
        if (barcode.value(u"rect").toObject().keys() != QStringList{u"height"_s, u"width"_s, u"x"_s, u"y"_s})
            return QStringLiteral("rect is not {x, y, width, height}");
        // Symbology identifiers begin with a closing bracket, as in "]Q1". A missing member gives
        // an empty string and fails too.
        if (!barcode.value(u"symbologyIdentifier").toString().startsWith(u']'))
            return QStringLiteral("no symbology identifier");
        if (!barcode.value(u"mirrored").isBool())
            return QStringLiteral("mirrored is not a boolean");
    }
    return QString();
}

// The barcode members that depend on where the symbol lies, checked apart.
QJsonObject withoutGeometry(QJsonObject barcode)
{
    // The parameter is a copy, so the caller's object keeps its geometry.
    barcode.remove(u"position");
    barcode.remove(u"rect");
    return barcode;
}

} // namespace

// The slots share the pictures in the directory member and do not alter them, so a single slot can
// be run alone after initTestCase.
class tst_DecodeCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name once before all others. If it fails, the remaining tests
    // are not run.
    void initTestCase();
    void decode_data();
    void decode();
    void failures_data();
    void failures();
    void outputKeepsTheArgumentOrder();
    void rectangleLiesWhereTheSymbolWasDrawn();
    void json_data();
    void json();
    void standardInput();
    void all_data();
    void all();
    void withoutAllOneLinePerFile();
    void allJson();
    void meCard_data();
    void meCard();
    void meCardSameAsTheMecardCommand();
    void help();
    void withoutUtf8Locale_data();
    void withoutUtf8Locale();

private:
    // The environment defaults to that of the test itself. withoutUtf8Locale passes its own to
    // control the locale variables.
    Run run(const QStringList &arguments, const QByteArray &input = QByteArray(),
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    void writeFile(const QString &name, const QByteArray &contents);

    // Lives as long as the test object and is removed with it, so the pictures are there for each
    // slot.
    QTemporaryDir directory;
    // Where the symbol of qr.png was drawn, set by initTestCase and compared in
    // rectangleLiesWhereTheSymbolWasDrawn.
    QRect qrSymbolRect;
};

Run tst_DecodeCommand::run(const QStringList &arguments, const QByteArray &input,
                           const QProcessEnvironment &environment) const
{
    QProcess process;
    // File arguments are relative to this directory, so output lines can be compared with the bare
    // names given.
    process.setWorkingDirectory(directory.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZEBRANT_TOOL_PATH), QStringList{QStringLiteral("decode")} + arguments);
    process.write(input);
    // Ends the tool's standard input. Reading "-" would otherwise wait for more bytes until the
    // timeout.
    process.closeWriteChannel();
    Run result;
    // On a timeout the result keeps exit code -1 and empty streams, so the test fails at its
    // comparisons.
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Output is decoded as UTF-8 whatever locale the tool was given. Empty parts are skipped, so
    // the final newline adds no line.
    result.out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(process.readAllStandardError());
    for (const QString &line : result.err.split(QLatin1Char('\n'))) {
        // The prefix is 9 characters long, so "zebrant: qr.png: no code found" is stored as
        // "qr.png: no code found".
        if (line.startsWith(QLatin1String("zebrant: ")))
            result.messages << line.mid(9);
    }
    return result;
}

// QVERIFY returns from this helper alone. A failure is recorded for the running slot, but the
// caller goes on.
void tst_DecodeCommand::writeFile(const QString &name, const QByteArray &contents)
{
    QFile file(directory.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data reaches the disk when the file object is destroyed at the end of this function,
    // before the next picture is read or decoded.
    file.write(contents);
}

void tst_DecodeCommand::initTestCase()
{
    QVERIFY(directory.isValid());
    const ZebrantTest::SymbolPicture qr = ZebrantTest::qrCodePicture(qrText);
    // Kept for the geometry test, which has no other way to know where the symbol lies in the
    // picture.
    qrSymbolRect = qr.symbolRect;
    QVERIFY(qr.image.save(directory.filePath(QStringLiteral("qr.png"))));
    QVERIFY(qr.image.save(directory.filePath(QStringLiteral("qr.jpg")), "JPEG", 90));
    // The conversion makes a picture with one byte per pixel, so that a second pixel layout is
    // read besides 32-bit colour.
    QVERIFY(qr.image.convertToFormat(QImage::Format_Grayscale8).save(directory.filePath(QStringLiteral("qr.bmp"))));
    QVERIFY(ZebrantTest::qrCodePicture(unicodeText).image.save(directory.filePath(QStringLiteral("unicode.png"))));
    QVERIFY(ZebrantTest::qrCodePicture(unicodeText).image.save(directory.filePath(QStringLiteral("unicode.jpg")), "JPEG", 90));
    QVERIFY(ZebrantTest::binaryQrCodePicture(binaryBytes).image.save(directory.filePath(QStringLiteral("binary.png"))));
    QVERIFY(ZebrantTest::ean13Picture(eanDigits).image.save(directory.filePath(QStringLiteral("ean.png"))));
    QVERIFY(code39Image(QStringLiteral("CODE-39")).save(directory.filePath(QStringLiteral("code39.png"))));
    QVERIFY(sheetImage().save(directory.filePath(QStringLiteral("sheet.png"))));
    // The last two entries hold colons and semicolons like a card but are none, and serve as
    // counterexamples in meCard_data.
    const QList<std::pair<const char *, QString>> texts = {
        {"mecard.png", meCardText},
        {"lowercase-mecard.png", QStringLiteral("mecard:N:Roe,Jane;;")},
        {"wifi.png", QStringLiteral("WIFI:S:home;T:WPA;P:secret;;")},
        {"url.png", QStringLiteral("https://example.org:8080/a;b")},
    };
    for (const auto &[name, text] : texts)
        QVERIFY(ZebrantTest::qrCodePicture(text).image.save(directory.filePath(QString::fromLatin1(name))));
    // A valid picture without any symbol: reading succeeds and finding fails, which gives status 1
    // and not 2.
    QImage blank(120, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(blank.save(directory.filePath(QStringLiteral("blank.png"))));
    // A directory with an image suffix shows that the tool looks at the kind of entry and not just
    // at its name.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("folder.png")));

    writeFile(QStringLiteral("notes.txt"), "plain words, no picture\n");
    // The header claims 60000 x 60000 pixels, which at 4 bytes each would need 14.4 GB, while the
    // file itself stays tiny.
    writeFile(QStringLiteral("bomb.png"), pngClaiming(60000, 60000));
    QFile qrFile(directory.filePath(QStringLiteral("qr.png")));
    QVERIFY(qrFile.open(QIODevice::ReadOnly));
    const QByteArray qrPng = qrFile.readAll();
    // The first half still has a valid signature and header, so the file is recognised as PNG and
    // fails later, in its data.
    writeFile(QStringLiteral("truncated.png"), qrPng.left(qrPng.size() / 2));
}

// The file has to be the last argument of each row, because decode compares it with the first
// field of the output.
void tst_DecodeCommand::decode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("content");

    QTest::newRow("QR Code text") << args({"qr.png"}) << "qr" << qrText;
    QTest::newRow("UTF-8 text as it is") << args({"unicode.png"}) << "qr" << unicodeText;
    // Content that is not text is printed as two hex digits per byte: 00 01 fe ff 7f becomes
    // "0001feff7f".
    QTest::newRow("binary content as hex") << args({"binary.png"}) << "qr" << QStringLiteral("0001feff7f");
    QTest::newRow("EAN-13") << args({"ean.png"}) << "ean13" << eanDigits;
    QTest::newRow("Code 39 drawn by libZebrant") << args({"code39.png"}) << "code39" << QStringLiteral("CODE-39");
    QTest::newRow("JPEG") << args({"qr.jpg"}) << "qr" << qrText;
    QTest::newRow("grayscale BMP") << args({"qr.bmp"}) << "qr" << qrText;
    QTest::newRow("formats naming the symbol") << args({"--formats", "ean13,qr", "qr.png"}) << "qr" << qrText;
    QTest::newRow("formats after an equals sign") << args({"--formats=ean13", "ean.png"}) << "ean13" << eanDigits;
    // Format names are accepted in two spellings, but the output keeps the short one.
    QTest::newRow("formats by enumerator name") << args({"--formats", "QRCode", "qr.png"}) << "qr" << qrText;
    QTest::newRow("a file name after --") << args({"--", "qr.png"}) << "qr" << qrText;
    QTest::newRow("fast: one plain read") << args({"--fast", "qr.png"}) << "qr" << qrText;
}

void tst_DecodeCommand::decode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, format);
    QFETCH(QString, content);

    const Run result = run(arguments);
    // The messages are compared before the exit code, so that a failure shows the tool's own
    // reason first.
    QCOMPARE(result.messages, QStringList());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    const QStringList fields = result.out.first().split(QLatin1Char('\t'));
    // An exact count also proves that no field holds a stray tab.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), arguments.last());
    QCOMPARE(fields.at(1), format);
    QCOMPARE(fields.at(2), content);
    // The last field is the rectangle as "x,y widthxheight", for example "10,20 84x84". Its
    // numbers are checked in other tests, here only its form.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d+ \\d+x\\d+$")).match(fields.at(3)).hasMatch(),
             qPrintable(fields.at(3)));
}

// The expected messages are beginnings, not full texts, and their order is that of the arguments.
// Rows with an empty last column are usage errors, where the tool stops before reading a file.
void tst_DecodeCommand::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("lineFormats"); // FORMAT of each line printed, "none" and "error" included

    QTest::newRow("no barcode in the image")
        << args({"blank.png"}) << 1 << args({"blank.png: no code found"}) << args({"none"});
    QTest::newRow("one of two holds none")
        << args({"qr.png", "blank.png"}) << 1 << args({"blank.png: no code found"}) << args({"qr", "none"});
    QTest::newRow("only other formats sought")
        << args({"--formats", "ean13,code128", "qr.png"}) << 1 << args({"qr.png: no code found"}) << args({"none"});
    // The missing file alone gives 2 and the blank one 1. The higher status wins, and qr.png
    // between them is still decoded.
    QTest::newRow("missing file outweighs an empty one, the others still read")
        << args({"missing.png", "qr.png", "blank.png"}) << 2
        << args({"missing.png: no such file", "blank.png: no code found"}) << args({"error", "qr", "none"});
    QTest::newRow("a directory") << args({"folder.png"}) << 2 << args({"folder.png: is a directory"})
                                 << args({"error"});
    QTest::newRow("not an image")
        << args({"notes.txt"}) << 2 << args({"notes.txt: not an image in a supported format"}) << args({"error"});
    // The message ends after the file name because the reason is left open here.
    QTest::newRow("truncated image") << args({"truncated.png"}) << 2 << args({"truncated.png: "}) << args({"error"});
    QTest::newRow("decompression bomb")
        << args({"bomb.png"}) << 2
        << args({"bomb.png: image of 60000x60000 pixels exceeds the image allocation limit"}) << args({"error"});
    // "qr" is valid but "zebra" is not: one unknown name refuses the whole list.
    QTest::newRow("unknown format name")
        << args({"--formats", "qr,zebra", "qr.png"}) << 2 << args({"decode: unknown format 'zebra'"}) << QStringList();
    // A single comma splits into empty names, which must not be taken as "no restriction".
    QTest::newRow("empty format list")
        << args({"--formats", ",", "qr.png"}) << 2 << args({"decode: --formats needs at least one format name"})
        << QStringList();
    QTest::newRow("format list missing")
        << args({"--formats"}) << 2 << args({"decode: missing value after '--formats'"}) << QStringList();
    QTest::newRow("unknown option")
        << args({"--quick", "qr.png"}) << 2 << args({"decode: unknown option '--quick'"}) << QStringList();
    QTest::newRow("no files") << args({"--json"}) << 2 << args({"decode: no image files given"}) << QStringList();
    QTest::newRow("json and raw") << args({"--json", "--raw", "qr.png"}) << 2
                                  << args({"decode: give either --json or --raw, not both"}) << QStringList();
}

void tst_DecodeCommand::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, lineFormats);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The sizes must agree before the loop indexes both lists.
    QCOMPARE(result.messages.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(result.messages.at(i).startsWith(messages.at(i)), qPrintable(result.messages.at(i)));
    QCOMPARE(result.out.size(), lineFormats.size());
    for (int i = 0; i < lineFormats.size(); ++i) {
        const QStringList fields = result.out.at(i).split(QLatin1Char('\t'));
        // Lines for failed files have four fields as well, so a script can split each line the
        // same way.
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(1), lineFormats.at(i));
        // An error line carries its reason in the content field, and joined with the file name it
        // must equal a message from standard error. A "none" line leaves both last fields empty.
        if (lineFormats.at(i) == QLatin1String("error"))  // the reason standard error gives
            QVERIFY2(result.messages.contains(fields.at(0) + QLatin1String(": ") + fields.at(2)),
                     qPrintable(result.out.at(i)));
        else if (lineFormats.at(i) == QLatin1String("none"))
            QCOMPARE(fields.mid(2), (QStringList{QString(), QString()}));
    }
}

void tst_DecodeCommand::outputKeepsTheArgumentOrder()
{
    // The pictures differ in kind and content, so their decoding times may differ, which could
    // reorder the output if it were printed on completion.
    const QStringList pictures = {QStringLiteral("ean.png"), QStringLiteral("qr.png"), QStringLiteral("code39.png"),
                                  QStringLiteral("binary.png"), QStringLiteral("unicode.png")};
    QStringList arguments;
    for (int round = 0; round < 6; ++round)
        arguments += pictures;
    // Six rounds of five give 30 arguments, and the rotation by three makes the list start with
    // binary.png.
    std::rotate(arguments.begin(), arguments.begin() + 3, arguments.end());

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), arguments.size());
    // Names repeat every five lines, so this compares the sequence and not just the set of files.
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(result.out.at(i).section(QLatin1Char('\t'), 0, 0), arguments.at(i));
}

void tst_DecodeCommand::rectangleLiesWhereTheSymbolWasDrawn()
{
    const Run result = run({QStringLiteral("--json"), QStringLiteral("qr.png")});
    QCOMPARE(result.exitCode, 0);
    // value(0) gives an empty string when nothing was printed, so the JSON lookup ends in an empty
    // object.
    const QJsonObject barcode = jsonObject(result.out.value(0)).value(u"barcodes").toArray().first().toObject();
    const QJsonObject rect = barcode.value(u"rect").toObject();
    const QRect found(rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
                      rect.value(u"height").toInt());
    // The found rectangle may exceed the drawn one by one pixel on each side, but it may not be
    // narrower than it.
    QVERIFY2(qrSymbolRect.adjusted(-1, -1, 1, 1).contains(found) && found.width() >= qrSymbolRect.width(),
             qPrintable(QDebug::toString(found)));
    // The corners, upright: top left, top right, bottom right, bottom left.
    QPolygon corners;
    for (const QJsonValue &corner : barcode.value(u"position").toArray())
        corners << QPoint(corner.toObject().value(u"x").toInt(), corner.toObject().value(u"y").toInt());
    // The count comes first because the corners are then accessed by index.
    QCOMPARE(corners.size(), 4);
    // The corners are pixels inside the rectangle: with x 10 and width 20 the right corners lie at
    // 29, as QRect::bottomRight() counts.
    QCOMPARE(corners.boundingRect(), found);
    QCOMPARE(corners.at(0), found.topLeft());
    QCOMPARE(corners.at(2), found.bottomRight());
}

void tst_DecodeCommand::json_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QJsonObject>("expected");  // barcodes without position and rect

    // Builds the expected object without position and rect, because json removes both before
    // comparing. The key is "text" or "bytes", depending on the content.
    const auto barcode = [](const QString &format, const QString &key, const QString &content, const QString &id) {
        return QJsonObject{{u"format"_s, format}, {key, content}, {u"symbologyIdentifier"_s, id},
                           {u"mirrored"_s, false}};
    };
    const QJsonObject text = barcode(u"qr"_s, u"text"_s, unicodeText, u"]Q1"_s);
    // In JSON the binary content is base64 and not hex, so the five bytes become "AAH+/38=".
    const QJsonObject binary = barcode(u"qr"_s, u"bytes"_s, QString::fromLatin1(binaryBytes.toBase64()), u"]Q1"_s);
    const QJsonObject ean = barcode(u"ean13"_s, u"text"_s, eanDigits, u"]E0"_s);
    const auto file = [](const QString &name, const QJsonArray &barcodes) {
        return QJsonObject{{u"file"_s, name}, {u"barcodes"_s, barcodes}};
    };
    // An unreadable file keeps an empty barcodes array beside its error, so a consumer can loop
    // over it without a special case.
    QJsonObject missing = file(u"missing.png"_s, QJsonArray());
    missing.insert(u"error"_s, u"no such file"_s);

    // Each case is added twice, without and with --all, against the same expectation: the option
    // must not change the shape of the JSON.
    for (const QStringList &options : {QStringList(), QStringList{u"--all"_s}}) {
        const QByteArray all = options.isEmpty() ? QByteArray() : QByteArray(", --all");
        QTest::addRow("text%s", all.constData()) << options + args({"unicode.png"})
                                                 << file(u"unicode.png"_s, {text});
        QTest::addRow("binary as base64%s", all.constData()) << options + args({"binary.png"})
                                                             << file(u"binary.png"_s, {binary});
        QTest::addRow("EAN-13%s", all.constData()) << options + args({"ean.png"}) << file(u"ean.png"_s, {ean});
        QTest::addRow("nothing found%s", all.constData()) << options + args({"blank.png"})
                                                          << file(u"blank.png"_s, QJsonArray());
        QTest::addRow("unreadable%s", all.constData()) << options + args({"missing.png"}) << missing;
    }
}

void tst_DecodeCommand::json()
{
    QFETCH(QStringList, arguments);
    QFETCH(QJsonObject, expected);

    const Run result = run(QStringList{QStringLiteral("--json")} + arguments);
    QCOMPARE(result.out.size(), 1);
    QJsonObject object = jsonObject(result.out.first());
    // The shape is checked while the geometry is still in place, as shapeProblem demands position
    // and rect.
    QCOMPARE(shapeProblem(object), QString());
    QJsonArray barcodes;
    for (const QJsonValue &value : object.value(u"barcodes").toArray()) {
        const QJsonObject rect = value.toObject().value(u"rect").toObject();
        // The exact rectangle is dropped from the comparison, so at least a positive width is
        // required here.
        QVERIFY(rect.value(u"width").toInt() > 0);
        barcodes.append(withoutGeometry(value.toObject()));
    }
    // Inserting under an existing key replaces its value, so the stripped barcodes take the place
    // of the originals.
    object.insert(u"barcodes"_s, barcodes);
    QCOMPARE(object, expected);
}

void tst_DecodeCommand::standardInput()
{
    QFile png(directory.filePath(QStringLiteral("ean.png")));
    QVERIFY(png.open(QIODevice::ReadOnly));
    // A file and standard input are mixed in one call. The second line must then carry "-" as its
    // file name.
    const Run result = run({QStringLiteral("qr.png"), QStringLiteral("-")}, png.readAll());
    QCOMPARE(result.messages, QStringList());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 2);
    QCOMPARE(result.out.at(1).section(QLatin1Char('\t'), 0, 2), QLatin1String("-\tean13\t") + eanDigits);

    // Bytes that are no image give one message under the same name "-" and the status of an
    // unreadable file.
    const Run garbage = run({QStringLiteral("-")}, "not an image");
    QCOMPARE(garbage.exitCode, 2);
    QCOMPARE(garbage.messages.size(), 1);
    QVERIFY2(garbage.messages.first().startsWith(QLatin1String("-: ")), qPrintable(garbage.err));
}

void tst_DecodeCommand::all_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The lines are compared as a sorted list, so the rows state what is found and not in which
    // order.
    QTest::addColumn<QStringList>("lines"); // FORMAT<tab>CONTENT, sorted
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("every symbol of the sheet") << args({"--all", "sheet.png"}) << 0 << sheetPairs({}) << QStringList();
    QTest::newRow("every symbol of the sheet, fast")
        << args({"--all", "--fast", "sheet.png"}) << 0 << sheetPairs({}) << QStringList();
    QTest::newRow("option after the file") << args({"sheet.png", "--all"}) << 0 << sheetPairs({}) << QStringList();
    // Two of the four symbols remain, and sheetPairs applies the same filter to the expected list.
    QTest::newRow("formats restrict the list")
        << args({"--all", "--formats", "datamatrix,ean13", "sheet.png"}) << 0
        << sheetPairs({"datamatrix", "ean13"}) << QStringList();
    QTest::newRow("a file of one symbol gives one line")
        << args({"--all", "qr.png"}) << 0 << QStringList{"qr\t" + qrText} << QStringList();
    // "ean13" sorts before "none", which is why the expected lines are not in argument order. The
    // trailing tab of "none" precedes its empty content.
    QTest::newRow("one of two holds none")
        << args({"--all", "blank.png", "ean.png"}) << 1 << QStringList{"ean13\t" + eanDigits, "none\t"}
        << args({"blank.png: no code found"});
    QTest::newRow("none of the formats sought")
        << args({"--all", "--formats", "aztec", "sheet.png"}) << 1 << QStringList{"none\t"}
        << args({"sheet.png: no code found"});
    QTest::newRow("unreadable file") << args({"--all", "notes.txt"}) << 2
                                     << QStringList{"error\tnot an image in a supported format"}
                                     << args({"notes.txt: not an image in a supported format"});
}

void tst_DecodeCommand::all()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, messages);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.messages, messages);
    // Equal sorted lists also rule out a symbol that is reported twice.
    QCOMPARE(formatsAndContents(result.out), lines);
    for (const QString &line : result.out) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 4);
        QVERIFY2(arguments.contains(fields.at(0)), qPrintable(line));
        // Files without a symbol have no rectangle. For the others the pattern needs a first digit
        // from 1 to 9 in width and height, so "0x0" fails.
        if (fields.at(1) == QLatin1String("none") || fields.at(1) == QLatin1String("error"))
            QCOMPARE(fields.at(3), QString());
        else
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d+ [1-9]\\d*x[1-9]\\d*$")).match(fields.at(3)).hasMatch(),
                     qPrintable(line));
    }

}

// Without --all a sheet of symbols still gives its one line.
void tst_DecodeCommand::withoutAllOneLinePerFile()
{
    const Run result = run({QStringLiteral("sheet.png")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    // Which of the four symbols is reported is left open, but it has to be one of them in full.
    QVERIFY2(sheetPairs({}).contains(formatsAndContents(result.out).first()), qPrintable(result.out.first()));
}

void tst_DecodeCommand::allJson()
{
    const Run result = run({QStringLiteral("--all"), QStringLiteral("--json"), QStringLiteral("sheet.png"),
                            QStringLiteral("blank.png"), QStringLiteral("missing.png")});
    // The missing file decides the status with 2, although blank.png alone would give 1 and the
    // sheet 0.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out.size(), 3);

    const QJsonObject sheet = jsonObject(result.out.at(0));
    QCOMPARE(shapeProblem(sheet), QString());
    QCOMPARE(sheet.value(u"file").toString(), u"sheet.png"_s);
    QStringList pairs;
    for (const QJsonValue &value : sheet.value(u"barcodes").toArray()) {
        const QJsonObject barcode = value.toObject();
        // Reading "text" suffices because the contents on the sheet are all text. A symbol given
        // as bytes would leave an empty field and fail the comparison.
        pairs << barcode.value(u"format").toString() + QLatin1Char('\t') + barcode.value(u"text").toString();
        const QJsonObject rect = barcode.value(u"rect").toObject();
        QCOMPARE(rect.keys(), (QStringList{u"height"_s, u"width"_s, u"x"_s, u"y"_s}));
        QVERIFY(rect.value(u"width").toInt() > 0);
        QVERIFY(!barcode.contains(u"mecard"));
    }
    pairs.sort();
    QCOMPARE(pairs, sheetPairs({}));

    // A blank picture is not an error in JSON: its array is empty and there is no error member,
    // unlike the missing file.
    QCOMPARE(jsonObject(result.out.at(1)), (QJsonObject{{u"file"_s, u"blank.png"_s}, {u"barcodes"_s, QJsonArray()}}));
    QCOMPARE(jsonObject(result.out.at(2)), (QJsonObject{{u"file"_s, u"missing.png"_s}, {u"barcodes"_s, QJsonArray()},
                                                        {u"error"_s, u"no such file"_s}}));
}

void tst_DecodeCommand::meCard_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QJsonValue>("mecard"); // undefined: no member

    // N and EMAIL occur once and are strings, while the two TEL fields become an array in their
    // original order.
    const QJsonObject doe{{u"header"_s, u"MECARD"_s},
                          {u"fields"_s, QJsonObject{{u"N"_s, u"Doe,John"_s},
                                                     {u"TEL"_s, QJsonArray{u"5551234"_s, u"5559876"_s}},
                                                     {u"EMAIL"_s, u"john@example.org"_s}}}};
    QTest::newRow("MECARD") << args({"--json", "mecard.png"}) << QJsonValue(doe);
    QTest::newRow("MECARD with --all") << args({"--json", "--all", "mecard.png"}) << QJsonValue(doe);
    // The header is matched without regard to case but reported as it was written.
    QTest::newRow("header in lower case")
        << args({"--json", "lowercase-mecard.png"})
        << QJsonValue(QJsonObject{{u"header"_s, u"mecard"_s},
                                  {u"fields"_s, QJsonObject{{u"N"_s, u"Roe,Jane"_s}}}});
    // WIFI has the same syntax but is no card, so the member must be absent, not empty.
    QTest::newRow("another header of the same shape") << args({"--json", "wifi.png"}) << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("URL with colons and semicolons") << args({"--json", "url.png"}) << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("plain text") << args({"--json", "qr.png"}) << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("binary content") << args({"--json", "binary.png"}) << QJsonValue(QJsonValue::Undefined);
}

void tst_DecodeCommand::meCard()
{
    QFETCH(QStringList, arguments);
    QFETCH(QJsonValue, mecard);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    const QJsonObject file = jsonObject(result.out.first());
    QCOMPARE(shapeProblem(file), QString());
    const QJsonArray barcodes = file.value(u"barcodes").toArray();
    QCOMPARE(barcodes.size(), 1);
    // Looking up an absent key gives an undefined value, so this one comparison covers both the
    // cards and the rows that expect no member.
    QCOMPARE(barcodes.first().toObject().value(u"mecard"), mecard);
}

// Both commands print a card through the same code.
void tst_DecodeCommand::meCardSameAsTheMecardCommand()
{
    // Started directly, because run() puts "decode" before its arguments.
    QProcess mecard;
    mecard.start(QStringLiteral(ZEBRANT_TOOL_PATH), {QStringLiteral("mecard"), meCardText});
    QVERIFY(mecard.waitForFinished(60000));
    QCOMPARE(mecard.exitCode(), 0);
    const QJsonObject printed = QJsonDocument::fromJson(mecard.readAllStandardOutput()).object();
    // Without this check two empty objects would compare equal below and hide a failure of both
    // commands.
    QVERIFY(!printed.isEmpty());

    const Run decoded = run({QStringLiteral("--json"), QStringLiteral("mecard.png")});
    const QJsonObject barcode = jsonObject(decoded.out.value(0)).value(u"barcodes").toArray().first().toObject();
    QCOMPARE(barcode.value(u"mecard").toObject(), printed);
    // The text form stays one line with the content as it is.
    QCOMPARE(run({QStringLiteral("mecard.png")}).out.value(0).section(QLatin1Char('\t'), 2, 2), meCardText);
}

void tst_DecodeCommand::help()
{
    const Run result = run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    // The help goes to standard output with status 0, since it was asked for.
    QVERIFY(result.out.value(0).startsWith(QLatin1String("usage: zebrant decode")));
    const QString help = result.out.join(QLatin1Char('\n'));
    QVERIFY(help.contains(QLatin1String("qr")));
    // The leading newline ties the option to the start of a line, so a mention inside a sentence
    // does not count.
    QVERIFY(help.contains(QLatin1String("\n  -a, --all ")));
    QVERIFY(help.contains(QLatin1String("MECARD")));
    QCOMPARE(result.messages, QStringList());
}

// No locale at all is what env -i, cron, containers and minimal machines
// give. The tool still prints its text as UTF-8, and nothing else: no note
// about the locale on standard error. The JPEG needs Qt's image plug-ins and
// so a whole application, the PNG none.
void tst_DecodeCommand::withoutUtf8Locale_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("file");

    for (const char *file : {"unicode.png", "unicode.jpg"}) {
        const QString name = QString::fromLatin1(file);
        QTest::addRow("no locale variables, %s", file) << QStringList() << name;
        QTest::addRow("LANG=C, %s", file) << QStringList{QStringLiteral("LANG=C")} << name;
        QTest::addRow("LC_ALL=C, %s", file) << QStringList{QStringLiteral("LC_ALL=C")} << name;
        // LC_ALL takes precedence over LANG, so the tool runs in the POSIX locale although LANG
        // names a UTF-8 one.
        QTest::addRow("LC_ALL=POSIX over a UTF-8 LANG, %s", file)
                << QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL=POSIX")} << name;
    }
}

void tst_DecodeCommand::withoutUtf8Locale()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, file);

    // A default-constructed environment is empty. The tool then sees none of the test's own
    // variables, and a UTF-8 locale of the machine cannot hide a problem.
    QProcessEnvironment environment;
    // "LANG=C.UTF-8" is split at its first equals sign into the name "LANG" and the value
    // "C.UTF-8".
    for (const QString &variable : std::as_const(variables))
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    const Run result = run({file}, QByteArray(), environment);
    // The whole of standard error is compared and not just the tool's messages, since a note
    // printed by Qt would count as a failure too.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    QCOMPARE(result.out.first().section(QLatin1Char('\t'), 2, 2), unicodeText);
}

// The class is declared in a source file, so the output of moc has to be included after it for its
// slots to be found and linked.
QTEST_MAIN(tst_DecodeCommand)
#include "tst_decodecommand.moc"
