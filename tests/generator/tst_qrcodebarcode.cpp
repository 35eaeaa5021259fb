/*
 * Checks the QR Code generator from the outside: content is rendered to an image with one pixel
 * per module, and a ZXing reader decodes that image, so the expected values are what a scanner
 * would get rather than encoder internals. The decoded bytes show that nothing was lost or
 * altered, and the decoded error correction level shows which encoding path ran. Content that
 * cannot be encoded must yield a null image. Slots ending in _data fill a table, and Qt Test runs
 * the slot of the same base name once per row.
 */
#include "qrcodebarcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using ZebrantTest::allByteValues;
using ZebrantTest::moduleImage;
using ZebrantTest::seededRandomBytes;

namespace {

ZebrantTest::Decoded readQRCode(const QImage &modules)
{
    return ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules), ZXing::BarcodeFormat::QRCode);
}

} // namespace

class tst_QRCodeBarcode : public QObject
{
    Q_OBJECT

private slots:
    void createsTwoDimensionalGenerator();
    void textLike_data();
    void textLike();
    void pathAndLevel_data();
    void pathAndLevel();
    void errorCorrectionFallback_data();
    void errorCorrectionFallback();
    void helloIsVersionOneWithQuietZone();
    void textIsTrimmedBytesAreNot();
    void coloursKeepAlpha_data();
    void coloursKeepAlpha();
    void roundTrip_data();
    void roundTrip();
    void rejectedContentGivesNoImage_data();
    void rejectedContentGivesNoImage();
};

// QVERIFY returns from the slot on failure, so the dereferences after it run only when create()
// gave a value.
void tst_QRCodeBarcode::createsTwoDimensionalGenerator()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::QRCode);
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::QRCode);
    QCOMPARE(barcode->dimensions(), Barcode::TwoDimensions);
}

void tst_QRCodeBarcode::textLike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("textLike");

    QTest::newRow("printable ascii") << QByteArray(" Hello, World! ~") << true;
    // These are the bytes 0x09 to 0x0d, the control characters that still count as text. The rows
    // for 0x08 and 0x0e pin both ends of that range.
    QTest::newRow("tab, line feed, vertical tab, form feed, return") << QByteArray("a\t\n\v\f\rb") << true;
    // Where char is signed these bytes are negative, so a plain "less than blank" comparison would
    // wrongly class them as control characters.
    QTest::newRow("bytes 0x80 to 0xff") << QByteArray("\x80\xa0\xe9\xff") << true;
    QTest::newRow("utf-8 text") << QString::fromUtf8("Привет").toUtf8() << true;
    // The length is passed because the constructor without it stops at the first zero byte and
    // would leave just "ab".
    QTest::newRow("zero byte") << QByteArray("ab\0cd", 5) << false;
    QTest::newRow("byte 0x08 just below tab") << QByteArray("a\x08") << false;
    QTest::newRow("byte 0x0e just above return") << QByteArray("a\x0e") << false;
    // The literal is split because a hex escape takes in all hex digits that follow: "\x1fa" would
    // be one escape, not 0x1f and the letter a.
    QTest::newRow("byte 0x1f just below blank") << QByteArray("\x1f" "a") << false;
    QTest::newRow("delete 0x7f") << QByteArray("a\x7f") << false;
    // A single control byte is enough to make the whole content not text-like, however much text
    // surrounds it.
    QTest::newRow("escape among text") << QByteArray("text \x1b[0m text") << false;
}

void tst_QRCodeBarcode::textLike()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, textLike);

    QCOMPARE(Zebrant::QRCodeBarcode::isTextLike(bytes), textLike);
}

// The text path starts at level Q, the raw-byte path is level L only; short
// contents fit level Q, so the level read back tells the path taken.
void tst_QRCodeBarcode::pathAndLevel_data()
{
    // A QVariant column lets one table hold both QString and QByteArray. The type matters, as text
    // and bytes are treated differently even when their characters agree.
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("level");

    QTest::newRow("text") << QVariant(QStringLiteral("HELLO")) << QByteArray("HELLO") << "Q";
    QTest::newRow("text-like bytes") << QVariant(QByteArray("HELLO\r\n")) << QByteArray("HELLO\r\n") << "Q";
    // This sequence is not valid UTF-8, so reading back exactly these three bytes shows that the
    // text path does not convert a byte array on the way.
    QTest::newRow("bytes 0x80 to 0xff take the text path")
            << QVariant(QByteArray("\xe9\xff\x80")) << QByteArray("\xe9\xff\x80") << "Q";
    QTest::newRow("bytes with a zero byte take the raw path")
            << QVariant(QByteArray("ab\0cd", 5)) << QByteArray("ab\0cd", 5) << "L";
    QTest::newRow("bytes with a control byte take the raw path")
            << QVariant(QByteArray("ab\x01" "cd")) << QByteArray("ab\x01" "cd") << "L";
    QTest::newRow("bytes with delete take the raw path")
            << QVariant(QByteArray("ab\x7f")) << QByteArray("ab\x7f") << "L";
    QTest::newRow("a bare zero byte takes the raw path")
            << QVariant(QByteArray(1, '\0')) << QByteArray(1, '\0') << "L";
    // The zero-terminated text path would have cut the symbol at U+0000.
    QTest::newRow("text with U+0000 keeps every byte")
            << QVariant(QString::fromUtf8("ab\0cd", 5)) << QByteArray("ab\0cd", 5) << "L";
    // The explicit length of 4 keeps the final U+0000 in the string. A symbol holding just "abc"
    // would fail the comparison of bytes.
    QTest::newRow("text ending in U+0000 keeps it")
            << QVariant(QString::fromUtf8("abc\0", 4)) << QByteArray("abc\0", 4) << "L";
}

void tst_QRCodeBarcode::pathAndLevel()
{
    QFETCH(QVariant, data);
    QFETCH(QByteArray, encoded);
    QFETCH(QString, level);

    const QImage modules = moduleImage(BarcodeType::QRCode, data);
    QVERIFY(!modules.isNull());
    const ZebrantTest::Decoded decoded = readQRCode(modules);
    QVERIFY(decoded.valid);
    // QByteArray equality covers the length and any embedded zeros, so content cut at a zero byte
    // is noticed here.
    QCOMPARE(decoded.bytes, encoded);
    QCOMPARE(decoded.ecLevel, level);
}

// Version 40 holds 1663 bytes at level Q, 2331 at M and 2953 at L in 8-bit
// mode (ISO/IEC 18004, Table 7); lower-case letters need 8-bit mode.
void tst_QRCodeBarcode::errorCorrectionFallback_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("level");

    // The rows come in pairs around each capacity: the largest content that fits a level, then one
    // byte more, which must drop to the next level. A limit that is off by one fails exactly one
    // row of a pair.
    QTest::newRow("1663 bytes fit level Q") << QVariant(QString(1663, u'a')) << "Q";
    QTest::newRow("1664 bytes fall back to M") << QVariant(QString(1664, u'a')) << "M";
    QTest::newRow("2331 bytes fit level M") << QVariant(QString(2331, u'a')) << "M";
    QTest::newRow("2332 bytes fall back to L") << QVariant(QString(2332, u'a')) << "L";
    QTest::newRow("2953 bytes fit level L") << QVariant(QString(2953, u'a')) << "L";
    // An empty level means that no symbol is expected at all.
    QTest::newRow("2954 bytes fit no level") << QVariant(QString(2954, u'a')) << "";
    // 2000 lies between the limits 1663 and 2331, so level Q fails and M is the first that fits.
    QTest::newRow("text-like bytes fall back too") << QVariant(QByteArray(2000, 'a')) << "M";
    // The final 0x01 sends the whole array down the raw path and counts towards the size: 2952 + 1
    // = 2953 bytes, exactly the limit. The next row has 2953 + 1 = 2954 and must be refused, since
    // that path has no lower level to fall back to.
    QTest::newRow("raw bytes: 2953 fit level L") << QVariant(QByteArray(2952, 'a') + '\x01') << "L";
    QTest::newRow("raw bytes: 2954 do not fit") << QVariant(QByteArray(2953, 'a') + '\x01') << "";
}

void tst_QRCodeBarcode::errorCorrectionFallback()
{
    QFETCH(QVariant, data);
    QFETCH(QString, level);

    const QImage modules = moduleImage(BarcodeType::QRCode, data);
    // There is no symbol to decode in this case, so the slot ends before the reader is called.
    if (level.isEmpty()) {
        QVERIFY(modules.isNull());
        return;
    }
    QVERIFY(!modules.isNull());
    const ZebrantTest::Decoded decoded = readQRCode(modules);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.ecLevel, level);
    // For a QString the variant converts to UTF-8. The texts here consist of the letter a, so
    // characters and bytes are equal in number.
    QCOMPARE(decoded.bytes, data.toByteArray());
}

void tst_QRCodeBarcode::helloIsVersionOneWithQuietZone()
{
    const QImage modules = moduleImage(BarcodeType::QRCode, QStringLiteral("HELLO"));
    // Version 1 has 21 modules a side, and the quiet zone adds 4 on each side: 21 + 2 * 4 = 29.
    QCOMPARE(modules.size(), QSize(29, 29));
    QCOMPARE(modules.format(), QImage::Format_ARGB32);
    QVERIFY(ZebrantTest::borderIs(modules, 4, qRgb(255, 255, 255)));
    // The 21 × 21 symbol starts right inside the quiet zone: finder patterns
    // of 7 modules in three corners, each followed by a light separator.
    QCOMPARE(modules.pixel(4, 4), qRgb(0, 0, 0));
    // The symbol covers pixels 4 to 24 in both directions. The top left finder pattern takes 4 to
    // 10, which makes 11 its separator; 24 is the outer edge of the finder patterns at top right
    // and bottom left.
    QCOMPARE(modules.pixel(10, 4), qRgb(0, 0, 0));
    QCOMPARE(modules.pixel(11, 4), qRgb(255, 255, 255));
    QCOMPARE(modules.pixel(24, 4), qRgb(0, 0, 0));
    QCOMPARE(modules.pixel(4, 24), qRgb(0, 0, 0));
}

void tst_QRCodeBarcode::textIsTrimmedBytesAreNot()
{
    const QImage plain = moduleImage(BarcodeType::QRCode, QStringLiteral("HELLO"));
    QCOMPARE(moduleImage(BarcodeType::QRCode, QStringLiteral(" \t HELLO \n")), plain);

    // Blanks in a byte array are data and must survive. The images merely differing would not
    // prove that both blanks were kept, hence the read-back below.
    const QByteArray blanks(" HELLO ");
    const QImage bytes = moduleImage(BarcodeType::QRCode, blanks);
    QVERIFY(bytes != plain);
    QCOMPARE(readQRCode(bytes).bytes, blanks);
}

void tst_QRCodeBarcode::coloursKeepAlpha_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    QTest::newRow("default colours") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("half-transparent red on blue") << QColor(255, 0, 0, 128) << QColor(0, 0, 255);
    // Qt::transparent is black with alpha 0, so here foreground and background differ in their
    // alpha alone.
    QTest::newRow("black on transparent") << QColor(Qt::black) << QColor(Qt::transparent);
}

void tst_QRCodeBarcode::coloursKeepAlpha()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const QImage modules = moduleImage(BarcodeType::QRCode, QStringLiteral("HELLO"), foreground, background);
    // ARGB32 stores the colour channels unscaled. A premultiplied format would store the red of
    // 255 at alpha 128 as 128.
    QCOMPARE(modules.format(), QImage::Format_ARGB32);
    // Pixel (0, 0) lies in the quiet zone, and (4, 4) is the dark corner module of the first
    // finder pattern.
    QCOMPARE(modules.pixel(0, 0), background.rgba());
    QCOMPARE(modules.pixel(4, 4), foreground.rgba());
}

void tst_QRCodeBarcode::roundTrip_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QByteArray>("encoded");

    // Text is expected back as its UTF-8 bytes, whatever the script. The value is also part of the
    // row name, so a failure shows which text broke.
    const auto text = [](const QString &value) {
        QTest::newRow(qPrintable(QStringLiteral("text ") + value)) << QVariant(value) << value.toUtf8();
    };
    text(QStringLiteral("Hello, World!"));
    text(QStringLiteral("0123456789"));
    text(QString::fromUtf8("Grüße, señor, ça va"));
    text(QString::fromUtf8("Привет, мир"));
    text(QString::fromUtf8("漢字かな交じり文"));
    // The emoji lie outside the Basic Multilingual Plane: two UTF-16 units each in the QString,
    // four bytes each in UTF-8.
    text(QString::fromUtf8("😀🎉 emoji"));
    QTest::newRow("every byte value") << QVariant(allByteValues()) << allByteValues();
    // Both calls must return the same bytes, otherwise the expectation would not match the data.
    QTest::newRow("seeded random bytes") << QVariant(seededRandomBytes(4, 300)) << seededRandomBytes(4, 300);
    QTest::newRow("utf-8 bytes") << QVariant(QString::fromUtf8("Ёлка").toUtf8())
                                 << QString::fromUtf8("Ёлка").toUtf8();
    // Trimming affects the ends alone; the two blanks between the words stay.
    QTest::newRow("text with blanks around") << QVariant(QStringLiteral("  inner  text  "))
                                             << QByteArray("inner  text");
}

void tst_QRCodeBarcode::roundTrip()
{
    QFETCH(QVariant, data);
    QFETCH(QByteArray, encoded);

    const ZebrantTest::Decoded decoded = readQRCode(moduleImage(BarcodeType::QRCode, data));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::QRCode);
    QCOMPARE(decoded.bytes, encoded);
}

void tst_QRCodeBarcode::rejectedContentGivesNoImage_data()
{
    QTest::addColumn<QVariant>("data");

    // Nothing is left of this text after trimming, so it counts as empty.
    QTest::newRow("blanks only") << QVariant(QStringLiteral("  \t\n "));
    QTest::newRow("too long text") << QVariant(QString(4000, u'x'));
    QTest::newRow("too long raw bytes") << QVariant(QByteArray(4000, '\0'));
}

void tst_QRCodeBarcode::rejectedContentGivesNoImage()
{
    QFETCH(QVariant, data);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::QRCode);
    ZebrantTest::setBarcodeData(*barcode, data);
    // The requested area is ample, so a null image can be put down to the content and not to a
    // lack of room.
    QVERIFY(barcode->toImage(QSizeF(1000, 1000)).isNull());
    // Both sizes must be zero too, so that a layout reserves no space for a symbol that cannot be
    // drawn.
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(0, 0));
}

QTEST_MAIN(tst_QRCodeBarcode)
#include "tst_qrcodebarcode.moc"
