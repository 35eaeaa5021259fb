/*
 * Checks the readable form of scanned content and the mapping between barcode types and formats.
 * Symbols are drawn by the library's own generator where it can, or loaded from stored pictures,
 * and then go through ImageScanner::scan, so a failure may lie in drawing, reading or wording. The
 * contents test leaves the scanner out and hands content, format and symbology identifier straight
 * to readableText. GS1 content is expected with its application identifiers in brackets, text
 * unchanged, and other bytes with escapes for what cannot be printed.
 */
#include "readabletext.h"
#include "symbolpictures.h"

#include <Zebrant/barcode.h>
#include <Zebrant/format.h>
#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <QtCore/QMetaProperty>
#include <QtTest/QtTest>

using namespace Zebrant;

namespace {

// The data directory macro must expand to a string literal, because it is joined to the rest of
// the path at compile time.
const QString pictures = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/");

// The symbol drawn large enough for a plain read, with a quiet zone around it.
QImage drawn(BarcodeType type, const QString &data, Barcode::DataMode mode = Barcode::PlainData)
{
    // A type that cannot be created gives a null image. Tests that draw check for it, so that this
    // does not look like a symbol the scanner missed.
    std::optional<Barcode> barcode = Barcode::create(type);
    if (!barcode)
        return QImage();
    barcode->setDataMode(mode);
    barcode->setData(data);
    barcode->setQuietZones(Barcode::StandardQuietZones);
    // Asked for once mode, data and quiet zones are set, then scaled by four in both directions,
    // which keeps the proportions of the symbol.
    const QSizeF modules = barcode->minimumSize();
    return barcode->toImage(QSizeF(modules.width() * 4, modules.height() * 4));
}

} // namespace

class tst_HumanReadableText : public QObject
{
    Q_OBJECT

private slots:
    void scannedSymbols_data();
    void scannedSymbols();
    void nothingFoundIsEmpty();
    void readsAsAProperty();
    void contents_data();
    void contents();
    void microQrCodeIsAQrCode();
    void barcodeTypesMapToFormats_data();
    void barcodeTypesMapToFormats();
    void formatsTheGeneratorCannotDraw_data();
    void formatsTheGeneratorCannotDraw();
};

void tst_HumanReadableText::scannedSymbols_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("readable");
    // GS1 rows have a readable form and yet no text: their content is kept as bytes, and the
    // brackets exist only in the readable form.
    QTest::addColumn<bool>("hasText");

    const QString elements = QStringLiteral("(01)09501101530003(10)AB12");
    QTest::newRow("GS1-128") << drawn(BarcodeType::Code128, elements, Barcode::Gs1Data) << elements << false;
    QTest::newRow("GS1 DataMatrix") << drawn(BarcodeType::DataMatrix, elements, Barcode::Gs1Data) << elements
                                    << false;
    // Identifier 10 has no fixed length, so a separator must mark the end of AB12. Without it the
    // digits 01... would be taken as part of the batch.
    QTest::newRow("GS1 variable length before a fixed one")
        << drawn(BarcodeType::Code128, QStringLiteral("(10)AB12(01)09501101530003"), Barcode::Gs1Data)
        << QStringLiteral("(10)AB12(01)09501101530003") << false;
    QTest::newRow("DataBar Expanded") << QImage(pictures + QStringLiteral("databar-expanded.png"))
                                      << QStringLiteral("(01)98898765432106(10)ABC12(3202)012345") << false;
    QTest::newRow("plain text") << drawn(BarcodeType::QRCode, QStringLiteral("Hello, world"))
                                << QStringLiteral("Hello, world") << true;
    // The length 5 is given because the data holds a zero byte. Zero and 0xff come out as \x00 and
    // \xff, and the backslash is doubled so that it cannot be mistaken for the start of an escape.
    QTest::newRow("bytes") << ZebrantTest::binaryQrCodePicture(QByteArray("A\0\xff\\z", 5)).image
                           << QStringLiteral("A\\x00\\xff\\\\z") << false;
}

void tst_HumanReadableText::scannedSymbols()
{
    QFETCH(QImage, picture);
    QFETCH(QString, readable);
    QFETCH(bool, hasText);

    QVERIFY(!picture.isNull());
    const ScanResult result = ImageScanner::scan(picture);
    QVERIFY(result.hasContent());
    QCOMPARE(result.humanReadableText(), readable);
    QCOMPARE(result.hasText(), hasText);
    // Where the content is text, the readable form is that very text. Rows with bytes have no text
    // to compare.
    if (hasText)
        QCOMPARE(result.text(), readable);
}

void tst_HumanReadableText::nothingFoundIsEmpty()
{
    QVERIFY(ScanResult().humanReadableText().isEmpty());
    // A picture that was scanned without success must give the same empty string as a result that
    // never saw a scan.
    QImage blank(200, 200, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    QVERIFY(ImageScanner::scan(blank).humanReadableText().isEmpty());
}

void tst_HumanReadableText::readsAsAProperty()
{
    const ScanResult result =
        ImageScanner::scan(drawn(BarcodeType::Code128, QStringLiteral("(01)09501101530003"), Barcode::Gs1Data));
    const QMetaObject &metaObject = ScanResult::staticMetaObject;
    const QMetaProperty property = metaObject.property(metaObject.indexOfProperty("humanReadableText"));
    QCOMPARE(QByteArray(property.typeName()), QByteArray("QString"));
    // ScanResult is read as a gadget, by address, since it is a value and no QObject.
    QCOMPARE(property.readOnGadget(&result).toString(), QStringLiteral("(01)09501101530003"));
}

void tst_HumanReadableText::contents_data()
{
    // The variant's type is part of the input: none, QString and QByteArray are treated
    // differently.
    QTest::addColumn<QVariant>("content");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("readable");

    QTest::newRow("nothing") << QVariant() << int(Format::NoFormat) << QString() << QString();
    // The backslash stays single here. Doubling it is for bytes, where escapes may stand beside
    // it.
    QTest::newRow("text stays as it is") << QVariant(QStringLiteral("a\\b")) << int(Format::QRCode)
                                         << QStringLiteral("]Q1") << QStringLiteral("a\\b");
    // The literal is split after \x1d because a hex escape takes in every hex digit that follows,
    // and 10AB12 would be swallowed. The separator after the fixed-length 01 field is not needed,
    // but is accepted and leaves no trace.
    QTest::newRow("GS1 QR Code") << QVariant(QByteArray("0109501101530003\x1d" "10AB12"))
                                 << int(Format::QRCode) << QStringLiteral("]Q3")
                                 << QStringLiteral("(01)09501101530003(10)AB12");
    // A separator at the very end closes the last field and is not shown.
    QTest::newRow("GS1 ends in a separator") << QVariant(QByteArray("10AB12\x1d")) << int(Format::Code128)
                                             << QStringLiteral("]C1") << QStringLiteral("(10)AB12");
    // 0A cannot be split into fields, so the whole content falls back to escaped bytes, and the
    // separator shows up as \x1d.
    QTest::newRow("GS1 with an identifier nobody knows")
        << QVariant(QByteArray("0A\x1d")) << int(Format::Code128) << QStringLiteral("]C1")
        << QStringLiteral("0A\\x1d");
    // The same digits would split under ]C1. With ]C0 they stay as they are: the identifier
    // decides, not the look of the data.
    QTest::newRow("bytes of a plain Code 128") << QVariant(QByteArray("0109501101530003"))
                                               << int(Format::Code128) << QStringLiteral("]C0")
                                               << QStringLiteral("0109501101530003");
    // Space (0x20) and tilde (0x7e) are the two ends of printable ASCII and stay; 0x7f and 0x80
    // just above them are escaped.
    QTest::newRow("control bytes") << QVariant(QByteArray("\x01\x7f\x80 ~", 5)) << int(Format::DataMatrix)
                                   << QStringLiteral("]d1") << QStringLiteral("\\x01\\x7f\\x80 ~");
    QTest::newRow("empty bytes") << QVariant(QByteArray("")) << int(Format::QRCode) << QStringLiteral("]Q1")
                                 << QString();
}

void tst_HumanReadableText::contents()
{
    QFETCH(QVariant, content);
    QFETCH(int, format);
    QFETCH(QString, identifier);
    QFETCH(QString, readable);

    QCOMPARE(readableText(content, Format::BarcodeFormat(format), identifier), readable);
}

void tst_HumanReadableText::microQrCodeIsAQrCode()
{
    const QImage picture(pictures + QStringLiteral("microqr-micro42.png"));
    QVERIFY(!picture.isNull());
    // Micro QR must be found both when nothing is asked for in particular and when QRCode alone
    // is, as the latter stands for the whole family.
    for (const Format::BarcodeFormats formats : {Format::BarcodeFormats(), Format::BarcodeFormats(Format::QRCode)}) {
        const ScanResult result = ImageScanner::scan(picture, formats);
        QCOMPARE(result.text(), QStringLiteral("MICRO42"));
        QCOMPARE(result.format(), Format::QRCode);
        QCOMPARE(result.formatName(), QStringLiteral("QR Code"));
    }
    // Shows that the format set does restrict this picture, so the finds above are not a matter of
    // chance.
    QVERIFY(!ImageScanner::scan(picture, Format::DataMatrix).hasContent());
}

void tst_HumanReadableText::barcodeTypesMapToFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");

    QTest::newRow("QR Code") << int(BarcodeType::QRCode) << QStringLiteral("Hello");
    QTest::newRow("Data Matrix") << int(BarcodeType::DataMatrix) << QStringLiteral("Hello");
    QTest::newRow("Aztec") << int(BarcodeType::Aztec) << QStringLiteral("Hello");
    // Letters are upper case here and for Code 93, whose basic character sets have no lower case.
    QTest::newRow("Code 39") << int(BarcodeType::Code39) << QStringLiteral("HELLO");
    QTest::newRow("Code 93") << int(BarcodeType::Code93) << QStringLiteral("HELLO");
    QTest::newRow("Code 128") << int(BarcodeType::Code128) << QStringLiteral("Hello");
    QTest::newRow("PDF417") << int(BarcodeType::PDF417) << QStringLiteral("Hello");
    // The check digit is left to the generator: 400638133393 gives 20 + 3 * 23 = 89, so a 1 is
    // added to reach 90. The UPC and EAN-8 rows leave theirs out too.
    QTest::newRow("EAN-13") << int(BarcodeType::EAN13) << QStringLiteral("400638133393");
    QTest::newRow("UPC-A") << int(BarcodeType::UPCA) << QStringLiteral("03600029145");
    QTest::newRow("UPC-E") << int(BarcodeType::UPCE) << QStringLiteral("0123456");
    QTest::newRow("EAN-8") << int(BarcodeType::EAN8) << QStringLiteral("9638507");
    QTest::newRow("ITF") << int(BarcodeType::ITF) << QStringLiteral("12345678");
    QTest::newRow("Codabar") << int(BarcodeType::Codabar) << QStringLiteral("A40156B");
}

void tst_HumanReadableText::barcodeTypesMapToFormats()
{
    QFETCH(int, type);
    QFETCH(QString, data);

    const BarcodeType barcodeType = BarcodeType(type);
    const Format::BarcodeFormat format = Format::fromBarcodeType(barcodeType);
    QVERIFY(format != Format::NoFormat);
    // There and back must give the type the row began with, so no two of these types may share a
    // format.
    QCOMPARE(Format::toBarcodeType(format), std::optional<BarcodeType>(barcodeType));
    const QImage picture = drawn(barcodeType, data);
    QVERIFY(!picture.isNull());
    // Only the format is compared, since the text read may differ from the data given, as with an
    // added check digit.
    QCOMPARE(ImageScanner::scan(picture).format(), format);
}

void tst_HumanReadableText::formatsTheGeneratorCannotDraw_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("none") << int(Format::NoFormat);
    QTest::newRow("DataBar") << int(Format::DataBar);
    QTest::newRow("DataBar Expanded") << int(Format::DataBarExpanded);
    QTest::newRow("MaxiCode") << int(Format::MaxiCode);
    // A combination is no single format, so it has no type either, although both of its parts do.
    QTest::newRow("two formats") << int(Format::QRCode | Format::EAN13);
}

void tst_HumanReadableText::formatsTheGeneratorCannotDraw()
{
    QFETCH(int, format);
    QCOMPARE(Format::toBarcodeType(Format::BarcodeFormat(format)), std::nullopt);
    // The opposite direction has no optional to return; a type number outside the table gives
    // NoFormat.
    QCOMPARE(Format::fromBarcodeType(BarcodeType(99)), Format::NoFormat);
}

QTEST_MAIN(tst_HumanReadableText)
#include "tst_humanreadabletext.moc"
