// UPC-A, UPC-E, EAN-8, ITF and Codabar: the linear symbologies drawn by the
// ZXing writer after their digits are checked and completed here.

#include "gtin.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;

// Needed for table columns of these types. It has to stand outside any namespace and before the
// first addColumn() or QFETCH that uses them.
Q_DECLARE_METATYPE(ZXing::BarcodeFormat)
Q_DECLARE_METATYPE(Zebrant::Barcode::QuietZones)

namespace {

// For ITF, bearerBars does more than add a frame: it also selects the ITF-14 rules, which want 13
// or 14 digits with a check digit instead of any even count.
std::optional<Barcode> makeBarcode(BarcodeType type, const QString &data, bool bearerBars = false)
{
    std::optional<Barcode> barcode = Barcode::create(type);
    barcode->setBearerBars(bearerBars);
    barcode->setData(data);
    return barcode;
}

} // namespace

// Accepted data are drawn and read back with ZXing, and refused data must give no image and an
// exact message. Check digits are expected to be added where missing and verified where present,
// so most formats appear with both lengths.
class tst_RetailBarcodes : public QObject
{
    Q_OBJECT

private slots:
    void createsOneDimensionalGenerators_data();
    void createsOneDimensionalGenerators();
    void roundTrip_data();
    void roundTrip();
    void quietZonesAreAChoice_data();
    void quietZonesAreAChoice();
    void otherSymbologiesPassOverQuietZones_data();
    void otherSymbologiesPassOverQuietZones();
    void refusedDataSaysWhy_data();
    void refusedDataSaysWhy();
    void bearerBarsFrameTheBars();
    void upcEExpandsToUpcA_data();
    void upcEExpandsToUpcA();
};

void tst_RetailBarcodes::createsOneDimensionalGenerators_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<int>("number");

    // The numeric values are pinned as well, so inserting or reordering enumerators fails this
    // test.
    QTest::newRow("UPC-A") << BarcodeType::UPCA << 8;
    QTest::newRow("UPC-E") << BarcodeType::UPCE << 9;
    QTest::newRow("EAN-8") << BarcodeType::EAN8 << 10;
    QTest::newRow("ITF") << BarcodeType::ITF << 11;
    QTest::newRow("Codabar") << BarcodeType::Codabar << 12;
}

void tst_RetailBarcodes::createsOneDimensionalGenerators()
{
    QFETCH(BarcodeType, type);
    QFETCH(int, number);

    QCOMPARE(int(type), number);
    const std::optional<Barcode> barcode = Barcode::create(type);
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), type);
    QCOMPARE(barcode->dimensions(), Barcode::OneDimension);
}

void tst_RetailBarcodes::roundTrip_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("bearerBars");
    QTest::addColumn<ZXing::BarcodeFormat>("format");
    QTest::addColumn<QString>("decoded"); // the reader leaves Codabar's start and stop characters out
    QTest::addColumn<QString>("humanReadable");

    const auto upca = ZXing::BarcodeFormat::UPCA;
    const auto upce = ZXing::BarcodeFormat::UPCE;
    const auto ean8 = ZXing::BarcodeFormat::EAN8;
    const auto itf = ZXing::BarcodeFormat::ITF;
    const auto codabar = ZXing::BarcodeFormat::Codabar;

    // Weights 3 and 1 alternate from the left: 3 * (0+6+0+2+1+5) + (3+0+0+9+4) = 42 + 16 = 58, and
    // 2 is missing to 60.
    QTest::newRow("UPC-A eleven digits gain their check digit")
            << BarcodeType::UPCA << "03600029145" << false << upca << "036000291452" << "036000291452";
    QTest::newRow("UPC-A twelve digits") << BarcodeType::UPCA << "036000291452" << false << upca
                                         << "036000291452" << "036000291452";
    // Six digits get number system 0 in front. The check digit belongs to the expanded UPC-A
    // number 01234500006: 3 * 12 + 9 = 45, which gives 5.
    QTest::newRow("UPC-E six digits, number system 0")
            << BarcodeType::UPCE << "123456" << false << upce << "01234565" << "01234565";
    QTest::newRow("UPC-E seven digits") << BarcodeType::UPCE << "0425261" << false << upce << "04252614"
                                        << "04252614";
    // The number system takes part in the check digit: 1 in place of 0 adds 3 to the sum of the
    // row for 123456, 45 + 3 = 48, so the digit is 2 and not 5.
    QTest::newRow("UPC-E eight digits, number system 1")
            << BarcodeType::UPCE << "1123456" << false << upce << "11234562" << "11234562";
    // 3 * (9+3+5+7) + (6+8+0) = 72 + 14 = 86, so the check digit is 4.
    QTest::newRow("EAN-8 seven digits gain their check digit")
            << BarcodeType::EAN8 << "9638507" << false << ean8 << "96385074" << "96385074";
    QTest::newRow("EAN-8 eight digits") << BarcodeType::EAN8 << "55123457" << false << ean8 << "55123457"
                                        << "55123457";
    // The reader takes ITF symbols of six digits and more.
    QTest::newRow("ITF six digits") << BarcodeType::ITF << "123456" << false << itf << "123456" << "123456";
    // Results are compared as text, so a lost leading zero would be noticed.
    QTest::newRow("ITF ten digits") << BarcodeType::ITF << "0123456789" << false << itf << "0123456789"
                                    << "0123456789";
    // 3 * (1+4+0+4+2+8+6) + (5+0+1+1+8+7) = 75 + 22 = 97, so the check digit is 3. Bearer bars are
    // on, which is what makes this ITF-14.
    QTest::newRow("ITF-14 thirteen digits gain their check digit")
            << BarcodeType::ITF << "1540014128876" << true << itf << "15400141288763" << "15400141288763";
    QTest::newRow("ITF-14 fourteen digits") << BarcodeType::ITF << "00012345678905" << true << itf
                                            << "00012345678905" << "00012345678905";
    // The added guards show up in the human-readable text alone, as the reader strips them.
    QTest::newRow("Codabar without guards gets A at both ends")
            << BarcodeType::Codabar << "40156" << false << codabar << "40156" << "A40156A";
    QTest::newRow("Codabar with its own guards") << BarcodeType::Codabar << "B31117013206375B" << false
                                                 << codabar << "31117013206375" << "B31117013206375B";
    // Lower-case guards are accepted and turned into capitals. The data between them cover the six
    // symbols that are not digits.
    QTest::newRow("Codabar lower-case guards and every symbol")
            << BarcodeType::Codabar << "c0-9$:/.+d" << false << codabar << "0-9$:/.+" << "C0-9$:/.+D";
}

void tst_RetailBarcodes::roundTrip()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);
    QFETCH(bool, bearerBars);
    QFETCH(ZXing::BarcodeFormat, format);
    QFETCH(QString, decoded);
    QFETCH(QString, humanReadable);

    std::optional<Barcode> barcode = makeBarcode(type, data, bearerBars);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QVERIFY2(!modules.isNull(), qPrintable(barcode->errorString()));
    // At its minimum size the image has one pixel per module and, without bearer bars, a single
    // row. Stretching it to 3 pixels per module and 60 rows gives the reader something to scan.
    // The default scaling does not smooth, so bars keep sharp edges and their exact proportions.
    const ZebrantTest::Decoded result = ZebrantTest::readSymbol(
            ZebrantTest::onWhiteMargin(modules.scaled(modules.width() * 3, 60), 20), format);
    QVERIFY(result.valid);
    QCOMPARE(result.format, format);
    QCOMPARE(result.text, decoded);
    QCOMPARE(barcode->humanReadableText(), humanReadable);
}

// The writer's margin of 4 and 5 modules by default, the GS1 quiet zones
// when asked for; both read back. Other symbologies pass over the choice.
void tst_RetailBarcodes::quietZonesAreAChoice_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<Barcode::QuietZones>("zones");
    // left and right count the light modules outside the first and last bar, and width is the
    // whole row including them.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("right");
    QTest::addColumn<ZXing::BarcodeFormat>("format");

    const auto compact = Barcode::CompactQuietZones;
    const auto standard = Barcode::StandardQuietZones;
    const auto ean13 = ZXing::BarcodeFormat::EAN13;
    const auto upca = ZXing::BarcodeFormat::UPCA;
    const auto upce = ZXing::BarcodeFormat::UPCE;
    const auto ean8 = ZXing::BarcodeFormat::EAN8;
    // The bars of EAN-13 and UPC-A take 95 modules, those of UPC-E 51 and of EAN-8 67. Each width
    // is that plus both zones: 4 + 95 + 5 = 104 here, 11 + 95 + 7 = 113 in the next row.
    QTest::newRow("EAN-13 compact") << BarcodeType::EAN13 << "590123412345" << compact << 4 << 104 << 5 << ean13;
    QTest::newRow("EAN-13 standard") << BarcodeType::EAN13 << "590123412345" << standard << 11 << 113 << 7 << ean13;
    QTest::newRow("UPC-A compact") << BarcodeType::UPCA << "03600029145" << compact << 4 << 104 << 5 << upca;
    QTest::newRow("UPC-A standard") << BarcodeType::UPCA << "03600029145" << standard << 9 << 113 << 9 << upca;
    QTest::newRow("UPC-E compact") << BarcodeType::UPCE << "0123456" << compact << 4 << 60 << 5 << upce;
    QTest::newRow("UPC-E standard") << BarcodeType::UPCE << "0123456" << standard << 9 << 67 << 7 << upce;
    QTest::newRow("EAN-8 compact") << BarcodeType::EAN8 << "9638507" << compact << 4 << 76 << 5 << ean8;
    QTest::newRow("EAN-8 standard") << BarcodeType::EAN8 << "9638507" << standard << 7 << 81 << 7 << ean8;
}

void tst_RetailBarcodes::quietZonesAreAChoice()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);
    QFETCH(Barcode::QuietZones, zones);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, right);
    QFETCH(ZXing::BarcodeFormat, format);

    std::optional<Barcode> barcode = makeBarcode(type, data);
    barcode->setQuietZones(zones);
    QCOMPARE(barcode->quietZones(), zones);
    const QImage row = barcode->toImage(barcode->minimumSize());
    QVERIFY2(!row.isNull(), qPrintable(barcode->errorString()));
    const QString modules = ZebrantTest::modulesOf(row, qRgb(0, 0, 0));
    QCOMPARE(modules.size(), width);
    QCOMPARE(modules.indexOf(u'1'), left);
    // Light modules after the last bar. In the compact EAN-13 row that bar is at index 4 + 95 - 1
    // = 98, and 104 - 1 - 98 = 5.
    QCOMPARE(modules.size() - 1 - modules.lastIndexOf(u'1'), right);
    // At scale 1.0 a module is 2 units wide and the symbol 50 high, so 104 modules give 208 by 50.
    // The width includes the quiet zones and therefore changes with the choice.
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(2 * width, 50));
    const ZebrantTest::Decoded result =
            ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(row.scaled(row.width() * 3, 60), 20), format);
    QVERIFY(result.valid);
    QCOMPARE(result.format, format);
}

void tst_RetailBarcodes::otherSymbologiesPassOverQuietZones_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");

    QTest::newRow("ITF") << BarcodeType::ITF << "0123456789";
    QTest::newRow("Codabar") << BarcodeType::Codabar << "40156";
    QTest::newRow("Code 128") << BarcodeType::Code128 << "40156";
}

void tst_RetailBarcodes::otherSymbologiesPassOverQuietZones()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);

    std::optional<Barcode> barcode = makeBarcode(type, data);
    // Drawn before any choice is made, as the reference. The image after the switch must equal it
    // in size and in every pixel.
    const QImage compact = barcode->toImage(barcode->minimumSize());
    QVERIFY(!compact.isNull());
    barcode->setQuietZones(Barcode::StandardQuietZones);
    QCOMPARE(barcode->toImage(barcode->minimumSize()), compact);
}

void tst_RetailBarcodes::refusedDataSaysWhy_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("bearerBars");
    QTest::addColumn<QString>("reason");

    // Weights 1 and 3 over the first twelve digits: 17 + 3 * 22 = 83, so 7 is the right check
    // digit.
    QTest::newRow("EAN-13 wrong check digit") << BarcodeType::EAN13 << "5901234123458" << false
                                              << "EAN-13 check digit 8 is wrong, expected 7";
    QTest::newRow("EAN-13 eleven digits") << BarcodeType::EAN13 << "59012341234" << false
                                          << "EAN-13 takes 12 or 13 digits, got 11";
    QTest::newRow("UPC-A wrong check digit") << BarcodeType::UPCA << "036000291453" << false
                                             << "UPC-A check digit 3 is wrong, expected 2";
    // Positions in the messages count from 1: the letter is the eleventh character.
    QTest::newRow("UPC-A a letter") << BarcodeType::UPCA << "0360002914A" << false
                                    << "UPC-A takes digits only; 'A' at position 11 is not one";
    QTest::newRow("UPC-E wrong check digit") << BarcodeType::UPCE << "01234566" << false
                                             << "UPC-E check digit 6 is wrong, expected 5";
    QTest::newRow("UPC-E number system 2") << BarcodeType::UPCE << "2123456" << false
                                           << "UPC-E number system 2 is not 0 or 1";
    QTest::newRow("UPC-E five digits") << BarcodeType::UPCE << "12345" << false
                                       << "UPC-E takes 6, 7 or 8 digits, got 5";
    QTest::newRow("EAN-8 wrong check digit") << BarcodeType::EAN8 << "96385072" << false
                                             << "EAN-8 check digit 2 is wrong, expected 4";
    QTest::newRow("EAN-8 nine digits") << BarcodeType::EAN8 << "963850741" << false
                                       << "EAN-8 takes 7 or 8 digits, got 9";
    // ITF encodes digits in interleaved pairs, so an odd count has no symbol.
    QTest::newRow("ITF odd digit count") << BarcodeType::ITF << "123" << false
                                         << "ITF takes an even number of digits, got 3";
    // 82 is even, so it passes the pair rule and can fail on the upper limit alone.
    QTest::newRow("ITF 82 digits") << BarcodeType::ITF << QString(82, u'1') << false
                                   << "ITF takes at most 80 digits, got 82";
    QTest::newRow("ITF a letter") << BarcodeType::ITF << "12A4" << false << "ITF takes digits only; 'A' at position 3 is not one";
    QTest::newRow("ITF-14 wrong check digit") << BarcodeType::ITF << "15400141288762" << true
                                              << "ITF-14 check digit 2 is wrong, expected 3";
    // Twelve digits would do for plain ITF. They are refused here because bearer bars bring in the
    // ITF-14 length rule.
    QTest::newRow("ITF-14 twelve digits") << BarcodeType::ITF << "154001412887" << true
                                          << "ITF-14 takes 13 or 14 digits, got 12";
    // The position counts the start character too: A, 1, 2, then X at 4.
    QTest::newRow("Codabar a letter inside") << BarcodeType::Codabar << "A12X4B" << false
                                             << "Codabar takes digits and - $ : / . + between its start and "
                                                "stop characters; 'X' at position 4 is not one";
    QTest::newRow("Codabar start without stop")
            << BarcodeType::Codabar << "A1234" << false
            << "Codabar start and stop characters (A to D) go at both ends or at neither";
    // Both guards are present here, so the pairing rule is met and the missing data are what is
    // reported.
    QTest::newRow("Codabar start and stop without data")
            << BarcodeType::Codabar << "AB" << false
            << "Codabar needs at least one character between its start and stop characters";
    // One letter cannot serve as start and stop at once, so it counts as a guard at one end and
    // gets the pairing message, not the one about missing data.
    QTest::newRow("Codabar guard alone") << BarcodeType::Codabar << "A" << false
                                         << "Codabar start and stop characters (A to D) go at both ends or at "
                                            "neither";
}

void tst_RetailBarcodes::refusedDataSaysWhy()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);
    QFETCH(bool, bearerBars);
    QFETCH(QString, reason);

    std::optional<Barcode> barcode = makeBarcode(type, data, bearerBars);
    QVERIFY(barcode->toImage(QSizeF(2000, 100)).isNull());
    QCOMPARE(barcode->humanReadableText(), QString());
    // The message is compared in full, so any change to its wording has to be made in the table as
    // well.
    QCOMPARE(barcode->errorString(), reason);
}

// A bearer row above and below seven rows of bars, dark across the quiet zones.
void tst_RetailBarcodes::bearerBarsFrameTheBars()
{
    // The number has 14 digits and a correct check digit, so it is valid both as plain ITF and as
    // ITF-14, and the two images differ by the frame alone.
    std::optional<Barcode> plain = makeBarcode(BarcodeType::ITF, QStringLiteral("15400141288763"));
    std::optional<Barcode> framed = makeBarcode(BarcodeType::ITF, QStringLiteral("15400141288763"), true);
    const QImage row = plain->toImage(plain->minimumSize());
    const QImage image = framed->toImage(framed->minimumSize());
    QCOMPARE(row.height(), 1);
    // One bearer row, seven rows of bars and one bearer row: 1 + 7 + 1 = 9.
    QCOMPARE(image.height(), 9);
    QCOMPARE(image.width(), row.width());
    const QRgb black = qRgb(0, 0, 0);
    QVERIFY(ZebrantTest::allPixelsAre(image, QRect(0, 0, image.width(), 1), black));
    QVERIFY(ZebrantTest::allPixelsAre(image, QRect(0, 8, image.width(), 1), black));
    // Rows 1 to 7 must repeat the unframed row module by module, quiet zones included, so the
    // frame has no uprights at the sides.
    for (int y = 1; y < 8; ++y)
        QCOMPARE(ZebrantTest::modulesOf(image.copy(0, y, image.width(), 1), black),
                 ZebrantTest::modulesOf(row, black));
}

void tst_RetailBarcodes::upcEExpandsToUpcA_data()
{
    // Input is the number system and six digits, output the eleven digits of UPC-A; neither
    // carries a check digit. For a last digit of 0 to 2, that digit follows the first two, then
    // come four zeros and the other three: 0 12 2 0000 345.
    QTest::addColumn<QString>("upce");
    QTest::addColumn<QString>("upca");

    // The four cases of the last digit (GS1 standard, 5.2.2.4.2).
    QTest::newRow("last digit 0 to 2") << "0123452" << "01220000345";
    // The first three digits stay in front, followed by five zeros and the remaining two: 0 123
    // 00000 45. The 3 itself is dropped.
    QTest::newRow("last digit 3") << "0123453" << "01230000045";
    // Four digits stay in front, then five zeros and the fifth digit: 0 1234 00000 5.
    QTest::newRow("last digit 4") << "0123454" << "01234000005";
    // All five digits stay in front and the last one is kept after four zeros: 1 12345 0000 7. The
    // leading 1 shows that the number system is carried over.
    QTest::newRow("last digit 5 to 9") << "1123457" << "11234500007";
}

void tst_RetailBarcodes::upcEExpandsToUpcA()
{
    QFETCH(QString, upce);
    QFETCH(QString, upca);

    QCOMPARE(Zebrant::expandUpcE(upce), upca);
}

// The moc output is included after this line because a class with Q_OBJECT that is declared in a
// source file needs its generated code in the same translation unit, after the class.
QTEST_MAIN(tst_RetailBarcodes)
#include "tst_retailbarcodes.moc"
