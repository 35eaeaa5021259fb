/*
 * Checks that the barcodes drawn by the QML gallery can be read back from its pictures.
 * initTestCase runs the gallery example and the zebrant tool, as far as the build defines their
 * paths, and keeps each picture in memory under a source name. The data function, which Qt Test
 * calls after that, makes a row for each combination of kept picture and entry of the symbol
 * table. Each row then cuts the picture into symbol areas, reads them one by one with the reader
 * restricted to a single format, and compares the texts found.
 */
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <vector>

namespace {

// The defaults describe a process that never ran; status means something only when finished is
// true.
struct Run
{
    bool finished = false;
    int status = -1;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    // start() does not report failure itself: a program that cannot be started, or runs longer
    // than two minutes, makes waitForFinished() return false. A crash does end the wait, so the
    // exit status is checked too.
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.err = process.readAllStandardError();
    return result;
}

struct Symbol
{
    const char *tag;
    Zebrant::BarcodeType type;
    ZXing::BarcodeFormat format;
    const char *generator;
};

// Pairs the type Zebrant draws with the format the reader is restricted to. The generator name
// serves the skip message alone.
constexpr Symbol symbols[] = {
    {"QRCode", Zebrant::QRCode, ZXing::BarcodeFormat::QRCode, "QRCodeBarcode"},
    {"DataMatrix", Zebrant::DataMatrix, ZXing::BarcodeFormat::DataMatrix, "DataMatrixBarcode"},
    {"Aztec", Zebrant::Aztec, ZXing::BarcodeFormat::Aztec, "AztecBarcode"},
    {"Code39", Zebrant::Code39, ZXing::BarcodeFormat::Code39, "Code39Barcode"},
    {"Code93", Zebrant::Code93, ZXing::BarcodeFormat::Code93, "Code93Barcode"},
    {"Code128", Zebrant::Code128, ZXing::BarcodeFormat::Code128, "Code128Barcode"},
    {"PDF417", Zebrant::PDF417, ZXing::BarcodeFormat::PDF417, "Pdf417Barcode"},
    {"EAN13", Zebrant::EAN13, ZXing::BarcodeFormat::EAN13, "ZXingOneDBarcode<EAN13>"},
    {"ITF", Zebrant::ITF, ZXing::BarcodeFormat::ITF, "ItfBarcode"},
    {"Codabar", Zebrant::Codabar, ZXing::BarcodeFormat::Codabar, "ZXingOneDBarcode<Codabar>"},
};

// What the reader returns for the gallery's initial text; EAN-13 adds its check digit.
QString expectedText(Zebrant::BarcodeType type)
{
    // Worked out for 400638133393: the digits in odd places add up to 20, those in even places to
    // 23, and 20 + 3 * 23 = 89 needs 1 to reach the next multiple of ten.
    return type == Zebrant::EAN13 ? QStringLiteral("4006381333931") : QStringLiteral("400638133393");
}

// The symbols in a gallery picture: the bounding boxes of connected areas of
// pure black and white pixels, the gallery's default colours, which nothing
// else in it uses in quantity. Several zxing-cpp detectors look for a symbol
// near the middle of the picture, so each symbol is read on its own.
QList<QRect> symbolAreas(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    auto isSymbolPixel = [&image](int x, int y) {
        // The mask drops the alpha byte, which would otherwise keep black from comparing equal to
        // 0.
        const QRgb rgb = image.pixel(x, y) & 0xffffff;
        return rgb == 0x000000 || rgb == 0xffffff;
    };
    QList<QRect> areas;
    std::vector<bool> seen(size_t(width) * size_t(height), false);
    // A stack of its own replaces recursion, which could go as deep as an area has pixels.
    std::vector<QPoint> pending;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (seen[size_t(y) * width + x] || !isSymbolPixel(x, y))
                continue;
            QRect area(x, y, 1, 1);
            pending.push_back(QPoint(x, y));
            seen[size_t(y) * width + x] = true;
            while (!pending.empty()) {
                const QPoint p = pending.back();
                pending.pop_back();
                area |= QRect(p, QSize(1, 1));
                // Neighbours are taken along rows and columns only; pixels that touch just at a
                // corner do not join two areas.
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = p + step;
                    // This has to come before the index is formed: at x = -1 it would otherwise
                    // point to the last pixel of the row above.
                    if (next.x() < 0 || next.y() < 0 || next.x() >= width || next.y() >= height)
                        continue;
                    const size_t index = size_t(next.y()) * width + next.x();
                    if (!seen[index] && isSymbolPixel(next.x(), next.y())) {
                        // Marked when pushed, not when popped, so that a pixel with several
                        // neighbours in the area enters the stack once.
                        seen[index] = true;
                        pending.push_back(next);
                    }
                }
            }
            // Drops specks such as parts of letters: an area 200 wide but 6 high goes as well,
            // since both sides must reach 10.
            if (area.width() >= 10 && area.height() >= 10)
                areas.append(area);
        }
    }
    return areas;
}

QStringList decodeEach(const QImage &picture, ZXing::BarcodeFormat format)
{
    QStringList texts;
    for (const QRect &area : symbolAreas(picture)) {
        const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(picture.copy(area)), format);
        // Areas without a readable symbol of this format are passed over, but equal texts are
        // kept, so a symbol found twice shows up twice.
        if (decoded.valid)
            texts.append(decoded.text);
    }
    return texts;
}

} // namespace

// The gallery shows every symbology with the text of its field. The example
// started with --screenshot draws once offscreen, saves the window and quits;
// zebrant demo draws the same document into gallery-qml.png.
class tst_QmlGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenshotDecodes_data();
    void screenshotDecodes();

private:
    QTemporaryDir m_dir;
    // Keyed by "example" and "demo"; a key is absent when the build does not define the path of
    // its program.
    QHash<QString, QImage> m_screenshots;
};

void tst_QmlGallery::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef ZEBRANT_GALLERY_PATH
    {
        const QString path = m_dir.filePath(QStringLiteral("example.png"));
        const Run gallery = run(QStringLiteral(ZEBRANT_GALLERY_PATH), {QStringLiteral("--screenshot"), path});
        QVERIFY2(gallery.finished, gallery.err.constData());
        QCOMPARE(gallery.status, 0);
        QImage screenshot;
        QVERIFY(screenshot.load(path));
        QCOMPARE(screenshot.size(), QSize(1280, 1000));
        m_screenshots.insert(QStringLiteral("example"), screenshot);
    }
#endif
#ifdef ZEBRANT_TOOL_PATH
    {
        const QString dir = m_dir.filePath(QStringLiteral("demo-out"));
        const Run demo = run(QStringLiteral(ZEBRANT_TOOL_PATH), {QStringLiteral("demo"), dir});
        QVERIFY2(demo.finished, demo.err.constData());
        QVERIFY2(demo.status == 0, demo.err.constData());
        QImage screenshot;
        QVERIFY(screenshot.load(dir + QLatin1String("/gallery-qml.png")));
        m_screenshots.insert(QStringLiteral("demo"), screenshot);
    }
#endif
}

void tst_QmlGallery::screenshotDecodes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("generator");
    for (const QString &source : {QStringLiteral("example"), QStringLiteral("demo")}) {
        if (!m_screenshots.contains(source))
            continue;
        for (const Symbol &symbol : symbols) {
            // The enumerations travel as int, matching the columns declared above, and are cast
            // back in the test.
            QTest::addRow("%s %s", qPrintable(source), symbol.tag)
                << source << int(symbol.type) << int(symbol.format) << expectedText(symbol.type)
                << QString::fromLatin1(symbol.generator);
        }
    }
}

void tst_QmlGallery::screenshotDecodes()
{
    QFETCH(QString, source);
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(QString, decoded);
    QFETCH(QString, generator);
    if (!Zebrant::Barcode::create(Zebrant::BarcodeType(type)))
        QSKIP(qPrintable(QStringLiteral("no %1 generator in this build").arg(generator)));
    // Restricted to one symbology, the reader finds exactly that one among the eight.
    const QStringList texts = decodeEach(m_screenshots.value(source), ZXing::BarcodeFormat(format));
    QCOMPARE(texts, QStringList{decoded});
}

QTEST_MAIN(tst_QmlGallery)
#include "tst_qmlgallery.moc"
