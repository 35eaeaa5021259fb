/*
 * Checks Code 39 symbols drawn as rows of modules one pixel high, from the exact bar pattern up to
 * what a ZXing reader makes of them. Most tests draw through code39Row() and then compare the row
 * with a module string, with the row of equivalent data, by width or by single pixels, or hand it
 * through linearPicture() to readSymbol(). The last test draws nothing: it asks a Barcode object
 * for its human-readable text, which must show the same upper-casing and dropping of characters as
 * the bars.
 */
#include "code39barcode.h"
#include "generatorfixture.h"
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtTest/QtTest>

using namespace Zebrant;

using ZebrantTest::modulesOf;

namespace {

// Module strings of the pieces of a symbol: 1 is a bar module, 0 a space module.
const QString quietZone = QStringLiteral("0000000000");
// The same pattern opens and closes the symbol. Three of its nine bars and spaces are two modules
// wide (00, 11, 11) and six are one module wide: 3 × 2 + 6 = 12 modules.
const QString startStop = QStringLiteral("100101101101");
// Character patterns begin and end with a bar, so without this light module the last bar of one
// would merge with the first bar of the next.
const QString gap = QStringLiteral("0");

QImage code39Row(const QVariant &data, const QColor &foreground = Qt::black, const QColor &background = Qt::white)
{
    return ZebrantTest::moduleImage(BarcodeType::Code39, data, foreground, background);
}

} // namespace

// Qt Test runs the private slots as tests and finds the rows of a test by name: modules() takes
// its rows from modules_data(). Rename both together, or QFETCH finds no data.
class tst_Code39Barcode : public QObject
{
    Q_OBJECT

private slots:
    void modules_data();
    void modules();
    void sameSymbol_data();
    void sameSymbol();
    void width_data();
    void width();
    void coloursKeepTheirAlpha();
    void roundTrip_data();
    void roundTrip();
    void humanReadableTextIsWhatTheBarsHold_data();
    void humanReadableTextIsWhatTheBarsHold();
};

void tst_Code39Barcode::modules_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("A") << "A" << quietZone + startStop + gap + "110101001011" + gap + startStop + quietZone;
    QTest::newRow("0") << "0" << quietZone + startStop + gap + "101001101101" + gap + startStop + quietZone;
    QTest::newRow("space") << " " << quietZone + startStop + gap + "100110101101" + gap + startStop + quietZone;
    QTest::newRow("%") << "%" << quietZone + startStop + gap + "101001001001" + gap + startStop + quietZone;
    // The exclamation marks vanish without leaving a gap or a substitute, so the expected row is
    // that of "A" alone.
    QTest::newRow("unsupported characters around A") << "!A!"
                                                     << quietZone + startStop + gap + "110101001011" + gap + startStop
                                                        + quietZone;
}

void tst_Code39Barcode::modules()
{
    QFETCH(QString, data);
    QFETCH(QString, expected);

    const QImage row = code39Row(data);
    QCOMPARE(row.height(), 1);
    QCOMPARE(row.format(), QImage::Format_ARGB32);
    QCOMPARE(modulesOf(row, QColor(Qt::black).rgba()), expected);
}

void tst_Code39Barcode::sameSymbol_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("sameAs");

    QTest::newRow("lower case is upper case") << QVariant(QStringLiteral("abc")) << "ABC";
    QTest::newRow("asterisk is dropped") << QVariant(QStringLiteral("A*B")) << "AB";
    // The literal is split before B because a hex escape swallows every hex digit that follows it,
    // and B is one.
    QTest::newRow("characters outside Latin-1 are dropped") << QVariant(QString::fromUtf8("A\xe2\x82\xac" "B")) << "AB";
    QTest::newRow("bytes encode like text") << QVariant(QByteArray("HELLO-1")) << "HELLO-1";
    QTest::newRow("Latin-1 lower case without upper ASCII form is dropped")
            << QVariant(QString::fromUtf8("A\xc3\xa9" "B")) << "AB";
}

void tst_Code39Barcode::sameSymbol()
{
    QFETCH(QVariant, data);
    QFETCH(QString, sameAs);
    QCOMPARE(code39Row(data), code39Row(sameAs));
}

void tst_Code39Barcode::width_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("width");

    // 10 + 12 (start) + 1 + 13 per character + 12 (stop) + 10
    QTest::newRow("A") << "A" << 58;
    QTest::newRow("no encodable character: no symbol") << "!!" << 0;
    QTest::newRow("ten characters") << "0123456789" << 45 + 130;
    // Three of the five characters remain: 45 + 3 × 13 = 84 modules.
    QTest::newRow("dropped characters do not count") << "A!B?C" << 45 + 39;
}

void tst_Code39Barcode::width()
{
    QFETCH(QString, data);
    QFETCH(int, width);
    QCOMPARE(code39Row(data).width(), width);
}

void tst_Code39Barcode::coloursKeepTheirAlpha()
{
    const QColor bar(200, 0, 0, 100);
    const QColor space(0, 0, 255, 30);
    const QImage row = code39Row(QStringLiteral("A"), bar, space);
    // Pixels 0 to 9 are the quiet zone, and the start pattern begins with 10, so pixel 10 is a bar
    // and pixel 11 a space.
    QCOMPARE(row.pixel(0, 0), space.rgba());
    QCOMPARE(row.pixel(10, 0), bar.rgba());
    QCOMPARE(row.pixel(11, 0), space.rgba());
    QCOMPARE(qAlpha(row.pixel(10, 0)), 100);
}

void tst_Code39Barcode::roundTrip_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("decoded");

    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    // Each character stands between two X. The rows with + $ / % also require the pair with the
    // following X to come back as two plain characters, not as one shifted character of full ASCII
    // Code 39.
    for (const QChar c : all)
        QTest::addRow("character '%c'", c.toLatin1()) << QString(u'X') + c + u'X' << QString(u'X') + c + u'X';
    QTest::newRow("all 43 characters") << all << all;
    QTest::newRow("lower case") << "hello world" << "HELLO WORLD";
    QTest::newRow("dropped characters") << "A*B!c#d" << "ABCD";
    QTest::newRow("Latin-1 text") << QString::fromUtf8("caf\xc3\xa9-1") << "CAF-1";
}

void tst_Code39Barcode::roundTrip()
{
    QFETCH(QString, data);
    QFETCH(QString, decoded);

    const ZebrantTest::Decoded result =
            ZebrantTest::readSymbol(ZebrantTest::linearPicture(code39Row(data)), ZXing::BarcodeFormat::Code39);
    QVERIFY(result.valid);
    QCOMPARE(result.text, decoded);
}

void tst_Code39Barcode::humanReadableTextIsWhatTheBarsHold_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("capitals as they are") << QVariant(QStringLiteral("CODE-39")) << QStringLiteral("CODE-39");
    QTest::newRow("lower case as capitals") << QVariant(QStringLiteral("ab-1")) << QStringLiteral("AB-1");
    QTest::newRow("left-out characters left out") << QVariant(QStringLiteral("A*B!c")) << QStringLiteral("ABC");
    // Byte 0xE9 has no Code 39 character and is dropped, while the space has one and stays.
    QTest::newRow("bytes") << QVariant(QByteArray("x y\xe9")) << QStringLiteral("X Y");
    QTest::newRow("nothing encodable") << QVariant(QStringLiteral("!!")) << QString();
}

void tst_Code39Barcode::humanReadableTextIsWhatTheBarsHold()
{
    QFETCH(QVariant, data);
    QFETCH(QString, text);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code39);
    QVERIFY(barcode);
    ZebrantTest::setBarcodeData(*barcode, data);
    QCOMPARE(barcode->humanReadableText(), text);
}

QTEST_MAIN(tst_Code39Barcode)
#include "tst_code39barcode.moc"
