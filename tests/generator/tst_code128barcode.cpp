/*
 * Checks Code 128 generation from single decisions up to finished pictures. The lower tests call
 * Code128Barcode directly for code set choices, symbol values and bar patterns. Those above them
 * go through Barcode and look at the module row, its colours, the debug messages and the length
 * limit. The round trips close the loop by having ZXing read the drawn row and comparing the
 * bytes. moduleRow() supplies the picture for most of the image tests, and the _data slots hold
 * the cases.
 */
#include "code128barcode.h"

#include "generatorfixture.h"
#include "messagecapture.h"
#include "zxingreader.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using Zebrant::Code128Barcode;
using CodeSet = Code128Barcode::CodeSet;

using ZebrantTest::between;
using ZebrantTest::modulesOf;

namespace {

// The symbol of a decision that stays in the code set in force, so nothing is written before the
// data.
constexpr int noSymbol = Code128Barcode::noSymbol;

// Gives one pixel per module in a single row, with the quiet zones of 10 modules included. The
// data goes in as a byte array, so control bytes and bytes above 0x7F can be tested as they are.
QImage moduleRow(const QByteArray &bytes, const QColor &foreground = Qt::black,
                 const QColor &background = Qt::white)
{
    return ZebrantTest::moduleImage(BarcodeType::Code128, QVariant(bytes), foreground, background);
}

// Turns the letter used in the tables into a code set. The '-' of the tables falls through to
// None, which stands for the start of the data, before a start symbol has been chosen.
CodeSet codeSetFrom(char name)
{
    switch (name) {
    case 'A':
        return CodeSet::A;
    case 'B':
        return CodeSet::B;
    case 'C':
        return CodeSet::C;
    }
    return CodeSet::None;
}

} // namespace

class tst_Code128Barcode : public QObject
{
    Q_OBJECT

private slots:
    void createdByBarcode();
    void symbolValues_data();
    void symbolValues();
    void decideCodeSet_data();
    void decideCodeSet();
    void patternTableIsWellFormed();
    void storedPatterns_data();
    void storedPatterns();
    void moduleRowFromPieces();
    void textOutsideLatin1IsAQuestionMark();
    void colours_data();
    void colours();
    void traces_data();
    void traces();
    void tooLongDataGivesNoImage();
    void roundTrip_data();
    void roundTrip();
    void randomRoundTrip();
};

void tst_Code128Barcode::createdByBarcode()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code128);
    QVERIFY(barcode.has_value());
    QCOMPARE(barcode->format(), BarcodeType::Code128);
    QCOMPARE(barcode->dimensions(), Barcode::OneDimension);
}

// The values run from the start symbol to the check symbol, without the stop. The check is the
// start value plus each later value times its position, modulo 103. For "1234" that is 105 + 1 ×
// 12 + 2 × 34 = 185, and 185 - 103 = 82.
void tst_Code128Barcode::symbolValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("width");

    // Width: start, k symbols, check = 11 × (k + 2), stop 13, quiet zones 20.
    QTest::newRow("A in set B") << QByteArray("A") << QList<int>{104, 33, 34} << 66;
    QTest::newRow("two digits alone use set C") << QByteArray("12") << QList<int>{105, 12, 14} << 66;
    // Set C would gain nothing: the pair 12, Code B and the 3 are three symbols after the start,
    // as many as three digits in set B.
    QTest::newRow("three leading digits stay in set B")
        << QByteArray("123") << QList<int>{104, 17, 18, 19, 8} << 88;
    QTest::newRow("four leading digits start in set C")
        << QByteArray("1234") << QList<int>{105, 12, 34, 82} << 77;
    // Set C carries digits in pairs only, so the 5 left over needs Code B (100) first.
    QTest::newRow("odd last digit goes to set B")
        << QByteArray("12345") << QList<int>{105, 12, 34, 100, 21, 54} << 99;
    QTest::newRow("four digits ending the data switch to set C")
        << QByteArray("A1234") << QList<int>{104, 33, 99, 12, 34, 95} << 99;
    // Going to set C and back for five digits costs Code C, two pairs, Code B and one digit. That
    // is five symbols, no fewer than staying in set B.
    QTest::newRow("five digits in the middle stay in set B")
        << QByteArray("A12345B") << QList<int>{104, 33, 17, 18, 19, 20, 21, 34, 44} << 132;
    // Here the detour pays: Code C, three pairs and Code B are five symbols against six digits in
    // set B.
    QTest::newRow("six digits in the middle switch to set C")
        << QByteArray("A123456B") << QList<int>{104, 33, 99, 12, 34, 56, 100, 34, 80} << 132;
    QTest::newRow("Hello World")
        << QByteArray("Hello World") << QList<int>{104, 40, 69, 76, 76, 79, 0, 55, 79, 82, 76, 68, 43} << 176;
    // Value 65 appears twice with different meanings. In set B it is 'a' (0x61 - 0x20), and after
    // the Shift it is the control byte 0x01 in set A (0x01 + 64).
    QTest::newRow("shift to set A for one control byte")
        << QByteArray("a\x01") << QList<int>{104, 65, 98, 65, 45} << 88;
    // The literal is split because 'a' is a hex digit and would otherwise be taken into the \x
    // escape. The same goes for the other split literals in these tables.
    QTest::newRow("control byte first starts in set A, then Code B")
        << QByteArray("\x01" "a") << QList<int>{103, 65, 100, 65, 48} << 88;
    // Two Shifts with their bytes would be four symbols, while Code A and both bytes are three.
    QTest::newRow("two control bytes favour Code A over Shift")
        << QByteArray("aB\x01\x02") << QList<int>{104, 65, 34, 101, 65, 66, 100} << 110;
    // The byte leaves no trace in the values: they equal those of "A" alone, check symbol
    // included.
    QTest::newRow("byte above 0x7F before a letter is passed over")
        << QByteArray("\xC4" "A") << QList<int>{104, 33, 34} << 66;
    QTest::newRow("byte above 0x7F is passed over in set C")
        << QByteArray("1234\xE9X") << QList<int>{105, 12, 34, 100, 56, 91} << 99;
    // The length is given explicitly, because a QByteArray made from a plain C string would end at
    // the NUL and be empty.
    QTest::newRow("NUL alone starts in set A")
        << QByteArray("\x00", 1) << QList<int>{103, 64, 64} << 66;
    // DEL exists in set B only, where it has the value 0x7F - 0x20 = 95. After the Shift set A is
    // still in force, so the last two bytes follow without another switch.
    QTest::newRow("DEL in set A takes a Shift before more set A bytes")
        << QByteArray("\x01\x7F\x01\x02") << QList<int>{103, 65, 98, 95, 65, 66, 3} << 110;
}

void tst_Code128Barcode::symbolValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, values);
    QFETCH(int, width);

    const Code128Barcode::Symbol symbol = Code128Barcode::encode(bytes);
    QCOMPARE(symbol.values, values);
    // The start and check symbols are among the values and take 11 modules like the data, and the
    // stop adds 13. For "A" this is 3 × 11 + 13 = 46, to which the drawn row adds 20 for the quiet
    // zones.
    QCOMPARE(symbol.modules.size(), 11 * int(values.size()) + 13);

    const QImage row = moduleRow(bytes);
    QCOMPARE(row.width(), width);
    QCOMPARE(row.height(), 1);
}

// Each row asks for one decision at one position with a given set in force. With a set in force
// the symbol is a switch, a Shift or noSymbol; with none it is one of the start symbols 103 to
// 105.
void tst_Code128Barcode::decideCodeSet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<char>("inForce"); // 'A', 'B', 'C' or '-' for none
    QTest::addColumn<int>("symbol");
    QTest::addColumn<char>("codeSet");

    QTest::newRow("set C keeps a digit pair") << QByteArray("A12") << 1 << 'C' << noSymbol << 'C';
    // The position is past the 'A', so one digit is left. It makes no pair, and set C has to be
    // left for set B.
    QTest::newRow("set C leaves on a single digit") << QByteArray("A1") << 1 << 'C' << 100 << 'B';
    QTest::newRow("six digits switch to C") << QByteArray("x123456x") << 1 << 'B' << 99 << 'C';
    QTest::newRow("five digits inside stay") << QByteArray("x12345x") << 1 << 'B' << noSymbol << 'B';
    QTest::newRow("four digits at the start") << QByteArray("1234x") << 0 << '-' << 105 << 'C';
    QTest::newRow("three digits at the start") << QByteArray("123") << 0 << '-' << 104 << 'B';
    // Four digits are enough when they end the data, since no symbol is needed to switch back.
    QTest::newRow("four digits to the end") << QByteArray("xx1234") << 2 << 'A' << 99 << 'C';
    QTest::newRow("two digits are the whole data") << QByteArray("12") << 0 << '-' << 105 << 'C';
    QTest::newRow("two digits with more data") << QByteArray("12x") << 0 << '-' << 104 << 'B';
    // The run is counted as the two digits before the high byte, although that byte is not drawn
    // and the digits on both sides end up next to each other.
    QTest::newRow("a high byte ends a digit run") << QByteArray("x12\xB9" "456") << 1 << 'B' << noSymbol << 'B';
    QTest::newRow("set A carries up to 0x5F") << QByteArray("_") << 0 << 'A' << noSymbol << 'A';
    QTest::newRow("set A carries control bytes") << QByteArray("\x1F") << 0 << 'A' << noSymbol << 'A';
    QTest::newRow("set B carries from 0x20") << QByteArray(" ") << 0 << 'B' << noSymbol << 'B';
    QTest::newRow("set B carries DEL") << QByteArray("\x7F") << 0 << 'B' << noSymbol << 'B';
    // For a Shift (98) the returned set applies to the next byte only, and the one in force before
    // it continues afterwards.
    QTest::newRow("A: lower case before control bytes shifts")
        << QByteArray("a\x01" "B") << 0 << 'A' << 98 << 'B';
    // The bytes after 'a' fit set A and set B equally well. A tie goes to set B, which from set A
    // means a switch.
    QTest::newRow("A: tie of runs switches") << QByteArray("aBC") << 0 << 'A' << 100 << 'B';
    QTest::newRow("A: lower case alone switches") << QByteArray("a") << 0 << 'A' << 100 << 'B';
    QTest::newRow("A: lower case then lower case switches")
        << QByteArray("ab") << 0 << 'A' << 100 << 'B';
    QTest::newRow("B: control byte alone shifts") << QByteArray("\x01") << 0 << 'B' << 98 << 'A';
    QTest::newRow("B: control byte before more set A bytes switches")
        << QByteArray("\x01\x02") << 0 << 'B' << 101 << 'A';
    // The same tie seen from set B: it is favoured again, so it stays in force and the control
    // byte gets a Shift.
    QTest::newRow("B: tie of runs shifts") << QByteArray("\x01" "A") << 0 << 'B' << 98 << 'A';
    QTest::newRow("C: control byte") << QByteArray("\x01") << 0 << 'C' << 101 << 'A';
    QTest::newRow("C: lower case") << QByteArray("a") << 0 << 'C' << 100 << 'B';
    QTest::newRow("C: shared byte, tie favours B") << QByteArray("A") << 0 << 'C' << 100 << 'B';
    // The 'A' itself fits both sets, so the control byte behind it decides for set A.
    QTest::newRow("C: shared byte before control bytes")
        << QByteArray("A\x01") << 0 << 'C' << 101 << 'A';
    QTest::newRow("none: control byte") << QByteArray("\x00", 1) << 0 << '-' << 103 << 'A';
    QTest::newRow("none: lower case") << QByteArray("a\x01\x01") << 0 << '-' << 104 << 'B';
    QTest::newRow("none: shared byte, tie favours B") << QByteArray("A") << 0 << '-' << 104 << 'B';
    QTest::newRow("none: shared byte before control bytes")
        << QByteArray("A\x01") << 0 << '-' << 103 << 'A';
    QTest::newRow("none: high byte counts as above 0x5F") << QByteArray("\xC4") << 0 << '-' << 104 << 'B';
    // The two high bytes count for set B although they are never drawn, so the later control byte
    // does not bring about a switch to set A.
    QTest::newRow("high bytes extend the set B run")
        << QByteArray("\x01\xC4\xC4\x02") << 0 << 'B' << 98 << 'A';
}

void tst_Code128Barcode::decideCodeSet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(char, inForce);
    QFETCH(int, symbol);
    QFETCH(char, codeSet);

    // The result depends on these three arguments alone, so a position in the middle of the data
    // can be tested without encoding what comes before it.
    const Code128Barcode::CodeSetDecision decision =
        Code128Barcode::decideCodeSet(bytes, position, codeSetFrom(inForce));
    QCOMPARE(decision.symbol, symbol);
    QCOMPARE(decision.codeSet, codeSetFrom(codeSet));
}

// Every pattern: 11 modules, three bars and three spaces of 1 to 4 modules,
// starting with a bar and ending with a space, an even number of bar modules,
// and no two alike.
void tst_Code128Barcode::patternTableIsWellFormed()
{
    QSet<uint> seen;
    // The stop pattern is left out, as its 13 modules would not meet the rules checked here.
    for (int value = 0; value <= 105; ++value) {
        const uint pattern = Code128Barcode::patternFor(value);
        QString modules = QString::number(pattern, 2);
        // QString::number() writes no leading zeros, so a length of 11 also proves that the
        // pattern starts with a bar.
        QCOMPARE(modules.size(), 11);
        QVERIFY2(modules.endsWith(u'0'), qPrintable(modules));
        QVERIFY2(!seen.contains(pattern), qPrintable(modules));
        seen.insert(pattern);

        // Collects the widths of the runs of equal modules, the first module already counted.
        // Value 0 is 1740, or 11011001100, which gives 2, 1, 2, 2, 2, 2.
        QList<int> widths{1};
        for (int i = 1; i < modules.size(); ++i) {
            if (modules.at(i) == modules.at(i - 1))
                ++widths.last();
            else
                widths.append(1);
        }
        QCOMPARE(widths.size(), 6);
        int barModules = 0;
        for (int i = 0; i < widths.size(); ++i) {
            QVERIFY2(widths.at(i) >= 1 && widths.at(i) <= 4, qPrintable(modules));
            // The pattern starts with a bar, so the even indexes are bars and the odd ones spaces.
            // For value 0 the bars add up to 2 + 2 + 2 = 6.
            if (i % 2 == 0)
                barModules += widths.at(i);
        }
        QCOMPARE(barModules % 2, 0);
    }
    // Outside 0 to 105 the answer is 0, which no real pattern can be, because each of them starts
    // with a bar.
    QCOMPARE(Code128Barcode::patternFor(-1), 0u);
    QCOMPARE(Code128Barcode::patternFor(106), 0u);
}

// A pattern is stored as a number whose highest of 11 bits is the leftmost module, 1 for a bar.
// Start B is 11010010000, which is 1024 + 512 + 128 + 16 = 1680.
void tst_Code128Barcode::storedPatterns_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<uint>("stored");

    QTest::newRow("0 space") << 0 << 1740u;
    QTest::newRow("98 Shift") << 98 << 1954u;
    QTest::newRow("99 Code C") << 99 << 1502u;
    QTest::newRow("100 Code B") << 100 << 1518u;
    QTest::newRow("101 Code A") << 101 << 1886u;
    QTest::newRow("103 Start A") << 103 << 1668u;
    QTest::newRow("104 Start B") << 104 << 1680u;
    QTest::newRow("105 Start C") << 105 << 1692u;
}

void tst_Code128Barcode::storedPatterns()
{
    QFETCH(int, value);
    QFETCH(uint, stored);
    QCOMPARE(Code128Barcode::patternFor(value), stored);
}

// Builds the expected row by hand, independently of the pattern table: 10 + 3 × 11 + 13 + 10 = 66
// modules.
void tst_Code128Barcode::moduleRowFromPieces()
{
    const QString quietZone(10, u'0');
    const QString startB = QStringLiteral("11010010000");
    const QString letterA = QStringLiteral("10100011000"); // value 33
    const QString check = QStringLiteral("10001011000"); // value 34
    // Unlike the other symbols the stop has 13 modules and ends with a bar, two modules wide.
    const QString stop = QStringLiteral("1100011101011");

    const QImage row = moduleRow("A");
    QCOMPARE(modulesOf(row, qRgb(0, 0, 0)), quietZone + startB + letterA + check + stop + quietZone);
}

// Text is turned into Latin-1 first, and the euro sign has no place there. It is drawn as '?',
// unlike a byte above 0x7F, which is passed over.
void tst_Code128Barcode::textOutsideLatin1IsAQuestionMark()
{
    std::optional<Barcode> euro = Barcode::create(BarcodeType::Code128);
    euro->setData(QStringLiteral("x\u20ACy"));
    QCOMPARE(euro->toImage(euro->minimumSize()), moduleRow("x?y"));
}

// The alpha of the foreground is dropped, and that of the background is kept.
void tst_Code128Barcode::colours_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QRgb>("bar");
    QTest::addColumn<QRgb>("space");

    QTest::newRow("opaque colours") << QColor(Qt::darkBlue) << QColor(Qt::yellow)
                                    << qRgb(0, 0, 128) << qRgb(255, 255, 0);
    QTest::newRow("translucent bars become opaque")
        << QColor(10, 20, 30, 100) << QColor(Qt::white) << qRgba(10, 20, 30, 255) << qRgb(255, 255, 255);
    QTest::newRow("translucent background keeps its alpha")
        << QColor(Qt::black) << QColor(200, 210, 220, 50) << qRgb(0, 0, 0) << qRgba(200, 210, 220, 50);
    // Qt::transparent is black with alpha 0, so bars and spaces differ in nothing but their alpha
    // here.
    QTest::newRow("transparent background")
        << QColor(Qt::black) << QColor(Qt::transparent) << qRgb(0, 0, 0) << qRgba(0, 0, 0, 0);
}

void tst_Code128Barcode::colours()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(QRgb, bar);
    QFETCH(QRgb, space);

    const QImage row = moduleRow("A", foreground, background);
    QCOMPARE(row.format(), QImage::Format_ARGB32);
    QCOMPARE(row.pixel(0, 0), space); // quiet zone
    QCOMPARE(row.pixel(10, 0), bar); // first bar of the start symbol
    // Start B begins with 1101, so after the quiet zone modules 10 and 11 are dark and module 12
    // is the first light one.
    QCOMPARE(row.pixel(12, 0), space); // its first space
    // The quiet zone takes the last 10 pixels, so the 11th from the right is the last module of
    // the stop symbol.
    QCOMPARE(row.pixel(row.width() - 11, 0), bar); // termination bar
    QCOMPARE(row.pixel(row.width() - 1, 0), space);
    // Whatever the colours, the bars must fall on the same modules as in black on white.
    QCOMPARE(modulesOf(row, bar), modulesOf(moduleRow("A"), qRgb(0, 0, 0)));
}

// Each message ends with a symbol's value and its stored pattern. The checksum line shows the sum
// before the modulo: 104 + 33 = 137, while its pattern 1112 belongs to 137 - 103 = 34.
void tst_Code128Barcode::traces_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QString enabled = QStringLiteral("tov.zebrant.debug=true");
    QTest::newRow("start, data and checksum")
        << enabled << QByteArray("A")
        << QStringList{"start symbol: 104 1680", "data symbol: 33 1304", "checksum: 137 1112"};
    QTest::newRow("a Shift is an op symbol")
        << enabled << QByteArray("a\x01")
        << QStringList{"start symbol: 104 1680", "data symbol: 65 1200", "op symbol: 98 1954",
                       "data symbol: 65 1200", "checksum: 560 1496"};
    QTest::newRow("a digit pair is one data symbol")
        << enabled << QByteArray("12")
        << QStringList{"start symbol: 105 1692", "data symbol: 12 1436", "checksum: 117 1230"};
    QTest::newRow("a passed-over byte writes nothing")
        << enabled << QByteArray("\xC4" "A")
        << QStringList{"start symbol: 104 1680", "data symbol: 33 1304", "checksum: 137 1112"};
    QTest::newRow("nothing at the default level") << QString() << QByteArray("a\x01") << QStringList();
    QTest::newRow("nothing with info only")
        << QStringLiteral("tov.zebrant.info=true") << QByteArray("12") << QStringList();
    QTest::newRow("nothing when another category is enabled")
        << QStringLiteral("other.debug=true") << QByteArray("12") << QStringList();
}

void tst_Code128Barcode::traces()
{
    QFETCH(QString, rules);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    const ZebrantTest::LoggingRules logging(rules);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code128);
    barcode->setData(bytes);

    // The capture starts after setData() and before minimumSize(), which is the call that makes
    // the symbol and writes the messages.
    ZebrantTest::MessageCapture capture;
    QVERIFY(!barcode->minimumSize().isEmpty());
    QCOMPARE(capture.texts(QStringLiteral("tov.zebrant"), QtDebugMsg), expected);
    // Counts everything captured, so a message of another category or level makes the test fail as
    // well.
    QCOMPARE(capture.messages().size(), expected.size());
}

void tst_Code128Barcode::tooLongDataGivesNoImage()
{
    // Longer data could not be drawn into an image of 8192 × 8192 pixels at most.
    const int length = Code128Barcode::maximumDataLength();
    // The 55 modules are start and check at 11 each, the stop with 13 and the quiet zones with 20.
    // Each byte is reckoned at 22, two symbols, as when it needs a Shift. The result is 3050400
    // bytes.
    QCOMPARE(length, (8192 * 8192 - 55) / 22);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code128);
    barcode->setData(QByteArray(length + 1, 'A'));
    // The huge width rules out that the symbol is refused merely because it does not fit the
    // requested size.
    QVERIFY(barcode->toImage(QSizeF(1e12, 50)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
}

// Covers each byte value alone and between letters, digit runs in each position, and mixtures that
// force changes between the code sets.
void tst_Code128Barcode::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    for (int byte = 0; byte <= 127; ++byte) {
        const QByteArray alone(1, char(byte));
        QTest::addRow("byte 0x%02x alone", byte) << alone << alone;
        const QByteArray inside = between("Ab", char(byte), "yZ");
        QTest::addRow("byte 0x%02x between letters", byte) << inside << inside;
    }
    // Lengths 1 to 12 cover odd and even runs on both sides of the limits of two, four and six
    // digits at which set C is chosen.
    for (int digits = 1; digits <= 12; ++digits) {
        const QByteArray run = QByteArray("123456789012").left(digits);
        QTest::addRow("%d digits at the start", digits) << run + "ab" << run + "ab";
        QTest::addRow("%d digits in the middle", digits) << "ab" + run + "cd" << "ab" + run + "cd";
        QTest::addRow("%d digits at the end", digits) << "ab" + run << "ab" + run;
        QTest::addRow("%d digits alone", digits) << run << run;
        // The control byte puts set A in force, so the run is reached from there instead of from
        // set B.
        QTest::addRow("%d digits after a control byte", digits) << "\x01" + run << "\x01" + run;
    }
    const QByteArray mixed[] = {
        "a\x01", "\x01" "a", "aB\x01\x02", "a\x01" "b\x02" "c\x03",
        "\x1f\x1e" "abc\x1d\x1c" "def", "abc\tdef\r\nghi", "\x01" "abc\x02" "def\x03",
        "x\x7f\x01\x02\x7fy", "\x1b[31mred\x1b[0m", "\x01\x02\x03" "abc", "abc\x01\x02\x03",
        "`a\x01" "b`", "12\x01" "3456\x02" "7890ab",
    };
    // The row names use hex, since the data holds control bytes.
    for (const QByteArray &bytes : mixed)
        QTest::addRow("control and lower case %s", bytes.toHex(' ').constData()) << bytes << bytes;
    for (int byte = 128; byte <= 255; ++byte) {
        QTest::addRow("byte 0x%02x is skipped", byte) << between("Ab", char(byte), "yZ") << QByteArray("AbyZ");
    }
    // Each high byte ends a digit run, yet the digits around it must all arrive, in order.
    QTest::newRow("high bytes in a digit run") << QByteArray("12\xE9" "34\xFF" "5678")
                                               << QByteArray("12345678");
}

// The reader is limited to Code 128, and the result is compared as bytes because the data may hold
// control bytes.
void tst_Code128Barcode::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);

    const ZebrantTest::Decoded decoded =
        ZebrantTest::readSymbol(ZebrantTest::linearPicture(moduleRow(bytes)), ZXing::BarcodeFormat::Code128);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::Code128);
    QCOMPARE(decoded.bytes, expected);
}

void tst_Code128Barcode::randomRoundTrip()
{
    // The fixed seed gives the same 300 byte strings in each run, so a failure can be repeated.
    QRandomGenerator random(1280);
    for (int i = 0; i < 300; ++i) {
        // The upper limit is exclusive, so the lengths are 1 to 39. The contents start
        // uninitialised and are filled by the loop that follows.
        QByteArray bytes(random.bounded(1, 40), Qt::Uninitialized);
        // Stays at 127 or below, because higher bytes are skipped and would not come back from the
        // reader.
        for (char &byte : bytes)
            byte = char(random.bounded(0, 128));
        const ZebrantTest::Decoded decoded =
            ZebrantTest::readSymbol(ZebrantTest::linearPicture(moduleRow(bytes)), ZXing::BarcodeFormat::Code128);
        QVERIFY2(decoded.valid, bytes.toHex(' ').constData());
        QCOMPARE(decoded.bytes, bytes);
    }
}

// The moc output is included here because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(tst_Code128Barcode)
#include "tst_code128barcode.moc"
