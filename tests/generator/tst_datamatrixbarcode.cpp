/*
 * Tests the Data Matrix symbols Zebrant draws, from the text or bytes handed in to the pixels that
 * come out. The cases that need no special set-up get an image of the modules from dataMatrix()
 * and either inspect its pixels or pass it to readDataMatrix(), where the zxing-cpp reader tells
 * what was encoded. A slot ending in _data fills a table, and Qt Test runs the slot of the same
 * name once for each row, with QFETCH fetching the columns by name. Content that is refused shows
 * up as a null image.
 */
#include "datamatrixbarcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;
using ZebrantTest::moduleImage;

namespace {

// qRgb() sets alpha to 255, so a comparison with these two constants checks opacity along with the
// colour.
const QRgb opaqueBlack = qRgb(0, 0, 0);
const QRgb opaqueWhite = qRgb(255, 255, 255);

ZebrantTest::Decoded readDataMatrix(const QImage &modules)
{
    return ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules), ZXing::BarcodeFormat::DataMatrix);
}

// A text of exactly `codewords` codewords in libdmtx's ASCII encodation,
// varied so that every block of a large symbol gets different values: a
// character from 0x80 up takes 4 (two UTF-8 bytes, each behind Upper Shift),
// a digit pair or a letter 1.
QString textOfCodewords(int codewords)
{
    // The loop below trusts codewords to be the exact cost of text. A wrong cost here would make
    // the texts miss the capacity they are meant to fill.
    struct Piece
    {
        const char16_t *text;
        int codewords;
    };
    constexpr Piece pieces[] = {{u"\u00e9", 4}, {u"42", 1}, {u"z", 1}, {u"\u03a9", 4}, {u"Q", 1}};
    QString text;
    int left = codewords;
    // Takes the pieces in turn and skips one that is too dear for what is left; the pieces costing
    // 1 guarantee that the loop ends. For 3 codewords é (4) is skipped, 42, z and then, past Ω, Q
    // are taken: "42zQ". For 8 the result is "é42zQ42". A z always follows 42 if anything is left,
    // so digits never run together and pair up differently.
    for (size_t i = 0; left > 0; ++i) {
        const Piece &piece = pieces[i % std::size(pieces)];
        if (piece.codewords <= left) {
            text += QString::fromUtf16(piece.text);
            left -= piece.codewords;
        }
    }
    return text;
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
    void everySizeReadsBackFull_data();
    void everySizeReadsBackFull();
};

// A failed QVERIFY returns from the slot, so the optional is dereferenced only when it holds a
// barcode.
void tst_DataMatrixBarcode::createsTwoDimensionalGenerator()
{
    const std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    QVERIFY(barcode);
    QCOMPARE(barcode->format(), BarcodeType::DataMatrix);
    QCOMPARE(barcode->dimensions(), Barcode::TwoDimensions);
}

// The cap counts UTF-16 units before trimming; below it the symbol decides.
void tst_DataMatrixBarcode::lengthLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encoded");

    // 144 × 144 holds 1558 codewords: 3116 digits, two a codeword.
    QTest::newRow("1500 letters are encoded") << QString(1500, u'a') << true;
    QTest::newRow("3116 digits are encoded") << QString(3116, u'7') << true;
    QTest::newRow("3117 digits are refused") << QString(3117, u'7') << false;
    // 1 + 3114 + 1 = 3116 units just meet the cap, and the 3114 digits left after trimming need
    // 1557 codewords.
    QTest::newRow("3116 units with blanks around are encoded")
            << QString(u' ' + QString(3114, u'7') + u' ') << true;
    // Trimmed, these 3115 digits would take 1557 pairs and one single digit, 1558 codewords, which
    // is exactly full. Only a count made before trimming refuses them.
    QTest::newRow("3117 units are refused though trimming would fit")
            << QString(u' ' + QString(3115, u'7') + u' ') << false;
    QTest::newRow("1559 emoji are 3118 units") << QString::fromUtf8("😀").repeated(1559) << false;
    // Under the cap, libdmtx decides: one codeword a letter does not fit.
    QTest::newRow("3000 letters do not fit") << QString(3000, u'a') << false;
}

void tst_DataMatrixBarcode::lengthLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, encoded);

    // A refused row ends at the null check, as there is no symbol to decode. For the others the
    // reader must return the trimmed text, so the row with blanks around gives back its 3114
    // digits alone.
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
    // 10 modules is the smallest square symbol, and the margin adds 2 on each side.
    QVERIFY(modules.width() >= 10 + 4);
    QVERIFY(ZebrantTest::borderIs(modules, 2, opaqueWhite));

    // The symbol's solid finder edges sit right inside the margin: the left
    // column and the bottom row.
    const int last = modules.width() - 3;
    // last is the index of the symbol's last row and column: width - 1, less the margin of 2. In a
    // 14 pixel image it is 11, and a length of last - 1 = 10 starting at 2 covers 2 to 11, the
    // whole edge.
    QVERIFY(ZebrantTest::allPixelsAre(modules, QRect(2, 2, 1, last - 1), opaqueBlack));
    QVERIFY(ZebrantTest::allPixelsAre(modules, QRect(2, last, last - 1, 1), opaqueBlack));
}

// Whole images are compared, so a blank that got encoded would show as different modules or a
// larger symbol. Text and bytes are both tried, as each must be trimmed.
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
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one: unsplit, it would read as \xffb.
    QTest::newRow("invalid utf-8 becomes U+FFFD")
            << QByteArray("a\xff" "b") << QString(u'a' + QString(QChar(0xfffd)) + u'b');
}

void tst_DataMatrixBarcode::bytesAreReadAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    // Equal images show that bytes and text lead to the same symbol; decoding one of them then
    // shows that the symbol holds the text as UTF-8. In the invalid row the lone 0xff has already
    // become U+FFFD, so the replacement character is what is read back.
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
    // Each pixel has to be one of two exact 32-bit values. A black pixel with alpha 0 would look
    // right on some backgrounds but fails here.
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
    // Qt::transparent is black with alpha 0, so in this row only the alpha tells the two colours
    // apart.
    QTest::newRow("black on transparent") << QColor(Qt::black) << QColor(Qt::transparent);
}

void tst_DataMatrixBarcode::customColoursKeepAlpha()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    // The black and white image serves as the map of modules: where it is black the coloured one
    // must have the foreground, elsewhere the background, alpha included. The sizes are compared
    // first because both images are read at the same coordinates.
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

    // Uses one value as row name, input and expected text, so it suits only text without blanks at
    // its ends. Rows whose input and result differ are written out below.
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

    QTest::newRow("over 3116 units") << QVariant(QString(3200, u'7'));
    // 1000 CJK characters are 3000 UTF-8 bytes, 6000 codewords: beyond the
    // 1558 of the largest symbol although under the cap.
    QTest::newRow("under the cap but beyond the largest symbol")
            << QVariant(QString::fromUtf8("漢").repeated(1000));
    QTest::newRow("blanks only leave nothing to encode") << QVariant(QStringLiteral("   "));
}

void tst_DataMatrixBarcode::rejectedContentGivesNoImage()
{
    QFETCH(QVariant, data);

    // The image is asked for at 1000 × 1000, so that the content and not a lack of room is the
    // cause of the null image. Both sizes must be zero too, leaving a layout no space to reserve.
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    ZebrantTest::setBarcodeData(*barcode, data);
    QVERIFY(barcode->toImage(QSizeF(1000, 1000)).isNull());
    QCOMPARE(barcode->minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode->preferredSize(1.0), QSizeF(0, 0));
}

// Every size libdmtx makes, filled to its last data codeword (ISO/IEC
// 16022, table 7), read back by the zxing-cpp reader. The 144 × 144 symbol,
// whose error correction libdmtx interleaves its own way, is among them.
void tst_DataMatrixBarcode::everySizeReadsBackFull_data()
{
    QTest::addColumn<QSize>("size"); // columns by rows
    QTest::addColumn<int>("codewords");

    const struct
    {
        int rows;
        int columns;
        int codewords;
    } sizes[] = {
        {10, 10, 3},      {12, 12, 5},      {14, 14, 8},      {16, 16, 12},     {18, 18, 18},     {20, 20, 22},
        {22, 22, 30},     {24, 24, 36},     {26, 26, 44},     {32, 32, 62},     {36, 36, 86},     {40, 40, 114},
        {44, 44, 144},    {48, 48, 174},    {52, 52, 204},    {64, 64, 280},    {72, 72, 368},    {80, 80, 456},
        {88, 88, 576},    {96, 96, 696},    {104, 104, 816},  {120, 120, 1050}, {132, 132, 1304}, {144, 144, 1558},
        {8, 18, 5},       {8, 32, 10},      {12, 26, 16},     {12, 36, 22},     {16, 36, 32},     {16, 48, 49},
    };
    // The table and the row names put rows first, while QSize takes the width first: 8x18 becomes
    // QSize(18, 8).
    for (const auto &size : sizes)
        QTest::addRow("%dx%d", size.rows, size.columns) << QSize(size.columns, size.rows) << size.codewords;
}

void tst_DataMatrixBarcode::everySizeReadsBackFull()
{
    QFETCH(QSize, size);
    QFETCH(int, codewords);

    const QString text = textOfCodewords(codewords);
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    barcode->setSymbolSize(size);
    barcode->setData(text);
    // At its minimum size the image has one pixel a module, so its size is the symbol plus a
    // margin of 2 on each side: 144 × 144 gives 148 × 148.
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QVERIFY2(!modules.isNull(), qPrintable(barcode->errorString()));
    QCOMPARE(modules.size(), size + QSize(4, 4));
    // One more codeword does not fit.
    std::optional<Barcode> overfull = Barcode::create(BarcodeType::DataMatrix);
    // With the size fixed, the symbol cannot grow to take the extra z, which costs one codeword
    // whatever the text ends in.
    overfull->setSymbolSize(size);
    overfull->setData(text + u'z');
    QVERIFY(overfull->toImage(overfull->minimumSize()).isNull());

    // Left to choose, the generator must arrive at the same square, as the text overfills the next
    // smaller one. Rectangles are left out because a square may hold as much: 5 codewords fill
    // both 8 × 18 and 12 × 12.
    std::optional<Barcode> automatic = Barcode::create(BarcodeType::DataMatrix);
    automatic->setData(text);
    if (size.width() == size.height())
        QCOMPARE(automatic->minimumSize(), QSizeF(size + QSize(4, 4)));

    // The reader is told the bytes are Latin-1, so the UTF-8 is compared as bytes.
    const ZebrantTest::Decoded decoded = readDataMatrix(modules);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.bytes, text.toUtf8());
}

// The Q_OBJECT class is defined in this source file, so its moc output is included after it;
// without that the link fails.
QTEST_MAIN(tst_DataMatrixBarcode)
#include "tst_datamatrixbarcode.moc"
