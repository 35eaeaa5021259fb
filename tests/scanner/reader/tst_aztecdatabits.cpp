// An Aztec symbol gives what its data bits hold and nothing from past them:
// the bit-stream walk that finds a Binary Shift running past the end, and
// the picture whose padding looks like one, read again and again.

#include "reader/aztecdatabits.h"

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <optional>
#include <vector>

using namespace Zebrant;

namespace {

// Bits written as a string of '0' and '1' (spaces ignored), packed most
// significant bit first as the reader gives them.
struct Bits
{
    std::vector<unsigned char> bytes;
    size_t count = 0;
};

Bits bitsOf(const char *text)
{
    Bits bits;
    for (const char *c = text; *c; ++c) {
        if (*c == ' ')
            continue;
        if (bits.count % 8 == 0)
            bits.bytes.push_back(0);
        if (*c == '1')
            bits.bytes.back() |= (0x80 >> (bits.count % 8));
        ++bits.count;
    }
    return bits;
}

} // namespace

class tst_AztecDataBits : public QObject
{
    Q_OBJECT

private slots:
    void overrun_data();
    void overrun();
    void paddingIsNotRead();
    void symbolEndingInPaddingIsRead_data();
    void symbolEndingInPaddingIsRead();
};

void tst_AztecDataBits::overrun_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<bool>("overruns");
    QTest::addColumn<int>("bytesBefore");
    QTest::addColumn<int>("claimed"); // -1: the length field is cut off

    // Upper: A = 2, B/S = 31; Lower latch 28; Digit latch 30 (4-bit codes).
    QTest::newRow("letters, padded with ones") << QByteArray("00010 00011 1111") << false << 0 << 0;
    QTest::newRow("binary shift within the data") << QByteArray("11111 00010 01000001 01000010 0000")
                                                  << false << 0 << 0;
    QTest::newRow("padding that reads as a shift of 31 bytes")
        << QByteArray("00010 00011 11111 11111 1111") << true << 2 << 31;
    QTest::newRow("shift whose length is cut off") << QByteArray("00010 11111 111") << true << 1 << -1;
    QTest::newRow("long shift past the end") << QByteArray("11111 00000 00000000001 01000001") << true << 0
                                             << 32;
    QTest::newRow("digits, then a shift from digits back to upper")
        << QByteArray("11110 0010 0011 1111 11111 00001 0100") << true << 2 << 1;
    QTest::newRow("punctuation pairs count two bytes")
        << QByteArray("00000 00010 11111 00011 1111") << true << 2 << 3;
    QTest::newRow("an ECI is not followed") << QByteArray("00000 00000 001 0011 11111 11111") << false << 0 << 0;
    QTest::newRow("nothing") << QByteArray() << false << 0 << 0;
}

void tst_AztecDataBits::overrun()
{
    QFETCH(QByteArray, bits);
    QFETCH(bool, overruns);
    QFETCH(int, bytesBefore);
    QFETCH(int, claimed);

    const Bits stream = bitsOf(bits.constData());
    const std::optional<AztecOverrun> found = aztecOverrun(stream.bytes.data(), stream.count);
    QCOMPARE(found.has_value(), overruns);
    if (!overruns)
        return;
    QCOMPARE(int(found->bytesBefore), bytesBefore);
    QCOMPARE(found->claimedBytes ? int(*found->claimedBytes) : -1, claimed);
}

// Its content is the same 996 bytes of 0 on every read in one process,
// whatever lies in the reader's memory behind the data.
void tst_AztecDataBits::paddingIsNotRead()
{
    const QImage picture(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/aztec-padding-like-binary-shift.png"));
    QVERIFY(!picture.isNull());
    for (int read = 0; read < 6; ++read) {
        const ScanResult result = ImageScanner::scan(picture, Format::Aztec);
        QVERIFY(result.hasContent());
        QCOMPARE(result.binaryData(), QByteArray(996, '\0'));
    }
}

void tst_AztecDataBits::symbolEndingInPaddingIsRead_data()
{
    QTest::addColumn<QString>("text");
    // Five letters fill a compact symbol's data codewords up to a padding of
    // ones as long as an upper-case code, which reads as a Binary Shift whose
    // length field the end cuts off.
    QTest::newRow("HELLO") << QStringLiteral("HELLO");
    QTest::newRow("ABCDE") << QStringLiteral("ABCDE");
    QTest::newRow("ABCD, padded less") << QStringLiteral("ABCD");
    QTest::newRow("HELLO WORLD") << QStringLiteral("HELLO WORLD");
}

// A symbol whose padding reads as the start of a Binary Shift is read with
// its content: the reader stops at the end of the data, and nothing of it is
// taken for bytes made up past the end.
void tst_AztecDataBits::symbolEndingInPaddingIsRead()
{
    QFETCH(QString, text);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    QVERIFY(barcode);
    barcode->setData(text);
    const QImage symbol = barcode->toImage(QSizeF(200, 200));
    QVERIFY(!symbol.isNull());
    QImage picture(symbol.width() + 40, symbol.height() + 40, QImage::Format_Grayscale8);
    picture.fill(255);
    QPainter(&picture).drawImage(20, 20, symbol);
    const ScanResult result = ImageScanner::scan(picture, Format::Aztec);
    QCOMPARE(result.text(), text);
}

QTEST_MAIN(tst_AztecDataBits)
#include "tst_aztecdatabits.moc"
