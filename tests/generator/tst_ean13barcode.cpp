/*
 * Tests EAN-13 barcodes at two levels: the bare module row that moduleImage gives for some data,
 * and the sizes and scaled image that a Barcode reports. The ean13 helper makes the row, black on
 * white unless told otherwise, and readEan13 hands it to the reader, so the round trip compares
 * decoded digits and needs no stored bar pattern. Tests with a _data partner run once per row of
 * its table. No state passes between tests, since each one makes its own barcode or image.
 */
#include "zxingonedbarcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using ZebrantTest::moduleImage;

namespace {

ZebrantTest::Decoded readEan13(const QImage &row)
{
    return ZebrantTest::readSymbol(ZebrantTest::linearPicture(row), ZXing::BarcodeFormat::EAN13);
}

QImage ean13(const QVariant &data, const QColor &foreground = Qt::black, const QColor &background = Qt::white)
{
    return moduleImage(BarcodeType::EAN13, data, foreground, background);
}

} // namespace

class tst_Ean13Barcode : public QObject
{
    Q_OBJECT

private slots:
    void createsOneDimensionalGenerator();
    void moduleImageIsOneRow();
    void preferredSizeIsTheLinearRule_data();
    void preferredSizeIsTheLinearRule();
    void sizesOfTheDefaultSymbol_data();
    void sizesOfTheDefaultSymbol();
    void textAndBytesAreSentAlike();
    void coloursArePaintedOpaque();
    void roundTrip_data();
    void roundTrip();
    void rejectedContentGivesNoImage_data();
    void rejectedContentGivesNoImage();
};

void tst_Ean13Barcode::createsOneDimensionalGenerator()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::EAN13);
    // QVERIFY leaves the function when the optional is empty, so the dereferences below have a
    // value to work on.
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::EAN13);
    QCOMPARE(barcode->dimensions(), Barcode::OneDimension);
    QCOMPARE(Zebrant::Ean13Barcode().dimensions, Barcode::OneDimension);
}

// 95 modules: guard 3, six digits of 7, centre guard 5, six digits of 7,
// guard 3; the quiet zone around them is the writer's.
void tst_Ean13Barcode::moduleImageIsOneRow()
{
    const QImage row = ean13(QStringLiteral("590123412345"));
    QCOMPARE(row.format(), QImage::Format_ARGB32);
    QCOMPARE(row.height(), 1);
    QVERIFY(row.width() > 95);
    // An EAN-13 guard begins and ends with a black module, so white at both ends shows that the
    // quiet zone is part of the row on either side.
    QCOMPARE(row.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(row.pixel(row.width() - 1, 0), qRgb(255, 255, 255));
}

void tst_Ean13Barcode::preferredSizeIsTheLinearRule_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<int>("widthFactor");

    // Both ratios come to two device pixels per module: for 104 modules, 208 · 1 and 104 · 2 are
    // each 208.
    QTest::newRow("ratio 1") << qreal(1) << 2;
    QTest::newRow("ratio 2") << qreal(2) << 1;
}

void tst_Ean13Barcode::preferredSizeIsTheLinearRule()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(int, widthFactor);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::EAN13);
    barcode->setData(QStringLiteral("590123412345"));
    // The width is taken from the barcode itself, so this test checks the rule alone;
    // sizesOfTheDefaultSymbol pins the 104.
    const qreal width = barcode->minimumSize().width();
    QVERIFY(width > 0);
    QCOMPARE(barcode->preferredSize(devicePixelRatio), QSizeF(width * widthFactor, 50));
}

// The writer's symbol: 95 modules and its margin of 4 before and 5 after.
void tst_Ean13Barcode::sizesOfTheDefaultSymbol_data()
{
    QTest::addColumn<QSizeF>("requested");
    QTest::addColumn<QSize>("image");

    // The requested width over 104, rounded down, gives the pixels per module: 112 / 104 gives 1
    // and an image 104 wide, 320.5 / 104 gives 3 and 312. The height follows no module grid and is
    // just cut to whole pixels, 20.7 to 20.
    QTest::newRow("one pixel per module") << QSizeF(104, 50) << QSize(104, 50);
    QTest::newRow("short of two pixels per module") << QSizeF(112, 50) << QSize(104, 50);
    QTest::newRow("the preferred size") << QSizeF(208, 50) << QSize(208, 50);
    QTest::newRow("three pixels and a remainder") << QSizeF(320.5, 20.7) << QSize(312, 20);
    // One pixel short of 104 leaves a factor of 0, so the image is null, and a null QImage has the
    // size 0 × 0.
    QTest::newRow("narrower than the symbol") << QSizeF(103, 50) << QSize(0, 0);
}

void tst_Ean13Barcode::sizesOfTheDefaultSymbol()
{
    QFETCH(QSizeF, requested);
    QFETCH(QSize, image);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::EAN13);
    barcode->setData(QStringLiteral("590123412345"));
    QCOMPARE(barcode->quietZones(), Barcode::CompactQuietZones);
    QCOMPARE(barcode->minimumSize(), QSizeF(104, 1));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(208, 50));
    QCOMPARE(barcode->preferredSize(2.0), QSizeF(104, 50));
    QCOMPARE(barcode->toImage(requested).size(), image);
}

void tst_Ean13Barcode::textAndBytesAreSentAlike()
{
    const QImage fromText = ean13(QStringLiteral("590123412345"));
    // Two null images compare equal, so without this check the test would pass if both inputs were
    // refused.
    QVERIFY(!fromText.isNull());
    QCOMPARE(ean13(QByteArray("590123412345")), fromText);
}

void tst_Ean13Barcode::coloursArePaintedOpaque()
{
    // The alphas of 128 and 10 must not reach the image: qRgb below builds the expected pixels
    // with full alpha.
    const QColor foreground(255, 0, 0, 128);
    const QColor background(0, 0, 255, 10);
    const QImage row = ean13(QStringLiteral("590123412345"), foreground, background);
    const QImage plain = ean13(QStringLiteral("590123412345"));
    QCOMPARE(row.size(), plain.size());
    // The plain row serves as the map of bars: where it is black the coloured row must be red,
    // elsewhere blue, quiet zone included.
    for (int x = 0; x < row.width(); ++x)
        QCOMPARE(row.pixel(x, 0), plain.pixel(x, 0) == qRgb(0, 0, 0) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
}

void tst_Ean13Barcode::roundTrip_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("digits");

    // Weighted 1 and 3 in turn, the twelve digits sum to 83, so the check digit is 7, which brings
    // the sum to 90.
    QTest::newRow("twelve digits gain their check digit")
            << QVariant(QStringLiteral("590123412345")) << QStringLiteral("5901234123457");
    QTest::newRow("thirteen digits with a correct check digit")
            << QVariant(QStringLiteral("5901234123457")) << QStringLiteral("5901234123457");
    QTest::newRow("check digit 0") << QVariant(QStringLiteral("400638133393")) << QStringLiteral("4006381333931");
    QTest::newRow("leading zero") << QVariant(QStringLiteral("0012345678905")) << QStringLiteral("0012345678905");
    QTest::newRow("twelve digits as bytes") << QVariant(QByteArray("978020137962"))
                                            << QStringLiteral("9780201379624");
}

void tst_Ean13Barcode::roundTrip()
{
    QFETCH(QVariant, data);
    QFETCH(QString, digits);

    const QImage row = ean13(data);
    QVERIFY(!row.isNull());
    const ZebrantTest::Decoded decoded = readEan13(row);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::EAN13);
    QCOMPARE(decoded.text, digits);
}

void tst_Ean13Barcode::rejectedContentGivesNoImage_data()
{
    QTest::addColumn<QVariant>("data");

    // Twelve characters, so the length is right and the letter alone must cause the refusal.
    QTest::newRow("a letter among the digits") << QVariant(QStringLiteral("59012341234A"));
    QTest::newRow("wrong check digit") << QVariant(QStringLiteral("5901234123458"));
    QTest::newRow("eleven digits") << QVariant(QStringLiteral("59012341234"));
    // The first thirteen digits are a correct number, so cutting the input to length would wrongly
    // give a symbol.
    QTest::newRow("fourteen digits") << QVariant(QStringLiteral("59012341234571"));
    QTest::newRow("blanks around the digits") << QVariant(QStringLiteral(" 590123412345 "));
    // Twelve characters for which QChar::isDigit is true; just the ASCII digits may count.
    QTest::newRow("arabic-indic digits") << QVariant(QString::fromUtf8("٥٩٠١٢٣٤١٢٣٤٥"));
    // The explicit length keeps the zero byte, which makes twelve bytes, so a length check alone
    // lets this through.
    QTest::newRow("digits with a zero byte") << QVariant(QByteArray("59012341234\0", 12));
}

void tst_Ean13Barcode::rejectedContentGivesNoImage()
{
    QFETCH(QVariant, data);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::EAN13);
    ZebrantTest::setBarcodeData(*barcode, data);
    // 1000 × 100 has ample room for 104 modules, so the null image is due to the content and not
    // to the size.
    QVERIFY(barcode->toImage(QSizeF(1000, 100)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(0, 50));
}

QTEST_MAIN(tst_Ean13Barcode)
#include "tst_ean13barcode.moc"
