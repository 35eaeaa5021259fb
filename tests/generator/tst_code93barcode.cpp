/*
 * Checks the Code 93 generator in layers: the IDs computed for the data with their check
 * characters C and K, the module pattern behind an ID, the finished row of modules, and the text
 * or bytes a ZXing reader gets back. The lower layers call static functions of Code93Barcode
 * directly, while the row tests draw through moduleRow(). The rest covers the edges: unknown IDs,
 * skipped bytes, translucent colours, logging and data beyond the maximum length. Data functions
 * supply the rows for most tests, and the random test makes its own bytes from a fixed seed.
 */
#include "code93barcode.h"

#include "generatorfixture.h"
#include "messagecapture.h"
#include "zxingreader.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using Zebrant::Code93Barcode;

using ZebrantTest::between;
using ZebrantTest::modulesOf;

namespace {

const QString quietZone(10, u'0');
const QString startStop = QStringLiteral("101011110");
// Code 93 patterns end with a light module, so the stop pattern needs one more bar to close its
// last space.
const QString terminationBar = QStringLiteral("1");

// Writes a pattern in the notation of the expected strings, 1 for a dark module. An empty pattern
// gives an empty string.
QString patternString(const QList<bool> &pattern)
{
    QString modules;
    for (const bool dark : pattern)
        modules += dark ? u'1' : u'0';
    return modules;
}

QImage moduleRow(const QVariant &data, const QColor &foreground = Qt::black,
                 const QColor &background = Qt::white)
{
    return ZebrantTest::moduleImage(BarcodeType::Code93, data, foreground, background);
}

} // namespace

class tst_Code93Barcode : public QObject
{
    Q_OBJECT

private slots:
    void createdByBarcode();
    void symbolIDs_data();
    void symbolIDs();
    void moduleRows_data();
    void moduleRows();
    void sequenceForID_data();
    void sequenceForID();
    void unknownIDWarnsOnTheDefaultCategory_data();
    void unknownIDWarnsOnTheDefaultCategory();
    void patternTableIsWellFormed();
    void textOutsideLatin1_data();
    void textOutsideLatin1();
    void colours_data();
    void colours();
    void writesNoTraces();
    void tooLongDataGivesNoImage();
    void roundTrip_data();
    void roundTrip();
    void randomRoundTrip();
    void humanReadableTextIsWhatTheBarsHold_data();
    void humanReadableTextIsWhatTheBarsHold();
};

void tst_Code93Barcode::createdByBarcode()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code93);
    QVERIFY(barcode.has_value());
    QCOMPARE(barcode->format(), BarcodeType::Code93);
    QCOMPARE(barcode->dimensions(), Barcode::OneDimension);
}

void tst_Code93Barcode::symbolIDs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("ids"); // data IDs, then C and K
    QTest::addColumn<int>("width");

    // Width: 9 × (n + 4) + 1 + 20 for n data IDs.
    QTest::newRow("A") << QByteArray("A") << QList<int>{10, 10, 30} << 66;
    QTest::newRow("TEST93") << QByteArray("TEST93") << QList<int>{29, 14, 28, 29, 9, 3, 41, 6} << 111;
    QTest::newRow("CODE93") << QByteArray("CODE93") << QList<int>{12, 24, 13, 14, 9, 3, 25, 31} << 111;
    // The shift counts as an ID of its own in both checks. C = 10 × 1 + 46 × 2 = 102, which is 8
    // modulo 47; K = 8 × 1 + 10 × 2 + 46 × 3 = 166, which is 25.
    QTest::newRow("lower case is shift (+) and a letter") << QByteArray("a") << QList<int>{46, 10, 8, 25} << 75;
    // The length has to be given: without it the constructor stops at the NUL and the array is
    // empty.
    QTest::newRow("NUL is shift (%) U") << QByteArray("\x00", 1) << QList<int>{44, 30, 24, 28} << 75;
    QTest::newRow("$ % / + have their own characters")
        << QByteArray("$%/+") << QList<int>{39, 42, 40, 41, 27, 28} << 93;
    // The split literal keeps A out of the hex escape. The skipped byte must not count in the
    // check weights either, so the IDs equal those of "A".
    QTest::newRow("byte 128 before a letter is skipped") << QByteArray("\x80" "A") << QList<int>{10, 10, 30} << 66;
    QTest::newRow("bytes above 127 are skipped")
        << QByteArray("\xFF" "A\x80\xC4") << QList<int>{10, 10, 30} << 66;
    // C weights run 1 to 20 from the right; the 21st ID from the right weighs 1 again.
    QTest::newRow("20 data IDs: the first weighs 20 in C")
        << QByteArray("1") + QByteArray(19, '0')
        << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 26} << 237;
    // C and K wrap at different places. Here C = 1 × 1 = 1. In K the first data ID is the 22nd
    // from the right and weighs 22 - 15 = 7, so K = 1 × 1 + 1 × 7 = 8.
    QTest::newRow("21 data IDs: the first weighs 1 in C")
        << QByteArray("1") + QByteArray(20, '0')
        << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 8} << 246;
    // K weights run 1 to 15 over the data and C.
    QTest::newRow("15 IDs with C: the first weighs 15 in K")
        << QByteArray("1") + QByteArray(13, '0')
        << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 29} << 183;
    // The first data ID is the 15th from the right for C, giving 15, but the 16th for K, where its
    // weight is back at 1: K = 15 × 1 + 1 × 1 = 16.
    QTest::newRow("16 IDs with C: the first weighs 1 in K")
        << QByteArray("1") + QByteArray(14, '0')
        << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 16} << 192;
}

void tst_Code93Barcode::symbolIDs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, ids);
    QFETCH(int, width);

    // The IDs exclude start and stop, so the list is n + 2 long while the width counts n + 4
    // characters.
    QCOMPARE(Code93Barcode::symbolIDs(bytes), ids);
    const QImage row = moduleRow(bytes);
    QCOMPARE(row.width(), width);
    QCOMPARE(row.height(), 1);
}

void tst_Code93Barcode::moduleRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("modules");

    const QString letterA = QStringLiteral("110101000");
    const QString letterU = QStringLiteral("110010110");
    const QString digit0 = QStringLiteral("100010100");
    // No gaps are needed between characters, since each pattern starts dark and ends light. K = 10
    // × 1 + 10 × 2 = 30, the ID of U.
    QTest::newRow("A, then C = A and K = U")
        << QByteArray("A")
        << quietZone + startStop + letterA + letterA + letterU + startStop + terminationBar + quietZone;
    QTest::newRow("byte 128 before A: as A alone")
        << QByteArray("\x80" "A")
        << quietZone + startStop + letterA + letterA + letterU + startStop + terminationBar + quietZone;
}

void tst_Code93Barcode::moduleRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, modules);
    QCOMPARE(modulesOf(moduleRow(bytes), qRgb(0, 0, 0)), modules);
}

void tst_Code93Barcode::sequenceForID_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("0") << 0 << "100010100";
    QTest::newRow("10 A") << 10 << "110101000";
    QTest::newRow("30 U") << 30 << "110010110";
    QTest::newRow("43 shift ($)") << 43 << "100100110";
    QTest::newRow("46 shift (+)") << 46 << "100110010";
    QTest::newRow("47 start and stop") << 47 << "101011110";
}

void tst_Code93Barcode::sequenceForID()
{
    QFETCH(int, id);
    QFETCH(QString, pattern);
    QCOMPARE(patternString(Code93Barcode::sequenceForID(id)), pattern);
}

void tst_Code93Barcode::unknownIDWarnsOnTheDefaultCategory_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("-1") << -1;
    // The first ID past start and stop, which is 47.
    QTest::newRow("48") << 48;
    QTest::newRow("1000") << 1000;
}

void tst_Code93Barcode::unknownIDWarnsOnTheDefaultCategory()
{
    QFETCH(int, id);

    // The capture must exist before the call, or the warning would be missed.
    ZebrantTest::MessageCapture capture;
    QCOMPARE(Code93Barcode::sequenceForID(id), QList<bool>());
    QCOMPARE(capture.messages().size(), 1);
    QCOMPARE(capture.texts(QStringLiteral("default"), QtWarningMsg),
             QStringList{QStringLiteral("Code93Barcode::sequenceForID called with unknown ID")});
}

// Every pattern: nine modules, three bars and three spaces of 1 to 4 modules,
// dark first and light last, and no two alike.
void tst_Code93Barcode::patternTableIsWellFormed()
{
    QSet<QString> seen;
    // The upper bound is inclusive, so the start and stop pattern is checked along with the data
    // and shift characters.
    for (int id = 0; id <= Code93Barcode::startStopID; ++id) {
        const QString modules = patternString(Code93Barcode::sequenceForID(id));
        QCOMPARE(modules.size(), 9);
        QVERIFY2(modules.startsWith(u'1') && modules.endsWith(u'0'), qPrintable(modules));
        QVERIFY2(!seen.contains(modules), qPrintable(modules));
        seen.insert(modules);

        // A list holding one run of length 1, for the first module; the loop therefore starts at
        // the second. For A, 110101000 gives 2, 1, 1, 1, 1, 3.
        QList<int> widths{1};
        for (int i = 1; i < modules.size(); ++i) {
            if (modules.at(i) == modules.at(i - 1))
                ++widths.last();
            else
                widths.append(1);
        }
        // Runs alternate, and the pattern was found to start dark and end light, so six runs mean
        // three bars and three spaces.
        QCOMPARE(widths.size(), 6);
        for (const int width : widths)
            QVERIFY2(width >= 1 && width <= 4, qPrintable(modules));
    }
}

void tst_Code93Barcode::textOutsideLatin1_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QVariant>("sameAs");

    const QString euro = QStringLiteral("x\u20ACy");
    // Text and bytes take different paths: the euro sign as text turns into one encodable question
    // mark, whereas its three UTF-8 bytes all lie above 127 and drop out.
    QTest::newRow("text becomes a question mark") << QVariant(euro) << QVariant(QByteArray("x?y"));
    QTest::newRow("UTF-8 bytes are skipped byte for byte")
        << QVariant(euro.toUtf8()) << QVariant(QByteArray("xy"));
    QTest::newRow("Latin-1 text above 127 is skipped")
        << QVariant(QStringLiteral("x\u00E9y")) << QVariant(QByteArray("xy"));
}

void tst_Code93Barcode::textOutsideLatin1()
{
    QFETCH(QVariant, data);
    QFETCH(QVariant, sameAs);
    QCOMPARE(moduleRow(data), moduleRow(sameAs));
}

void tst_Code93Barcode::colours_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    QTest::newRow("opaque") << QColor(Qt::darkBlue) << QColor(Qt::yellow);
    QTest::newRow("translucent bars keep their alpha") << QColor(10, 20, 30, 100) << QColor(Qt::white);
    QTest::newRow("translucent background keeps its alpha") << QColor(Qt::black) << QColor(200, 210, 220, 50);
    QTest::newRow("both translucent") << QColor(255, 0, 0, 1) << QColor(0, 0, 255, 254);
}

void tst_Code93Barcode::colours()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const QImage row = moduleRow(QByteArray("A"), foreground, background);
    // This format stores colours without premultiplying them by alpha, so the comparisons with
    // rgba() below can be exact.
    QCOMPARE(row.format(), QImage::Format_ARGB32);
    QCOMPARE(row.pixel(0, 0), background.rgba()); // quiet zone
    QCOMPARE(row.pixel(10, 0), foreground.rgba()); // first module of the start
    QCOMPARE(row.pixel(11, 0), background.rgba());
    // Ten quiet modules follow the bar, so it sits 11 from the end: pixel 55 of 66.
    QCOMPARE(row.pixel(row.width() - 11, 0), foreground.rgba()); // termination bar
    // The colours must not influence which modules are dark.
    QCOMPARE(modulesOf(row, foreground.rgba()), modulesOf(moduleRow(QByteArray("A")), qRgb(0, 0, 0)));
}

void tst_Code93Barcode::writesNoTraces()
{
    // Debug output is enabled first, because silence with the category switched off would prove
    // nothing. The data mixes shifted, plain and skipped bytes.
    const ZebrantTest::LoggingRules logging(QStringLiteral("tov.zebrant.debug=true"));
    ZebrantTest::MessageCapture capture;
    QVERIFY(!moduleRow(QByteArray("a\x01" "B\x80")).isNull());
    QCOMPARE(capture.messages().size(), 0);
}

void tst_Code93Barcode::tooLongDataGivesNoImage()
{
    // Longer data could not be drawn into an image of 8192 × 8192 pixels at most.
    const int length = Code93Barcode::maximumDataLength();
    // A byte takes at most two characters, a shift and a letter, so 18 modules. The fixed parts
    // take 9 × 4 + 1 + 20 = 57. The division rounds down to 3728267 bytes, at most 67108863
    // modules, one less than the 67108864 pixels available.
    QCOMPARE(length, (8192 * 8192 - 57) / 18);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code93);
    // One byte over the limit is refused by length alone: A needs only one character, so these
    // modules would still fit.
    barcode->setData(QByteArray(length + 1, 'A'));
    // The requested width exceeds the module count by far, so the null image does not come from a
    // lack of room.
    QVERIFY(barcode->toImage(QSizeF(1e12, 50)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
}

void tst_Code93Barcode::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    for (int byte = 0; byte <= 127; ++byte) {
        const QByteArray alone(1, char(byte));
        // Bytes are tested alone and between letters, so that a shifted character is met both next
        // to start and check characters and amid other data.
        QTest::addRow("byte 0x%02x alone", byte) << alone << alone;
        const QByteArray inside = between("Ab", char(byte), "yZ");
        QTest::addRow("byte 0x%02x between letters", byte) << inside << inside;
    }
    for (int digits = 1; digits <= 12; ++digits) {
        const QByteArray run = QByteArray("123456789012").left(digits);
        QTest::addRow("%d digits at the start", digits) << run + "ab" << run + "ab";
        QTest::addRow("%d digits in the middle", digits) << "ab" + run + "cd" << "ab" + run + "cd";
        QTest::addRow("%d digits at the end", digits) << "ab" + run << "ab" + run;
    }
    const QByteArray mixed[] = {
        "a\x01", "\x01" "a", "aB\x01\x02", "a\x01" "b\x02" "c\x03",
        "\x1f\x1e" "abc\x1d\x1c" "def", "abc\tdef\r\nghi", "x\x7f\x01\x02\x7fy", "\x1b[31mred\x1b[0m",
    };
    // Row names use hex because the control characters would make them unreadable.
    for (const QByteArray &bytes : mixed)
        QTest::addRow("control and lower case %s", bytes.toHex(' ').constData()) << bytes << bytes;
    // Only the byte itself may disappear; the letters on both sides must come back unchanged and
    // in order.
    for (int byte = 128; byte <= 255; ++byte)
        QTest::addRow("byte 0x%02x is skipped", byte) << between("Ab", char(byte), "yZ") << QByteArray("AbyZ");
}

void tst_Code93Barcode::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);

    const ZebrantTest::Decoded decoded =
        ZebrantTest::readSymbol(ZebrantTest::linearPicture(moduleRow(bytes)), ZXing::BarcodeFormat::Code93);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::Code93);
    // Bytes are compared instead of text, so NUL and other control characters count like the rest.
    QCOMPARE(decoded.bytes, expected);
}

void tst_Code93Barcode::randomRoundTrip()
{
    // The fixed seed yields the same 300 inputs in each run, so a failure can be repeated.
    QRandomGenerator random(930);
    for (int i = 0; i < 300; ++i) {
        // The upper bound of bounded() is exclusive: 1 to 39 bytes, with values 0 to 127. The
        // array can start uninitialized because the loop below fills every byte. Longer inputs
        // pass the points where the C and K weights wrap.
        QByteArray bytes(random.bounded(1, 40), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(0, 128));
        const ZebrantTest::Decoded decoded =
            ZebrantTest::readSymbol(ZebrantTest::linearPicture(moduleRow(bytes)), ZXing::BarcodeFormat::Code93);
        QVERIFY2(decoded.valid, bytes.toHex(' ').constData());
        QCOMPARE(decoded.bytes, bytes);
    }
}

void tst_Code93Barcode::humanReadableTextIsWhatTheBarsHold_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII as it is") << QVariant(QStringLiteral("Code 93/x")) << QStringLiteral("Code 93/x");
    QTest::newRow("Latin-1 letters left out") << QVariant(QStringLiteral("caf\u00e9!")) << QStringLiteral("caf!");
    QTest::newRow("bytes above ASCII left out") << QVariant(QByteArray("a\xff" "b\x80")) << QStringLiteral("ab");
}

void tst_Code93Barcode::humanReadableTextIsWhatTheBarsHold()
{
    QFETCH(QVariant, data);
    QFETCH(QString, text);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code93);
    QVERIFY(barcode);
    ZebrantTest::setBarcodeData(*barcode, data);
    QCOMPARE(barcode->humanReadableText(), text);
    // Set the data before asking for the minimum size, which depends on it. Three times the
    // minimum width gives the reader wider bars than the bare minimum.
    const QSize size(barcode->minimumSize().width() * 3, 60);
    const ZebrantTest::Decoded decoded =
            ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(barcode->toImage(size)), ZXing::BarcodeFormat::Code93);
    QVERIFY(decoded.valid);
    // The printed text and the decoded text are held against the same expected string, which ties
    // the caption to the bars.
    QCOMPARE(decoded.text, text);
}

// The test class is declared in a source file, so its moc output has to be included after it;
// otherwise the code behind Q_OBJECT is missing at link time.
QTEST_MAIN(tst_Code93Barcode)
#include "tst_code93barcode.moc"
