/*
 * Tests PDF417 generation from three sides. Symbols are drawn from text or bytes and read back
 * with a decoder; some are also compared module by module with stored pictures. The byte packing
 * helpers are called directly with known codewords and known splits of the content. Data passes as
 * a QVariant whose type, string or byte array, selects the encoding, so a row's type matters as
 * much as its content.
 */
#include "pdf417barcode.h"
#include "pdf417bytegroups.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using ZebrantTest::allByteValues;
using ZebrantTest::moduleImage;
using ZebrantTest::seededRandomBytes;

namespace {

// Expects the unscaled module image that pdf417() returns and enlarges it before decoding. Tests
// look at single modules in that image, then hand the same image in here.
ZebrantTest::Decoded readPdf417(const QImage &modules)
{
    return ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 3), ZXing::BarcodeFormat::PDF417);
}

// A null image means the content was refused, which callers check before they decode.
QImage pdf417(const QVariant &data, const QColor &foreground = Qt::black, const QColor &background = Qt::white)
{
    return moduleImage(BarcodeType::PDF417, data, foreground, background);
}

} // namespace

class tst_Pdf417Barcode : public QObject
{
    Q_OBJECT

private slots:
    void createsTwoDimensionalGenerator();
    void quietZoneOfTwoModules();
    void textAndBytesUseDifferentEncodings();
    void coloursArePaintedOpaque_data();
    void coloursArePaintedOpaque();
    void preferredSizeIsHalfTheUsualScale_data();
    void preferredSizeIsHalfTheUsualScale();
    void textRoundTrip_data();
    void textRoundTrip();
    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void rejectedContentGivesNoImage_data();
    void rejectedContentGivesNoImage();
    void symbolsAreTheSameOnEveryArchitecture_data();
    void symbolsAreTheSameOnEveryArchitecture();
    void sixBytesMakeFiveCodewords_data();
    void sixBytesMakeFiveCodewords();
    void byteRunsAsTheWriterSplitsThem_data();
    void byteRunsAsTheWriterSplitsThem();
    void aSymbolOfAnotherLayoutIsNotRepacked();
};

void tst_Pdf417Barcode::createsTwoDimensionalGenerator()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::PDF417);
    // Later tests dereference the result of create() directly; this is the test that fails when
    // the type is not supported.
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::PDF417);
    QCOMPARE(barcode->dimensions(), Barcode::TwoDimensions);
}

void tst_Pdf417Barcode::quietZoneOfTwoModules()
{
    const QImage modules = pdf417(QStringLiteral("Hello World"));
    QCOMPARE(modules.format(), QImage::Format_ARGB32);
    QVERIFY(modules.width() > modules.height());
    // The margin is exactly what the next check builds on: column 2 is the first one inside it,
    // and the height loses two rows at each end.
    QVERIFY(ZebrantTest::borderIs(modules, 2, qRgb(255, 255, 255)));
    // Every row opens with the start pattern's first bar right inside the margin.
    QVERIFY(ZebrantTest::allPixelsAre(modules, QRect(2, 2, 1, modules.height() - 4), qRgb(0, 0, 0)));
}

// The writer's default for text, BINARY for bytes: the same ASCII content
// gives two different symbols that read back alike.
void tst_Pdf417Barcode::textAndBytesUseDifferentEncodings()
{
    const QImage fromText = pdf417(QStringLiteral("Hello World"));
    const QImage fromBytes = pdf417(QByteArray("Hello World"));
    QVERIFY(!fromText.isNull());
    QVERIFY(!fromBytes.isNull());
    QVERIFY(fromText != fromBytes);
    // Comparing bytes rather than text avoids depending on how the reader would interpret a symbol
    // made from raw bytes.
    QCOMPARE(readPdf417(fromText).bytes, QByteArray("Hello World"));
    QCOMPARE(readPdf417(fromBytes).bytes, QByteArray("Hello World"));
}

void tst_Pdf417Barcode::coloursArePaintedOpaque_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    QTest::newRow("half-transparent red on white") << QColor(255, 0, 0, 128) << QColor(Qt::white);
    // Qt::transparent is black with zero alpha, so the expected opaque background is black, not
    // white.
    QTest::newRow("blue on transparent") << QColor(Qt::blue) << QColor(Qt::transparent);
}

void tst_Pdf417Barcode::coloursArePaintedOpaque()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const QImage modules = pdf417(QStringLiteral("Hello World"), foreground, background);
    // QColor::rgb() drops the alpha and returns an opaque value. Pixel (0, 0) lies in the margin
    // and (2, 2) in the first bar, so the two show one colour each.
    QCOMPARE(modules.pixel(0, 0), background.rgb());
    QCOMPARE(modules.pixel(2, 2), foreground.rgb());
    QCOMPARE(qAlpha(modules.pixel(0, 0)), 255);
    QCOMPARE(qAlpha(modules.pixel(2, 2)), 255);
}

void tst_Pdf417Barcode::preferredSizeIsHalfTheUsualScale_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<int>("factor");

    // Each module gets two units below a device pixel ratio of 2 and one from there on. The ratio
    // 1.99 is not rounded up, and a ratio that is not a number falls to the smaller factor.
    QTest::newRow("ratio 1") << qreal(1) << 2;
    QTest::newRow("ratio 1.99") << qreal(1.99) << 2;
    QTest::newRow("ratio 2") << qreal(2) << 1;
    QTest::newRow("ratio 3") << qreal(3) << 1;
    QTest::newRow("ratio not a number") << qreal(std::nan("")) << 1;
}

void tst_Pdf417Barcode::preferredSizeIsHalfTheUsualScale()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(int, factor);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::PDF417);
    // Without data there is no symbol, so the size is zero at any of these ratios.
    QCOMPARE(barcode->preferredSize(devicePixelRatio), QSizeF(0, 0));
    barcode->setData(QStringLiteral("Hello World"));
    const QSizeF modules = barcode->minimumSize();
    // If the symbol were missing, zero times the factor would equal zero and the last comparison
    // would pass for nothing.
    QVERIFY(!modules.isEmpty());
    QCOMPARE(barcode->preferredSize(devicePixelRatio), modules * factor);
}

void tst_Pdf417Barcode::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QStringLiteral("Hello, World!");
    QTest::newRow("digits") << QStringLiteral("012345678901234567890123456789");
    QTest::newRow("latin-1") << QString::fromUtf8("Grüße, señor, ça va");
    QTest::newRow("cyrillic") << QString::fromUtf8("Привет, мир");
    QTest::newRow("cjk") << QString::fromUtf8("漢字かな交じり文");
    // Each emoji takes two UTF-16 units in a QString, so this row fails if the pair is split on
    // the way into the symbol.
    QTest::newRow("emoji beyond the bmp") << QString::fromUtf8("😀🎉 emoji");
    // The é fits Latin-1 but the Cyrillic word does not, so one encoding has to be found that
    // covers the whole string.
    QTest::newRow("latin-1 and cyrillic mixed") << QString::fromUtf8("café и чай");
    QTest::newRow("blanks around are kept") << QStringLiteral("  inner  text  ");
}

void tst_Pdf417Barcode::textRoundTrip()
{
    QFETCH(QString, text);

    const QImage modules = pdf417(text);
    // Separates content that was refused from a symbol that was drawn but cannot be read.
    QVERIFY(!modules.isNull());
    const ZebrantTest::Decoded decoded = readPdf417(modules);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::PDF417);
    QCOMPARE(decoded.text, text);
}

void tst_Pdf417Barcode::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QByteArray("Hello, World!");
    // The lengths also exercise the tail after the last full group of six: 256 bytes are 42 groups
    // and 4 over, 1000 are 166 groups and 4 over.
    QTest::newRow("every byte value") << allByteValues();
    QTest::newRow("bytes 0x80 to 0xff") << allByteValues().mid(0x80);
    QTest::newRow("seeded random bytes") << seededRandomBytes(17, 200);
    QTest::newRow("1000 seeded random bytes, a wide symbol") << seededRandomBytes(18, 1000);
    QTest::newRow("blanks around are kept") << QByteArray("  inner  ");
}

void tst_Pdf417Barcode::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);

    const ZebrantTest::Decoded decoded = readPdf417(pdf417(bytes));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.bytes, bytes);
}

void tst_Pdf417Barcode::rejectedContentGivesNoImage_data()
{
    QTest::addColumn<QVariant>("data");

    // A symbol holds fewer than 929 data codewords: text compaction puts two
    // characters into one (under 1858 characters), byte compaction six bytes
    // into five (under 1115 bytes).
    QTest::newRow("too long text") << QVariant(QString(3000, u'x'));
    // 2000 bytes are 333 groups of five codewords and two single bytes, 1667 codewords in all; the
    // 3000 letters above need 1500.
    QTest::newRow("too long bytes") << QVariant(QByteArray(2000, '\xe9'));
}

void tst_Pdf417Barcode::rejectedContentGivesNoImage()
{
    QFETCH(QVariant, data);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::PDF417);
    ZebrantTest::setBarcodeData(*barcode, data);
    // The size asked for is generous, so a null image comes from the content and not from a lack
    // of room.
    QVERIFY(barcode->toImage(QSizeF(5000, 5000)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(0, 0));
}

void tst_Pdf417Barcode::symbolsAreTheSameOnEveryArchitecture_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("fixture");

    QByteArray random(600, 0);
    // The fixed seed makes the same 600 bytes on every run. Changing the seed, the count or the
    // way bytes are drawn calls for a new random-bytes picture.
    QRandomGenerator generator(417);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QByteArray allBytes;
    for (int value = 0; value < 256; ++value)
        allBytes += char(value);

    // The row name is also the fixture's file name, so renaming a row means renaming its file.
    const auto row = [](const char *name, const QVariant &data) {
        QTest::newRow(name) << data << QString::fromLatin1(name);
    };
    row("latin-text", QString::fromUtf8("Café crème brûlée Ærø"));
    row("cyrillic-text", QString::fromUtf8("Съешь же ещё этих мягких французских булок"));
    row("latin1-run", QString::fromUtf8("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ and more"));
    row("emoji-and-digits", QString::fromUtf8("☕ 1234567890123456 ✓ Grüße 42"));
    row("every-byte-value", allBytes);
    row("random-bytes", random);
    // The length is given because the literal holds a zero byte, where a plain conversion would
    // stop. Six bytes make one full group, twelve make two with nothing left over.
    row("six-high-bytes", QByteArray("\xff\xfe\x80\x00\x7f\x01", 6));
    row("twelve-bytes", QByteArray("\x00\x01\x02\xfd\xfe\xff\x80\x81\x82\x83\x84\x85", 12));
}

// Module for module the symbols the writer draws on x86-64, where its byte
// compaction is right, kept as files; text and bytes in groups of six.
void tst_Pdf417Barcode::symbolsAreTheSameOnEveryArchitecture()
{
    QFETCH(QVariant, data);
    QFETCH(QString, fixture);

    const QImage expected(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/generator/pdf417/%1.pbm").arg(fixture));
    // A missing or misnamed fixture loads as a null image and is reported here.
    QVERIFY(!expected.isNull());
    const QImage modules = pdf417(data);
    // A PBM file loads with one bit per pixel, and images of different formats do not compare
    // equal, so the fixture is converted to the generator's format first.
    QCOMPARE(modules, expected.convertToFormat(QImage::Format_ARGB32));
    // Reading the symbol back confirms that the stored picture itself carries the data, not just
    // that both pictures agree.
    const ZebrantTest::Decoded decoded = readPdf417(modules);
    QVERIFY(decoded.valid);
    if (data.typeId() == QMetaType::QString)
        QCOMPARE(decoded.text, data.toString());
    else
        QCOMPARE(decoded.bytes, data.toByteArray());
}

void tst_Pdf417Barcode::sixBytesMakeFiveCodewords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("codewords");

    QTest::newRow("zeros") << QByteArray(6, '\0') << QList<int>{0, 0, 0, 0, 0};
    // The value 2^48 - 1 is 429 times 900^4, with 11, 71, 222 and 855 for the lower places. No
    // group can have a first codeword above 429.
    QTest::newRow("all bits set") << QByteArray(6, '\xff') << QList<int>{429, 11, 71, 222, 855};
    // This is 2^47, a bit that arithmetic in 32 bits would lose, turning the group into zeros.
    QTest::newRow("the highest bit alone") << QByteArray("\x80\0\0\0\0\0", 6) << QList<int>{214, 455, 485, 561, 428};
    // Read as one number the bytes are 1108152157446, which is 1 × 900^4 + 620 × 900^3 + 89 ×
    // 900^2 + 74 × 900 + 846.
    QTest::newRow("counting bytes") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << QList<int>{1, 620, 89, 74, 846};
}

// 48 bits in base 900, most significant first; bits beyond 32 count too.
void tst_Pdf417Barcode::sixBytesMakeFiveCodewords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, codewords);

    // The function gets a bare pointer without a length, so the caller must supply six bytes; each
    // row does.
    const std::array<int, 5> packed =
            Zebrant::Pdf417::packedGroup(reinterpret_cast<const unsigned char *>(bytes.constData()));
    QCOMPARE(QList<int>(packed.begin(), packed.end()), codewords);
}

void tst_Pdf417Barcode::byteRunsAsTheWriterSplitsThem_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QList<QByteArray>>("runs");

    // The constant is called latin1, but the value passed is CharacterSet::Unknown, meaning that
    // no encoding was chosen.
    constexpr int latin1 = int(ZXing::CharacterSet::Unknown);
    constexpr int utf8 = int(ZXing::CharacterSet::UTF8);
    constexpr int binary = int(ZXing::CharacterSet::BINARY);
    QTest::newRow("text alone") << QStringLiteral("Hello World") << latin1 << QList<QByteArray>{};
    // A run is the whole stretch in byte mode, not a group: seven bytes stay one entry although
    // they hold one group of six and a single byte.
    QTest::newRow("seven high bytes") << QString::fromLatin1("\x80\x81\x82\x83\x84\x85\x86") << binary
                                      << QList<QByteArray>{QByteArray("\x80\x81\x82\x83\x84\x85\x86")};
    // The split works on encoded bytes, so a single character gives the two bytes C3 A9 under
    // UTF-8.
    QTest::newRow("one character of two UTF-8 bytes") << QString::fromUtf8("é") << utf8
                                                     << QList<QByteArray>{QByteArray("\xc3\xa9")};
    // Three letters are too few to be worth a switch to text mode, so they join the run.
    QTest::newRow("short text goes with the bytes after it") << QString::fromLatin1("abc\xe9") << latin1
                                                            << QList<QByteArray>{QByteArray("abc\xe9")};
    // The literal is written in pieces because a hex escape would swallow the digits after it.
    // There are two high bytes but one run: a byte merely shifted to from text is not listed.
    QTest::newRow("a byte within text is shifted to, after digits latched to")
        << QString::fromLatin1("\xe9" "1234567890123" "\xe9") << latin1 << QList<QByteArray>{QByteArray("\xe9")};
}

void tst_Pdf417Barcode::byteRunsAsTheWriterSplitsThem()
{
    QFETCH(QString, contents);
    QFETCH(int, encoding);
    QFETCH(QList<QByteArray>, runs);

    QList<QByteArray> found;
    // The conversion keeps the run's full length, zero bytes included.
    for (const std::string &run :
         Zebrant::Pdf417::byteCompactedRuns(contents.toStdWString(), ZXing::CharacterSet(encoding)))
        found << QByteArray::fromStdString(run);
    // Number and order of the runs count as well, since the runs have to line up with their places
    // in the symbol.
    QCOMPARE(found, runs);
}

// Anything but the writer's layout is left alone rather than drawn over.
void tst_Pdf417Barcode::aSymbolOfAnotherLayoutIsNotRepacked()
{
    // Twelve high bytes make two full groups, so there is something to repack and the refusal
    // below is down to the matrix, which has no PDF417 layout.
    const std::wstring contents(12, wchar_t(0xe9));
    QVERIFY(!Zebrant::Pdf417::withBytesPackedHere(ZXing::BitMatrix(40, 40), contents, ZXing::CharacterSet::BINARY,
                                                   2, 2));
    // The same blank matrix is accepted when the content has no byte runs, because then nothing
    // has to be replaced. An empty result therefore means a layout mismatch, not merely that
    // nothing was done.
    QVERIFY(Zebrant::Pdf417::withBytesPackedHere(ZXing::BitMatrix(40, 40), L"no bytes", ZXing::CharacterSet::BINARY,
                                                  2, 2));
}

QTEST_MAIN(tst_Pdf417Barcode)
#include "tst_pdf417barcode.moc"
