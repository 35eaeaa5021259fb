// Linear and stacked symbols at any angle: found by a still scan and by the
// video scanner's rotation of reads, and outlined on the corners of their bars.

#include "symbolpictures.h"

#include "reader/barcodereader.h"
#include "scanresult_p.h"
#include "still/tiltedsymbol.h"
#include "video/videoscannerrotation.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <ZXing/ReadBarcode.h>

#include <cmath>

using namespace Zebrant;
using namespace ZebrantTest;

namespace {

// A view of a Format_Grayscale8 picture.
ZXing::ImageView viewOf(const QImage &grey)
{
    return makeImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         int(grey.bytesPerLine()));
}

struct TiltedSymbol
{
    ZXing::BarcodeFormat format;
    const char *name;
    const wchar_t *content;
    int barHeight; // for the one-row symbols
};

constexpr TiltedSymbol tiltedSymbols[] = {
    {ZXing::BarcodeFormat::Code128, "Code 128", L"ZEBRANT-128", 150},
    {ZXing::BarcodeFormat::EAN13, "EAN-13", L"4006381333931", 150},
    {ZXing::BarcodeFormat::Code39, "Code 39", L"ZEBRANT39", 150},
    {ZXing::BarcodeFormat::ITF, "ITF-14", L"10012345678902", 150},
    {ZXing::BarcodeFormat::PDF417, "PDF417", L"Zebrant PDF417 at a slant", 0},
};

constexpr int tiltedAngles[] = {0, 7, 15, 22, 30, 45, 60, 90, 120, 150, 180, 225, 270, 330};

constexpr int moduleSize = 6;

struct TurnedPicture
{
    QImage image;
    QPolygonF corners; // of the symbol's modules, quiet zone excluded
};

// The symbol turned clockwise by degrees, smoothly, on a light ground, and
// where its corners went.
TurnedPicture turnedSymbol(const TiltedSymbol &symbol, int degrees)
{
    const SymbolPicture upright = drawModules(writeModules(symbol.format, symbol.content), moduleSize, 12 * moduleSize,
                                              Qt::black, Qt::white, symbol.barHeight);
    QTransform turn;
    turn.rotate(degrees);
    const QTransform onPicture = QImage::trueMatrix(turn, upright.image.width(), upright.image.height());
    const QImage turned = upright.image.transformed(turn, Qt::SmoothTransformation);
    TurnedPicture picture;
    picture.image = QImage(turned.size(), QImage::Format_RGB32);
    picture.image.fill(Qt::white);
    QPainter painter(&picture.image);
    painter.drawImage(0, 0, turned);
    painter.end();
    picture.corners = onPicture.map(QPolygonF(QRectF(upright.symbolRect.topLeft(), upright.symbolRect.size())));
    picture.corners.removeLast(); // the closing point
    return picture;
}

QString textOf(const TiltedSymbol &symbol)
{
    return QString::fromWCharArray(symbol.content);
}

// Each corner of the outline lies within tolerance of a different corner of the symbol.
QString cornersMismatch(const QPolygon &outline, const QPolygonF &corners, double tolerance)
{
    if (outline.size() != 4)
        return QStringLiteral("outline of %1 points").arg(outline.size());
    QList<bool> matched(corners.size(), false);
    for (const QPoint &point : outline) {
        int nearest = -1;
        double nearestDistance = 1e300;
        for (int i = 0; i < corners.size(); ++i) {
            const double distance = QLineF(QPointF(point), corners[i]).length();
            if (!matched[i] && distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        if (nearest < 0 || nearestDistance > tolerance)
            return QStringLiteral("corner %1,%2 is %3 pixels from the nearest symbol corner")
                .arg(point.x())
                .arg(point.y())
                .arg(nearestDistance, 0, 'f', 1);
        matched[nearest] = true;
    }
    return {};
}

// Two modules: the outline follows the bars, whose ends blur in the turn.
constexpr double cornerTolerance = 2.5 * moduleSize;
// The reader places a stacked symbol's corners on its rows' indicators, to
// within a row of three modules.
constexpr double stackedCornerTolerance = 3.5 * moduleSize;

double toleranceFor(const TiltedSymbol &symbol)
{
    return symbol.barHeight > 0 ? cornerTolerance : stackedCornerTolerance;
}

void addTiltedRows()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<int>("angle");
    for (int symbol = 0; symbol < int(std::size(tiltedSymbols)); ++symbol) {
        for (const int angle : tiltedAngles)
            QTest::addRow("%s at %d", tiltedSymbols[symbol].name, angle) << symbol << angle;
    }
}

} // namespace

class tst_TiltedSymbols : public QObject
{
    Q_OBJECT

private slots:
    void stillScanFindsAndOutlines_data() { addTiltedRows(); }
    void stillScanFindsAndOutlines();
    void videoFindsWithinAFewFrames_data() { addTiltedRows(); }
    void videoFindsWithinAFewFrames();
    void barredRegionLiesAlongTheSymbol_data();
    void barredRegionLiesAlongTheSymbol();
    void noBarredRegionWithoutBars_data();
    void noBarredRegionWithoutBars();
    void largePlaceIsTurnedAtASmallerScale_data();
    void largePlaceIsTurnedAtASmallerScale();
    void stripesAtASlantHoldNoCode();
    void slantedItfIsReadWhole_data();
    void slantedItfIsReadWhole();
};

void tst_TiltedSymbols::stillScanFindsAndOutlines()
{
    QFETCH(int, symbol);
    QFETCH(int, angle);
    const TiltedSymbol &tilted = tiltedSymbols[symbol];
    const TurnedPicture picture = turnedSymbol(tilted, angle);

    const ScanResult result = ImageScanner::scan(picture.image);
    QCOMPARE(result.text(), textOf(tilted));
    const QString mismatch = cornersMismatch(result.outline(), picture.corners, toleranceFor(tilted));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    const QList<ScanResult> all = ImageScanner::scanAll(picture.image);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.front().text(), textOf(tilted));
}

// A frame that shows the tilted symbol, again and again, as a camera held
// still would: the rotation of reads finds it within a few frames, and
// outlines it as a still scan does. Counted are the turns of the rotation,
// which a machine's speed does not change: either every frame may take a
// second chance, or the share is the default one and the rotation fresh,
// whose first frame without a code is read for bars at a slant.
void tst_TiltedSymbols::videoFindsWithinAFewFrames()
{
    QFETCH(int, symbol);
    QFETCH(int, angle);
    const TiltedSymbol &tilted = tiltedSymbols[symbol];
    const TurnedPicture picture = turnedSymbol(tilted, angle);
    const QImage frame = picture.image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view = viewOf(frame);
    ReaderOptions hints = makeDecodeHints(Format::NoFormat);
    hints.setMaxNumberOfSymbols(1);
    const struct
    {
        double share;
        int fewFrames;
    } budgets[] = {{1.0, 2}, {VideoScannerRotation::defaultExtraReadShare, 1}};
    for (const auto &budget : budgets) {
        VideoScannerRotation rotation;
        rotation.setExtraReadShare(budget.share);
        int frames = 0;
        ReaderResults found;
        while (found.empty() && frames < budget.fewFrames) {
            found = rotation.read(view, hints);
            ++frames;
        }
        QVERIFY2(!found.empty(),
                 qPrintable(QStringLiteral("nothing in %1 frames at a share of %2").arg(frames).arg(budget.share)));
        const QList<ScanResult> results = ScanResultPrivate::fromZXingResults(found, view, QTransform());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.front().text(), textOf(tilted));
        const QString mismatch = cornersMismatch(results.front().outline(), picture.corners, toleranceFor(tilted));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
}

void tst_TiltedSymbols::barredRegionLiesAlongTheSymbol_data()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<int>("angle");
    for (const int angle : {15, 30, 45, 120, 330})
        QTest::addRow("Code 128 at %d", angle) << 0 << angle;
    QTest::addRow("PDF417 at 22") << 4 << 22;
}

// Found where the symbol lies, across its bars within a degree or two.
void tst_TiltedSymbols::barredRegionLiesAlongTheSymbol()
{
    QFETCH(int, symbol);
    QFETCH(int, angle);
    const TurnedPicture picture = turnedSymbol(tiltedSymbols[symbol], angle);
    const QImage grey = picture.image.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<BarredRegion> regions = tiltedBarredRegions(viewOf(grey), 3);
    QVERIFY(!regions.empty());
    const BarredRegion &region = regions.front();
    const QPointF centre = picture.corners.boundingRect().center();
    QVERIFY2(QLineF(centre, QPointF(region.centre.x, region.centre.y)).length() < 4 * moduleSize,
             qPrintable(QStringLiteral("%1,%2").arg(region.centre.x).arg(region.centre.y)));
    // Directions of bars are the same half a turn apart.
    const double found = std::atan2(region.across.y, region.across.x) * 180 / M_PI;
    const double off = std::fmod(std::abs(found - angle) + 720, 180.0);
    QVERIFY2(qMin(off, 180 - off) < 2, qPrintable(QString::number(found)));
}

void tst_TiltedSymbols::noBarredRegionWithoutBars_data()
{
    QTest::addColumn<QImage>("picture");
    QImage blank(640, 480, QImage::Format_Grayscale8);
    blank.fill(200);
    QTest::newRow("blank") << blank;

    QImage noise(640, 480, QImage::Format_Grayscale8);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y) {
        uchar *row = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x)
            row[x] = uchar(random.bounded(256));
    }
    QTest::newRow("noise") << noise;

    // Bars, but upright: the reader's own rows read those.
    QImage upright(640, 480, QImage::Format_Grayscale8);
    for (int y = 0; y < upright.height(); ++y) {
        uchar *row = upright.scanLine(y);
        for (int x = 0; x < upright.width(); ++x)
            row[x] = (x / 6) % 3 ? 255 : 0;
    }
    QTest::newRow("upright bars") << upright;

    QImage tiny(20, 20, QImage::Format_Grayscale8);
    tiny.fill(0);
    QTest::newRow("smaller than a patch") << tiny;
}

void tst_TiltedSymbols::noBarredRegionWithoutBars()
{
    QFETCH(QImage, picture);
    QVERIFY(tiltedBarredRegions(viewOf(picture), 3).empty());
}

void tst_TiltedSymbols::largePlaceIsTurnedAtASmallerScale_data()
{
    QTest::addColumn<int>("shrink");
    QTest::newRow("full size") << 1;
    QTest::newRow("a quarter of the pixels") << 4;
    QTest::newRow("a sixth of the pixels") << 6;
}

// A place larger than the pixels it may be turned into is sampled from a
// copy of the view scaled down to them: its bars stay readable, and the
// copy's points still lead back to the symbol.
void tst_TiltedSymbols::largePlaceIsTurnedAtASmallerScale()
{
    QFETCH(int, shrink);
    const TurnedPicture picture = turnedSymbol(tiltedSymbols[0], 30);
    const QImage grey = picture.image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view = viewOf(grey);
    const std::vector<BarredRegion> regions = tiltedBarredRegions(view, 1);
    QCOMPARE(regions.size(), size_t(1));
    const UprightCopy full = uprightCopy(view, regions.front(), qint64(1) << 40);
    const qint64 fullPixels = qint64(full.picture.width) * full.picture.height;
    const UprightCopy upright = uprightCopy(view, regions.front(), fullPixels / shrink);
    QVERIFY(qint64(upright.picture.width) * upright.picture.height <= fullPixels / shrink);
    ReaderOptions hints = makeDecodeHints(Format::Code128);
    const ReaderResult found = ZXing::ReadBarcode(upright.picture.view(), hints);
    QVERIFY(found.isValid());
    QCOMPARE(QString::fromStdString(found.text()), textOf(tiltedSymbols[0]));
    // The middle of the copy shows the middle of the symbol.
    const ZXing::PointF middle =
        upright.toView(ZXing::PointF(upright.picture.width / 2.0, upright.picture.height / 2.0));
    const QPointF centre = picture.corners.boundingRect().center();
    QVERIFY(QLineF(centre, QPointF(middle.x, middle.y)).length() < 4 * moduleSize);
}

// Stripes at a slant over the whole picture are one large place of bars: it
// is read, at a bounded size, and holds nothing.
void tst_TiltedSymbols::stripesAtASlantHoldNoCode()
{
    QImage stripes(1600, 1200, QImage::Format_Grayscale8);
    for (int y = 0; y < stripes.height(); ++y) {
        uchar *row = stripes.scanLine(y);
        for (int x = 0; x < stripes.width(); ++x)
            row[x] = (int(x * 0.866 + y * 0.5) / 8) % 2 ? 255 : 0;
    }
    QVERIFY(!tiltedBarredRegions(viewOf(stripes), 3).empty());
    QVERIFY(!ImageScanner::scan(stripes).hasContent());
    QVERIFY(ImageScanner::scanAll(stripes).isEmpty());
}

void tst_TiltedSymbols::slantedItfIsReadWhole_data()
{
    QTest::addColumn<int>("angle");
    for (const int angle : {-21, -17, 19, 27, 38, 48, 101, 110, 112, 156})
        QTest::addRow("%d degrees", angle) << angle;
}

// A row of the picture that crosses a slanted ITF symbol through its long
// side reads a shorter ITF symbol, valid on its own: the symbol is read
// upright too, and the part gives way to the whole.
void tst_TiltedSymbols::slantedItfIsReadWhole()
{
    QFETCH(int, angle);
    const TiltedSymbol itf{ZXing::BarcodeFormat::ITF, "ITF-14", L"10012345678902", 120};
    const SymbolPicture upright =
        drawModules(writeModules(itf.format, itf.content), 4, 40, Qt::black, Qt::white, itf.barHeight);
    QImage turned = upright.image.convertToFormat(QImage::Format_ARGB32)
                        .transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    QImage picture(turned.size() + QSize(200, 200), QImage::Format_RGB32);
    picture.fill(QColor(120, 120, 120));
    QPainter painter(&picture);
    painter.drawImage(100, 100, turned);
    painter.end();
    // A little blur, as a camera gives.
    picture = picture.scaled(picture.size() * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QCOMPARE(ImageScanner::scan(picture).text(), textOf(itf));
    const QList<ScanResult> all = ImageScanner::scanAll(picture);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.front().text(), textOf(itf));
}

QTEST_MAIN(tst_TiltedSymbols)
#include "tst_tiltedsymbols.moc"
