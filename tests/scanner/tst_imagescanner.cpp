/*
 * Scans pictures whose content and position are known and compares what ImageScanner reports.
 * Helpers build the pictures together with the rectangle the symbol was drawn in, so that text,
 * format and bounding rectangle can be checked in one go. The tests vary one thing at a time:
 * pixel format, row padding, allowed formats, position, colour, kind of content, effort and
 * threads. Several also check that the scanned image keeps its buffer and pixels, which is what
 * lets one const image be shared by many scans. Two tests call the reader functions beneath the
 * scanner directly.
 */
#include "reader/barcodereader.h"
#include "imageformats.h"
#include "symbolpictures.h"

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QVector>
#include <QtTest/QtTest>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace Zebrant;
using ZebrantTest::SymbolPicture;

// Lets pixel formats be a column type of the data tables.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

const QString qrText = QStringLiteral("Zebrant scans this");
// The whole number with its check digit, 1, in last place, as the scanner reports it.
const QString eanDigits = QStringLiteral("4006381333931");

// The reader's corners lie on the outermost module pixels, so its rectangle
// may stand out of the drawn one by a pixel.
bool liesWithin(const QRect &found, const QRect &drawn)
{
    // A symbol drawn at (20, 20) with 100 by 100 pixels allows rectangles within (19, 19) and 102
    // by 102. The centre has to lie in the rectangle as drawn, without the extra pixel.
    return drawn.adjusted(-1, -1, 1, 1).contains(found) && drawn.contains(found.center());
}

SymbolPicture code39Picture(const QString &text)
{
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code39);
    barcode->setData(text);
    // The width grows by a whole factor, so bars keep their proportions. The height is free in a
    // linear symbol and is simply set to 60.
    const QImage symbol = barcode->toImage(QSizeF(barcode->minimumSize().width() * 3, 60));
    SymbolPicture picture;
    picture.image = QImage(symbol.width() + 40, symbol.height() + 40, QImage::Format_RGB32);
    picture.image.fill(Qt::white);
    // Twenty pixels of white on each side account for the 40 added above. The rectangle covers the
    // symbol image alone, in coordinates of the whole picture.
    picture.symbolRect = QRect(QPoint(20, 20), symbol.size());
    QPainter painter(&picture.image);
    painter.drawImage(picture.symbolRect.topLeft(), symbol);
    return picture;
}

// The picture moved to `offset` on a larger white ground.
SymbolPicture placedAt(const SymbolPicture &picture, const QSize &groundSize, const QPoint &offset)
{
    // The offset and the picture's size must fit into the ground together. The painter clips what
    // stands out, while symbolRect would still describe the whole symbol.
    SymbolPicture placed;
    placed.image = QImage(groundSize, QImage::Format_RGB32);
    placed.image.fill(Qt::white);
    QPainter painter(&placed.image);
    painter.drawImage(offset, picture.image);
    placed.symbolRect = picture.symbolRect.translated(offset);
    return placed;
}

// The image does not own its pixels but points into the buffer, so the two have to stay together.
// Moving the struct keeps the vector's storage and the pointer valid; the image in a copy would
// still point into the first buffer.
struct PaddedImage
{
    std::vector<uchar> buffer;
    QImage image;
};

// The same pixels as `image`, on a buffer whose rows carry `padding` further
// bytes of a dark value that would spoil the symbol if read as pixels.
PaddedImage withPaddedRows(const QImage &image, int padding)
{
    // Bits are rounded up to whole bytes. For 157 pixels of RGB888 this gives 471 bytes, and with
    // a padding of 12 each row starts 483 bytes after the last.
    const qsizetype rowBytes = (image.width() * image.depth() + 7) / 8;
    const qsizetype stride = rowBytes + padding;
    PaddedImage padded;
    // Sized in full before the image is made, since growing the vector later would move the pixels
    // away from under it.
    padded.buffer.assign(size_t(stride * image.height()), 0x00);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(padded.buffer.data() + y * stride, image.constScanLine(y), size_t(rowBytes));
    // This constructor wraps the buffer without copying and takes the stride as given. The pointer
    // is not const, so setting the colour table afterwards does not force a copy into a new buffer
    // with other row lengths.
    padded.image = QImage(padded.buffer.data(), image.width(), image.height(), stride, image.format());
    // Indexed formats need their colours, or the indices would have no meaning. For formats
    // without a table the list is empty.
    padded.image.setColorTable(image.colorTable());
    return padded;
}

// 16-bit samples whose high bytes show the picture and whose low bytes are noise.
QImage grayscale16WithNoisyLowBytes(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage samples(gray.size(), QImage::Format_Grayscale16);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator noise(16);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *in = gray.constScanLine(y);
        // Rows are fetched one by one because the two images have strides of their own. A white
        // pixel 0xff with noise 0x3c becomes 0xff3c, whose high byte is the grey value again.
        auto *out = reinterpret_cast<quint16 *>(samples.scanLine(y));
        for (int x = 0; x < gray.width(); ++x)
            out[x] = quint16(in[x] << 8 | noise.bounded(256));
    }
    return samples;
}

} // namespace

class tst_ImageScanner : public QObject
{
    Q_OBJECT

private slots:
    void everyImageFormat_data();
    void everyImageFormat();
    void nullImageGivesEmptyResult();
    void alpha8IsNeverRead();
    void grayscale16IsReadFromTheHighBytes();
    void paddedRows_data();
    void paddedRows();
    void formatsRestrictTheResult_data();
    void formatsRestrictTheResult();
    void rectangleLiesWhereTheSymbolWasDrawn_data();
    void rectangleLiesWhereTheSymbolWasDrawn();
    void colouredSymbols_data();
    void colouredSymbols();
    void lightSymbolOnDarkGround_data();
    void lightSymbolOnDarkGround();
    void binaryContent();
    void bytesWithoutTextAreKept_data();
    void bytesWithoutTextAreKept();
    void indexed8WithoutColourTableIsGreyByIndex();
    void plainEffortReadsAPlainSymbol();
    void contentIsTheSameOnEveryReader_data();
    void contentIsTheSameOnEveryReader();
    void oneConstImageFromEightThreads_data();
    void oneConstImageFromEightThreads();
};

void tst_ImageScanner::everyImageFormat_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("found");

    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        // These two are expected to give an empty result: one has no pixels, the other has no
        // colour to read.
        const bool refused = named.format == QImage::Format_Invalid || named.format == QImage::Format_Alpha8;
        QTest::newRow(named.name) << named.format << !refused;
    }
}

// The same symbol in every format: read in place, read from a grayscale copy,
// or (invalid and alpha-only images) not read at all; never changed.
void tst_ImageScanner::everyImageFormat()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, found);

    const SymbolPicture picture = ZebrantTest::qrCodePicture(qrText);
    // A null image is what has the invalid format, so it is built directly instead of by
    // conversion.
    const QImage image = format == QImage::Format_Invalid ? QImage() : picture.image.convertToFormat(format);
    QCOMPARE(image.format(), format);
    // copy() takes the pixels into a buffer of its own. A plain assignment would share them, and a
    // write into them could go unnoticed.
    const QImage untouched = image.copy();
    // constBits does not detach, so asking for the address leaves the image as it is.
    const uchar *const bits = image.constBits();

    const ScanResult result = ImageScanner::scan(image);
    QCOMPARE(result.hasContent(), found);
    if (found) {
        QCOMPARE(result.text(), qrText);
        QCOMPARE(result.format(), Format::QRCode);
        QVERIFY2(liesWithin(result.boundingRect(), picture.symbolRect),
                 qPrintable(QDebug::toString(result.boundingRect())));
    } else {
        // Compares the whole result, so not even a format or rectangle may be left behind by a
        // failed scan.
        QCOMPARE(result, ScanResult());
    }
    // The address shows that the image was not detached, the comparison after it that the pixels
    // are the same.
    QCOMPARE(image.constBits(), bits);
    QCOMPARE(image, untouched);
}

void tst_ImageScanner::nullImageGivesEmptyResult()
{
    QCOMPARE(ImageScanner::scan(QImage()), ScanResult());
    QCOMPARE(ImageScanner::scan(QImage(), Format::QRCode), ScanResult());
}

void tst_ImageScanner::alpha8IsNeverRead()
{
    // The alpha channel draws the symbol: opaque modules on a transparent ground.
    QImage shape = ZebrantTest::qrCodePicture(qrText).image.convertToFormat(QImage::Format_Grayscale8);
    // Dark modules turn from 0 into 255. Read as alpha they are then opaque, and the light ground
    // is transparent.
    shape.invertPixels();
    // Wraps the pixels of shape without a copy, so shape must outlive this image and stay
    // unchanged.
    const QImage alpha(shape.constBits(), shape.width(), shape.height(), shape.bytesPerLine(), QImage::Format_Alpha8);

    QImage shownOnWhite(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shownOnWhite.fill(Qt::white);
    QPainter painter(&shownOnWhite);
    painter.drawImage(0, 0, alpha);
    // Ends the painting before the image is scanned in the next line.
    painter.end();
    // Proves that the alpha channel does hold a readable symbol, so the empty result below comes
    // from the format and not from a bad picture.
    QCOMPARE(ImageScanner::scan(shownOnWhite).text(), qrText);

    QCOMPARE(ImageScanner::scan(alpha), ScanResult());
}

void tst_ImageScanner::grayscale16IsReadFromTheHighBytes()
{
    const SymbolPicture picture = ZebrantTest::qrCodePicture(qrText);
    // A reader that took the low bytes would see noise and find nothing.
    const QImage samples = grayscale16WithNoisyLowBytes(picture.image);

    const ScanResult result = ImageScanner::scan(samples);
    QCOMPARE(result.text(), qrText);
    QVERIFY2(liesWithin(result.boundingRect(), picture.symbolRect),
             qPrintable(QDebug::toString(result.boundingRect())));
}

void tst_ImageScanner::paddedRows_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("padding");

    // Four bytes are exactly one more pixel: 157 pixels take 628 bytes and the stride is 632. A
    // reader that derived the stride from the width would slip by one pixel in each row.
    QTest::newRow("RGB32, one pixel more") << QImage::Format_RGB32 << 4;
    QTest::newRow("ARGB32, many pixels more") << QImage::Format_ARGB32 << 256;
    QTest::newRow("RGB888") << QImage::Format_RGB888 << 12;
    QTest::newRow("BGR888") << QImage::Format_BGR888 << 12;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888 << 8;
    QTest::newRow("Grayscale8") << QImage::Format_Grayscale8 << 20;
    QTest::newRow("Grayscale16") << QImage::Format_Grayscale16 << 8;
    // In this row and the next the padding has to be honoured by the conversion to grayscale, not
    // by the reader.
    QTest::newRow("Indexed8, converted first") << QImage::Format_Indexed8 << 16;
    QTest::newRow("RGB16, converted first") << QImage::Format_RGB16 << 16;
}

void tst_ImageScanner::paddedRows()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, padding);

    // An odd width keeps the packed row length off any alignment by chance.
    const SymbolPicture picture = placedAt(ZebrantTest::qrCodePicture(qrText), QSize(157, 140), QPoint(9, 5));
    const PaddedImage padded = withPaddedRows(picture.image.convertToFormat(format), padding);
    // Makes sure that the image still lies on the padded buffer. After a detach the rows could be
    // packed again and the test would prove nothing.
    QCOMPARE(padded.image.constBits(), padded.buffer.data());
    QVERIFY(padded.image.bytesPerLine() > (padded.image.width() * padded.image.depth()) / 8);

    const ScanResult result = ImageScanner::scan(padded.image);
    QCOMPARE(result.text(), qrText);
    QVERIFY2(liesWithin(result.boundingRect(), picture.symbolRect),
             qPrintable(QDebug::toString(result.boundingRect())));
}

void tst_ImageScanner::formatsRestrictTheResult_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<Format::BarcodeFormats>("formats");
    QTest::addColumn<Format::BarcodeFormat>("found");

    const QImage ean = ZebrantTest::ean13Picture(eanDigits).image;
    const QImage qr = ZebrantTest::qrCodePicture(qrText).image;
    // The picture holds a readable symbol, as the next row shows, so it is the format set that
    // keeps it from being reported.
    QTest::newRow("EAN-13 sought as QR Code only") << ean << Format::BarcodeFormats(Format::QRCode)
                                                  << Format::NoFormat;
    // An empty set restricts nothing; it does not mean that no format is wanted.
    QTest::newRow("EAN-13 with every format allowed") << ean << Format::BarcodeFormats() << Format::EAN13;
    QTest::newRow("EAN-13 among QR Code and EAN-13") << ean << (Format::QRCode | Format::EAN13) << Format::EAN13;
    QTest::newRow("QR Code sought as linear formats")
        << qr << (Format::Code39 | Format::Code128 | Format::EAN13) << Format::NoFormat;
    QTest::newRow("QR Code sought as QR Code") << qr << Format::BarcodeFormats(Format::QRCode) << Format::QRCode;
}

void tst_ImageScanner::formatsRestrictTheResult()
{
    QFETCH(QImage, image);
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(Format::BarcodeFormat, found);

    const ScanResult result = ImageScanner::scan(image, formats);
    QCOMPARE(result.format(), found);
    // Format and content must agree: a result without a format must not carry content, nor the
    // other way round.
    QCOMPARE(result.hasContent(), found != Format::NoFormat);
}

void tst_ImageScanner::rectangleLiesWhereTheSymbolWasDrawn_data()
{
    QTest::addColumn<SymbolPicture>("picture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format::BarcodeFormat>("format");

    const SymbolPicture qr = ZebrantTest::qrCodePicture(qrText, 3, 12);
    // At offset (0, 0) the picture's own margin is all the white there is on the left and above.
    QTest::newRow("QR Code in the top left corner") << placedAt(qr, QSize(400, 300), QPoint(0, 0)) << qrText
                                                    << Format::QRCode;
    // The offset is the ground's size less the picture's, so the picture ends exactly at the last
    // column and row.
    QTest::newRow("QR Code in the bottom right corner")
        << placedAt(qr, QSize(400, 300), QPoint(400 - qr.image.width(), 300 - qr.image.height())) << qrText
        << Format::QRCode;
    QTest::newRow("EAN-13 low in a tall image")
        << placedAt(ZebrantTest::ean13Picture(eanDigits), QSize(400, 500), QPoint(20, 350)) << eanDigits
        << Format::EAN13;
    QTest::newRow("Code 39 drawn by libZebrant")
        << placedAt(code39Picture(QStringLiteral("ZEBRANT-39")), QSize(600, 200), QPoint(40, 70))
        << QStringLiteral("ZEBRANT-39") << Format::Code39;

    const SymbolPicture ean = ZebrantTest::ean13Picture(eanDigits);
    SymbolPicture turned;
    turned.image = ean.image.transformed(QTransform().rotate(90));
    // A quarter turn clockwise takes (x, y) to (height - 1 - y, x), so the old bottom edge becomes
    // the left one, and width and height change places. In an image 100 high, a symbol from row 10
    // to row 69 starts at column 100 - 69 - 1 = 30. The -1 is there because QRect::bottom() is the
    // last row inside.
    turned.symbolRect = QRect(ean.image.height() - ean.symbolRect.bottom() - 1, ean.symbolRect.left(),
                              ean.symbolRect.height(), ean.symbolRect.width());
    QTest::newRow("EAN-13 turned a quarter") << turned << eanDigits << Format::EAN13;
}

void tst_ImageScanner::rectangleLiesWhereTheSymbolWasDrawn()
{
    QFETCH(SymbolPicture, picture);
    QFETCH(QString, text);
    QFETCH(Format::BarcodeFormat, format);

    const ScanResult result = ImageScanner::scan(picture.image);
    QCOMPARE(result.text(), text);
    QCOMPARE(result.format(), format);
    // The failure message gives both rectangles, since a bare "false" would not show how far apart
    // they are.
    QVERIFY2(liesWithin(result.boundingRect(), picture.symbolRect),
             qPrintable(QDebug::toString(result.boundingRect()) + QLatin1String(" drawn at ")
                        + QDebug::toString(picture.symbolRect)));
}

void tst_ImageScanner::colouredSymbols_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("colour");

    const std::pair<QImage::Format, const char *> formats[] = {
        {QImage::Format_RGB32, "RGB32"},
        {QImage::Format_ARGB32, "ARGB32"},
        {QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied"},
    };
    const std::pair<QColor, const char *> colours[] = {
        {QColor(255, 0, 0), "red"},
        {QColor(0, 160, 0), "green"},
        {QColor(0, 0, 255), "blue"},
    };
    // Two nested loops give nine rows, each named after its colour and format.
    for (const auto &[format, formatName] : formats) {
        for (const auto &[colour, colourName] : colours)
            QTest::addRow("%s on white in %s", colourName, formatName) << format << colour;
    }
}

// Each channel must land where the reader expects it: a red symbol read with
// red and blue swapped, for one, is too faint to be found.
void tst_ImageScanner::colouredSymbols()
{
    QFETCH(QImage::Format, format);
    QFETCH(QColor, colour);

    // Drawn in colour first and converted afterwards, so the same colour reaches the scanner
    // through each of the three layouts.
    const QImage image = ZebrantTest::qrCodePicture(qrText, 4, 24, colour).image.convertToFormat(format);
    QCOMPARE(ImageScanner::scan(image).text(), qrText);
}

void tst_ImageScanner::lightSymbolOnDarkGround_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("text");

    QImage qr = ZebrantTest::qrCodePicture(qrText).image;
    // Inverts the colour channels and leaves alpha alone, which makes both the modules light and
    // the margin around them dark.
    qr.invertPixels();
    QTest::newRow("QR Code in RGB32") << qr << qrText;
    QTest::newRow("QR Code in Grayscale8") << qr.convertToFormat(QImage::Format_Grayscale8) << qrText;
    // Converted before it is inverted, so the inversion works on packed three-byte pixels.
    QImage ean = ZebrantTest::ean13Picture(eanDigits).image.convertToFormat(QImage::Format_RGB888);
    ean.invertPixels();
    QTest::newRow("EAN-13 in RGB888") << ean << eanDigits;
}

void tst_ImageScanner::lightSymbolOnDarkGround()
{
    QFETCH(QImage, image);
    QFETCH(QString, text);

    QCOMPARE(ImageScanner::scan(image).text(), text);
}

void tst_ImageScanner::binaryContent()
{
    // The length is given because the data begins with a zero byte. The bytes 0xfe and 0xff do not
    // occur in UTF-8, so this cannot pass for UTF-8 text.
    const QByteArray bytes("\x00\x01\xfe\xff raw", 8);
    const ScanResult result = ImageScanner::scan(ZebrantTest::binaryQrCodePicture(bytes).image);
    QVERIFY(result.hasBinaryData());
    QCOMPARE(result.binaryData(), bytes);
    // Null and not merely empty: binary content has no text at all.
    QVERIFY(result.text().isNull());
}

void tst_ImageScanner::bytesWithoutTextAreKept_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::newRow("qr code") << BarcodeType::QRCode;
    QTest::newRow("aztec") << BarcodeType::Aztec;
}

// A lone UTF-16 surrogate in UTF-8, then "abc".
void tst_ImageScanner::bytesWithoutTextAreKept()
{
    QFETCH(BarcodeType, type);
    // The literal is split because a, b and c are hex digits and would be drawn into the escape
    // \x80. The data is six bytes long.
    const QByteArray bytes("\xed\xa0\x80" "abc");
    std::optional<Barcode> barcode = Barcode::create(type);
    QVERIFY(barcode);
    barcode->setData(bytes);
    const QImage symbol = barcode->toImage(barcode->minimumSize() * 4);
    QVERIFY(!symbol.isNull());
    // 48 pixels more in both directions leave 24 on each side of the symbol, which is drawn at
    // (24, 24).
    QImage image(symbol.size() + QSize(48, 48), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when it is read.
    QPainter(&image).drawImage(24, 24, symbol);

    // Asks the reader itself first, because what it makes of these bytes depends on its release.
    const ReaderResult read = readBarcodeFromImage(image, Format::NoFormat);
    QVERIFY(read.isValid());
    // The case under test is content the reader calls text while giving an empty string for it.
    // Where it reports something else, the row is skipped instead of failing.
    if (!isTextContent(read) || !contentText(read).empty())
        QSKIP("this zxing-cpp gives these bytes a text of their own");
    const ScanResult result = ImageScanner::scan(image);
    QVERIFY(result.hasBinaryData());
    // All six bytes come back although there was no text to show; otherwise the find would look
    // like an empty one.
    QCOMPARE(result.binaryData(), bytes);
}

// Qt's grayscale conversion of such a picture leaves its pixels unwritten.
void tst_ImageScanner::indexed8WithoutColourTableIsGreyByIndex()
{
    const SymbolPicture drawn = ZebrantTest::qrCodePicture(qrText);
    const QImage grey = drawn.image.convertToFormat(QImage::Format_Grayscale8);
    QImage indexed(grey.size(), QImage::Format_Indexed8);
    // States what the test rests on: a new indexed image has no colours until some are set.
    QCOMPARE(indexed.colorCount(), 0);
    // Copied row by row, one byte per pixel, since the rows of both images may end in filler
    // bytes.
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(indexed.scanLine(y), grey.constScanLine(y), size_t(grey.width()));

    // The conversion is checked apart from the scan, so a failure tells whether the grey values or
    // the reading went wrong. Index 255 must become grey 255.
    const QImage readerCopy = readerGrayscale(indexed);
    QCOMPARE(readerCopy.format(), QImage::Format_Grayscale8);
    // Compares the pixels of each row and leaves out the filler at its end, whose value is not
    // defined.
    for (int y = 0; y < grey.height(); ++y)
        QVERIFY(std::memcmp(readerCopy.constScanLine(y), grey.constScanLine(y), size_t(grey.width())) == 0);

    const ScanResult found = ImageScanner::scan(indexed);
    QCOMPARE(found.text(), qrText);
    QVERIFY(liesWithin(found.boundingRect(), drawn.symbolRect));
    const QList<ScanResult> all = ImageScanner::scanAll(indexed);
    // Exactly one result, so the same symbol is not reported twice.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().text(), qrText);
}

void tst_ImageScanner::plainEffortReadsAPlainSymbol()
{
    const SymbolPicture drawn = ZebrantTest::qrCodePicture(qrText);
    // NoFormat becomes an empty format set here, so the symbol is sought among all formats.
    const ScanResult found = ImageScanner::scan(drawn.image, Format::NoFormat, ImageScanner::ScanEffort::Plain);
    QCOMPARE(found.text(), qrText);
    QVERIFY(liesWithin(found.boundingRect(), drawn.symbolRect));
    const QList<ScanResult> all = ImageScanner::scanAll(drawn.image, Format::NoFormat, ImageScanner::ScanEffort::Plain);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().text(), qrText);
    // A null image has to be turned away under this effort as well.
    QVERIFY(!ImageScanner::scan(QImage(), Format::NoFormat, ImageScanner::ScanEffort::Plain).hasContent());
}

void tst_ImageScanner::contentIsTheSameOnEveryReader_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Format::BarcodeFormat>("format");
    QTest::addColumn<QVariant>("content");

    const QString pictures = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/");
    // Code 39 as we make it: not full ASCII, so $ and / are characters of their own.
    QTest::newRow("Code 39 with a dollar") << code39Picture(QStringLiteral("X$X")).image << Format::Code39
                                           << QVariant(QStringLiteral("X$X"));
    QTest::newRow("Code 39 with a slash") << code39Picture(QStringLiteral("A/B")).image << Format::Code39
                                          << QVariant(QStringLiteral("A/B"));
    // The expected text holds the digits alone; start and stop characters are not part of the
    // content.
    QTest::newRow("Codabar without start and stop")
        << QImage(pictures + QStringLiteral("codabar-40156.png")) << Format::Codabar
        << QVariant(QStringLiteral("40156"));
    // Identifier 10 has no fixed length, so 0x1d ends ABC12 before 3202 begins. The 01 field has
    // its fixed 14 digits and needs no separator. The literal is split because the digits of 3202
    // would otherwise run on into the escape.
    QTest::newRow("DataBar Expanded as GS1 element strings")
        << QImage(pictures + QStringLiteral("databar-expanded.png")) << Format::DataBarExpanded
        << QVariant(QByteArray("019889876543210610ABC12\x1d" "3202012345"));
}

// What the reader of either zxing-cpp release reads is given alike: text
// content as text, GS1 content as its bytes.
void tst_ImageScanner::contentIsTheSameOnEveryReader()
{
    QFETCH(QImage, picture);
    QFETCH(Format::BarcodeFormat, format);
    QFETCH(QVariant, content);

    QVERIFY(!picture.isNull());
    const ScanResult result = ImageScanner::scan(picture);
    QCOMPARE(result.format(), format);
    // The variants must agree in type too, so GS1 content given as a string with the right
    // characters would still fail.
    QCOMPARE(result.content(), content);
    const QList<ScanResult> all = ImageScanner::scanAll(picture);
    // Scanning for one symbol and scanning for all of them must give the same content.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().content(), content);
}

void tst_ImageScanner::oneConstImageFromEightThreads_data()
{
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("read in place") << QImage::Format_RGB32;
    // A scan of this format makes its own grayscale copy, so eight conversions may read the shared
    // image at once.
    QTest::newRow("converted per scan") << QImage::Format_Indexed8;
}

void tst_ImageScanner::oneConstImageFromEightThreads()
{
    QFETCH(QImage::Format, format);

    const QImage image = ZebrantTest::qrCodePicture(qrText).image.convertToFormat(format);
    const uchar *const bits = image.constBits();
    // Scanned before the threads start, as the measure for their results. Its text is checked, or
    // else 48 equal failures would pass.
    const ScanResult expected = ImageScanner::scan(image);
    QCOMPARE(expected.text(), qrText);

    constexpr int threads = 8;
    constexpr int scansPerThread = 6;
    // Given its full size of 48 before the first thread starts, so no write moves the storage. It
    // must not be copied while they run, since indexing would then detach it.
    QVector<ScanResult> results(threads * scansPerThread);
    // Plain threads: their start and join order the accesses in a way
    // ThreadSanitizer sees, unlike the hand-over inside QThreadPool.
    std::vector<std::thread> pool;
    for (int thread = 0; thread < threads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it. Each scan
        // has a slot of its own, such as 2 * 6 + 3 = 15 for scan 3 of thread 2, so the writes need
        // no lock.
        pool.emplace_back([&image, &results, thread] {
            for (int scan = 0; scan < scansPerThread; ++scan)
                results[thread * scansPerThread + scan] = ImageScanner::scan(image);
        });
    }
    // Joined before the results are read and before the vector of threads goes: destroying a
    // thread that can still be joined ends the program.
    for (std::thread &thread : pool)
        thread.join();

    // Compared here and not in the threads, so a failed check returns from the test itself.
    // as_const keeps the loop from detaching the list.
    for (const ScanResult &result : std::as_const(results))
        QCOMPARE(result, expected);
    // After all 49 scans the image still has its first buffer, so no scan made it detach.
    QCOMPARE(image.constBits(), bits);
}

QTEST_MAIN(tst_ImageScanner)
#include "tst_imagescanner.moc"
