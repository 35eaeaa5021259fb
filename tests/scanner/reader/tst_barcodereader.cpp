/*
 * Checks how a QImage reaches the ZXing reader and what comes back. A table of expected reads
 * sorts image formats into those refused, viewed in place or converted to grey first, and the data
 * functions build their rows from it, so the table and the list of all image formats together
 * decide what is tested. The view tests compare pointers, strides and byte spans with the image's
 * own memory. The later tests set up the reader's options and read a drawn QR code, upright and
 * inverted, through a raw view or through the image function.
 */
#include "reader/barcodereader.h"
#include "reader/formatconversion.h"
#include "imageformats.h"
#include "symbolpictures.h"

#include <ZXing/ReadBarcode.h>

#include <QtTest/QtTest>

#include <cstddef>
#include <cstring>
#include <vector>

using namespace Zebrant;

// QTest keeps column values in QVariant, so these types have to be declared as metatypes before
// addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(QImage::Format)
Q_DECLARE_METATYPE(Zebrant::ImageReadPath)
Q_DECLARE_METATYPE(ZXing::ImageFormat)

namespace {

// One row of the expectations. The last three fields describe the in-place view and are None, 0
// and 0 for formats that are refused or converted, which have no such view.
struct ExpectedRead
{
    QImage::Format format;
    ImageReadPath path;
    ZXing::ImageFormat layout;
    // Bytes from one pixel to the next, which may be more than the reader looks at: Grayscale16
    // has a stride of 2 with one byte read per pixel.
    int pixelStride;
    int firstByteOffset;
};

constexpr ZXing::ImageFormat None = ZXing::ImageFormat::None;
// Position of the more significant byte in a 16-bit grey sample. Starting there with a stride of 2
// lets the reader take the samples as 8-bit luminance: for the sample 0xAB12 in little-endian
// memory (12 AB) it sees AB at offset 1.
constexpr int highByte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0;
// Qt's 32-bit formats are native words of the form 0xAARRGGBB, so their byte order in memory
// follows the machine: B, G, R, A on little-endian and A, R, G, B on big-endian.
constexpr ZXing::ImageFormat argb32 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ReaderLayouts::BGRX : ReaderLayouts::XRGB;

// How each image format reaches the reader; formats not listed are converted.
constexpr ExpectedRead readTable[] = {
    {QImage::Format_Invalid, ImageReadPath::Refused, None, 0, 0},
    {QImage::Format_Alpha8, ImageReadPath::Refused, None, 0, 0},
    {QImage::Format_RGB32, ImageReadPath::InPlace, argb32, 4, 0},
    {QImage::Format_ARGB32, ImageReadPath::InPlace, argb32, 4, 0},
    {QImage::Format_ARGB32_Premultiplied, ImageReadPath::InPlace, argb32, 4, 0},
    {QImage::Format_RGB888, ImageReadPath::InPlace, ZXing::ImageFormat::RGB, 3, 0},
    {QImage::Format_RGBX8888, ImageReadPath::InPlace, ReaderLayouts::RGBX, 4, 0},
    {QImage::Format_RGBA8888, ImageReadPath::InPlace, ReaderLayouts::RGBX, 4, 0},
    {QImage::Format_RGBA8888_Premultiplied, ImageReadPath::InPlace, ReaderLayouts::RGBX, 4, 0},
    {QImage::Format_Grayscale8, ImageReadPath::InPlace, ZXing::ImageFormat::Lum, 1, 0},
    {QImage::Format_Grayscale16, ImageReadPath::InPlace, ZXing::ImageFormat::Lum, 2, highByte},
    {QImage::Format_BGR888, ImageReadPath::InPlace, ZXing::ImageFormat::BGR, 3, 0},
};

// Looks a format up in the table. Invalid and Alpha8 need rows of their own, as a format without
// one is expected to be converted, not refused.
ExpectedRead expectedRead(QImage::Format format)
{
    for (const ExpectedRead &row : readTable) {
        if (row.format == format)
            return row;
    }
    // The empty layout is an expectation too: readPathOfEveryFormat compares it with what
    // inPlaceLayout gives for a converted format.
    return {format, ImageReadPath::Converted, None, 0, 0};
}

const QString qrText = QStringLiteral("reader views");

} // namespace

class tst_BarcodeReader : public QObject
{
    Q_OBJECT

private slots:
    void readPathOfEveryFormat_data();
    void readPathOfEveryFormat();
    void inPlaceViewCoversTheImage_data();
    void inPlaceViewCoversTheImage();
    void rowStrideFallsBackToPackedRows();
    void grayscaleOfRowsAtAnyAddress_data();
    void grayscaleOfRowsAtAnyAddress();
    void viewByteSpan_data();
    void viewByteSpan();
    void decodeHintsSetEveryReaderSetting_data();
    void decodeHintsSetEveryReaderSetting();
    void readBarcodeAlsoTriesTheInvertedImage_data();
    void readBarcodeAlsoTriesTheInvertedImage();
    void readBarcodeOfAnEmptyView();
    void readBarcodeFromImageGivesTheReadersResult();
};

void tst_BarcodeReader::readPathOfEveryFormat_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<ImageReadPath>("path");
    QTest::addColumn<ZXing::ImageFormat>("layout");
    QTest::addColumn<int>("pixelStride");
    QTest::addColumn<int>("firstByteOffset");

    // Runs over the whole list of formats and not over the table, so a format added to the list is
    // tested at once and expected to be converted until it gets a row.
    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        const ExpectedRead read = expectedRead(named.format);
        QTest::newRow(named.name) << named.format << read.path << read.layout << read.pixelStride
                                  << read.firstByteOffset;
    }
}

void tst_BarcodeReader::readPathOfEveryFormat()
{
    QFETCH(QImage::Format, format);
    QFETCH(ImageReadPath, path);
    QFETCH(ZXing::ImageFormat, layout);
    QFETCH(int, pixelStride);
    QFETCH(int, firstByteOffset);

    QCOMPARE(imageReadPath(format), path);
    // Asked for refused and converted formats as well, so inPlaceLayout has to accept any format
    // in the list and answer with an empty layout.
    const ReaderLayout inPlace = inPlaceLayout(format);
    QCOMPARE(inPlace.format, layout);
    QCOMPARE(inPlace.pixelStride, pixelStride);
    QCOMPARE(inPlace.firstByteOffset, firstByteOffset);
}

void tst_BarcodeReader::inPlaceViewCoversTheImage_data()
{
    QTest::addColumn<QImage::Format>("format");

    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        // Only formats viewed in place have a layout to build a view from; the others would give a
        // pixel stride of 0.
        if (expectedRead(named.format).path == ImageReadPath::InPlace)
            QTest::newRow(named.name) << named.format;
    }
}

// The view starts on the image's own bytes and ends inside them.
void tst_BarcodeReader::inPlaceViewCoversTheImage()
{
    QFETCH(QImage::Format, format);

    const QImage image = ZebrantTest::qrCodePicture(qrText).image.convertToFormat(format);
    const ReaderLayout layout = inPlaceLayout(format);
    const ZXing::ImageView view =
        makeReaderView(image.constBits(), image.width(), image.height(), layout, image.bytesPerLine());
    // For Grayscale16 on little-endian the view starts one byte into the image; for the other
    // formats it starts on the first byte.
    QCOMPARE(view.data(0, 0), image.constBits() + layout.firstByteOffset);
    QCOMPARE(view.width(), image.width());
    QCOMPARE(view.height(), image.height());
    QCOMPARE(qsizetype(view.rowStride()), image.bytesPerLine());
    QCOMPARE(view.pixStride(), layout.pixelStride);
    // The span counts from the view's first byte, so the offset has to be added. Little-endian
    // Grayscale16 comes out exact: a row of 10 pixels spans 9 * 2 + 1 = 19 bytes, and with the
    // offset of 1 that is the full 20.
    QVERIFY(layout.firstByteOffset + Zebrant::viewByteSpan(view) <= image.sizeInBytes());
}

void tst_BarcodeReader::rowStrideFallsBackToPackedRows()
{
    const uchar pixels[12] = {};
    // A row stride of 0 asks for rows without padding: 2 pixels of 3 bytes give 6, and two such
    // rows fill the 12 bytes of the buffer.
    const ZXing::ImageView view = makeReaderView(pixels, 2, 2, {ZXing::ImageFormat::RGB, 3, 0}, 0);
    QCOMPARE(view.rowStride(), 6);
    QCOMPARE(view.pixStride(), 3);
}

void tst_BarcodeReader::grayscaleOfRowsAtAnyAddress_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<int>("padding");

    for (const ZebrantTest::NamedImageFormat &named : ZebrantTest::allImageFormats) {
        // Formats viewed in place never go through the grey copy in the reader, so they are left
        // out here.
        if (expectedRead(named.format).path != ImageReadPath::Converted)
            continue;
        QTest::addRow("%s, odd start, odd rows", named.name) << named.format << 1 << 1;
        QTest::addRow("%s, start at 2, rows of 4n + 2", named.name) << named.format << 2 << 2;
        QTest::addRow("%s, start at 4, rows of 8n + 4", named.name) << named.format << 4 << 4;
        QTest::addRow("%s, aligned start, odd rows", named.name) << named.format << 0 << 3;
    }
}

// A caller's buffer may start at any address and its rows at any length:
// the grey copy is that of the same pixels in an image of Qt's own, with
// nothing read out of place (wide loads at such addresses fault on 32-bit ARM).
void tst_BarcodeReader::grayscaleOfRowsAtAnyAddress()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, firstByte);
    QFETCH(int, padding);

    const QImage picture = ZebrantTest::qrCodePicture(qrText, 3, 12).image.convertToFormat(format);
    QVERIFY(!picture.isNull());
    // Rounded up to whole bytes for formats with less than 8 bits per pixel: a 1-bit row of 87
    // pixels takes (87 + 7) / 8 = 11 bytes.
    const qsizetype rowBytes = (qsizetype(picture.width()) * picture.depth() + 7) / 8;
    const qsizetype bytesPerLine = rowBytes + padding;
    // Over-sized so that the first byte can sit at any offset from an address
    // aligned for every type.
    std::vector<std::max_align_t> storage(size_t(bytesPerLine * picture.height() + firstByte)
                                          / sizeof(std::max_align_t) + 1);
    // The vector's memory is aligned for every type, so firstByte alone sets the misalignment of
    // the first row, and the padding shifts the rows after it.
    uchar *first = reinterpret_cast<uchar *>(storage.data()) + firstByte;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(first + y * bytesPerLine, picture.constScanLine(y), size_t(rowBytes));
    // This constructor wraps the buffer without copying it, so the storage has to outlive the
    // image. The colour table is not part of the pixel bytes and has to be carried over, or
    // indexed pixels would lose their colours.
    QImage image(first, picture.width(), picture.height(), bytesPerLine, format);
    image.setColorTable(picture.colorTable());
    // Makes sure the image still uses the misaligned buffer. Had it detached into memory of Qt's
    // own, the checks below would pass without reading a single odd address.
    QCOMPARE(image.constBits(), first);

    const QImage grey = readerGrayscale(image);
    QCOMPARE(grey.format(), QImage::Format_Grayscale8);
    QCOMPARE(grey, readerGrayscale(picture));
    QCOMPARE(QString::fromStdString(contentText(readBarcodeFromImage(image, Format::QRCode))), qrText);
}

// The span runs from the first byte to the last one the reader may touch: (height - 1) * row
// stride + (width - 1) * pixel stride + the bytes read per pixel. Packed luminance of 10 by 3
// gives 2 * 10 + 9 + 1 = 30.
void tst_BarcodeReader::viewByteSpan_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<ZXing::ImageFormat>("layout");
    QTest::addColumn<int>("rowStride");
    QTest::addColumn<int>("pixelStride");
    QTest::addColumn<qsizetype>("span");

    QTest::newRow("packed luminance") << 10 << 3 << ZXing::ImageFormat::Lum << 10 << 1 << qsizetype(30);
    QTest::newRow("padding after the last row is not needed")
        << 10 << 3 << ZXing::ImageFormat::Lum << 16 << 1 << qsizetype(2 * 16 + 10);
    QTest::newRow("colour pixels end with their last byte")
        << 4 << 2 << ReaderLayouts::BGRX << 16 << 4 << qsizetype(16 + 16);
    // Only one byte of the last sample counts, hence 15 and not 16: 8 for the first row, 3 * 2 to
    // reach the last pixel, and 1.
    QTest::newRow("high bytes of 16-bit samples")
        << 4 << 2 << ZXing::ImageFormat::Lum << 8 << 2 << qsizetype(8 + 3 * 2 + 1);
    // Without pixels the formula would still count four row strides and a negative width, so an
    // empty view has to be handled apart.
    QTest::newRow("no pixels") << 0 << 5 << ZXing::ImageFormat::Lum << 0 << 1 << qsizetype(0);
}

void tst_BarcodeReader::viewByteSpan()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(ZXing::ImageFormat, layout);
    QFETCH(int, rowStride);
    QFETCH(int, pixelStride);
    QFETCH(qsizetype, span);

    // A single byte stands behind views of up to 42 bytes, so the span has to come from the sizes
    // and strides without reading pixels.
    const uchar byte = 0;
    QCOMPARE(Zebrant::viewByteSpan(makeImageView(&byte, width, height, layout, rowStride, pixelStride)), span);
}

void tst_BarcodeReader::decodeHintsSetEveryReaderSetting_data()
{
    QTest::addColumn<Format::BarcodeFormats>("formats");

    QTest::newRow("every format") << Format::BarcodeFormats();
    QTest::newRow("QR Code and EAN-13") << (Format::QRCode | Format::EAN13);
}

void tst_BarcodeReader::decodeHintsSetEveryReaderSetting()
{
    QFETCH(Format::BarcodeFormats, formats);

    // An empty set of formats stands for every format, and has to match what formatsToZXing makes
    // of it.
    const ReaderOptions hints = makeDecodeHints(formats);
    QVERIFY(hints.formats() == formatsToZXing(formats));
    QVERIFY(hints.tryHarder());
    QVERIFY(hints.tryRotate());
    QVERIFY(hints.tryDownscale());
    QVERIFY(!hints.isPure());
    QVERIFY(!hints.tryCode39ExtendedMode());
#if ZXING_VERSION_MAJOR >= 2
    // Check digits are never validated and Codabar's start and stop
    // characters are taken off the content (tst_ScanResult), not by a hint.
    QVERIFY(hints.tryInvert());
    QVERIFY(hints.textMode() == ZXing::TextMode::HRI);
#else
    QVERIFY(!hints.validateCode39CheckSum());
    QVERIFY(!hints.validateITFCheckSum());
    QVERIFY(!hints.returnCodabarStartEnd());
#endif
    QVERIFY(!hints.returnErrors());
    // Exact values, so that a different default in another release of the reader fails here
    // instead of quietly changing what is found. The casts are needed because QCOMPARE wants both
    // sides to have the same type.
    QCOMPARE(int(hints.downscaleFactor()), 3);
    QCOMPARE(int(hints.downscaleThreshold()), 500);
    QCOMPARE(int(hints.minLineCount()), 2);
    QCOMPARE(int(hints.maxNumberOfSymbols()), 255);
    QVERIFY(hints.eanAddOnSymbol() == ZXing::EanAddOnSymbol::Ignore);
    QVERIFY(hints.binarizer() == ZXing::Binarizer::LocalAverage);
    QVERIFY(readerGuessesCharacterSet(hints));
}

void tst_BarcodeReader::readBarcodeAlsoTriesTheInvertedImage_data()
{
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("luminance") << QImage::Format_Grayscale8;
    QTest::newRow("high bytes of 16-bit samples") << QImage::Format_Grayscale16;
    QTest::newRow("native 32-bit colour") << QImage::Format_ARGB32;
    QTest::newRow("RGB bytes") << QImage::Format_RGB888;
    QTest::newRow("BGR bytes") << QImage::Format_BGR888;
    QTest::newRow("RGBX bytes") << QImage::Format_RGBX8888;
}

// zxing-cpp 1.4 finds no light-on-dark symbol on its own; readBarcode tries
// the inverted image there, as later releases do themselves.
void tst_BarcodeReader::readBarcodeAlsoTriesTheInvertedImage()
{
    QFETCH(QImage::Format, format);

    const ZebrantTest::SymbolPicture picture = ZebrantTest::qrCodePicture(qrText);
    QImage dark = picture.image.convertToFormat(format);
    // Inverts the colours and leaves alpha alone. It comes after the conversion, so the inverted
    // pixels lie in the very format under test.
    dark.invertPixels();
    const ReaderLayout layout = inPlaceLayout(format);
    const ZXing::ImageView view =
        makeReaderView(dark.constBits(), dark.width(), dark.height(), layout, dark.bytesPerLine());
    const ReaderOptions hints = makeDecodeHints(Format::NoFormat);
    const ReaderResult result = readBarcode(view, hints);
    QVERIFY(result.isValid());
    QCOMPARE(QString::fromStdString(result.text()), qrText);
    // The layout is given as RGB32 and not taken from the image, so this relies on qrCodePicture
    // drawing in a 32-bit RGB format.
    const ReaderResult upright = readBarcode(
        makeReaderView(picture.image.constBits(), picture.image.width(), picture.image.height(),
                       inPlaceLayout(QImage::Format_RGB32), picture.image.bytesPerLine()),
        hints);
    // Inverting must not move the symbol: all corners have to agree exactly with those of the
    // upright read.
    QVERIFY(result.position() == upright.position());
}

void tst_BarcodeReader::readBarcodeOfAnEmptyView()
{
    const uchar byte = 0;
    const ReaderOptions hints = makeDecodeHints(Format::NoFormat);
    // Three views without a symbol: no pixels at all, a pixel of unknown layout, and a single
    // black pixel. Each has to come back as an invalid result.
    QVERIFY(!readBarcode(makeImageView(&byte, 0, 0, ZXing::ImageFormat::Lum), hints).isValid());
    QVERIFY(!readBarcode(makeImageView(&byte, 1, 1, ZXing::ImageFormat::None), hints).isValid());
    QVERIFY(!readBarcode(makeImageView(&byte, 1, 1, ZXing::ImageFormat::Lum), hints).isValid());
}

void tst_BarcodeReader::readBarcodeFromImageGivesTheReadersResult()
{
    // Indexed8 has no row in the table, so this read takes the path through the grey copy, while
    // the tests above build their views in place.
    const QImage image = ZebrantTest::qrCodePicture(qrText).image.convertToFormat(QImage::Format_Indexed8);
    const ReaderResult result = readBarcodeFromImage(image, Format::QRCode);
    QVERIFY(result.isValid());
    QVERIFY(result.format() == ZXing::BarcodeFormat::QRCode);
    QCOMPARE(QString::fromStdString(result.text()), qrText);
    // A readable symbol of a format that was not asked for gives no result, and neither does a
    // null image, whose format is Invalid and therefore refused.
    QVERIFY(!readBarcodeFromImage(image, Format::DataMatrix).isValid());
    QVERIFY(!readBarcodeFromImage(QImage(), Format::NoFormat).isValid());
}

QTEST_APPLESS_MAIN(tst_BarcodeReader)
#include "tst_barcodereader.moc"
