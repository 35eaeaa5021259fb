/*
 * Tests the reason Barcode::errorString() gives when no symbol can be made, and that it is empty
 * when one can. Tables pair a symbology and its data with the exact message expected, both just
 * past each limit and at ten million characters, while a third table holds data within the limits
 * that must give a readable symbol. makeBarcode() builds the object for all of these cases, and
 * the tests then ask it for an image, for the reason, or for both in either order. The remaining
 * cases follow one object through a change of data, a change of requested size and a move.
 */
#include "aztecdataencoder.h"
#include "bitvector.h"
#include "generatorhelpers.h"

#include "../common/generatorfixture.h"
#include "../common/zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtTest/QtTest>

using namespace Zebrant;

// Makes the enum known to Qt's meta-type system, which carries the values of test table columns.
// The macro belongs at global scope, hence the fully qualified name.
Q_DECLARE_METATYPE(Zebrant::Barcode::DataMode)

namespace {

QString repeated(char character, int count)
{
    return QString(count, QLatin1Char(character));
}

// The count is given explicitly, so a run of '\0' keeps its full length, which it would not if it
// were built from a C string.
QByteArray repeatedBytes(char byte, int count)
{
    return QByteArray(count, byte);
}

// Stops the whole run with qFatal() if the type has no generator: QVERIFY expands to a plain
// return and cannot be used in a function that returns a value. The std::move is needed because
// *barcode is not itself a local variable, so returning it would not move by itself.
Barcode makeBarcode(BarcodeType type, const QVariant &data)
{
    std::optional<Barcode> barcode = Barcode::create(type);
    if (!barcode)
        qFatal("no generator for type %d", int(type));
    ZebrantTest::setBarcodeData(*barcode, data);
    return std::move(*barcode);
}

// Asks the library's own encoder for the length in bits. The expected messages and the search for
// the longest data that fits therefore follow the encoder instead of repeating a count worked out
// by hand.
int aztecBits(const QByteArray &bytes)
{
    return encodeAztecData(bytes).size();
}

} // namespace


class tst_ErrorString : public QObject
{
    Q_OBJECT

private slots:
    void reasonForData_data();
    void reasonForData();
    void hugeDataIsRefusedBeforeEncoding_data();
    void hugeDataIsRefusedBeforeEncoding();
    void dataAtTheLimitGivesASymbol_data();
    void dataAtTheLimitGivesASymbol();
    void reasonIsClearedWhenASymbolIsMade();
    void reasonForRequestedSize_data();
    void reasonForRequestedSize();
    void movedFromBarcodeSaysSo();
};

// Every row is the first input past a limit, or one the symbology cannot
// carry; dataAtTheLimitGivesASymbol holds the inputs just inside.
void tst_ErrorString::reasonForData_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("reason");

    // The name is the spelling the messages use, so it is part of the expected text and not just a
    // label for the row.
    const struct
    {
        BarcodeType type;
        const char *name;
    } symbologies[] = {
        {QRCode, "QR Code"}, {DataMatrix, "Data Matrix"}, {Aztec, "Aztec"},   {Code39, "Code 39"},
        {Code93, "Code 93"}, {Code128, "Code 128"},       {PDF417, "PDF417"}, {EAN13, "EAN-13"},
        {UPCA, "UPC-A"},     {UPCE, "UPC-E"},             {EAN8, "EAN-8"},    {ITF, "ITF"},
        {Codabar, "Codabar"},
    };
    // Empty text and empty bytes reach the barcode as different QVariant types, and both must give
    // the same reason. With 13 symbologies this makes 26 rows.
    for (const auto &symbology : symbologies) {
        QTest::addRow("%s empty text", symbology.name)
                << symbology.type << QVariant(QString())
                << QStringLiteral("%1 has no data to encode").arg(QLatin1String(symbology.name));
        QTest::addRow("%s empty bytes", symbology.name)
                << symbology.type << QVariant(QByteArray())
                << QStringLiteral("%1 has no data to encode").arg(QLatin1String(symbology.name));
    }

    // The kind of content decides which capacity the message quotes: digits alone 7089, the
    // upper-case set 4296, anything else 2953 bytes. Each row is one past its own figure, so a
    // wrong classification would show as a wrong limit.
    QTest::newRow("QR Code 7090 digits")
            << QRCode << QVariant(repeated('7', 7090))
            << QStringLiteral("7090 digits do not fit the largest QR Code symbol at level L (7089 digits at most)");
    QTest::newRow("QR Code 4297 capitals")
            << QRCode << QVariant(repeated('A', 4297))
            << QStringLiteral("4297 characters do not fit the largest QR Code symbol at level L (4296 upper-case "
                              "letters, digits, spaces and $%*+-./: at most)");
    QTest::newRow("QR Code 2954 lower-case letters")
            << QRCode << QVariant(repeated('a', 2954))
            << QStringLiteral("2954 bytes do not fit the largest QR Code symbol at level L (2953 bytes at most)");
    QTest::newRow("QR Code 2954 raw bytes")
            << QRCode << QVariant(repeatedBytes('\0', 2954))
            << QStringLiteral("2954 bytes do not fit the largest QR Code symbol at level L (2953 bytes at most)");
    // Data that is there but trims away to nothing has a reason of its own, different from that
    // for empty data.
    QTest::newRow("QR Code white space only")
            << QRCode << QVariant(QStringLiteral(" \t "))
            << QStringLiteral("QR Code has nothing to encode once the surrounding white space is trimmed");

    // The exclamation mark is not in the set the message lists, so nothing of the input is left to
    // encode.
    QTest::newRow("Code 39 with nothing it carries")
            << Code39 << QVariant(QStringLiteral("!!"))
            << QStringLiteral("Code 39 can carry none of the data given (it carries 0-9, A-Z, space and - . $ / + %)");
    QTest::newRow("Code 93 with bytes above ASCII only")
            << Code93 << QVariant(QByteArray("\xff\x80"))
            << QStringLiteral("Code 93 can carry none of the data given (it carries ASCII)");
    QTest::newRow("Code 128 with bytes above ASCII only")
            << Code128 << QVariant(QByteArray("\xc4"))
            << QStringLiteral("Code 128 can carry none of the data given (it carries ASCII)");
    // One past the cap on characters. This reason counts characters, while the next row is well
    // under the cap and is refused by its codewords.
    QTest::newRow("Data Matrix 3117 characters")
            << DataMatrix << QVariant(repeated('7', 3117))
            << QStringLiteral("Data Matrix takes at most 3116 characters, got 3117");
    // "é" is two UTF-8 bytes from 0x80 up, each two codewords: 390 · 4 = 1560.
    QTest::newRow("Data Matrix 1560 codewords")
            << DataMatrix << QVariant(QString(390, QChar(0xe9)))
            << QStringLiteral("Data Matrix: the text needs 1560 codewords, more than the 1558 of the largest "
                              "symbol (144 × 144 modules)");

    // No fixed bit count is written into the expected text; aztecBits() supplies it below.
    const QByteArray aztecTooLong = repeatedBytes('\xe9', 2000);
    QTest::newRow("Aztec 2000 bytes from 0x80 up")
            << Aztec << QVariant(aztecTooLong)
            << QStringLiteral("Aztec: the data encode to %1 bits, more than the 15375 the largest symbol "
                              "(32 layers, 151 × 151 modules) takes")
                       .arg(aztecBits(aztecTooLong));

    // The three PDF417 rows share this text, and %1 takes the amount with its unit: characters for
    // text, bytes for a QByteArray. Each row is one past a different one of the three maxima.
    const QString pdf417Reason = QStringLiteral(
            "%1 do not fit the largest PDF417 symbol at error correction level 2 (30 × 30 codewords, 891 for "
            "data: at most 2610 digits, 1782 capital letters or 1065 bytes)");
    QTest::newRow("PDF417 2611 digits")
            << PDF417 << QVariant(repeated('1', 2611)) << pdf417Reason.arg(QStringLiteral("2611 characters"));
    QTest::newRow("PDF417 1783 capitals")
            << PDF417 << QVariant(repeated('A', 1783)) << pdf417Reason.arg(QStringLiteral("1783 characters"));
    QTest::newRow("PDF417 1066 bytes")
            << PDF417 << QVariant(repeatedBytes('\xe9', 1066)) << pdf417Reason.arg(QStringLiteral("1066 bytes"));

    QTest::newRow("EAN-13 11 digits")
            << EAN13 << QVariant(QStringLiteral("12345678901"))
            << QStringLiteral("EAN-13 takes 12 or 13 digits, got 11");
    QTest::newRow("EAN-13 14 digits")
            << EAN13 << QVariant(QStringLiteral("12345678901280"))
            << QStringLiteral("EAN-13 takes 12 or 13 digits, got 14");
    // The weights 1 and 3 alternate over 400638133393: 20 · 1 + 23 · 3 = 89, and 1 more makes 90.
    // The check digit is therefore 1, not the 2 given.
    QTest::newRow("EAN-13 wrong check digit")
            << EAN13 << QVariant(QStringLiteral("4006381333932"))
            << QStringLiteral("EAN-13 check digit 2 is wrong, expected 1");
    // Has 12 characters, a valid length, so that the letter is what gets reported. Positions count
    // from 1, which puts the last character at 12.
    QTest::newRow("EAN-13 letter")
            << EAN13 << QVariant(QStringLiteral("40063813339A"))
            << QStringLiteral("EAN-13 takes digits only; 'A' at position 12 is not one");
    // A space between quotes would be hard to make out, and the message names it by its code point
    // where the letter above is quoted. The 13 characters are again a valid length.
    QTest::newRow("EAN-13 space")
            << EAN13 << QVariant(QStringLiteral("400638 133393"))
            << QStringLiteral("EAN-13 takes digits only; U+0020 at position 7 is not one");
    // The literal is split so that the digits after it are not read as part of the hex escape. The
    // byte 0xE9 is reported as U+00E9, one position for one byte, and the 12 bytes are a valid
    // length.
    QTest::newRow("EAN-13 byte beyond ASCII")
            << EAN13 << QVariant(QByteArray("\xe9" "00638133393"))
            << QStringLiteral("EAN-13 takes digits only; U+00E9 at position 1 is not one");
}

void tst_ErrorString::reasonForData()
{
    QFETCH(BarcodeType, type);
    QFETCH(QVariant, data);
    QFETCH(QString, reason);

    // Aztec also logs the failure, every time the frame asks it again.
    const auto expectWarning = [&] {
        // ignoreMessage() covers a single message and fails the test if that message never comes.
        // It is therefore called afresh before each call that logs, and not at all for the empty
        // Aztec rows, which are refused without a warning.
        if (type == Aztec && !reason.contains(QLatin1String("no data")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^data too large for Aztec code")));
    };
    Barcode barcode = makeBarcode(type, data);
    expectWarning();
    // The room is ample for any symbol, so the null image comes from the data and not from the
    // requested size.
    QVERIFY(barcode.toImage(QSizeF(4000, 4000)).isNull());
    expectWarning();
    QCOMPARE(barcode.errorString(), reason);
    // The reason is there before any image is asked for, too.
    Barcode fresh = makeBarcode(type, data);
    // This object has never been asked for an image, so errorString() has to find the reason by
    // itself.
    expectWarning();
    QCOMPARE(fresh.errorString(), reason);
}

// Ten million characters: refused by their length alone, with the reason
// data just past the limit gets. libqrencode took 25 s and 3.1 GB to refuse
// them, the PDF417 writer seconds.
void tst_ErrorString::hugeDataIsRefusedBeforeEncoding_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<Barcode::DataMode>("mode");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("reason");

    // Far past every limit in the table. An encoder that was started on this much data would show
    // in the running time and the memory used.
    constexpr int huge = 10'000'000;
    const auto plain = Barcode::PlainData;
    QTest::newRow("QR Code digits")
            << QRCode << plain << QVariant(repeated('7', huge))
            << QStringLiteral("10000000 digits do not fit the largest QR Code symbol at level L (7089 digits at most)");
    QTest::newRow("QR Code raw bytes")
            << QRCode << plain << QVariant(repeatedBytes('\0', huge))
            << QStringLiteral("10000000 bytes do not fit the largest QR Code symbol at level L (2953 bytes at most)");
    // The count in the message is that of the trimmed text: of 10000003 characters the two spaces
    // and the line break are gone. Data Matrix, in contrast, counts before trimming.
    QTest::newRow("QR Code text after trimming")
            << QRCode << plain << QVariant(QStringLiteral("  ") + repeated('a', huge) + QStringLiteral("\n"))
            << QStringLiteral("10000000 bytes do not fit the largest QR Code symbol at level L (2953 bytes at most)");
    QTest::newRow("Data Matrix text")
            << DataMatrix << plain << QVariant(repeated('a', huge))
            << QStringLiteral("Data Matrix takes at most 3116 characters, got 10000000");
    // FNC1, then 28 codewords an element: 91 (one), 26 letters and FNC1 as the separator but the last.
    QString gs1;
    // The total is 1 for the leading FNC1, 27 for each of the 100000 elements and 99999
    // separators: 1 + 2700000 + 99999 = 2800000. The text is 3 million characters long, yet the
    // reason expected speaks of codewords, not of the cap of 3116 characters that plain data get.
    for (int i = 0; i < 100'000; ++i)
        gs1 += QStringLiteral("(91)ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("Data Matrix GS1")
            << DataMatrix << Barcode::Gs1Data << QVariant(gs1)
            << QStringLiteral("Data Matrix: the text needs 2800000 codewords, more than the 1558 of the largest "
                              "symbol (144 × 144 modules)");
    // 2.5 bits a byte at least: two punctuation characters share one 5-bit code.
    QTest::newRow("Aztec")
            << Aztec << plain << QVariant(repeatedBytes('a', huge))
            << QStringLiteral("Aztec: the data encode to at least 25000000 bits, more than the 15375 the largest "
                              "symbol (32 layers, 151 × 151 modules) takes");
    QTest::newRow("PDF417 digits")
            << PDF417 << plain << QVariant(repeated('1', huge))
            << QStringLiteral("10000000 characters do not fit the largest PDF417 symbol at error correction level 2 "
                              "(30 × 30 codewords, 891 for data: at most 2610 digits, 1782 capital letters or "
                              "1065 bytes)");
    QTest::newRow("PDF417 bytes")
            << PDF417 << plain << QVariant(repeatedBytes('\xe9', huge))
            << QStringLiteral("10000000 bytes do not fit the largest PDF417 symbol at error correction level 2 "
                              "(30 × 30 codewords, 891 for data: at most 2610 digits, 1782 capital letters or "
                              "1065 bytes)");
    // The linear symbols must fit the widest image drawn, 8192 × 8192 pixels.
    QTest::newRow("Code 39") << Code39 << plain << QVariant(repeated('A', huge))
                             << QStringLiteral("Code 39 takes at most 5162216 characters, got 10000000");
    QTest::newRow("Code 93") << Code93 << plain << QVariant(repeated('A', huge))
                             << QStringLiteral("Code 93 takes at most 3728267 bytes, got 10000000");
    QTest::newRow("Code 128") << Code128 << plain << QVariant(repeated('A', huge))
                              << QStringLiteral("Code 128 takes at most 3050400 bytes, got 10000000");
    QTest::newRow("Codabar") << Codabar << plain << QVariant(repeated('1', huge))
                             << QStringLiteral("Codabar takes at most 6100804 characters, got 10000000");
    // The length is judged before the check digit, so the answer is the same as for 11 or 14
    // digits.
    QTest::newRow("EAN-13") << EAN13 << plain << QVariant(repeated('1', huge))
                            << QStringLiteral("EAN-13 takes 12 or 13 digits, got 10000000");
    QTest::newRow("ITF") << ITF << plain << QVariant(repeated('1', huge))
                         << QStringLiteral("ITF takes at most 80 digits, got 10000000");
}

void tst_ErrorString::hugeDataIsRefusedBeforeEncoding()
{
    QFETCH(BarcodeType, type);
    QFETCH(Barcode::DataMode, mode);
    QFETCH(QVariant, data);
    QFETCH(QString, reason);

    Barcode barcode = makeBarcode(type, data);
    // The mode decides how the data are read, so it is set before the first image or reason is
    // asked for. Only the GS1 row differs from plain data.
    barcode.setDataMode(mode);
    // Aztec logs the failure every time the frame asks it again.
    const auto expectWarning = [&] {
        // All Aztec rows of this table are too large, so no exception for empty data is needed
        // here.
        if (type == Aztec)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^data too large for Aztec code")));
    };
    expectWarning();
    QVERIFY(barcode.toImage(QSizeF(4000, 4000)).isNull());
    expectWarning();
    QCOMPARE(barcode.errorString(), reason);
}

void tst_ErrorString::dataAtTheLimitGivesASymbol_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<ZXing::BarcodeFormat>("format");

    // These three amounts are each one less than those refused in reasonForData_data(), so the two
    // tables together pin the limits from both sides.
    QTest::newRow("QR Code 7089 digits") << QRCode << QVariant(repeated('7', 7089)) << ZXing::BarcodeFormat::QRCode;
    QTest::newRow("QR Code 4296 capitals") << QRCode << QVariant(repeated('A', 4296)) << ZXing::BarcodeFormat::QRCode;
    QTest::newRow("QR Code 2953 lower-case letters")
            << QRCode << QVariant(repeated('a', 2953)) << ZXing::BarcodeFormat::QRCode;
    QTest::newRow("QR Code 2953 raw bytes")
            << QRCode << QVariant(repeatedBytes('\0', 2953)) << ZXing::BarcodeFormat::QRCode;
    QTest::newRow("Data Matrix 1200 characters")
            << DataMatrix << QVariant(repeated('a', 1200)) << ZXing::BarcodeFormat::DataMatrix;
    // 389 · 4 = 1556 codewords: the largest symbol, 144 × 144.
    QTest::newRow("Data Matrix 1556 codewords")
            << DataMatrix << QVariant(QString(389, QChar(0xe9))) << ZXing::BarcodeFormat::DataMatrix;
    // Adds bytes for as long as one more still keeps the encoded data within 15375 bits. What
    // remains is the longest run of this byte that fits, whatever the encoder makes of it.
    QByteArray aztecLongest;
    while (aztecBits(aztecLongest + '\xe9') <= 15375)
        aztecLongest += '\xe9';
    // The row name is a printf format, and %d needs an int, while size() returns a wider type in
    // Qt 6.
    QTest::addRow("Aztec %d bytes from 0x80 up", int(aztecLongest.size()))
            << Aztec << QVariant(aztecLongest) << ZXing::BarcodeFormat::Aztec;
    QTest::newRow("PDF417 2610 digits") << PDF417 << QVariant(repeated('1', 2610)) << ZXing::BarcodeFormat::PDF417;
    QTest::newRow("PDF417 1782 capitals") << PDF417 << QVariant(repeated('A', 1782)) << ZXing::BarcodeFormat::PDF417;
    QTest::newRow("PDF417 1065 bytes")
            << PDF417 << QVariant(repeatedBytes('\xe9', 1065)) << ZXing::BarcodeFormat::PDF417;
    // With 12 digits the check digit is left to the generator, with 13 it is checked: both rows
    // describe the same number, 4006381333931.
    QTest::newRow("EAN-13 12 digits") << EAN13 << QVariant(QStringLiteral("400638133393"))
                                      << ZXing::BarcodeFormat::EAN13;
    QTest::newRow("EAN-13 13 digits") << EAN13 << QVariant(QStringLiteral("4006381333931"))
                                      << ZXing::BarcodeFormat::EAN13;
}

// Makes the symbol, draws it and reads it back. How the result is compared depends on the
// symbology: Aztec by the leading bytes, Data Matrix by its UTF-8, other byte data byte for byte
// and other text as text. For EAN-13 a valid reading is enough, since the input may have 12 digits
// where the symbol has 13.
void tst_ErrorString::dataAtTheLimitGivesASymbol()
{
    QFETCH(BarcodeType, type);
    QFETCH(QVariant, data);
    QFETCH(ZXing::BarcodeFormat, format);

    Barcode barcode = makeBarcode(type, data);
    QCOMPARE(barcode.errorString(), QString());
    const QSizeF minimum = barcode.minimumSize();
    // Three times the minimum gives the reader about three pixels a module. The floor of 60 pixels
    // on the height matters for a linear symbol, whose minimum height may be small.
    const QImage image = barcode.toImage(QSizeF(minimum.width() * 3, std::max<qreal>(minimum.height() * 3, 60)));
    QVERIFY(!image.isNull());
    QCOMPARE(barcode.errorString(), QString());
    // The picture gets a white margin first, because readers need clear space around a symbol to
    // find it.
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image), format);
    QVERIFY(decoded.valid);
    // zxing-cpp 1.4 may read the padding of a 12-bit Aztec codeword as a
    // binary shift and append bytes (tst_aztecbarcode checks that case).
    if (format == ZXing::BarcodeFormat::Aztec)
        QCOMPARE(decoded.bytes.left(data.toByteArray().size()), data.toByteArray());
    else if (format == ZXing::BarcodeFormat::DataMatrix) // UTF-8, which the reader takes for Latin-1
        QCOMPARE(decoded.bytes, data.toString().toUtf8());
    else if (data.typeId() == QMetaType::QByteArray)
        QCOMPARE(decoded.bytes, data.toByteArray());
    else if (format != ZXing::BarcodeFormat::EAN13)
        QCOMPARE(decoded.text, data.toString());
}

void tst_ErrorString::reasonIsClearedWhenASymbolIsMade()
{
    Barcode barcode = makeBarcode(EAN13, QStringLiteral("12345"));
    QCOMPARE(barcode.errorString(), QStringLiteral("EAN-13 takes 12 or 13 digits, got 5"));
    // The same object gets valid data, and the old reason has to go at once: it is asked for
    // before any image is drawn, and again after.
    barcode.setData(QStringLiteral("4006381333931"));
    QCOMPARE(barcode.errorString(), QString());
    QVERIFY(!barcode.toImage(QSizeF(400, 100)).isNull());
    QCOMPARE(barcode.errorString(), QString());
}

void tst_ErrorString::reasonForRequestedSize_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QString>("reason");

    // "hello" makes a version 1 symbol: 21 modules and a quiet zone of 4 on each side.
    QTest::newRow("smaller than the symbol")
            << QSizeF(28, 100)
            << QStringLiteral("the requested size 28 × 100 is smaller than the QR Code symbol (29 × 29 pixels)");
    // Comparisons with NaN are false, so a test for too small or too large would not catch this
    // size; it has a reason of its own.
    QTest::newRow("not a number") << QSizeF(qQNaN(), 100) << QStringLiteral("the requested size is not a number");
    // 1e6 / 29 gives a factor of 34482: 999978 pixels a side.
    QTest::newRow("larger than an image may be")
            << QSizeF(1e6, 1e6)
            << QStringLiteral("the requested size 1e+06 × 1e+06 would make an image of 999978 × 999978 pixels, "
                              "more than the 67108864 pixels (8192 × 8192) an image may have");
}

void tst_ErrorString::reasonForRequestedSize()
{
    QFETCH(QSizeF, size);
    QFETCH(QString, reason);

    // The data are valid throughout, so the reason can only come from the size asked for. The last
    // request, 290 × 290, is ten pixels a module and must succeed on the same object, which shows
    // that a refused size leaves nothing behind.
    Barcode barcode = makeBarcode(QRCode, QStringLiteral("hello"));
    QVERIFY(barcode.toImage(size).isNull());
    QCOMPARE(barcode.errorString(), reason);
    QVERIFY(!barcode.toImage(QSizeF(290, 290)).isNull());
    QCOMPARE(barcode.errorString(), QString());
}

void tst_ErrorString::movedFromBarcodeSaysSo()
{
    Barcode barcode = makeBarcode(QRCode, QStringLiteral("hello"));
    // The new object takes over symbology and data and has no error to report. The old one holds
    // no generator to ask any more, so its reason must come from the Barcode itself.
    const Barcode other = std::move(barcode);
    QCOMPARE(other.errorString(), QString());
    // The moved-from object is still safe to ask.
    QCOMPARE(barcode.errorString(), QStringLiteral("the barcode was moved from and holds no symbology")); // NOLINT
}

// Images are made and read without a window or a font, so a core application without a GUI is
// enough.
QTEST_GUILESS_MAIN(tst_ErrorString)
#include "tst_errorstring.moc"
