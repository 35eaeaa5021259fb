/*
 * Runs the `zebrant` tool on symbols that it has itself encoded into a temporary directory, then
 * checks the exit status and standard output of `decode`. The cases cover tab-separated lines,
 * JSON, raw content, SVG input, rotated pictures, named pipes and the formats the tool can write.
 * Most tests follow one path: encode a symbol, run `decode` on the file, split or parse the output
 * and compare it with a table row. Encoding must succeed first, so its result is checked before
 * anything is decoded. The tests share no files, since a test function that needs some makes its
 * own directory for every row.
 */
#include "toolrunner.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <sys/stat.h>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// True only if the file opened and took all the bytes. The QFile is destroyed on return, which
// closes it, so a program started afterwards finds the contents on disk.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Encodes bytes into dir/name; returns the tool's standard error on failure.
QByteArray encodeBytes(const QTemporaryDir &dir, const QString &type, const QByteArray &bytes, const QString &name,
                       const QStringList &options = QStringList())
{
    // The content travels in a side file, for example "bytes.png.bin" beside "bytes.png", because
    // a command-line argument ends at the first NUL and could not carry content such as 00 01 fe
    // ff.
    const QString data = dir.filePath(name + QLatin1String(".bin"));
    if (!writeFile(data, bytes))
        return "cannot write the data";
    const ToolRun run = runZebrant(QStringList{"encode", "-t", type, "--bytes", data, "-o", dir.filePath(name)}
                                           + options);
    // The status is appended so that a failure gives a non-empty result even if the tool printed
    // nothing. Callers rely on this: they take an empty array as success.
    return run.status == 0 ? QByteArray() : run.err + "(status " + QByteArray::number(run.status) + ")";
}

// Expects the output for a single file, as a second JSON document after the first would be a parse
// error. Bad JSON, a missing "barcodes" key or an empty array all end in an empty object, so the
// caller's comparisons fail instead of the test crashing.
QJsonObject firstBarcode(const QByteArray &jsonLine)
{
    return QJsonDocument::fromJson(jsonLine).object().value(u"barcodes").toArray().first().toObject();
}

} // namespace

// What `zebrant decode` prints for pipes and programs, and which pictures it reads.
class tst_DecodeOutput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and calls the slot with the suffix _data first, to
    // fill the table whose rows the test then fetches one at a time.
    void escapedText_data();
    void escapedText();
    void escapedFileName();
    void gs1AsText_data();
    void gs1AsText();
    void raw_data();
    void raw();
    void readsSvg_data();
    void readsSvg();
    void readsPipes_data();
    void readsPipes();
    void positionIsTheSymbolAtAnyAngle_data();
    void positionIsTheSymbolAtAnyAngle();
    void readsEveryWritableFormat_data();
    void readsEveryWritableFormat();
};

void tst_DecodeOutput::escapedText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("printed");

    // The reader takes ASCII with control characters for binary content,
    // which is printed as hexadecimal; text with them comes from UTF-8.
    QTest::newRow("a line break") << "qr" << QByteArray("\xc3\xa9\n\xc3\xa9\n.") << QStringLiteral("é\\né\\n.");
    // The content has one backslash and the printed text two, so that a backslash in the content
    // can't be mistaken for the start of an escape.
    QTest::newRow("a backslash") << "code128" << QByteArray("C:\\dir") << "C:\\\\dir";
    // The escape gives the code point, not its UTF-8 bytes: c2 85 is U+0085 and is printed as
    // \x85.
    QTest::newRow("C1 controls as hex") << "qr" << QByteArray("x\xc2\x85y\xc2\x9fz") << "x\\x85y\\x9fz";
    // Four bytes, 61 09 62 01, become eight hexadecimal digits with no separator and no \x.
    QTest::newRow("binary content as hex") << "code128" << QByteArray("a\tb\x01") << "61096201";
    // The literal is split before "e 1" because a \x escape takes every hexadecimal digit that
    // follows, and the e would otherwise become part of \x9f.
    QTest::newRow("text as it is") << "qr" << QByteArray("Gr\xc3\xbc\xc3\x9f" "e 1") << QStringLiteral("Grüße 1");
    QTest::newRow("a line break in UTF-8 text") << "qr" << QByteArray("\xc3\xa9\n\xc3\xa9") << QStringLiteral("é\\né");
}

void tst_DecodeOutput::escapedText()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, content);
    QFETCH(QString, printed);

    QTemporaryDir dir;
    QCOMPARE(encodeBytes(dir, type, content, QStringLiteral("code.png")), QByteArray());
    const ToolRun run = runZebrant({"decode", "code.png"}, QByteArray(), dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.endsWith('\n'));
    // The final newline must be the sole one, which shows that a line break in the content was
    // escaped and did not split the record.
    QCOMPARE(run.out.count('\n'), 1);
    // chopped(1) takes off just the newline. Trimming would also remove a trailing tab and with it
    // an empty last field.
    const QStringList fields = QString::fromUtf8(run.out).chopped(1).split(u'\t');
    // The content is the third of four fields. An unescaped tab in it would show up here as a
    // fifth.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(2), printed);

    // JSON carries the content as it is: text, or bytes in base64.
    const ToolRun json = runZebrant({"decode", "--json", "code.png"}, QByteArray(), dir.path());
    const QJsonObject barcode = firstBarcode(json.out);
    // Which key is present depends on whether the reader took the content for text or for bytes.
    // Either way the decoded value must equal the bytes that were encoded.
    if (barcode.contains(u"bytes"))
        QCOMPARE(QByteArray::fromBase64(barcode.value(u"bytes").toString().toLatin1()), content);
    else
        QCOMPARE(barcode.value(u"text").toString().toUtf8(), content);
}

void tst_DecodeOutput::gs1AsText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("identifier");

    // These are the standard symbology identifiers for GS1 data in the two symbologies. They show
    // that the symbol was read as GS1 and not as plain Code 128 or Data Matrix.
    QTest::newRow("GS1-128") << "code128" << "]C1";
    QTest::newRow("GS1 DataMatrix") << "datamatrix" << "]d2";
}

// The reader gives GS1 element strings as bytes; they are printed as text,
// the separator after a variable-length field escaped like any control.
void tst_DecodeOutput::gs1AsText()
{
    QFETCH(QString, type);
    QFETCH(QString, identifier);

    QTemporaryDir dir;
    const ToolRun encode = runZebrant({"encode", "-t", type, "--gs1", "-o", "code.png",
                                       "(01)09501101530003(10)AB-12(17)261231"},
                                      QByteArray(), dir.path());
    QVERIFY2(encode.status == 0, encode.err.constData());
    // The parentheses are gone. (01) and its 14 digits have a fixed length, so 10AB-12 follows
    // directly; (10) has a variable length, so a separator stands before 17261231. The doubled
    // backslash makes the expected text the four visible characters \x1d.
    const QString elementString = QStringLiteral("010950110153000310AB-12\\x1d17261231");

    const ToolRun run = runZebrant({"decode", "code.png"}, QByteArray(), dir.path());
    QCOMPARE(run.status, 0);
    const QStringList fields = QString::fromUtf8(run.out).chopped(1).split(u'\t');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(2), elementString);

    const ToolRun json = runZebrant({"decode", "--json", "code.png"}, QByteArray(), dir.path());
    const QJsonObject barcode = firstBarcode(json.out);
    QCOMPARE(barcode.value(u"symbologyIdentifier").toString(), identifier);
    QVERIFY(!barcode.contains(u"bytes"));
    // In JSON the separator is the real character U+001D, not its escape. The literal is split so
    // that the digits 17 aren't taken into the \x escape.
    QCOMPARE(barcode.value(u"text").toString(), QStringLiteral("010950110153000310AB-12\x1d" "17261231"));
}

// A file name is free to contain the tab and newline that separate fields and records, so it needs
// the same escaping as content. The second argument names a file that doesn't exist, to cover the
// error line as well.
void tst_DecodeOutput::escapedFileName()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("two\tparts\nname.png");
    QVERIFY(runZebrant({"encode", "-t", "qr", "-o", dir.filePath(name), "NAME"}).status == 0);
    const ToolRun run = runZebrant({"decode", name, "absent\t.png"}, QByteArray(), dir.path());
    // The missing file decides the status although the first file was decoded.
    QCOMPARE(run.status, 2);
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // An unescaped newline in the first name would make three lines here. The empty piece after
    // the last newline is skipped by the split.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("two\\tparts\\nname.png\tqr\tNAME\t")), qPrintable(lines.at(0)));
    // The line ends in a tab: the position field is empty for an error but still there, so the
    // line keeps its four fields.
    QCOMPARE(lines.at(1), QStringLiteral("absent\\t.png\terror\tno such file\t"));
}

// Rows with no options are run with --raw by the test. The status follows the worst file: 1 when
// one has no code, 2 when one can't be read, while the other files' content is still printed.
void tst_DecodeOutput::raw_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("text as it is") << QStringList{"lines.png"} << QStringList() << 0 << QByteArray("one\ntwo\n");
    // The length is given because the data starts with a NUL, at which a plain literal would end
    // and leave an empty array. The fifth byte is the newline that the tool adds after the
    // content.
    QTest::newRow("bytes as they are") << QStringList{"bytes.png"} << QStringList() << 0
                                       << QByteArray("\x00\x01\xfe\xff\n", 5);
    // A file named twice is decoded and printed twice.
    QTest::newRow("in the order given") << QStringList{"plain.png", "lines.png", "plain.png"} << QStringList() << 0
                                        << QByteArray("PLAIN\none\ntwo\nPLAIN\n");
    QTest::newRow("nothing for a file without a code")
            << QStringList{"plain.png", "blank.png", "plain.png"} << QStringList() << 1 << QByteArray("PLAIN\nPLAIN\n");
    QTest::newRow("nothing for an unreadable file") << QStringList{"missing.png", "plain.png"} << QStringList() << 2
                                                    << QByteArray("PLAIN\n");
    QTest::newRow("short option with --all") << QStringList{"plain.png"} << QStringList{"-r", "-a"} << 0
                                             << QByteArray("PLAIN\n");
}

// Writes the same four pictures for every row, whichever of them the row names. "missing.png" is
// deliberately not among them.
void tst_DecodeOutput::raw()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, out);

    QTemporaryDir dir;
    QCOMPARE(encodeBytes(dir, QStringLiteral("qr"), "one\ntwo", QStringLiteral("lines.png")), QByteArray());
    QCOMPARE(encodeBytes(dir, QStringLiteral("qr"), QByteArray("\x00\x01\xfe\xff", 4), QStringLiteral("bytes.png")),
             QByteArray());
    QCOMPARE(encodeBytes(dir, QStringLiteral("code39"), "PLAIN", QStringLiteral("plain.png")), QByteArray());
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(blank.save(dir.filePath(QStringLiteral("blank.png"))));

    // Options replace the default --raw instead of adding to it, so a row that sets them must ask
    // for raw output itself, as "-r" does.
    const ToolRun run = runZebrant(QStringList{"decode"} + (options.isEmpty() ? QStringList{"--raw"} : options) + files,
                                   QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
}

void tst_DecodeOutput::readsSvg_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    // The name also selects how the SVG reaches the tool: "written.svg" is read where it was
    // encoded, "-" goes through standard input, and any other name is a rename of the file.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("text below, in pixels") << "code128" << QStringList{"--text-below"} << "written.svg" << "ABC-123";
    QTest::newRow("text below, in millimetres")
            << "code128" << QStringList{"--text-below", "--module-size", "0.33"} << "written.svg" << "ABC-123";
    QTest::newRow("QR Code in millimetres") << "qr" << QStringList{"--size", "20x20mm"} << "written.svg" << "ABC-123";
    // The suffix says nothing about the format, so the tool has to recognise the SVG by its
    // content.
    QTest::newRow("an SVG under another name") << "code39" << QStringList{"--text-below"} << "label.image"
                                               << "ABC-123";
    QTest::newRow("an SVG on standard input") << "code93" << QStringList{"--text-below"} << "-" << "ABC-123";
}

void tst_DecodeOutput::readsSvg()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QString, decoded);

    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("written.svg"));
    const ToolRun encode = runZebrant(QStringList{"encode", "-t", type, "-o", svg, "ABC-123"} + options);
    QVERIFY2(encode.status == 0, encode.err.constData());
    QByteArray input;
    if (file == QLatin1String("-")) {
        QFile written(svg);
        QVERIFY(written.open(QIODevice::ReadOnly));
        input = written.readAll();
    } else if (file != QLatin1String("written.svg")) {
        QVERIFY(QFile::rename(svg, dir.filePath(file)));
    }
    const QString &argument = file;

    // The input stays empty unless the file is "-", where it holds the whole SVG.
    const ToolRun run = runZebrant({"decode", "--json", argument}, input, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QJsonObject barcode = firstBarcode(run.out);
    QCOMPARE(barcode.value(u"text").toString(), decoded);
    QCOMPARE(barcode.value(u"format").toString(), type);

    // The SVG is read larger than its own size, but positions are given in
    // its own pixels: inside its size, and most of its width.
    if (file == QLatin1String("-"))
        QVERIFY(writeFile(dir.filePath(QStringLiteral("written.svg")), input));
    QImageReader reader(dir.filePath(argument == QLatin1String("-") ? QStringLiteral("written.svg") : argument));
    // Needed for "label.image", whose suffix names no format, and must be set before size() makes
    // the reader choose one.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    QVERIFY(size.isValid());
    const QJsonObject rect = barcode.value(u"rect").toObject();
    const QRect found(rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
                      rect.value(u"height").toInt());
    // One pixel of slack on every side allows for rounding when positions are scaled back to the
    // SVG's own size.
    QVERIFY2(QRect(QPoint(0, 0), size).adjusted(-1, -1, 1, 1).contains(found), run.out.constData());
    // In a picture 200 pixels wide the symbol must be at least 101 wide. This catches positions
    // scaled down too far, which the containment check alone would accept. Missing keys read as 0
    // and fail here too.
    QVERIFY2(found.width() * 2 > size.width() && found.height() > 0, run.out.constData());
}

void tst_DecodeOutput::positionIsTheSymbolAtAnyAngle_data()
{
    QTest::addColumn<int>("angle");
    for (const int angle : {0, 15, 30, 45, 120, 330})
        QTest::addRow("%d degrees", angle) << angle;
}

// A linear code's position is the four corners of its bars, wherever they
// lie, not the reader's line across them; the text line gives their bounds.
void tst_DecodeOutput::positionIsTheSymbolAtAnyAngle()
{
    QFETCH(int, angle);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray failure = encodeBytes(dir, QStringLiteral("code128"), "TILTED-42", QStringLiteral("upright.png"),
                                           {QStringLiteral("--scale"), QStringLiteral("4")});
    QVERIFY2(failure.isEmpty(), failure.constData());
    QImage upright(dir.filePath(QStringLiteral("upright.png")));
    QVERIFY(!upright.isNull());
    upright = upright.convertToFormat(QImage::Format_RGB32);
    // The dark modules' bounds: the bars without their quiet zone.
    QRect bars;
    // Uniting the null rectangle with a pixel gives that pixel's rectangle, so the bounds need no
    // starting value. They grow to cover every dark pixel.
    for (int y = 0; y < upright.height(); ++y) {
        for (int x = 0; x < upright.width(); ++x) {
            if (qGray(upright.pixel(x, y)) < 128)
                bars |= QRect(x, y, 1, 1);
        }
    }
    // White ground of a quarter of the width is added on all sides: a picture 400 pixels wide gets
    // margins of 100 and becomes 600 wide. The bars' bounds must be moved by the same margin
    // before they are mapped.
    const int margin = upright.width() / 4;
    QImage ground(upright.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    ground.fill(Qt::white);
    // The painter is a temporary that ends with the statement, so the image is finished and free
    // to be used on the next lines.
    QPainter(&ground).drawImage(margin, margin, upright);
    bars.translate(margin, margin);
    QTransform turn;
    turn.rotate(angle);
    // transformed() shifts the turned picture so that its bounds start at the origin. trueMatrix()
    // includes that shift; with the bare rotation the expected corners would lie beside the
    // picture.
    const QTransform onPicture = QImage::trueMatrix(turn, ground.width(), ground.height());
    // The turned picture is drawn over a white one of equal size, because the rotation leaves the
    // areas outside the original uncovered, and they must be white like the ground.
    QImage turned(ground.transformed(turn, Qt::SmoothTransformation).size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    QPainter(&turned).drawImage(0, 0, ground.transformed(turn, Qt::SmoothTransformation));
    QVERIFY(turned.save(dir.filePath(QStringLiteral("turned.png"))));
    // The polygon repeats its first point to close itself, so it has five points. That makes no
    // difference to the search for the nearest one.
    const QPolygonF corners = onPicture.map(QPolygonF(QRectF(bars)));

    const ToolRun run = runZebrant({"decode", "--json", dir.filePath(QStringLiteral("turned.png"))});
    QVERIFY2(run.status == 0, run.err.constData());
    const QJsonObject barcode = firstBarcode(run.out);
    QCOMPARE(barcode.value(u"text").toString(), QStringLiteral("TILTED-42"));
    const QJsonArray position = barcode.value(u"position").toArray();
    QCOMPARE(position.size(), 4);
    for (const QJsonValue &value : position) {
        // The order of the reported corners isn't prescribed: a point is compared with whichever
        // expected corner is nearest.
        const QPointF corner(value.toObject().value(u"x").toInt(), value.toObject().value(u"y").toInt());
        double nearest = 1e300;
        for (const QPointF &expected : corners)
            nearest = qMin(nearest, QLineF(corner, expected).length());
        // Two modules of four pixels.
        QVERIFY2(nearest <= 8, run.out.constData());
    }

    const ToolRun text = runZebrant({"decode", dir.filePath(QStringLiteral("turned.png"))});
    QVERIFY2(text.status == 0, text.err.constData());
    const QList<QByteArray> fields = text.out.trimmed().split('\t');
    QCOMPARE(fields.size(), 4);
    // The smallest whole-pixel rectangle around the turned bars, which is wider and higher than
    // the bars themselves unless the angle is 0.
    const QRect expected = corners.boundingRect().toAlignedRect();
    // The position field has the form "x,y WxH": "12,34 200x80" is split at the space, then at the
    // comma and the x.
    const QList<QByteArray> where = fields[3].split(' ');
    QCOMPARE(where.size(), 2);
    const QList<QByteArray> at = where[0].split(',');
    const QList<QByteArray> size = where[1].split('x');
    const QRect found(at[0].toInt(), at[1].toInt(), size[0].toInt(), size[1].toInt());
    QVERIFY2(qAbs(found.left() - expected.left()) <= 8 && qAbs(found.right() - expected.right()) <= 8
                 && qAbs(found.top() - expected.top()) <= 8 && qAbs(found.bottom() - expected.bottom()) <= 8,
             text.out.constData());
}

void tst_DecodeOutput::readsPipes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("PNG") << "code.png";
    QTest::newRow("SVG") << "code.svg";
}

// A pipe, as `zebrant decode <(curl ...)` gives, can be read only once.
void tst_DecodeOutput::readsPipes()
{
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(runZebrant({"encode", "-t", "qr", "-o", dir.filePath(file), "PIPED"}).status == 0);
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Mode 0600 lets the user running the test both write and read the pipe.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The shell opens the pipe, so that only the writer waits for the reader.
    QProcess writer;
    // The arguments after the script become $0 and $1, so the paths need no quoting of their own.
    // Opening a pipe for writing blocks until a reader opens it, so the writer must already be
    // running when the tool, which this test waits for, opens the other end.
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""),
                                        dir.filePath(file), fifo});
    QVERIFY(writer.waitForStarted());
    const ToolRun run = runZebrant({"decode", "--raw", fifo});
    // Waits up to 60 seconds for cat to end, so that the process isn't destroyed while still
    // running.
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("PIPED\n"));
}

// The rows come from the tool's own list, one format a line, so a format added there is tested
// without a change here.
void tst_DecodeOutput::readsEveryWritableFormat_data()
{
    QTest::addColumn<QString>("format");

    const ToolRun formats = runZebrant({"formats"});
    QCOMPARE(formats.status, 0);
    for (const QString &format : QString::fromLatin1(formats.out).split(u'\n', Qt::SkipEmptyParts)) {
        if (format != QLatin1String("pdf"))  // a document, not a picture
            QTest::newRow(qPrintable(format)) << format;
    }
}

void tst_DecodeOutput::readsEveryWritableFormat()
{
    QFETCH(QString, format);

    QTemporaryDir dir;
    // The suffix is all that tells the encoder which format to write, since no option names one:
    // "bmp" gives "code.bmp".
    const QString file = QStringLiteral("code.") + format;
    const ToolRun encode = runZebrant({"encode", "-t", "qr", "-o", file, "EVERY FORMAT"}, QByteArray(), dir.path());
    QVERIFY2(encode.status == 0, encode.err.constData());
    const ToolRun decode = runZebrant({"decode", "--raw", file}, QByteArray(), dir.path());
    QVERIFY2(decode.status == 0, decode.err.constData());
    QCOMPARE(decode.out, QByteArray("EVERY FORMAT\n"));
}

QTEST_MAIN(tst_DecodeOutput)
#include "tst_decodeoutput.moc"
