/*
 * Checks Aztec symbols at two levels: the codewords they are built from and the finished image.
 * The low-level tests call stuffBits, aztecModeMessage and chooseAztecSymbol directly and compare
 * the results with fixed values. The image tests hand bytes to a Barcode, draw it at its minimum
 * size with one pixel per module, and pass the picture to ZXing to get the bytes back. messageFor
 * runs the same bytes through encodeAztecData and buildAztecMessage, so a test can inspect
 * codewords that the picture does not show. The tests share no state, as each one creates its own
 * Barcode.
 */
#include "aztecbarcode.h"
#include "aztecdataencoder.h"
#include "barcode.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

#include <random>

using namespace Zebrant;

namespace {

// Both colours carry alpha 0xff because QImage::pixel reports RGB32 pixels as opaque; without it
// the comparisons in moduleRows and createdThroughBarcode would never match.
constexpr QRgb black = 0xff000000;
constexpr QRgb white = 0xffffffff;

// Spaces are removed first, so test rows can group bits by codeword. After that every character
// other than '1' counts as a 0 bit.
BitVector bitsOf(QString text)
{
    text.remove(u' ');
    BitVector bits;
    for (const QChar bit : std::as_const(text))
        bits.appendBit(bit == u'1');
    return bits;
}

QString bitString(const BitVector &bits)
{
    QString text;
    for (int i = 0; i < bits.size(); ++i)
        text.append(bits.bitAt(i) ? u'1' : u'0');
    return text;
}

// Reads count codewords of wordSize bits, starting at bit from. Callers pass the front padding as
// from: in a 104-bit message with 6-bit words the first codeword starts at bit 2, the second at
// bit 8.
std::vector<int> words(const BitVector &bits, int from, int count, int wordSize)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(int(bits.valueAt(from + i * wordSize, wordSize)));
    return values;
}

// Only exact black becomes '1', so this works for images drawn with a black foreground and at one
// pixel per module.
QStringList moduleRows(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row.append(image.pixel(x, y) == black ? u'1' : u'0');
        rows.append(row);
    }
    return rows;
}

// Passing the minimum size back to toImage gives one pixel per module, which moduleRows and
// readBack rely on. Data too large for any symbol gives a null image.
QImage moduleImage(const QByteArray &bytes)
{
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    barcode->setData(bytes);
    barcode->minimumSize();
    const QSizeF size = barcode->minimumSize();
    return barcode->toImage(size);
}

// Empty when the encoded data fit no symbol, so callers check the result before they use it.
std::optional<AztecMessage> messageFor(const QByteArray &bytes)
{
    return buildAztecMessage(encodeAztecData(bytes));
}

// A failed read yields a marker text instead of an empty array, so the comparison with the input
// fails and shows why.
QByteArray readBack(const QImage &modules)
{
    const ZebrantTest::Decoded decoded =
        ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 4), ZXing::BarcodeFormat::Aztec);
    if (!decoded.valid)
        return QByteArray("<unreadable>");
    return decoded.bytes;
}

// zxing-cpp 1.4 takes a GS byte in the first two data positions for an FNC1
// marker and drops it.
bool isDroppedGroupSeparator(const QByteArray &input, const QByteArray &read)
{
    // Exactly one byte may be missing, and only at index 0 or 1: for input "A\x1d" a read of "A"
    // is accepted, while for "AB\x1d" a read of "AB" is not.
    for (int position = 0; position < 2 && position < input.size(); ++position) {
        if (input.at(position) == '\x1d' && QByteArray(input).remove(position, 1) == read)
            return true;
    }
    return false;
}

// zxing-cpp 1.4 reads 10 or 11 padding bits of 1 in a 12-bit codeword as a
// binary shift and appends bytes that were never encoded.
bool isPaddingReadAsBinaryShift(const QByteArray &input, const QByteArray &read, const AztecMessage &message)
{
    // The read must begin with the complete input and be longer, so lost or altered bytes are
    // never excused here. The word size is tested before the data are stuffed again with 12-bit
    // words.
    if (read.size() <= input.size() || !read.startsWith(input) || message.size.wordSize() != 12)
        return false;
    const int padding = stuffCodewords(encodeAztecData(input), 12).paddingBits;
    return padding == 10 || padding == 11;
}

// Reads the symbol back; a documented reader fault is accepted only after the
// symbol has been checked against the encoding rules it follows.
void verifyRoundTrip(const QByteArray &input)
{
    const QImage modules = moduleImage(input);
    QVERIFY(!modules.isNull());
    const QByteArray read = readBack(modules);
    if (read == input)
        return;

    // The read differs from the input, so the symbol is now judged without the reader: its data
    // part must be the stuffed bits exactly, or the reader cannot be blamed.
    const std::optional<AztecMessage> message = messageFor(input);
    QVERIFY(message);
    const BitVector stuffed = stuffBits(encodeAztecData(input), message->size.wordSize());
    QCOMPARE(message->dataCodewords, stuffed.size() / message->size.wordSize());
    QCOMPARE(message->dataMessage().size(), message->size.capacity());
    const BitVector layers = message->dataMessage();
    // Capacity is rarely a whole number of codewords, and the spare bits go in front as zeros.
    // With 104 bits and 6-bit words, 104 % 6 = 2, so the stuffed data start at bit 2.
    const int padding = message->size.capacity() % message->size.wordSize();
    QCOMPARE(layers.valueAt(0, padding), 0u);
    for (int i = 0; i < stuffed.size(); ++i)
        QCOMPARE(layers.bitAt(padding + i), stuffed.bitAt(i));
    if (isDroppedGroupSeparator(input, read) || isPaddingReadAsBinaryShift(input, read, *message)) {
        qInfo("reader fault accepted for %lld bytes", qlonglong(input.size()));
        return;
    }
    // Reached only when the bytes differ and no known reader fault explains it, so this comparison
    // fails and prints both sides in hex.
    QCOMPARE(read.toHex(' '), input.toHex(' '));
}

// The output of std::mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// platform and a failing row can be repeated. Standard distributions would not guarantee that,
// which is a reason to keep the plain modulo.
QByteArray randomBytes(uint seed, int length, bool textLike)
{
    // Text-like data are mostly letters, digits and punctuation, with now
    // and then a control or a Latin-1 byte.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                   "  ..,,::!?-/@\\^_~\r\n";
    std::mt19937 random(seed);
    QByteArray bytes;
    bytes.reserve(length);
    for (int i = 0; i < length; ++i) {
        if (!textLike) {
            bytes.append(char(random() % 256));
        } else if (random() % 16 == 0) {
            bytes.append(char(random() % 256));
        } else {
            // sizeof counts the terminating NUL of the literal; subtracting 1 keeps it out of the
            // choice.
            bytes.append(alphabet[random() % (sizeof(alphabet) - 1)]);
        }
    }
    return bytes;
}

// Serves both as part of a row name and as the key by which randomBytesReadBack_data notices a
// change of symbol size.
QString sizeName(const AztecSymbolSize &size)
{
    return QStringLiteral("%1 %2").arg(size.compact ? u"compact" : u"full-range").arg(size.layers);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its table. Renaming one of a pair without the other leaves the test without rows.
class tst_AztecBarcode : public QObject
{
    Q_OBJECT

private slots:
    void stuffing_data();
    void stuffing();
    void modeMessage_data();
    void modeMessage();
    void letterA();
    void helloWorldCodewords();
    void sizeByTextLength_data();
    void sizeByTextLength();
    void fullRangeBelowFourLayersNeverChosen();
    void largestData_data();
    void largestData();
    void mendedCompactCodewordCount_data();
    void mendedCompactCodewordCount();
    void translucentForeground();
    void createdThroughBarcode();
    void singleBytesReadBack_data();
    void singleBytesReadBack();
    void textsReadBack_data();
    void textsReadBack();
    void latin1TextReadsBack();
    void randomBytesReadBack_data();
    void randomBytesReadBack();
};

void tst_AztecBarcode::stuffing_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<int>("wordSize");
    QTest::addColumn<QString>("stuffed");

    QTest::newRow("empty") << "" << 6 << "";
    QTest::newRow("letter A: padding of one 1") << "00010" << 6 << "000101";
    QTest::newRow("mixed codeword unchanged") << "101010" << 6 << "101010";
    // Five equal bits in a 6-bit codeword force an opposite sixth bit. Here 00000 becomes 000001,
    // and the zero left over starts the next codeword, which is filled with ones to 011111.
    QTest::newRow("zeros get a 1") << "000000" << 6 << "000001 011111";
    QTest::newRow("ones get a 0") << "111111" << 6 << "111110 111110";
    // Filling with ones would give 111111, a codeword that is not allowed, so its last bit turns
    // to 0.
    QTest::newRow("partial of all ones padded 1 ... 1 0") << "11111" << 6 << "111110";
    QTest::newRow("short partial of all ones") << "1111" << 6 << "111110";
    QTest::newRow("partial of one 1") << "1" << 6 << "111110";
    QTest::newRow("partial of zeros padded with ones") << "000" << 6 << "000111";
    QTest::newRow("partial ending in zero") << "110" << 6 << "110111";
    QTest::newRow("run of zeros in 4-bit words") << "0000000" << 4 << "0001 0001 0111";
    // Fifteen ones split as 7 + 7 + 1: two codewords get a stuffed 0, and the single 1 left over
    // is padded with ones and then ends in 0.
    QTest::newRow("run of ones in 8-bit words") << "111111111111111" << 8 << "11111110 11111110 11111110";
    QTest::newRow("whole codewords need no padding") << "010101 101010" << 6 << "010101 101010";
}

void tst_AztecBarcode::stuffing()
{
    QFETCH(QString, bits);
    QFETCH(int, wordSize);
    QFETCH(QString, stuffed);

    QCOMPARE(bitString(stuffBits(bitsOf(bits), wordSize)), stuffed.remove(u' '));
}

// A compact mode message starts with 2 bits for layers - 1 and 6 bits for data codewords - 1,
// followed by five 4-bit check words. For 2 layers and 20 codewords that is 01 010011, read in
// fours as 5 and 3. One layer with one codeword gives only zeros, and so do its check words.
void tst_AztecBarcode::modeMessage_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("dataCodewords");
    QTest::addColumn<std::vector<int>>("modeWords");

    QTest::newRow("letter A: all zero") << true << 1 << 1 << std::vector<int>(7, 0);
    QTest::newRow("HELLO WORLD") << true << 1 << 10 << std::vector<int>{0, 9, 12, 2, 3, 1, 9};
    QTest::newRow("compact 2 layers, 20 codewords") << true << 2 << 20 << std::vector<int>{5, 3, 2, 5, 6, 1, 2};
}

void tst_AztecBarcode::modeMessage()
{
    QFETCH(bool, compact);
    QFETCH(int, layers);
    QFETCH(int, dataCodewords);
    QFETCH(std::vector<int>, modeWords);

    const BitVector message = aztecModeMessage({compact, layers}, dataCodewords);
    QCOMPARE(message.size(), int(modeWords.size()) * 4);
    QCOMPARE(words(message, 0, int(modeWords.size()), 4), modeWords);
}

void tst_AztecBarcode::letterA()
{
    // One string per row from top to bottom, '1' for a dark module, as moduleRows writes them.
    const QStringList expected = {
        "000011000111101", "001110010011000", "011100000000100", "011111111111110", "100100000001010",
        "110101111101000", "110101000101010", "100101010101000", "100101000101011", "100101111101001",
        "000100000001010", "100111111111100", "100000000000001", "110110000101100", "010001010010110",
    };
    const QImage image = moduleImage("A");
    QCOMPARE(image.size(), QSize(15, 15));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(moduleRows(image), expected);

    const std::optional<AztecMessage> message = messageFor("A");
    QVERIFY(message);
    QCOMPARE(message->dataCodewords, 1);
    QCOMPARE(bitString(message->modeMessage), QString(28, u'0'));
    // 'A' is 00010, padded to 000101 = 5, the only data codeword. The 104 bits hold 2 bits of
    // padding and 17 codewords, so 16 check codewords follow from bit 8 on.
    const std::vector<int> check = {47, 42, 10, 28, 22, 8, 25, 52, 33, 44, 17, 18, 11, 56, 18, 53};
    QCOMPARE(message->dataMessage().valueAt(0, 2), 0u);
    QCOMPARE(words(message->dataMessage(), 2, 1, 6), std::vector<int>{5});
    QCOMPARE(words(message->dataMessage(), 8, 16, 6), check);
}

void tst_AztecBarcode::helloWorldCodewords()
{
    const std::optional<AztecMessage> message = messageFor("HELLO WORLD");
    QVERIFY(message);
    QCOMPARE(message->size, (AztecSymbolSize{true, 1}));
    QCOMPARE(message->dataCodewords, 10);
    // 104 bits hold 17 codewords of 6 bits after 2 bits of padding.
    QCOMPARE(words(message->dataMessage(), 2, 10, 6), (std::vector<int>{18, 25, 43, 24, 1, 56, 33, 13, 41, 31}));
    QCOMPARE(words(message->dataMessage(), 62, 7, 6), (std::vector<int>{55, 45, 54, 55, 46, 21, 43}));
    QCOMPARE(words(message->modeMessage, 0, 7, 4), (std::vector<int>{0, 9, 12, 2, 3, 1, 9}));
    QCOMPARE(readBack(moduleImage("HELLO WORLD")), QByteArray("HELLO WORLD"));
}

// Each pair of neighbouring lengths straddles the point where the next larger symbol is needed. A
// compact symbol is 11 + 4 * layers modules wide, so 4 layers give 27.
void tst_AztecBarcode::sizeByTextLength_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("modules");

    QTest::newRow("16 letters") << 16 << true << 1 << 15;
    QTest::newRow("17 letters") << 17 << true << 2 << 19;
    QTest::newRow("36 letters") << 36 << true << 2 << 19;
    QTest::newRow("37 letters") << 37 << true << 3 << 23;
    QTest::newRow("62 letters") << 62 << true << 3 << 23;
    QTest::newRow("63 letters") << 63 << true << 4 << 27;
    QTest::newRow("93 letters") << 93 << true << 4 << 27;
    QTest::newRow("94 letters") << 94 << false << 4 << 31;
    QTest::newRow("108 letters") << 108 << false << 4 << 31;
    QTest::newRow("109 letters") << 109 << false << 5 << 37;
    QTest::newRow("3075 letters") << 3075 << false << 32 << 151;
}

void tst_AztecBarcode::sizeByTextLength()
{
    QFETCH(int, letters);
    QFETCH(bool, compact);
    QFETCH(int, layers);
    QFETCH(int, modules);

    // 'Q' is encoded as 10010. Repeated, it never has more than two equal bits in a row, so
    // stuffing inserts nothing and the size depends on the length alone: 17 letters are 85 bits.
    const QByteArray text(letters, 'Q');
    const std::optional<AztecMessage> message = messageFor(text);
    QVERIFY(message);
    QCOMPARE(message->size, (AztecSymbolSize{compact, layers}));
    const QImage image = moduleImage(text);
    QCOMPARE(image.size(), QSize(modules, modules));
    QCOMPARE(readBack(image), text);
}

void tst_AztecBarcode::fullRangeBelowFourLayersNeverChosen()
{
    // Tries every bit count that fits, up to 15375, which is 3075 capital letters of 5 bits; one
    // bit more must give no symbol.
    for (int bits = 1; bits <= 15375; ++bits) {
        const std::optional<AztecSymbolSize> size = chooseAztecSymbol(bits);
        QVERIFY(size);
        if (!size->compact)
            QVERIFY2(size->layers >= 4, qPrintable(QString::number(bits)));
    }
    QVERIFY(!chooseAztecSymbol(15376));
}

void tst_AztecBarcode::largestData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("fits");

    // Long binary blocks cost 21 bits of header (5 for the shift, 5 zeros, 11 for the length) and
    // 8 per byte: 1919 * 8 + 21 = 15373, and 1920 * 8 + 21 = 15381.
    QTest::newRow("1919 binary bytes") << QByteArray(1919, '\x80') << 15373 << true;
    QTest::newRow("1920 binary bytes") << QByteArray(1920, '\xfe') << 15381 << false;
    QTest::newRow("3075 capital letters") << QByteArray(3075, 'A') << 15375 << true;
    QTest::newRow("3076 capital letters") << QByteArray(3076, 'A') << 15380 << false;
}

void tst_AztecBarcode::largestData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, bits);
    QFETCH(bool, fits);

    QCOMPARE(encodeAztecData(data).size(), bits);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    barcode->setData(data);
    if (fits) {
        QCOMPARE(barcode->minimumSize(), QSizeF(151, 151));
        verifyRoundTrip(data);
    } else {
        const QByteArray warning = "data too large for Aztec code " + QByteArray::number(bits);
        // Qt Test fails the test if an announced message does not arrive, and one call covers one
        // message. minimumSize and toImage each log the warning, so it is announced before each of
        // them.
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
        QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
        QVERIFY(barcode->toImage(QSizeF(500, 500)).isNull());
    }
}

void tst_AztecBarcode::mendedCompactCodewordCount_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("dataCodewords");

    // Runs of NUL are long runs of zero bits: stuffing adds a bit to almost
    // every 8-bit codeword. The compact mode message counts at most 64.
    QTest::newRow("53 NUL: 64 codewords fit compact 4") << QByteArray(53, '\0') << true << 64;
    QTest::newRow("54 NUL: 65 codewords move to full-range 4") << QByteArray(54, '\0') << false << 65;
    QTest::newRow("55 NUL: 66 codewords move to full-range 4") << QByteArray(55, '\0') << false << 66;
    QTest::newRow("56 NUL: full-range 4 by the fill rule") << QByteArray(56, '\0') << false << 67;
    QTest::newRow("text then 54 NUL") << QByteArray("AB") + QByteArray(54, '\0') << false << 66;
    QTest::newRow("55 bytes 0xff") << QByteArray(55, '\xff') << false << 66;
}

void tst_AztecBarcode::mendedCompactCodewordCount()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, compact);
    QFETCH(int, dataCodewords);

    const std::optional<AztecMessage> message = messageFor(data);
    QVERIFY(message);
    QCOMPARE(message->size, (AztecSymbolSize{compact, 4}));
    QCOMPARE(message->dataCodewords, dataCodewords);
    // Four layers exist in both kinds, and the width tells them apart: 27 modules for compact, 31
    // for full-range.
    QCOMPARE(moduleImage(data).width(), compact ? 27 : 31);
    verifyRoundTrip(data);
}

void tst_AztecBarcode::translucentForeground()
{
    const QColor foreground(0, 0, 255, 128);
    const QColor background(255, 255, 0);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    barcode->setData(QStringLiteral("A"));
    barcode->setForegroundColor(foreground);
    barcode->setBackgroundColor(background);
    const QImage image = barcode->toImage(QSizeF(15, 15));

    // Paints the same colours with QPainter to get the expected blend, so the test does not depend
    // on how Qt rounds when it mixes half-transparent blue with yellow. The background must be
    // filled first, as the pen blends with what is already there.
    QImage painted(1, 1, QImage::Format_RGB32);
    painted.fill(background);
    QPainter painter(&painted);
    painter.setPen(foreground);
    painter.drawPoint(0, 0);
    painter.end();

    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.pixel(7, 7), painted.pixel(0, 0)); // the centre of the bullseye
    QCOMPARE(image.pixel(8, 7), background.rgb());
    QCOMPARE(qAlpha(image.pixel(7, 7)), 255);
}

void tst_AztecBarcode::createdThroughBarcode()
{
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::Aztec);
    QCOMPARE(barcode->dimensions(), Barcode::TwoDimensions);
    barcode->setData(QStringLiteral("HELLO WORLD"));
    QCOMPARE(barcode->minimumSize(), QSizeF(15, 15));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(60, 60));
    // Modules keep a whole number of pixels: the shorter side gives 80 / 15 = 5 after rounding
    // down, and 15 * 5 = 75, so the image is smaller than the space offered.
    const QImage scaled = barcode->toImage(QSizeF(100, 80));
    QCOMPARE(scaled.size(), QSize(75, 75));
    QCOMPARE(scaled.pixel(0, 0), white);
}

void tst_AztecBarcode::singleBytesReadBack_data()
{
    QTest::addColumn<QByteArray>("data");
    for (int byte = 0; byte < 256; ++byte)
        QTest::newRow(qPrintable(QStringLiteral("byte %1").arg(byte))) << QByteArray(1, char(byte));
}

void tst_AztecBarcode::singleBytesReadBack()
{
    QFETCH(QByteArray, data);
    verifyRoundTrip(data);
}

void tst_AztecBarcode::textsReadBack_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("upper") << QByteArray("ZEBRANT AZTEC");
    QTest::newRow("lower") << QByteArray("zebrant aztec code");
    QTest::newRow("mixed") << QByteArray("@\\^_`|~\x7f\x01\x1b");
    QTest::newRow("punctuation") << QByteArray("!\"#$%&'()*+,-./:;<=>?[]{}");
    QTest::newRow("digits") << QByteArray("0123456789, 3.14");
    QTest::newRow("every change") << QByteArray("Ab1!c@D. e, f: G\r\nh2.3,4 z~Q?9a");
    QTest::newRow("CR LF pairs") << QByteArray("line\r\nline\r\n\r\n");
    QTest::newRow("full stop space") << QByteArray("One. Two. 3. ");
    QTest::newRow("comma space") << QByteArray("a, b, C, 1, ");
    QTest::newRow("colon space") << QByteArray("key: value: 9: ");
    QTest::newRow("shifts in Lower") << QByteArray("aBcDe!f");
    QTest::newRow("shifts in Digit") << QByteArray("12A34!56");
    QTest::newRow("specials at the end") << QByteArray("abc ,.");
    QTest::newRow("lone CR between letters") << QByteArray("A\rB\ra\r1\r");
    // The literal is split because a hex escape takes all hex digits that follow; "\x80cd" would
    // be read as one escape.
    QTest::newRow("1 binary byte") << QByteArray("ab\x80" "cd");
    // Rows with 31 and 32 bytes sit on both sides of the change from the 5-bit to the long length
    // field of a binary shift.
    QTest::newRow("31 binary bytes") << QByteArray("X") + QByteArray(31, '\xc4') + "y";
    QTest::newRow("32 binary bytes") << QByteArray("x") + QByteArray(32, '\x0e') + "Y";
    QTest::newRow("100 binary bytes") << QByteArray("7") + QByteArray(100, '\xa0') + "!";
    QTest::newRow("binary after Punct and Digit") << QByteArray("!!\x90" "12\x91" "~~\x92");
}

void tst_AztecBarcode::textsReadBack()
{
    QFETCH(QByteArray, data);
    verifyRoundTrip(data);
}

// Passes a QString to setData and compares the decoded text as well as the bytes, so it also shows
// that the reader takes the bytes above 127 as Latin-1.
void tst_AztecBarcode::latin1TextReadsBack()
{
    const QString text = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln, \u00a3 5 \u00e9t\u00e9");
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    barcode->setData(text);
    const QImage image = barcode->toImage(barcode->minimumSize());
    const ZebrantTest::Decoded decoded =
        ZebrantTest::readSymbol(ZebrantTest::matrixPicture(image, 4), ZXing::BarcodeFormat::Aztec);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.bytes, text.toLatin1());
    QCOMPARE(decoded.text, text);
}

void tst_AztecBarcode::randomBytesReadBack_data()
{
    QTest::addColumn<QByteArray>("data");

    // For each seed, the shortest prefix of its random string that lands in
    // each symbol size, so that every reachable layer count is read back.
    for (const bool textLike : {false, true}) {
        for (uint seed = 1; seed <= 2; ++seed) {
            // The offset of 100 gives the text-like strings seeds of their own, 101 and 102.
            const QByteArray pool = randomBytes(seed + (textLike ? 100 : 0), 3200, textLike);
            QString last;
            for (int length = 1; length <= pool.size(); ++length) {
                const QByteArray data = pool.left(length);
                const std::optional<AztecMessage> message = messageFor(data);
                // Longer prefixes need at least as much room, so the first one that fits no symbol
                // ends the search.
                if (!message)
                    break;
                const QString name = sizeName(message->size);
                // Only the previous size is remembered. The byte count in the row name keeps names
                // distinct even if a size turns up again.
                if (name == last)
                    continue;
                last = name;
                QTest::newRow(qPrintable(QStringLiteral("%1 seed %2, %3 bytes, %4")
                                             .arg(textLike ? u"text" : u"bytes")
                                             .arg(seed)
                                             .arg(length)
                                             .arg(name)))
                    << data;
            }
        }
    }
}

void tst_AztecBarcode::randomBytesReadBack()
{
    QFETCH(QByteArray, data);
    verifyRoundTrip(data);
}

// QTEST_MAIN creates the application object before the tests run. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_AztecBarcode)

#include "tst_aztecbarcode.moc"
