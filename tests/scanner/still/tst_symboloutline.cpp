// The whole symbol's outline: a linear symbol, which the reader finds on a
// line across its bars, is outlined up and down its bars; a 2-D symbol by
// its position.

#include "symbolpictures.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <QtGui/QTransform>
#include <QtTest/QtTest>

using namespace Zebrant;
using namespace ZebrantTest;

namespace {

SymbolPicture linearPicture(ZXing::BarcodeFormat format, const QString &content, int barHeight)
{
    return drawModules(writeModules(format, content.toStdWString()), 3, 40, Qt::black, Qt::white, barHeight);
}

// The picture turned by quarter × 90 degrees clockwise, with where the symbol went.
SymbolPicture turned(const SymbolPicture &picture, int quarters)
{
    QTransform turn;
    turn.rotate(90 * quarters);
    const QTransform onPicture = QImage::trueMatrix(turn, picture.image.width(), picture.image.height());
    return {picture.image.transformed(turn), onPicture.mapRect(picture.symbolRect)};
}

// The picture tilted by a few degrees, smoothly: the symbol's bars lean.
SymbolPicture tilted(const SymbolPicture &picture, double degrees)
{
    QTransform turn;
    turn.rotate(degrees);
    const QTransform onPicture = QImage::trueMatrix(turn, picture.image.width(), picture.image.height());
    QImage turned = picture.image.transformed(turn, Qt::SmoothTransformation);
    // The corners the turn uncovers are as light as the ground.
    QImage ground(turned.size(), QImage::Format_RGB32);
    ground.fill(Qt::white);
    QPainter painter(&ground);
    painter.drawImage(0, 0, turned);
    painter.end();
    return {ground, onPicture.mapRect(picture.symbolRect)};
}

// A band of text under the bars, as printed under a retail symbol: the
// outline ends where the bars end.
SymbolPicture withTextUnderBars(SymbolPicture picture)
{
    QPainter painter(&picture.image);
    const QRect symbol = picture.symbolRect;
    painter.fillRect(QRect(symbol.left(), symbol.bottom() + 1, symbol.width(), 30), Qt::white);
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(24);
    painter.setFont(font);
    painter.drawText(QRect(symbol.left(), symbol.bottom() + 4, symbol.width(), 28), Qt::AlignCenter,
                     QStringLiteral("4 006381 333931"));
    return picture;
}

bool near(const QRect &a, const QRect &b, int tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.right() - b.right()) <= tolerance
        && qAbs(a.top() - b.top()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_SymbolOutline : public QObject
{
    Q_OBJECT

private slots:
    void outlinesTheWholeSymbol_data();
    void outlinesTheWholeSymbol();
    void tiltedSymbolIsOutlinedAlongItsBars();
    void everySymbolOfAPictureIsOutlined();
    void nothingFoundHasNoOutline();
};

void tst_SymbolOutline::outlinesTheWholeSymbol_data()
{
    QTest::addColumn<SymbolPicture>("picture");
    QTest::addColumn<int>("tolerance");

    const SymbolPicture code128 = linearPicture(ZXing::BarcodeFormat::Code128, QStringLiteral("ZEBRANT-128"), 90);
    const SymbolPicture ean13 = linearPicture(ZXing::BarcodeFormat::EAN13, QStringLiteral("4006381333931"), 120);
    QTest::newRow("Code 128 upright") << code128 << 4;
    QTest::newRow("Code 128 turned a quarter") << turned(code128, 1) << 4;
    QTest::newRow("Code 128 upside down") << turned(code128, 2) << 4;
    QTest::newRow("Code 128 turned three quarters") << turned(code128, 3) << 4;
    QTest::newRow("EAN-13 with its digits below") << withTextUnderBars(ean13) << 4;
    QTest::newRow("EAN-13 turned a quarter") << turned(ean13, 1) << 4;
    QTest::newRow("short bars") << linearPicture(ZXing::BarcodeFormat::Code39, QStringLiteral("SHORT"), 12) << 4;
    QTest::newRow("QR Code: its position") << qrCodePicture(QStringLiteral("outline")) << 4;
}

void tst_SymbolOutline::outlinesTheWholeSymbol()
{
    QFETCH(SymbolPicture, picture);
    QFETCH(int, tolerance);

    const ScanResult result = ImageScanner::scan(picture.image);
    QVERIFY(result.hasContent());
    QCOMPARE(result.outline().size(), 4);
    const QRect outlined = result.outline().boundingRect();
    QVERIFY2(near(outlined, picture.symbolRect, tolerance),
             qPrintable(describe(outlined) + QStringLiteral(" against ") + describe(picture.symbolRect)));
    // The reader's own position lies within it.
    QVERIFY(outlined.adjusted(-1, -1, 1, 1).contains(result.boundingRect()));
}

// The reader reads a slightly tilted symbol along a row of the picture, so
// its outline is upright too: within the tilted symbol's bounds, and most of
// its bars' height.
void tst_SymbolOutline::tiltedSymbolIsOutlinedAlongItsBars()
{
    constexpr int barHeight = 90;
    const SymbolPicture picture =
        tilted(linearPicture(ZXing::BarcodeFormat::Code128, QStringLiteral("ZEBRANT-128"), barHeight), 4);
    const ScanResult result = ImageScanner::scan(picture.image);
    QVERIFY(result.hasContent());
    const QRect outlined = result.outline().boundingRect();
    QVERIFY2(picture.symbolRect.adjusted(-4, -4, 4, 4).contains(outlined),
             qPrintable(describe(outlined) + QStringLiteral(" against ") + describe(picture.symbolRect)));
    QVERIFY2(outlined.height() >= barHeight * 6 / 10, qPrintable(describe(outlined)));
}

void tst_SymbolOutline::everySymbolOfAPictureIsOutlined()
{
    const SymbolPicture left = linearPicture(ZXing::BarcodeFormat::Code128, QStringLiteral("LEFT"), 70);
    const SymbolPicture right = linearPicture(ZXing::BarcodeFormat::Code128, QStringLiteral("RIGHT-SIDE"), 140);
    QImage both(left.image.width() + right.image.width(), right.image.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, left.image);
    painter.drawImage(left.image.width(), 0, right.image);
    painter.end();
    const QRect rightRect = right.symbolRect.translated(left.image.width(), 0);

    const QList<ScanResult> results = ImageScanner::scanAll(both);
    QCOMPARE(results.size(), 2);
    for (const ScanResult &result : results) {
        const QRect expected = result.text() == QLatin1String("LEFT") ? left.symbolRect : rightRect;
        const QRect outlined = result.outline().boundingRect();
        QVERIFY2(near(outlined, expected, 4), qPrintable(result.text() + QLatin1Char(' ') + describe(outlined)));
    }
}

void tst_SymbolOutline::nothingFoundHasNoOutline()
{
    QImage blank(200, 100, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    QVERIFY(ImageScanner::scan(blank).outline().isEmpty());
    QVERIFY(ScanResult().outline().isEmpty());
}

QTEST_MAIN(tst_SymbolOutline)
#include "tst_symboloutline.moc"
