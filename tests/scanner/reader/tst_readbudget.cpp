// One read of a picture at a bounded cost: pictures that used to keep the
// reader busy for minutes are read within the budget (a stall shows as this
// test's CTest timeout), and what pictures hold is still found.

#include "reader/readbudget.h"
#include "symbolpictures.h"

#include <Zebrant/imagescanner.h>

#include <QtCore/QList>
#include <QtTest/QtTest>

#include <cstring>

using namespace Zebrant;

namespace {

// Alternating black and white rows (or columns), one pixel each: the Data
// Matrix detector of zxing-cpp 1.4 follows every edge across the picture.
QImage stripes(int width, int height, Qt::Orientation orientation)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // Each row is fetched through scanLine because QImage pads rows to a multiple of four
        // bytes: 65535 pixels take 65536 bytes, so one running pointer would drift.
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = ((orientation == Qt::Horizontal ? y : x) % 2) ? 0 : 255;
    }
    return picture;
}

// The symbol's picture copied onto a white grayscale ground of the given
// size, its top left corner at `at`; returns where its modules lie.
QRect place(QImage &ground, const ZebrantTest::SymbolPicture &symbol, QPoint at)
{
    // One byte per pixel lets whole rows be copied. The ground has to be Grayscale8 too and hold
    // the entire picture at this place, as the rows are not clipped.
    const QImage gray = symbol.image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y)
        std::memcpy(ground.scanLine(at.y() + y) + at.x(), gray.constScanLine(y), size_t(gray.width()));
    return symbol.symbolRect.translated(at);
}

QImage whiteGround(QSize size)
{
    // A new QImage has undefined pixels, so the fill is needed before anything is placed on it.
    QImage ground(size, QImage::Format_Grayscale8);
    ground.fill(255);
    return ground;
}

} // namespace

class tst_ReadBudget : public QObject
{
    Q_OBJECT

private slots:
    void scalesStayWithinTheBudget_data();
    void scalesStayWithinTheBudget();
    void stripedPicturesAreRead_data();
    void stripedPicturesAreRead();
    void symbolsInLargePicturesAreFound_data();
    void symbolsInLargePicturesAreFound();
};

// Three limits are probed. 16384x16384 has too many pixels (268 million), 100000x10 has few but
// too long a side. Data Matrix work grows with width * height * longer side: 4000x3000 costs 48
// billion and is read whole, 6000x4500 costs 162 billion and is not.
void tst_ReadBudget::scalesStayWithinTheBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("readWhole");
    QTest::addColumn<bool>("dataMatrixWhole");

    QTest::newRow("VGA") << QSize(640, 480) << true << true;
    QTest::newRow("photo 4000x3000") << QSize(4000, 3000) << true << true;
    QTest::newRow("photo 3000x4000") << QSize(3000, 4000) << true << true;
    QTest::newRow("photo 6000x4500") << QSize(6000, 4500) << true << false;
    QTest::newRow("wide 65535x512") << QSize(65535, 512) << true << false;
    QTest::newRow("tall 512x65535") << QSize(512, 65535) << true << false;
    QTest::newRow("large 16384x16384") << QSize(16384, 16384) << false << false;
    QTest::newRow("wider than the row scanner") << QSize(100000, 10) << false << false;
    QTest::newRow("one pixel") << QSize(1, 1) << true << true;
}

void tst_ReadBudget::scalesStayWithinTheBudget()
{
    QFETCH(QSize, size);
    QFETCH(bool, readWhole);
    QFETCH(bool, dataMatrixWhole);

    const double scale = readScale(size.width(), size.height());
    QCOMPARE(scale == 1.0, readWhole);
    QVERIFY(scale > 0.0 && scale <= 1.0);
    // Truncation could turn a thin side into 0, as 10 pixels at a scale of 0.05 would, so at least
    // one pixel is kept.
    const int width = qMax(1, int(size.width() * scale));
    const int height = qMax(1, int(size.height() * scale));
    QVERIFY(qint64(width) * height <= readPixelLimit);
    QVERIFY(qMax(width, height) <= readSideLimit);

    // Takes the size already reduced by readScale, so the two scales multiply for a picture that
    // exceeds both budgets.
    const double matrixScale = dataMatrixScale(width, height);
    // Where the picture is reduced first, the Data Matrix scale depends on the reduced size, so
    // the dataMatrixWhole column is not looked at in those rows.
    if (readWhole)
        QCOMPARE(matrixScale == 1.0, dataMatrixWhole);
    QVERIFY(matrixScale > 0.0 && matrixScale <= 1.0);
    // Held as double because the product of three sides outgrows an int: 65535 * 512 * 65535 is
    // about 2.2 trillion.
    const double matrixWidth = int(width * matrixScale);
    const double matrixHeight = int(height * matrixScale);
    QVERIFY(matrixWidth * matrixHeight * qMax(matrixWidth, matrixHeight) <= dataMatrixWorkLimit);
}

void tst_ReadBudget::stripedPicturesAreRead_data()
{
    QTest::addColumn<QImage>("picture");

    // The stripes run along the longer side in each picture, which gives the longest edges to
    // follow.
    QTest::newRow("65535x512 rows") << stripes(65535, 512, Qt::Horizontal);
    QTest::newRow("512x65535 columns") << stripes(512, 65535, Qt::Vertical);
    QTest::newRow("16384x2048 rows") << stripes(16384, 2048, Qt::Horizontal);
}

// Nothing is there to be found; what matters is that the scan returns.
void tst_ReadBudget::stripedPicturesAreRead()
{
    QFETCH(QImage, picture);

    QVERIFY(!ImageScanner::scan(picture).hasContent());
    // Asked for alone as well, so the budget has to hold for the Data Matrix search whether or not
    // other formats are read with it.
    QVERIFY(!ImageScanner::scan(picture, Format::DataMatrix).hasContent());
}

void tst_ReadBudget::symbolsInLargePicturesAreFound_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Format::BarcodeFormat>("format");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QRect>("symbolRect");

    const QString matrixText = QStringLiteral("MATRIX IN A LARGE PHOTO");
    const ZebrantTest::SymbolPicture matrix = ZebrantTest::drawModules(
        ZebrantTest::writeModules(ZXing::BarcodeFormat::DataMatrix, matrixText.toStdWString()), 12, 48);
    // Drawn with a quarter of the numbers used above. It goes only into the 4000x3000 picture, a
    // size the scale table expects to be read whole for Data Matrix; the pictures that are reduced
    // get the larger drawing.
    const ZebrantTest::SymbolPicture smallMatrix = ZebrantTest::drawModules(
        ZebrantTest::writeModules(ZXing::BarcodeFormat::DataMatrix, matrixText.toStdWString()), 3, 12);
    const QString linearText = QStringLiteral("WIDE-128");
    const ZebrantTest::SymbolPicture linear = ZebrantTest::drawModules(
        ZebrantTest::writeModules(ZXing::BarcodeFormat::Code128, linearText.toStdWString()), 3, 30, Qt::black,
        Qt::white, 120);

    {
        QImage photo = whiteGround(QSize(4000, 3000));
        const QRect at = place(photo, smallMatrix, QPoint(2000 - smallMatrix.image.width() / 2, 1500 - 40));
        QTest::newRow("small Data Matrix, 4000x3000") << photo << Format::DataMatrix << matrixText << at;
    }
    {
        QImage photo = whiteGround(QSize(6000, 4500));
        const QRect at = place(photo, matrix, QPoint(3000 - matrix.image.width() / 2, 2250 - 100));
        QTest::newRow("Data Matrix, 6000x4500") << photo << Format::DataMatrix << matrixText << at;
    }
    {
        // By the measure of the scale test this costs 40000 * 600 * 40000, or 960 billion, far
        // more than the 6000x4500 photo, so the Data Matrix search has to work on a reduced
        // picture.
        QImage wide = whiteGround(QSize(40000, 600));
        const QRect at = place(wide, matrix, QPoint(20000 - matrix.image.width() / 2, 100));
        QTest::newRow("Data Matrix, 40000x600") << wide << Format::DataMatrix << matrixText << at;
    }
    {
        QImage wide = whiteGround(QSize(40000, 600));
        // Far from the middle and from the left edge, so a position left in reduced coordinates
        // would miss the expected place by thousands of pixels.
        const QRect at = place(wide, linear, QPoint(31000, 200));
        QTest::newRow("Code 128, 40000x600") << wide << Format::Code128 << linearText << at;
    }
}

// Pictures beyond the budget are read in part at a reduced size; the symbols
// are found all the same, at their places in the picture as it is.
void tst_ReadBudget::symbolsInLargePicturesAreFound()
{
    QFETCH(QImage, picture);
    QFETCH(Format::BarcodeFormat, format);
    QFETCH(QString, content);
    QFETCH(QRect, symbolRect);

    const ScanResult found = ImageScanner::scan(picture);
    QCOMPARE(found.format(), format);
    QCOMPARE(found.text(), content);
    // Allows 16 pixels on each side for places scaled back from a reduced picture. The found
    // rectangle only has to lie inside, so a linear symbol reported with less than its full height
    // passes too.
    const QRect tolerance = symbolRect.adjusted(-16, -16, 16, 16);
    QVERIFY2(tolerance.contains(found.boundingRect()),
             qPrintable(QStringLiteral("found at %1,%2 %3x%4")
                            .arg(found.boundingRect().x())
                            .arg(found.boundingRect().y())
                            .arg(found.boundingRect().width())
                            .arg(found.boundingRect().height())));

    const QList<ScanResult> all = ImageScanner::scanAll(picture);
    // The symbol has to be listed once, even if it can be read at more than one scale.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().text(), content);
}

QTEST_MAIN(tst_ReadBudget)
#include "tst_readbudget.moc"
