/*
 * Draws symbols with libZebrant at known places, reads them back with ImageScanner::scanAll and
 * compares content, format and position with the record kept while drawing. drawSheet lays out the
 * images from symbolImage and notes where each went; the small helpers after it make the
 * comparisons independent of the order of the results. One sheet is drawn before the tests and
 * shared by several of them. Other tests read a real photo, check images that hold nothing to
 * read, and hold scanAll against scan.
 */
#include "imageformats.h"
#include "symbolpictures.h"

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include <QtCore/QList>
#include <QtTest/QtTest>

#include <algorithm>

using namespace Zebrant;

// addColumn and QFETCH carry values as QVariant, which needs the type declared as a metatype.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// One symbol of a sheet: what libZebrant was asked to draw and where it went.
struct Placed
{
    // A symbology is named twice: type is what the library is asked to draw, format is what the
    // scanner reports.
    BarcodeType type;
    Format::BarcodeFormat format;
    QString content;
    QRect drawnRect; // the symbol's image, quiet zone included
};

struct Sheet
{
    QImage image;
    QList<Placed> symbols;
};

struct Symbol
{
    BarcodeType type;
    Format::BarcodeFormat format;
    QString content;
};

// Every symbology libZebrant draws, each with content of its own.
const QList<Symbol> sheetSymbols = {
    {BarcodeType::QRCode, Format::QRCode, QStringLiteral("QR on the sheet")},
    {BarcodeType::DataMatrix, Format::DataMatrix, QStringLiteral("Data Matrix on the sheet")},
    {BarcodeType::Aztec, Format::Aztec, QStringLiteral("Aztec on the sheet")},
    {BarcodeType::PDF417, Format::PDF417, QStringLiteral("PDF417 on the sheet")},
    {BarcodeType::Code128, Format::Code128, QStringLiteral("CODE128-SHEET")},
    {BarcodeType::EAN13, Format::EAN13, QStringLiteral("4006381333931")},
    {BarcodeType::Code39, Format::Code39, QStringLiteral("CODE39-SHEET")},
    {BarcodeType::Code93, Format::Code93, QStringLiteral("CODE93-SHEET")},
};

// A symbology that cannot be created gives a null image; initTestCase notices it by the empty
// rectangle.
QImage symbolImage(const Symbol &symbol)
{
    std::optional<Barcode> barcode = Barcode::create(symbol.type);
    if (!barcode)
        return QImage();
    barcode->setData(symbol.content);
    const QSizeF minimum = barcode->minimumSize();
    // Linear symbols get twice their minimum width and a height of 70. The others are scaled by
    // four in both directions, so a minimum of 20 x 20 becomes 80 x 80.
    const QSizeF size = barcode->dimensions() == Barcode::OneDimension ? QSizeF(minimum.width() * 2, 70)
                                                                       : minimum * 4;
    return barcode->toImage(size);
}

// The symbols in a column, each on a band of its own with white between, so
// no scan line crosses two of them.
Sheet drawSheet(const QList<Symbol> &symbols, const QColor &ground = Qt::white)
{
    constexpr int gap = 40;
    constexpr int step = 4; // to the right per symbol, so no two symbols share a column either
    QList<QImage> images;
    QSize size(0, gap);
    // This loop only draws and measures, as the sheet's size must be known before painting. For
    // the second of two 80 x 80 images, right is 4 + 80 + 80 = 164, and the height ends at 40 +
    // 120 + 120 = 280.
    for (const Symbol &symbol : symbols) {
        images << symbolImage(symbol);
        const int right = int(images.size() - 1) * step + images.last().width() + 2 * gap;
        size = QSize(qMax(size.width(), right), size.height() + images.last().height() + gap);
    }
    Sheet sheet;
    sheet.image = QImage(size, QImage::Format_RGB32);
    sheet.image.fill(ground);
    QPainter painter(&sheet.image);
    int y = gap;
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        // Uses the same offsets as the measuring loop: of two 80 x 80 images the first lands at
        // 40,40 and the second at 44,160. Changing one loop without the other could push symbols
        // off the sheet.
        const QRect drawn(QPoint(gap + int(i) * step, y), images.at(i).size());
        painter.drawImage(drawn.topLeft(), images.at(i));
        sheet.symbols << Placed{symbols.at(i).type, symbols.at(i).format, symbols.at(i).content, drawn};
        y += drawn.height() + gap;
    }
    return sheet;
}

QString contentOf(const ScanResult &result)
{
    // Binary content is compared as hex text: the bytes 01 0a become "010a".
    return result.hasText() ? result.text() : QString::fromLatin1(result.binaryData().toHex());
}

// The pointer leads into results, so it is good only while that list exists unchanged. Of several
// equal contents the first is returned.
const ScanResult *findContent(const QList<ScanResult> &results, const QString &content)
{
    const auto found = std::find_if(results.cbegin(), results.cend(),
                                    [&](const ScanResult &result) { return contentOf(result) == content; });
    return found == results.cend() ? nullptr : &*found;
}

// Sorting frees the comparisons from the order in which scanAll lists its finds. Expected lists
// must then be sorted the same way, digits before capital letters.
QStringList sortedContents(const QList<ScanResult> &results)
{
    QStringList contents;
    for (const ScanResult &result : results)
        contents << contentOf(result);
    contents.sort();
    return contents;
}

// The reader's corners lie on the outermost module pixels, so its rectangle
// may stand out of the drawn one by a pixel.
bool liesWithin(const QRect &found, const QRect &drawn)
{
    // A drawn rectangle of 80 x 80 at 40,40 covers 40 to 119 and is widened to 39 to 120. The
    // centre test then rejects a tiny rectangle on that added rim, such as a single pixel at
    // 39,39.
    return drawn.adjusted(-1, -1, 1, 1).contains(found) && drawn.contains(found.center());
}

} // namespace

// Stands at global scope, after the unnamed namespace has completed Sheet and before a test uses
// the type as a column.
Q_DECLARE_METATYPE(Sheet)

class tst_ScanAll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsEverySymbolWhereItWasDrawn_data();
    void findsEverySymbolWhereItWasDrawn();
    void sameContentInTwoPlaces();
    void linearSymbolReadOnTwoBandsIsListedOnce_data();
    void linearSymbolReadOnTwoBandsIsListedOnce();
    void formatsRestrictTheResults_data();
    void formatsRestrictTheResults();
    void nothingToRead_data();
    void nothingToRead();
    void sameImageViewsAsScan_data();
    void sameImageViewsAsScan();
    void darkAndLightSymbolsSideBySide();
    void scanStaysAsItWas();

private:
    // Drawn once by initTestCase, which Qt Test runs before the data functions; the tests only
    // read it.
    Sheet sheet;
};

void tst_ScanAll::initTestCase()
{
    sheet = drawSheet(sheetSymbols);
    // A failure here keeps the other tests from running on an incomplete sheet. The as_const
    // avoids detaching the shared list in the loop.
    for (const Placed &placed : std::as_const(sheet.symbols))
        QVERIFY2(!placed.drawnRect.isEmpty(), qPrintable(placed.content));
}

void tst_ScanAll::findsEverySymbolWhereItWasDrawn_data()
{
    QTest::addColumn<Sheet>("drawn");
    QTest::addColumn<QImage::Format>("imageFormat");

    // The digit added to each content lets findContent tell the three symbols apart.
    const auto three = [](BarcodeType type, Format::BarcodeFormat format, const QString &content) {
        return QList<Symbol>{{type, format, content + QLatin1Char('1')},
                             {type, format, content + QLatin1Char('2')},
                             {type, format, content + QLatin1Char('3')}};
    };
    const Sheet every = drawSheet(sheetSymbols);
    QTest::newRow("every symbology, RGB32 read in place") << every << QImage::Format_RGB32;
    QTest::newRow("every symbology, Grayscale8 read in place") << every << QImage::Format_Grayscale8;
    QTest::newRow("every symbology, Indexed8 converted first") << every << QImage::Format_Indexed8;
    // The reader of zxing-cpp 1.4 stops at one Data Matrix or Aztec symbol per read.
    QTest::newRow("three Data Matrix symbols")
        << drawSheet(three(BarcodeType::DataMatrix, Format::DataMatrix, QStringLiteral("matrix "))) << QImage::Format_RGB32;
    QTest::newRow("three Aztec symbols")
        << drawSheet(three(BarcodeType::Aztec, Format::Aztec, QStringLiteral("aztec "))) << QImage::Format_RGB32;
    QTest::newRow("three QR Codes") << drawSheet(three(BarcodeType::QRCode, Format::QRCode, QStringLiteral("qr ")))
                                   << QImage::Format_RGB32;
    QTest::newRow("three Code 128 symbols")
        << drawSheet(three(BarcodeType::Code128, Format::Code128, QStringLiteral("LINE "))) << QImage::Format_RGB32;
}

void tst_ScanAll::findsEverySymbolWhereItWasDrawn()
{
    QFETCH(Sheet, drawn);
    QFETCH(QImage::Format, imageFormat);

    const QList<ScanResult> results = ImageScanner::scanAll(drawn.image.convertToFormat(imageFormat));
    for (const Placed &placed : std::as_const(drawn.symbols)) {
        const ScanResult *result = findContent(results, placed.content);
        QVERIFY2(result, qPrintable(QStringLiteral("not found: ") + placed.content));
        QCOMPARE(result->format(), placed.format);
        QVERIFY2(liesWithin(result->boundingRect(), placed.drawnRect),
                 qPrintable(QDebug::toString(result->boundingRect()) + QLatin1String(" outside ")
                            + QDebug::toString(placed.drawnRect)));
    }
    // The contents on a sheet are distinct and each was found, so an equal count rules out
    // duplicates and false reads.
    QCOMPARE(results.size(), drawn.symbols.size());
}

// Two labels of the same content are two symbols, not one found twice.
void tst_ScanAll::sameContentInTwoPlaces()
{
    const Symbol label{BarcodeType::QRCode, Format::QRCode, QStringLiteral("the same label")};
    const Sheet drawn = drawSheet({label, label});
    const QList<ScanResult> results = ImageScanner::scanAll(drawn.image);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).text(), label.content);
    QCOMPARE(results.at(1).text(), label.content);
    // With equal contents, the position is what tells two symbols from one listed twice.
    QVERIFY(results.at(0).boundingRect() != results.at(1).boundingRect());
}

void tst_ScanAll::linearSymbolReadOnTwoBandsIsListedOnce_data()
{
    QTest::addColumn<int>("rotation");

    // Quarter turns lay the two bands along rows in some cases and along columns in others, so
    // joining them must work in both directions.
    for (const int rotation : {0, 90, 180, 270})
        QTest::addRow("turned %d degrees", rotation) << rotation;
}

// A blurred photo of a DataBar symbol (zxing-cpp's test samples), which the
// reader reads on two bands of rows with unreadable rows between them.
void tst_ScanAll::linearSymbolReadOnTwoBandsIsListedOnce()
{
    QFETCH(int, rotation);

    const QImage photo(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/databar-two-bands.png"));
    QVERIFY(!photo.isNull());
    const QList<ScanResult> results = ImageScanner::scanAll(photo.transformed(QTransform().rotate(rotation)));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().format(), Format::DataBar);
    QCOMPARE(results.first().binaryData(), QByteArray("0102001234567893"));
}

void tst_ScanAll::formatsRestrictTheResults_data()
{
    QTest::addColumn<Format::BarcodeFormats>("formats");
    QTest::addColumn<QStringList>("contents");

    QStringList every;
    for (const Symbol &symbol : sheetSymbols)
        every << symbol.content;
    // Sorted like the results, since formatsRestrictTheResults compares the two lists element by
    // element.
    every.sort();
    QTest::newRow("no formats: all of them") << Format::BarcodeFormats() << every;
    QTest::newRow("QR Code only") << Format::BarcodeFormats(Format::QRCode) << QStringList{"QR on the sheet"};
    QTest::newRow("QR Code and EAN-13")
        << (Format::QRCode | Format::EAN13) << QStringList{"4006381333931", "QR on the sheet"};
    QTest::newRow("linear codes") << (Format::Code39 | Format::Code93 | Format::Code128 | Format::EAN13)
                                  << QStringList{"4006381333931", "CODE128-SHEET", "CODE39-SHEET", "CODE93-SHEET"};
    QTest::newRow("matrix codes") << (Format::QRCode | Format::DataMatrix | Format::Aztec | Format::PDF417)
                                  << QStringList{"Aztec on the sheet", "Data Matrix on the sheet", "PDF417 on the sheet",
                                                 "QR on the sheet"};
    // A request that matches nothing must give an empty list, not fall back to other formats.
    QTest::newRow("formats not on the sheet") << (Format::MaxiCode | Format::ITF | Format::UPCE) << QStringList();
}

void tst_ScanAll::formatsRestrictTheResults()
{
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(QStringList, contents);

    QCOMPARE(sortedContents(ImageScanner::scanAll(sheet.image, formats)), contents);
}

void tst_ScanAll::nothingToRead_data()
{
    QTest::addColumn<QImage>("image");

    QImage blank(200, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage alpha(sheet.image.size(), QImage::Format_Alpha8);
    // The temporary painter ends with this statement, before the image is copied into a row. The
    // sheet is opaque, so painting it makes alpha 255 everywhere and leaves no contrast.
    QPainter(&alpha).drawImage(0, 0, sheet.image);
    QTest::newRow("null image") << QImage();
    QTest::newRow("empty RGB32 image") << QImage(0, 0, QImage::Format_RGB32);
    QTest::newRow("blank image") << blank;
    QTest::newRow("one pixel") << blank.copy(0, 0, 1, 1);
    QTest::newRow("Alpha8 showing the sheet") << alpha;
}

void tst_ScanAll::nothingToRead()
{
    QFETCH(QImage, image);

    QCOMPARE(ImageScanner::scanAll(image).size(), 0);
}

void tst_ScanAll::sameImageViewsAsScan_data()
{
    QTest::addColumn<QImage::Format>("imageFormat");

    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        if (named.format != QImage::Format_Invalid)
            QTest::newRow(named.name) << named.format;
    }
}

// Whatever image scan reads, scanAll reads the same symbol from, and what scan
// refuses scanAll refuses too.
void tst_ScanAll::sameImageViewsAsScan()
{
    QFETCH(QImage::Format, imageFormat);

    const QImage image = ZebrantTest::qrCodePicture(QStringLiteral("one view")).image.convertToFormat(imageFormat);
    const ScanResult single = ImageScanner::scan(image);
    const QList<ScanResult> all = ImageScanner::scanAll(image);
    // The outcome of scan sets what is expected, so no list of readable formats has to be kept
    // here.
    if (!single.hasContent()) {
        QCOMPARE(all.size(), 0);
        return;
    }
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first(), single);
}

void tst_ScanAll::darkAndLightSymbolsSideBySide()
{
    const ZebrantTest::SymbolPicture dark = ZebrantTest::qrCodePicture(QStringLiteral("dark on light"));
    const ZebrantTest::SymbolPicture light =
        ZebrantTest::qrCodePicture(QStringLiteral("light on dark"), 4, 24, Qt::white, Qt::black);
    // The height is taken from the dark picture, so the light one must not be taller or its lower
    // part would be cut off.
    QImage picture(dark.image.width() + light.image.width(), dark.image.height(), QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.drawImage(0, 0, dark.image);
    painter.drawImage(dark.image.width(), 0, light.image);
    painter.end();

    const QList<ScanResult> results = ImageScanner::scanAll(picture);
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(sortedContents(results), (QStringList{"dark on light", "light on dark"}));
    // The symbol of the image as it is comes first.
    QCOMPARE(results.first().text(), QStringLiteral("dark on light"));
    QVERIFY(liesWithin(results.first().boundingRect(), dark.symbolRect));
    // symbolRect is relative to the light symbol's own picture, which was painted one dark
    // picture's width to the right.
    QVERIFY(liesWithin(results.last().boundingRect(), light.symbolRect.translated(dark.image.width(), 0)));
}

// scanAll is an addition: scan still reads one symbol of a sheet of many.
void tst_ScanAll::scanStaysAsItWas()
{
    const ScanResult single = ImageScanner::scan(sheet.image);
    QVERIFY(single.hasContent());
    // scan may pick any symbol of the sheet, so the one it chose is looked up in the list. The
    // temporary list lives until the end of this statement, and the pointer is only tested for
    // null.
    QVERIFY(findContent(ImageScanner::scanAll(sheet.image), contentOf(single)));
}

QTEST_MAIN(tst_ScanAll)
#include "tst_scanall.moc"
