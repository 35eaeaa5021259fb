// A scan reports only what is there: nothing in pictures that hold no code
// (noise, textures, a page of words), the code itself in a noisy photo of
// one, and real DataBar symbols still, in every form.

#include "codefreepictures.h"
#include "symbolpictures.h"

#include <Zebrant/imagescanner.h>

#include <QtTest/QtTest>

#include <zint.h>

using namespace Zebrant;
using ZebrantTest::CodeFreeScene;


namespace {

// Puts all results on one line for a failure message: format, content and position, joined by
// commas. An empty list gives an empty string.
QString describe(const QList<ScanResult> &results)
{
    QStringList found;
    for (const ScanResult &result : results) {
        // A result without text is shown as hex, so that bytes that can't be printed still appear
        // in the test log.
        const QString content = result.hasText() ? result.text() : QString::fromLatin1(result.binaryData().toHex());
        found.append(result.formatName() + QLatin1Char(' ') + content + QLatin1Char(' ') + QDebug::toString(result.position()));
    }
    return found.join(QStringLiteral(", "));
}

// The symbol turned by `degrees` about its centre, pasted on a ground of
// `ground` with room around it.
QImage onGround(const QImage &symbol, const QSize &size, qreal degrees, int ground = 200)
{
    QImage picture(size, QImage::Format_Grayscale8);
    // The ground is one grey byte, so it has to stay within 0 to 255; the cast would wrap anything
    // larger.
    picture.fill(uchar(ground));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the middle of the picture before the turn, and the symbol is then drawn
    // from minus half its size, so it turns about its own centre. On 1280x720 the origin is at
    // 640,360, and a symbol of 400x160 starts at -200,-80. Nothing is scaled: a symbol larger than
    // the picture would be cut off at the edges.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-symbol.width() / 2.0, -symbol.height() / 2.0), symbol);
    return picture;
}

// A symbol drawn by zint at `scale` pixels per module, dark on white.
QImage zintSymbol(int symbology, const QByteArray &data, int scale)
{
    // The zint symbol is owned here and also owns its bitmap, so the pixels are copied out before
    // ZBarcode_Delete frees both. There is no return in between that could skip the delete.
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    // DataBar Omnidirectional and its stacked forms take the GTIN alone.
    symbol->input_mode = data.startsWith('[') ? GS1_MODE : DATA_MODE;
    // A scale of 4 becomes 2.0 here, which is four pixels per module.
    symbol->scale = float(scale) / 2.0f; // zint's scale 1 draws two pixels per module
    symbol->show_hrt = 0;
    // Ten modules of white at the left and right keep a quiet zone around the symbol when it is
    // pasted on a ground that is not white.
    symbol->whitespace_width = 10;
    QImage image;
    // Warnings lie below ZINT_ERROR and still give a picture. From ZINT_ERROR up the image stays
    // null, which the caller has to check.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                   int(data.size()), 0)
        < ZINT_ERROR) {
        // The bitmap holds three bytes per pixel with no padding, while QImage pads each line to a
        // multiple of four bytes: 101 pixels take 303 bytes in one and 304 in the other. The rows
        // are therefore copied one at a time.
        image = QImage(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
        for (int y = 0; y < symbol->bitmap_height; ++y)
            std::memcpy(image.scanLine(y), symbol->bitmap + size_t(y) * size_t(symbol->bitmap_width) * 3,
                        size_t(symbol->bitmap_width) * 3);
    }
    ZBarcode_Delete(symbol);
    return image;
}

// Draws with a margin of 20 pixels. The height of 120 pixels applies to one-row symbols only; QR
// Code and Data Matrix keep square modules.
QImage writerSymbol(ZXing::BarcodeFormat format, const QString &content, int moduleSize)
{
    return ZebrantTest::drawModules(ZebrantTest::writeModules(format, content.toStdWString()), moduleSize, 20,
                                    Qt::black, Qt::white, 120)
        .image;
}

} // namespace

// QtTest runs each test slot once for every row that the slot of the same name ending in _data has
// added. The names in QFETCH must match the columns added there, in name and type.
class tst_CodeFreePictures : public QObject
{
    Q_OBJECT

private slots:
    void nothingIsFoundWithoutACode_data();
    void nothingIsFoundWithoutACode();
    void aNoisyPhotoGivesItsOwnCode_data();
    void aNoisyPhotoGivesItsOwnCode();
    void realDataBarIsRead_data();
    void realDataBarIsRead();
};

void tst_CodeFreePictures::nothingIsFoundWithoutACode_data()
{
    QTest::addColumn<CodeFreeScene>("scene");
    QTest::addColumn<QSize>("size");

    for (const CodeFreeScene &scene : ZebrantTest::codeFreeScenes()) {
        for (const QSize size : {QSize(1280, 720), QSize(640, 480)}) {
            QTest::addRow("%s ground %d sigma %g %dx%d", ZebrantTest::kindName(scene.kind), scene.ground, scene.sigma,
                          size.width(), size.height())
                << scene << size;
        }
    }
}

// Every kind of read, the plain one, the thorough one and the search for
// every symbol, reports nothing.
void tst_CodeFreePictures::nothingIsFoundWithoutACode()
{
    QFETCH(CodeFreeScene, scene);
    QFETCH(QSize, size);

    // The picture is made here and not in the data slot, as all rows of the table exist before the
    // first one runs; the table carries just the scene and the size.
    const QImage picture = ZebrantTest::codeFreePicture(scene, size);
    const QList<ScanResult> all = ImageScanner::scanAll(picture);
    QVERIFY2(all.isEmpty(), qPrintable(describe(all)));
    const ScanResult plain = ImageScanner::scan(picture, Format::NoFormat, ImageScanner::Plain);
    QVERIFY2(!plain.hasContent(), qPrintable(describe({plain})));
    const ScanResult thorough = ImageScanner::scan(picture);
    QVERIFY2(!thorough.hasContent(), qPrintable(describe({thorough})));
}

void tst_CodeFreePictures::aNoisyPhotoGivesItsOwnCode_data()
{
    QTest::addColumn<QImage>("symbol");
    QTest::addColumn<Format::BarcodeFormat>("format");
    QTest::addColumn<QString>("content");

    struct Symbol
    {
        const char *name;
        ZXing::BarcodeFormat writerFormat;
        Format::BarcodeFormat format;
        // Both what is drawn and what must be read back, so check digits are written out: EAN-8
        // "96385074" ends in 4 because 3*(9+3+5+7) + (6+8+0) = 86, four short of 90.
        const char *content;
        int moduleSize;
    };
    static const Symbol symbols[] = {
        {"Code 128", ZXing::BarcodeFormat::Code128, Format::Code128, "SHELF-0042-A", 3},
        {"Code 39", ZXing::BarcodeFormat::Code39, Format::Code39, "PART 77-B", 3},
        {"Code 93", ZXing::BarcodeFormat::Code93, Format::Code93, "CODE93", 3},
        {"EAN-13", ZXing::BarcodeFormat::EAN13, Format::EAN13, "4006381333931", 3},
        {"EAN-8", ZXing::BarcodeFormat::EAN8, Format::EAN8, "96385074", 3},
        {"ITF", ZXing::BarcodeFormat::ITF, Format::ITF, "00012345678905", 3},
        {"QR Code", ZXing::BarcodeFormat::QRCode, Format::QRCode, "https://example.com/parcel/81", 5},
        {"Data Matrix", ZXing::BarcodeFormat::DataMatrix, Format::DataMatrix, "LOT 2027-01", 6},
    };
    for (const Symbol &symbol : symbols) {
        const QImage image = writerSymbol(symbol.writerFormat, QString::fromLatin1(symbol.content), symbol.moduleSize);
        for (const double sigma : {20.0, 30.0, 40.0}) {
            for (const qreal degrees : {0.0, 4.0}) {
                // The last argument differs for each pair of sigma and angle, and is the same for
                // every symbol: sigma 30 turned by 4 gives 304.
                const QImage photo = ZebrantTest::withNoise(onGround(image, QSize(1280, 720), degrees), sigma,
                                                            quint32(sigma * 10 + degrees));
                QTest::addRow("%s sigma %g turned %g", symbol.name, sigma, degrees)
                    << photo << symbol.format << QString::fromLatin1(symbol.content);
            }
        }
    }
}

// The code in the picture, not a doubtful one the noise around it suggests.
void tst_CodeFreePictures::aNoisyPhotoGivesItsOwnCode()
{
    QFETCH(QImage, symbol);
    QFETCH(Format::BarcodeFormat, format);
    QFETCH(QString, content);

    const ScanResult result = ImageScanner::scan(symbol);
    QCOMPARE(result.format(), format);
    QCOMPARE(result.text(), content);
    const QList<ScanResult> all = ImageScanner::scanAll(symbol);
    // Exactly one result is allowed, so a second reading of the same symbol fails as well. The
    // size is tested first because front() needs a list that is not empty.
    QVERIFY2(all.size() == 1 && all.front().text() == content, qPrintable(describe(all)));
}

void tst_CodeFreePictures::realDataBarIsRead_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Format::BarcodeFormat>("format");
    QTest::addColumn<QByteArray>("content");

    struct Symbol
    {
        const char *name;
        int symbology;
        Format::BarcodeFormat format;
        // A leading bracket makes zintSymbol choose GS1 mode; the bare GTIN goes in as plain data.
        const char *data;    // zint's GS1 input
        // The brackets are gone and the bare GTIN has gained its 01 prefix. The batch number, 10,
        // varies in length but stands last, so no separator follows it.
        const char *content; // the element strings read back
    };
    static const Symbol symbols[] = {
        {"omnidirectional", BARCODE_DBAR_OMN, Format::DataBar, "09501101530003", "0109501101530003"},
        {"stacked", BARCODE_DBAR_STK, Format::DataBar, "09501101530003", "0109501101530003"},
        {"stacked omnidirectional", BARCODE_DBAR_OMNSTK, Format::DataBar, "09501101530003",
         "0109501101530003"},
        {"expanded", BARCODE_DBAR_EXP, Format::DataBarExpanded, "[01]09501101530003[10]AB12",
         "010950110153000310AB12"},
        {"expanded stacked", BARCODE_DBAR_EXPSTK, Format::DataBarExpanded, "[01]09501101530003[3103]001750[10]LOT7",
         "0109501101530003310300175010LOT7"},
    };
    for (const Symbol &symbol : symbols) {
        for (const int scale : {2, 4}) {
            const QImage image = zintSymbol(symbol.symbology, symbol.data, scale);
            // A failure here leaves the data slot at once, so no rows are added for this symbol or
            // those after it.
            QVERIFY2(!image.isNull(), symbol.name);
            // Noise on the symbols read along the picture's rows and columns.
            for (const auto &[degrees, sigma] : {std::pair{0.0, 0.0}, {0.0, 15.0}, {90.0, 0.0}, {90.0, 15.0}, {5.0, 0.0}}) {
                // The square picture gives a symbol turned by 90 degrees the same room as an
                // upright one.
                const QImage picture = ZebrantTest::withNoise(onGround(image, QSize(1000, 1000), degrees, 235), sigma,
                                                              quint32(scale + sigma));
                QTest::addRow("%s, %d pixels a module, turned %g, sigma %g", symbol.name, scale, degrees, sigma)
                    << picture << symbol.format << QByteArray(symbol.content);
            }
        }
    }
}

void tst_CodeFreePictures::realDataBarIsRead()
{
    QFETCH(QImage, picture);
    QFETCH(Format::BarcodeFormat, format);
    QFETCH(QByteArray, content);

    const ScanResult result = ImageScanner::scan(picture);
    QCOMPARE(result.format(), format);
    QCOMPARE(result.binaryData(), content);
    const QList<ScanResult> all = ImageScanner::scanAll(picture);
    const auto isTheSymbol = [&content](const ScanResult &found) { return found.binaryData() == content; };
    // Several results are accepted here as long as each carries the expected content; one with
    // other content fails. The test for an empty list is needed because all_of is true when there
    // is nothing to check.
    QVERIFY2(!all.isEmpty() && std::all_of(all.cbegin(), all.cend(), isTheSymbol), qPrintable(describe(all)));
}

QTEST_MAIN(tst_CodeFreePictures)
#include "tst_codefreepictures.moc"
