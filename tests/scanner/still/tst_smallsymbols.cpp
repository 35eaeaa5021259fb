// Small Data Matrix and Aztec symbols at a slant on a photo's busy ground,
// blurred: found by a thorough still scan, one symbol or every symbol, where
// they lie.

#include "symbolpictures.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <QtGui/QTransform>
#include <QtTest/QtTest>

using namespace Zebrant;
using namespace ZebrantTest;

namespace {

struct SmallSymbol
{
    ZXing::BarcodeFormat format;
    const char *name;
    const wchar_t *content;
};

constexpr SmallSymbol smallSymbols[] = {
    {ZXing::BarcodeFormat::Aztec, "Aztec", L"Aztec ticket 0042"},
    {ZXing::BarcodeFormat::DataMatrix, "Data Matrix", L"DM lot 0042"},
};

constexpr int smallAngles[] = {0, 12, 30, 45, 75, 120, 160, 200, 310};

// Four pixels a module, under three once blurred.
constexpr int moduleSize = 4;
constexpr int labelMargin = 10 * moduleSize;
constexpr QSize pictureSize(640, 480);
constexpr QPoint labelCentre(400, 260);

struct SmallPicture
{
    QImage image;
    QPointF centre; // of the symbol
};

// The symbol on a white label turned clockwise by degrees, on a shaded ground
// with boxes and print beside it, then blurred by scaling to two thirds and
// back.
SmallPicture smallSymbolPicture(const SmallSymbol &symbol, int degrees)
{
    const SymbolPicture label =
        drawModules(writeModules(symbol.format, symbol.content), moduleSize, labelMargin, QColor(25, 25, 25),
                    QColor(250, 250, 250));
    const QImage turned = label.image.convertToFormat(QImage::Format_ARGB32)
                              .transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage ground(pictureSize, QImage::Format_RGB32);
    QPainter painter(&ground);
    QLinearGradient shade(0, 0, pictureSize.width(), pictureSize.height());
    shade.setColorAt(0, QColor(150, 140, 130));
    shade.setColorAt(1, QColor(70, 80, 90));
    painter.fillRect(ground.rect(), shade);
    painter.fillRect(QRect(20, 30, 180, 120), QColor(200, 200, 200));
    painter.fillRect(QRect(60, 300, 220, 140), QColor(60, 60, 60));
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(30, 200, QStringLiteral("Lot 4711 shelf B2 net 1.5 kg"));
    painter.drawText(300, 60, QStringLiteral("Lot 0815 shelf C7"));
    const QPoint at = labelCentre - QPoint(turned.width() / 2, turned.height() / 2);
    painter.drawImage(at, turned);
    painter.end();
    const QSize blurred = pictureSize * 2 / 3;
    SmallPicture picture;
    picture.image = ground.scaled(blurred, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.centre = labelCentre;
    return picture;
}

void addSmallSymbolRows()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<int>("angle");
    for (int symbol = 0; symbol < int(std::size(smallSymbols)); ++symbol) {
        for (const int angle : smallAngles)
            QTest::addRow("%s at %d", smallSymbols[symbol].name, angle) << symbol << angle;
    }
}

// The symbol is reported where it lies: its box holds the symbol's centre
// and is no larger than the turned label.
QString placeMismatch(const ScanResult &result, const SmallPicture &picture)
{
    const QRect box = result.boundingRect();
    if (!box.contains(picture.centre.toPoint()))
        return QStringLiteral("box %1,%2 %3x%4 misses the symbol's centre")
            .arg(box.x())
            .arg(box.y())
            .arg(box.width())
            .arg(box.height());
    if (qMax(box.width(), box.height()) > 200)
        return QStringLiteral("box %1x%2 is larger than the label").arg(box.width()).arg(box.height());
    return {};
}

} // namespace

class tst_SmallSymbols : public QObject
{
    Q_OBJECT

private slots:
    void scanFindsSmallSymbol_data() { addSmallSymbolRows(); }
    void scanFindsSmallSymbol();
    void scanAllFindsSmallSymbol_data() { addSmallSymbolRows(); }
    void scanAllFindsSmallSymbol();
    void groundAloneHoldsNoSymbol();
};

void tst_SmallSymbols::scanFindsSmallSymbol()
{
    QFETCH(int, symbol);
    QFETCH(int, angle);
    const SmallPicture picture = smallSymbolPicture(smallSymbols[symbol], angle);
    const ScanResult result = ImageScanner::scan(picture.image);
    QCOMPARE(result.text(), QString::fromWCharArray(smallSymbols[symbol].content));
    const QString mismatch = placeMismatch(result, picture);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_SmallSymbols::scanAllFindsSmallSymbol()
{
    QFETCH(int, symbol);
    QFETCH(int, angle);
    const SmallPicture picture = smallSymbolPicture(smallSymbols[symbol], angle);
    const QList<ScanResult> found = ImageScanner::scanAll(picture.image);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().text(), QString::fromWCharArray(smallSymbols[symbol].content));
    const QString mismatch = placeMismatch(found.first(), picture);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The same ground with a blank label: its square edges are a place to read,
// and nothing is found there.
void tst_SmallSymbols::groundAloneHoldsNoSymbol()
{
    QImage blank = smallSymbolPicture(smallSymbols[0], 30).image;
    QPainter painter(&blank);
    painter.translate(labelCentre);
    painter.rotate(30);
    painter.fillRect(QRect(-40, -40, 80, 80), QColor(250, 250, 250));
    painter.end();
    QCOMPARE(ImageScanner::scanAll(blank).size(), 0);
}

QTEST_MAIN(tst_SmallSymbols)
#include "tst_smallsymbols.moc"
