/*
 * Reads photographs of symbols and very small pixel buffers at three levels: a single strategy
 * through readWithStrategy(), the sequence of passes through readStillImage(), and the public
 * ImageScanner calls. One table, from addRealPictureRows(), serves three tests, so the same
 * picture must be found by the strategy named for it, by scan() and by scanAll(). Several tests
 * take the front of readStrategies() as the plain read, an order that has its own check. The tests
 * keep no shared state; each ZXing::ImageView only points at pixels held by a local variable,
 * which has to outlive it.
 */
#include "still/readstrategies.h"

#include "reader/barcodereader.h"
#include "scanresult_p.h"
#include "still/stillimageread.h"

#include <Zebrant/imagescanner.h>

#include <QtTest/QtTest>

#include <cstring>

using namespace Zebrant;

namespace {

// A file that cannot be loaded gives a null image, still null after the turn. A positive rotation
// turns clockwise.
QImage realPicture(const QString &name, int rotation)
{
    // The macro must expand to a string literal, since it is joined to the rest of the path at
    // compile time.
    const QImage image(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/") + name);
    return image.transformed(QTransform().rotate(rotation));
}

// The cap of one lets the reader stop at its first symbol. Tests that must notice a second symbol
// use makeDecodeHints() directly.
ReaderOptions oneSymbolHints(Format::BarcodeFormats formats)
{
    ReaderOptions hints = makeDecodeHints(formats);
    hints.setMaxNumberOfSymbols(1);
    return hints;
}

// The values of a row must follow the order of the columns. Only
// strategyFindsWhatThePlainReadMisses() fetches the strategy; the other users leave the choice to
// the scanner. A new row needs a strategy name known to findReadStrategy() and a picture that the
// plain read misses, or its direct test fails or is skipped.
void addRealPictureRows()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<Format::BarcodeFormats>("formats");
    QTest::addColumn<QString>("text");

    QTest::newRow("tiny Data Matrix enlarged") << "enlarged" << "datamatrix-tiny.png" << 0
                                               << Format::BarcodeFormats(Format::DataMatrix) << "c++";
    QTest::newRow("tilted Data Matrix halved")
        << "halved" << "datamatrix-tilted.png" << 90 << Format::BarcodeFormats(Format::DataMatrix)
        << "W004245700121";
    QTest::newRow("PDF417 under uneven light, other binarizer")
        << "binarizer" << "pdf417-uneven-light.png" << 0 << Format::BarcodeFormats(Format::PDF417)
        << "A larger PDF 417 barcode with a greater amount of text. This is a more difficult test for mobile "
           "devices to resolve.";
    QTest::newRow("QR Code under uneven light, other binarizer")
        << "binarizer" << "qrcode-uneven-light.png" << 0 << Format::BarcodeFormats(Format::QRCode)
        << "Google Print Ads - T.G.I.A.F. - January 31, 2008";
    QTest::newRow("UPC-A given a quiet zone") << "quietzone" << "upca-no-quiet-zone.png" << 0
                                              << Format::BarcodeFormats(Format::UPCA) << "066721010995";
    QTest::newRow("skewed Aztec turned by 10 degrees")
        << "turned10" << "aztec-skewed.png" << 0 << Format::BarcodeFormats(Format::Aztec)
        << "This is a real world Aztec barcode test.";
    QTest::newRow("QR Code of fine modules enlarged by half")
        << "enlarged150" << "qrcode-fine-modules.png" << 0 << Format::BarcodeFormats(Format::QRCode)
        << "http://www.hotpepper.jp/mobile/cgi-bin/MBLC80100.cgi?SA=00&Z=AG&vos=hpp064&uid=NULLGWDOCOMO";
    QTest::newRow("QR Code of patterned modules halved, other binarizer")
        << "halvedbinarizer" << "qrcode-patterned-modules.png" << 0 << Format::BarcodeFormats(Format::QRCode)
        << "The 2005 USGS aerial photography of the Washington Monument is censored.";
    QTest::newRow("blurred Code 128 enlarged by half, confirmed")
        << "linearenlarged150" << "code128-blurred.png" << 0 << Format::BarcodeFormats(Format::Code128)
        << "15182881";
    // The test itself lays the symbol on its side, by turning the loaded picture 90 degrees, so
    // the strategy has to turn it back.
    QTest::newRow("MaxiCode on its side turned upright")
        << "quarterturns" << "maxicode-upright-only.png" << 90 << Format::BarcodeFormats(Format::MaxiCode)
        << "Wikipedia, the free encyclopedia";
    QTest::newRow("off-centre Aztec read by regions")
        << "regions" << "aztec-off-centre.png" << 0 << Format::BarcodeFormats(Format::Aztec)
        << "mailto:zxing@googlegroups.com";
}

} // namespace

// No slot needs another to have run. The first two check the list of strategies, on whose order
// and names the later ones rely.
class tst_ReadStrategies : public QObject
{
    Q_OBJECT

private slots:
    void plainReadComesFirst();
    void everyStrategyIsFoundByName();
    void strategyFindsWhatThePlainReadMisses_data();
    void strategyFindsWhatThePlainReadMisses();
    void scanFindsWhatThePlainReadMisses_data();
    void scanFindsWhatThePlainReadMisses();
    void scanAllFindsWhatThePlainReadMisses_data();
    void scanAllFindsWhatThePlainReadMisses();
    void plainReadTakesOnlyThePlainPass_data();
    void plainReadTakesOnlyThePlainPass();
    void secondChancesFindWhatThePlainReadMisses();
    void emptyViewIsNotRead();
    void narrowPicturesAreReadSafely_data();
    void narrowPicturesAreReadSafely();
};

void tst_ReadStrategies::plainReadComesFirst()
{
    // Comes first because front() of an empty list is undefined; a failing QVERIFY leaves the
    // function.
    QVERIFY(!readStrategies().empty());
    // QCOMPARE compares two C strings by their text, not by address.
    QCOMPARE(readStrategies().front().name, "plain");
}

void tst_ReadStrategies::everyStrategyIsFoundByName()
{
    // Compares addresses, so the lookup must return the very element of the list. Two strategies
    // sharing a name would fail, as the lookup can return only one of them.
    for (const ReadStrategy &strategy : readStrategies())
        QCOMPARE(findReadStrategy(strategy.name), &strategy);
    QCOMPARE(findReadStrategy("no such strategy"), nullptr);
}

void tst_ReadStrategies::strategyFindsWhatThePlainReadMisses_data()
{
    addRealPictureRows();
}

void tst_ReadStrategies::strategyFindsWhatThePlainReadMisses()
{
    QFETCH(QString, strategy);
    QFETCH(QString, picture);
    QFETCH(int, rotation);
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(QString, text);

    // One byte for each pixel, as ImageFormat::Lum expects.
    const QImage image = realPicture(picture, rotation).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!image.isNull());
    // The row length is passed because QImage pads rows to four bytes: a picture 101 pixels wide
    // has rows of 104. Without it the view would take the rows as packed and each would start
    // further off.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    // The Latin-1 copy lives until the end of this statement, long enough for the lookup but not
    // for keeping the pointer.
    const ReadStrategy *second = findReadStrategy(strategy.toLatin1().constData());
    QVERIFY(second);
    if (!second->readerNeedsIt)
        QSKIP("the reader of this zxing-cpp release does this itself");
    // If the plain read already succeeds, the row says nothing about the second strategy, so it is
    // skipped, not failed.
    if (!readWithStrategy(readStrategies().front(), view, oneSymbolHints(formats)).empty())
        QSKIP("the reader of this zxing-cpp release finds it at once");

    const ReaderResults found = readWithStrategy(*second, view, oneSymbolHints(formats));
    QCOMPARE(found.size(), size_t(1));
    // The identity transform leaves the position as the strategy returned it, so the check below
    // sees any mapping back that was left out.
    const ScanResult result = ScanResultPrivate::fromZXingResult(found.front(), QTransform());
    QCOMPARE(result.text(), text);
    // The position comes back in the picture's own coordinates.
    const QRect picture_(QPoint(0, 0), image.size());
    // Allows two pixels beyond each edge: for a picture of 100 x 80, x may run from -2 to 101.
    QVERIFY2(picture_.adjusted(-2, -2, 2, 2).contains(result.boundingRect()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(result.boundingRect().x()).arg(result.boundingRect().y())
                            .arg(result.boundingRect().width()).arg(result.boundingRect().height())));
    // The MaxiCode reader of this version reports no position at all.
    if (result.format() != Format::MaxiCode)
        QVERIFY(result.boundingRect().width() > 1 || result.boundingRect().height() > 1);
}

void tst_ReadStrategies::scanFindsWhatThePlainReadMisses_data()
{
    addRealPictureRows();
}

void tst_ReadStrategies::scanFindsWhatThePlainReadMisses()
{
    QFETCH(QString, picture);
    QFETCH(int, rotation);
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(QString, text);

    const QImage image = realPicture(picture, rotation);
    QVERIFY(!image.isNull());
    // The picture goes in as loaded, without the conversion to grey, and no effort is named, so
    // the default has to be enough for every row.
    QCOMPARE(ImageScanner::scan(image, formats).text(), text);
}

void tst_ReadStrategies::scanAllFindsWhatThePlainReadMisses_data()
{
    addRealPictureRows();
}

void tst_ReadStrategies::scanAllFindsWhatThePlainReadMisses()
{
    QFETCH(QString, picture);
    QFETCH(int, rotation);
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(QString, text);

    const QList<ScanResult> found = ImageScanner::scanAll(realPicture(picture, rotation), formats);
    // A symbol reported twice, say by two passes, makes this 2 and fails. The check also guards
    // first() below, which needs a list that is not empty.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().text(), text);
}

void tst_ReadStrategies::plainReadTakesOnlyThePlainPass_data()
{
    QTest::addColumn<StillImageGoal>("goal");
    QTest::newRow("first symbol") << StillImageGoal::FirstSymbol;
    QTest::newRow("every symbol") << StillImageGoal::EverySymbol;
}

void tst_ReadStrategies::plainReadTakesOnlyThePlainPass()
{
    QFETCH(StillImageGoal, goal);
    // No pass is run on these pixels; the view only gives takesPass() a picture to judge.
    const uint8_t pixels[64 * 64] = {};
    const ZXing::ImageView view = makeImageView(pixels, 64, 64, ZXing::ImageFormat::Lum);
    QStringList taken;
    for (const StillImagePass &pass : stillImagePasses()) {
        if (takesPass(pass, goal, StillImageEffort::Plain, view))
            taken << QString::fromLatin1(pass.name);
    }
    // Comparing the whole list catches a missing plain pass as well as an extra one, for either
    // goal.
    QCOMPARE(taken, QStringList{QStringLiteral("plain")});
    // The same object, not just the same name: the first pass must point at the strategy that
    // plainReadComesFirst() checks.
    QCOMPARE(stillImagePasses().front().strategy, &readStrategies().front());
}

void tst_ReadStrategies::secondChancesFindWhatThePlainReadMisses()
{
    // zxing-cpp 1.4 reads the tiny Data Matrix only enlarged, the last pass of all.
    const QImage image = realPicture(QStringLiteral("datamatrix-tiny.png"), 0).convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ReaderOptions hints = oneSymbolHints(Format::DataMatrix);
    QCOMPARE(readStillImage(view, hints, StillImageGoal::FirstSymbol, StillImageEffort::Thorough).size(), size_t(1));
    // These hints carry no cap of one, so a single result here means that the symbol was not
    // reported again by another pass.
    QCOMPARE(readStillImage(view, makeDecodeHints(Format::DataMatrix), StillImageGoal::EverySymbol,
                            StillImageEffort::Thorough).size(),
             size_t(1));
}

void tst_ReadStrategies::emptyViewIsNotRead()
{
    const uint8_t pixel = 0;
    // The pointer is valid although the size is 0 x 0, so each strategy has to recognise an empty
    // view by its size.
    const ZXing::ImageView empty = makeImageView(&pixel, 0, 0, ZXing::ImageFormat::Lum);
    for (const ReadStrategy &strategy : readStrategies())
        QVERIFY(readWithStrategy(strategy, empty, oneSymbolHints(Format::NoFormat)).empty());
}

void tst_ReadStrategies::narrowPicturesAreReadSafely_data()
{
    QTest::addColumn<QSize>("size");
    // Bytes for each pixel, 1 or 4. The test treats anything but 1 as BGRX, so a row with 3 would
    // let the view run past the buffer.
    QTest::addColumn<int>("pixelStride");

    QTest::newRow("1 x 1") << QSize(1, 1) << 1;
    QTest::newRow("2 x 2") << QSize(2, 2) << 1;
    QTest::newRow("1 x 700") << QSize(1, 700) << 1;
    QTest::newRow("700 x 1") << QSize(700, 1) << 1;
    QTest::newRow("3 x 1000, colour") << QSize(3, 1000) << 4;
    QTest::newRow("1000 x 3, colour") << QSize(1000, 3) << 4;
    QTest::newRow("63 x 63") << QSize(63, 63) << 1;
}

// Every strategy on pictures too narrow for its resampling, striped so that
// the reader has edges to follow; sanitizer builds check the accesses.
void tst_ReadStrategies::narrowPicturesAreReadSafely()
{
    QFETCH(QSize, size);
    QFETCH(int, pixelStride);

    // Exactly as large as the picture, with no padding: 3 x 1000 in colour is 12,000 bytes. A read
    // beyond the last pixel therefore leaves the allocation, where a sanitizer can see it.
    std::vector<uint8_t> pixels(size_t(size.width()) * size_t(size.height()) * size_t(pixelStride));
    // Dividing by the stride gives the pixel, so all bytes of a pixel are equal; dividing by 3
    // groups them. Pixels 0 to 2 are white, 3 to 5 black. The count runs on across rows, so a
    // picture three wide gets rows wholly white or black.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i / size_t(pixelStride) / 3) % 2 ? 0 : 255;
    const ZXing::ImageView view(pixels.data(), size.width(), size.height(),
                                pixelStride == 1 ? ZXing::ImageFormat::Lum : ReaderLayouts::BGRX);
    for (const ReadStrategy &strategy : readStrategies()) {
        // Finding something in the stripes is allowed, but whatever comes back must be a valid
        // result; the message names the strategy that broke this.
        for (const ReaderResult &result : readWithStrategy(strategy, view, oneSymbolHints(Format::NoFormat)))
            QVERIFY2(result.isValid(), strategy.name);
    }
}

// Defines main(), so this test and tst_imagefile.cpp have to be built as separate programs.
QTEST_MAIN(tst_ReadStrategies)
#include "tst_readstrategies.moc"
