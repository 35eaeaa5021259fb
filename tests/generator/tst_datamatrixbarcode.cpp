#include "datamatrixbarcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using ZebrantTest::moduleImage;

namespace {

const QRgb opaqueBlack = qRgb(0, 0, 0);
const QRgb opaqueWhite = qRgb(255, 255, 255);

ZebrantTest::Decoded readDataMatrix(const QImage &modules)
{
    return ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules), ZXing::BarcodeFormat::DataMatrix);
}

QImage dataMatrix(const QVariant &data, const QColor &foreground = Qt::black,
                  const QColor &background = Qt::white)
{
    return moduleImage(BarcodeType::DataMatrix, data, foreground, background);
}

} // namespace

class tst_DataMatrixBarcode : public QObject
{
    Q_OBJECT

private slots:
    void createsTwoDimensionalGenerator();
    void lengthLimit_data();
    void lengthLimit();
    void squareSymbolWithTwoModuleMargin();
    void blanksAroundTextAreNotEncoded();
    void bytesAreReadAsUtf8_data();
    void bytesAreReadAsUtf8();
    void defaultColoursTakeLibraryPixels_data();
    void defaultColoursTakeLibraryPixels();
    void customColoursKeepAlpha_data();
    void customColoursKeepAlpha();
    void roundTrip_data();
    void roundTrip();
    void rejectedContentGivesNoImage_data();
    void rejectedContentGivesNoImage();
};

void tst_DataMatrixBarcode::createsTwoDimensionalGenerator()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::DataMatrix);
    QCOMPARE(barcode->dimensions(), Barcode::TwoDimensions);
}

// The cap counts UTF-16 units before trimming.
void tst_DataMatrixBarcode::lengthLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encoded");

    QTest::newRow("1200 letters are encoded") << QString(1200, u'a') << true;
    QTest::newRow("1201 letters are refused") << QString(1201, u'a') << false;
    QTest::newRow("1200 units with blanks around are encoded")
            << QString(u' ' + QString(1198, u'a') + u' ') << true;
    QTest::newRow("1201 units are refused though trimming would fit")
            << QString(u' ' + QString(1199, u'a') + u' ') << false;
    QTest::newRow("601 emoji are 1202 units") << QString::fromUtf8("😀").repeated(601) << false;
}

void tst_DataMatrixBarcode::lengthLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, encoded);

    const QImage modules = dataMatrix(text);
    if (!encoded) {
        QVERIFY(modules.isNull());
        return;
    }
    QVERIFY(!modules.isNull());
    const ZebrantTest::Decoded decoded = readDataMatrix(modules);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, text.trimmed());
}

void tst_DataMatrixBarcode::squareSymbolWithTwoModuleMargin()
{
    const QImage modules = dataMatrix(QStringLiteral("HELLO"));
    QCOMPARE(modules.format(), QImage::Format_ARGB32);
    QCOMPARE(modules.width(), modules.height());
    QVERIFY(modules.width() >= 10 + 4);
    QVERIFY(ZebrantTest::borderIs(modules, 2, opaqueWhite));

    // The symbol's solid finder edges sit right inside the margin: the left
    // column and the bottom row.
    const int last = modules.width() - 3;
    QVERIFY(ZebrantTest::allPixelsAre(modules, QRect(2, 2, 1, last - 1), opaqueBlack));
    QVERIFY(ZebrantTest::allPixelsAre(modules, QRect(2, last, last - 1, 1), opaqueBlack));
}

void tst_DataMatrixBarcode::blanksAroundTextAreNotEncoded()
{
    const QImage plain = dataMatrix(QStringLiteral("HELLO"));
    QCOMPARE(dataMatrix(QStringLiteral("  HELLO \t")), plain);
    QCOMPARE(dataMatrix(QByteArray(" HELLO\n")), plain);
}

void tst_DataMatrixBarcode::bytesAreReadAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("HELLO") << QStringLiteral("HELLO");
    QTest::newRow("valid utf-8") << QString::fromUtf8("Привет").toUtf8() << QString::fromUtf8("Привет");
    QTest::newRow("invalid utf-8 becomes U+FFFD")
            << QByteArray("a\xff" "b") << QString(u'a' + QString(QChar(0xfffd)) + u'b');
}

void tst_DataMatrixBarcode::bytesAreReadAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QImage fromBytes = dataMatrix(bytes);
    QVERIFY(!fromBytes.isNull());
    QCOMPARE(fromBytes, dataMatrix(text));
    QCOMPARE(QString::fromUtf8(readDataMatrix(fromBytes).bytes), text);
}

// Black on white as libdmtx paints it is copied without a pass over every
// pixel; it must give the same image as the general path with colours that
// look alike but compare unequal (another colour model).
void tst_DataMatrixBarcode::defaultColoursTakeLibraryPixels_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    QTest::newRow("Qt::black on Qt::white") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("rgb colours equal to the defaults") << QColor(0, 0, 0) << QColor::fromRgbF(1, 1, 1);
    QTest::newRow("hsv black and white, general path") << QColor::fromHsv(0, 0, 0) << QColor::fromHsv(0, 0, 255);
}

void tst_DataMatrixBarcode::defaultColoursTakeLibraryPixels()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const QImage modules = dataMatrix(QStringLiteral("HELLO"), foreground, background);
    QCOMPARE(modules.format(), QImage::Format_ARGB32);
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width(); ++x) {
            const QRgb pixel = modules.pixel(x, y);
            if (pixel != opaqueBlack && pixel != opaqueWhite)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
    QCOMPARE(modules, dataMatrix(QStringLiteral("HELLO"), QColor::fromHsv(0, 0, 0), QColor::fromHsv(0, 0, 255)));
}

void tst_DataMatrixBarcode::customColoursKeepAlpha_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    QTest::newRow("dark blue on yellow") << QColor(0, 0, 128) << QColor(255, 255, 0);
    QTest::newRow("half-transparent red on white") << QColor(255, 0, 0, 128) << QColor(Qt::white);
    QTest::newRow("black on transparent") << QColor(Qt::black) << QColor(Qt::transparent);
}

void tst_DataMatrixBarcode::customColoursKeepAlpha()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const QImage plain = dataMatrix(QStringLiteral("HELLO"));
    const QImage coloured = dataMatrix(QStringLiteral("HELLO"), foreground, background);
    QCOMPARE(coloured.size(), plain.size());
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb expected = plain.pixel(x, y) == opaqueBlack ? foreground.rgba() : background.rgba();
            QCOMPARE(coloured.pixel(x, y), expected);
        }
    }
}

void tst_DataMatrixBarcode::roundTrip_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("text");

    const auto text = [](const QString &value) {
        QTest::newRow(qPrintable(QStringLiteral("text ") + value)) << QVariant(value) << value;
    };
    text(QStringLiteral("Hello, World!"));
    text(QStringLiteral("0123456789012345"));
    text(QString::fromUtf8("Grüße, señor, ça va"));
    text(QString::fromUtf8("Привет, мир"));
    text(QString::fromUtf8("漢字かな交じり文"));
    text(QString::fromUtf8("😀🎉 emoji"));
    QTest::newRow("utf-8 bytes") << QVariant(QString::fromUtf8("Ёлка, ёж").toUtf8())
                                 << QString::fromUtf8("Ёлка, ёж");
    QTest::newRow("text with blanks around") << QVariant(QStringLiteral("  inner  text  "))
                                             << QStringLiteral("inner  text");
}

void tst_DataMatrixBarcode::roundTrip()
{
    QFETCH(QVariant, data);
    QFETCH(QString, text);

    const ZebrantTest::Decoded decoded = readDataMatrix(dataMatrix(data));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.format, ZXing::BarcodeFormat::DataMatrix);
    // The symbol carries no character set, so the reader's bytes are the UTF-8 sent.
    QCOMPARE(QString::fromUtf8(decoded.bytes), text);
}

void tst_DataMatrixBarcode::rejectedContentGivesNoImage_data()
{
    QTest::addColumn<QVariant>("data");

    QTest::newRow("over 1200 units") << QVariant(QString(1500, u'7'));
    // 1000 CJK characters are 3000 UTF-8 bytes, 6000 codewords: beyond the
    // 1558 of the largest symbol although under the cap.
    QTest::newRow("under the cap but beyond the largest symbol")
            << QVariant(QString::fromUtf8("漢").repeated(1000));
    QTest::newRow("blanks only leave nothing to encode") << QVariant(QStringLiteral("   "));
}

void tst_DataMatrixBarcode::rejectedContentGivesNoImage()
{
    QFETCH(QVariant, data);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    ZebrantTest::setBarcodeData(*barcode, data);
    QVERIFY(barcode->toImage(QSizeF(1000, 1000)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(0, 0));
}

QTEST_MAIN(tst_DataMatrixBarcode)
#include "tst_datamatrixbarcode.moc"
