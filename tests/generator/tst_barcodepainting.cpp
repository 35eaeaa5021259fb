// Barcode::paint draws module-exact rectangles onto any painter, and the bar
// height and GS1 standard heights size linear symbols.

#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

// Qt Test runs each private slot as a test. A slot named with _data fills the table for the slot
// of the same name, which then runs once per row and reads its columns with QFETCH.
class tst_BarcodePainting : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatItCannotDraw();
    void modulesAreExact_data();
    void modulesAreExact();
    void barHeightKeepsTheShape();
    void standardHeights_data();
    void standardHeights();
    void humanReadableLayout_data();
    void humanReadableLayout();
    void textStaysInsideItsRect_data();
    void textStaysInsideItsRect();
    void textLayoutIsAValue();
};

namespace {

// The type must be one create() can make, since the optional is dereferenced unchecked. The data
// may be unusable: the tests pass "12" for EAN-13 to get a barcode that has no symbol. The barcode
// inside the optional is an lvalue, so without std::move the return would ask for a copy.
Zebrant::Barcode barcodeOf(Zebrant::BarcodeType type, const QString &data)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setData(data);
    return std::move(*barcode);
}

// Scans the bottom row from the left. With one pixel per module the result is the module index of
// the first bar, which humanReadableLayout() uses as its origin. An image of width 0 skips the
// loop and gives -1.
int firstDarkModule(const QImage &modules)
{
    const QImage image = modules.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, image.height() - 1)) < 128)
            return x;
    }
    return -1;
}

} // namespace

// Every refusal before the EAN-13 case uses a barcode that can be drawn, and the last check paints
// that same barcode successfully. A false result therefore comes from the painter or the
// rectangle, not from the symbol.
void tst_BarcodePainting::refusesWhatItCannotDraw()
{
    Zebrant::Barcode barcode = barcodeOf(Zebrant::QRCode, QStringLiteral("hello"));
    // A painter with no device is not active, which is a different case from the null pointer
    // below.
    QPainter inactive;
    QVERIFY(!barcode.paint(&inactive, QRectF(0, 0, 100, 100)));
    QVERIFY(!barcode.paint(nullptr, QRectF(0, 0, 100, 100)));
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    QVERIFY(!barcode.paint(&painter, QRectF()));
    // The height is fine here; the infinite width alone has to be refused.
    QVERIFY(!barcode.paint(&painter, QRectF(0, 0, qInf(), 10)));
    // Two digits are too few for EAN-13, so there is no symbol to paint and its size is empty.
    Zebrant::Barcode empty = barcodeOf(Zebrant::EAN13, QStringLiteral("12"));
    QVERIFY(!empty.paint(&painter, QRectF(0, 0, 100, 100)));
    QVERIFY(empty.sizeForModuleWidth(1).isEmpty());
    QVERIFY(barcode.paint(&painter, QRectF(0, 0, 100, 100)));
}

void tst_BarcodePainting::modulesAreExact_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::newRow("qr") << int(Zebrant::QRCode) << "hello";
    QTest::newRow("code128") << int(Zebrant::Code128) << "ABC-123";
    // Twelve digits are given and the generator adds the check digit, here 1.
    QTest::newRow("ean13") << int(Zebrant::EAN13) << "400638133393";
}

// Drawn at 3 pixels a module into a rectangle of exactly that size, the
// picture is the module image scaled by 3.
void tst_BarcodePainting::modulesAreExact()
{
    QFETCH(int, type);
    QFETCH(QString, data);

    Zebrant::Barcode barcode = barcodeOf(Zebrant::BarcodeType(type), data);
    // For the linear symbols this makes the bars 10 modules high, so 30 pixels at 3 pixels a
    // module.
    barcode.setBarHeight(10);
    const QSizeF size = barcode.sizeForModuleWidth(3);
    // The width is a whole number of modules times 3, so toSize() below loses nothing of it.
    QCOMPARE(size.width(), barcode.minimumSize().width() * 3);
    QImage drawn(size.toSize(), QImage::Format_ARGB32);
    // Red occurs in neither bars nor spaces, so a pixel that paint() leaves untouched shows up as
    // a difference.
    drawn.fill(Qt::red);
    QPainter painter(&drawn);
    QVERIFY(barcode.paint(&painter, QRectF(QPointF(0, 0), size)));
    painter.end();
    // Both images need the same format, because comparing QImages of different formats fails
    // whatever their pixels show.
    const QImage expected = barcode.toImage(size).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn, expected);
}

// Bar heights are counted in modules, so the height follows the module width and the proportions
// stay the same at each size.
void tst_BarcodePainting::barHeightKeepsTheShape()
{
    Zebrant::Barcode barcode = barcodeOf(Zebrant::Code128, QStringLiteral("ABC"));
    // Zero means that no height has been set. The size then falls back to 25 modules, as the next
    // check shows: at 0.5 a module the height is 12.5.
    QCOMPARE(barcode.barHeight(), 0.0);
    const qreal modules = barcode.minimumSize().width();
    QCOMPARE(barcode.sizeForModuleWidth(0.5), QSizeF(modules * 0.5, 25 * 0.5));
    barcode.setBarHeight(40);
    QCOMPARE(barcode.sizeForModuleWidth(0.5), QSizeF(modules * 0.5, 20));
    // At a ratio of 1.0 the preferred size takes 2 pixels a module, so 40 modules of bar height
    // become 80.
    QCOMPARE(barcode.preferredSize(1.0), QSizeF(modules * 2, 80));
    // A negative height is stored as 0, which brings back the default of 25 modules. The text
    // check further down relies on this when it compares with 25.
    barcode.setBarHeight(-3);
    QCOMPARE(barcode.barHeight(), 0.0);
    // With its text, the symbol grows by the band under the bars.
    QGuiApplication *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Measuring text needs fonts, and Qt offers these only with a QGuiApplication, so the check
    // stops here if the test runs under a plain QCoreApplication.
    QVERIFY(gui);
    QVERIFY(barcode.sizeForModuleWidth(1, Zebrant::Barcode::TextBelow).height() > 25);

    // ITF-14: the bearers come on top, a seventh of the bars each.
    std::optional<Zebrant::Barcode> itf = Zebrant::Barcode::create(Zebrant::ITF);
    itf->setData(QStringLiteral("1540014128876"));
    itf->setBearerBars(true);
    itf->setBarHeight(70);
    // Bars of 70 modules get a bearer of 70 / 7 = 10 above and below, 90 modules in all, or 45 at
    // 0.5 a module.
    QCOMPARE(itf->sizeForModuleWidth(0.5).height(), 0.5 * 90);
}

void tst_BarcodePainting::standardHeights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("special"); // GS1 data or bearer bars
    QTest::addColumn<qreal>("module");
    QTest::addColumn<qreal>("millimetres");

    QTest::newRow("ean13") << int(Zebrant::EAN13) << "400638133393" << false << 0.33 << 22.85;
    // Twice the module width gives twice the height: 22.85 / 0.33 and 45.70 / 0.66 are both about
    // 69.24 modules.
    QTest::newRow("ean13 at 0.66 mm") << int(Zebrant::EAN13) << "400638133393" << false << 0.66 << 45.70;
    QTest::newRow("upca") << int(Zebrant::UPCA) << "03600029145" << false << 0.33 << 22.85;
    QTest::newRow("upce") << int(Zebrant::UPCE) << "0425261" << false << 0.33 << 22.85;
    QTest::newRow("ean8") << int(Zebrant::EAN8) << "9638507" << false << 0.33 << 18.23;
    QTest::newRow("itf14") << int(Zebrant::ITF) << "1540014128876" << true << 0.5 << 32.0;
    QTest::newRow("gs1-128") << int(Zebrant::Code128) << "(01)09501101530003" << true << 0.5 << 31.75;
    // The same type as the row above, but without GS1 data it has no standard height. The plain
    // ITF row below likewise differs from ITF-14 by its bearer bars and its data.
    QTest::newRow("code128") << int(Zebrant::Code128) << "ABC" << false << 0.5 << 0.0;
    QTest::newRow("itf") << int(Zebrant::ITF) << "1234" << false << 0.5 << 0.0;
    QTest::newRow("qr") << int(Zebrant::QRCode) << "A" << false << 0.5 << 0.0;
}

void tst_BarcodePainting::standardHeights()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(bool, special);
    QFETCH(qreal, module);
    QFETCH(qreal, millimetres);

    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType(type));
    barcode->setData(data);
    // The flag means something different for each type: bearer bars for ITF, GS1 data for Code
    // 128. Other types ignore it.
    if (special && type == Zebrant::ITF)
        barcode->setBearerBars(true);
    if (special && type == Zebrant::Code128)
        barcode->setDataMode(Zebrant::Barcode::Gs1Data);
    // standardBarHeight() answers in modules, so multiplying by the module width gives
    // millimetres. The tolerance is half of the last decimal place in the table.
    QVERIFY(std::abs(barcode->standardBarHeight(module) * module - millimetres) < 0.005);
    // A module width of 0 must give 0, the same answer as for a symbol without a standard height.
    QCOMPARE(barcode->standardBarHeight(0), 0.0);
}

using Bars = std::pair<int, int>;  // first module from the first bar, modules

// Positions are counted from the first bar, so a row holds for both quiet zones that the test
// tries. Rows with empty lists are symbols whose text is not split into groups under the bars.
void tst_BarcodePainting::humanReadableLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("groups");
    // For EAN-13 the start guard takes modules 0 to 2 and six digits of 7 modules follow, from 3
    // up to 45, with their centre at 24. The middle guard takes 5 more, so the right half runs
    // from 50 to 92 around 71. A negative centre lies left of the bars.
    QTest::addColumn<QList<qreal>>("centres");  // from the first bar
    QTest::addColumn<QList<Bars>>("longBars");
    // The width of a full digit group at 7 modules a digit: 42 for six digits, 35 for five and 28
    // for four. The single digits beside the bars do not count.
    QTest::addColumn<qreal>("groupModules");

    // The guards 101, 01010 and 101 reach down.
    QTest::newRow("ean13") << int(Zebrant::EAN13) << "400638133393" << QStringList{"4", "006381", "333931"}
                           << QList<qreal>{-4.5, 24, 71}
                           << QList<Bars>{{0, 1}, {2, 1}, {46, 1}, {48, 1}, {92, 1}, {94, 1}} << 42.0;
    // With the guards the first digit '0' (0001101) and the last '2'
    // (1101100).
    QTest::newRow("upca") << int(Zebrant::UPCA) << "03600029145" << QStringList{"0", "36000", "29145", "2"}
                          << QList<qreal>{-4.5, 27.5, 67.5, 99.5}
                          << QList<Bars>{{0, 1}, {2, 1}, {6, 2}, {9, 1}, {46, 1}, {48, 1},
                                         {85, 2}, {88, 2}, {92, 1}, {94, 1}}
                          << 35.0;
    // The end guard is 010101.
    QTest::newRow("upce") << int(Zebrant::UPCE) << "0425261" << QStringList{"0", "425261", "4"}
                          << QList<qreal>{-4.5, 24, 55.5} << QList<Bars>{{0, 1}, {2, 1}, {46, 1}, {48, 1}, {50, 1}}
                          << 42.0;
    // Four digits fill modules 3 to 31, with their centre at 17. The middle guard 01010 starts at
    // 31, so its bars are at 32 and 34. The right half runs from 36 to 64, and the end guard
    // follows.
    QTest::newRow("ean8") << int(Zebrant::EAN8) << "9638507" << QStringList{"9638", "5074"} << QList<qreal>{17, 50}
                          << QList<Bars>{{0, 1}, {2, 1}, {32, 1}, {34, 1}, {64, 1}, {66, 1}} << 28.0;
    QTest::newRow("code128") << int(Zebrant::Code128) << "ABC-123" << QStringList() << QList<qreal>()
                             << QList<Bars>() << 0.0;
    QTest::newRow("itf") << int(Zebrant::ITF) << "1540014128876" << QStringList() << QList<qreal>()
                         << QList<Bars>() << 0.0;
    QTest::newRow("qr") << int(Zebrant::QRCode) << "4006381333931" << QStringList() << QList<qreal>()
                        << QList<Bars>() << 0.0;
    // With too few digits no symbol exists, and the layout has to be empty instead of describing
    // bars that are not there.
    QTest::newRow("ean13 without a symbol") << int(Zebrant::EAN13) << "12" << QStringList() << QList<qreal>()
                                            << QList<Bars>() << 0.0;
}

// The digit groups and the bars reaching down between them, in modules of
// the module image, wherever its quiet zone puts the bars.
void tst_BarcodePainting::humanReadableLayout()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QStringList, groups);
    QFETCH(QList<qreal>, centres);
    QFETCH(QList<Bars>, longBars);
    QFETCH(qreal, groupModules);

    for (const auto zones : {Zebrant::Barcode::StandardQuietZones, Zebrant::Barcode::CompactQuietZones}) {
        Zebrant::Barcode barcode = barcodeOf(Zebrant::BarcodeType(type), data);
        barcode.setQuietZones(zones);
        const Zebrant::Barcode::HumanReadableLayout layout = barcode.humanReadableLayout();
        // At the minimum size a module is one pixel, so x is in the same unit as the layout.
        // Subtracting it below removes the quiet zone from each position.
        const int x = firstDarkModule(barcode.toImage(barcode.minimumSize()));
        QStringList texts;
        QList<qreal> at;
        for (const Zebrant::Barcode::HumanReadableLayout::Group &group : layout.groups) {
            texts << group.text;
            at << group.centre - x;
        }
        QCOMPARE(texts, groups);
        QCOMPARE(at, centres);
        QList<Bars> bars;
        for (const Zebrant::Barcode::HumanReadableLayout::Bars &run : layout.longBars)
            bars.append({run.start - x, run.modules});
        QCOMPARE(bars, longBars);
        QCOMPARE(layout.groupModules, groupModules);

        // The value class holds the same layout.
        const Zebrant::Barcode::TextLayout textLayout = barcode.textLayout();
        QCOMPARE(textLayout.isEmpty(), groups.isEmpty());
        QCOMPARE(textLayout.groups().size(), layout.groups.size());
        // The sizes were compared just above, and a failed QCOMPARE leaves the function, so the
        // index is valid in both lists.
        for (qsizetype i = 0; i < layout.groups.size(); ++i) {
            QCOMPARE(textLayout.groups().at(i).text, layout.groups.at(i).text);
            QCOMPARE(textLayout.groups().at(i).centre, layout.groups.at(i).centre);
        }
        QCOMPARE(textLayout.longBars().size(), layout.longBars.size());
        for (qsizetype i = 0; i < layout.longBars.size(); ++i) {
            QCOMPARE(textLayout.longBars().at(i).start, layout.longBars.at(i).start);
            QCOMPARE(textLayout.longBars().at(i).modules, layout.longBars.at(i).modules);
        }
        QCOMPARE(textLayout.groupModules(), layout.groupModules);
    }
}

// Five symbols, two quiet zones and two bar heights make 20 rows.
void tst_BarcodePainting::textStaysInsideItsRect_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<qreal>("barHeight");
    QTest::addColumn<bool>("digitBeside");  // a digit left of the bars, beyond a compact quiet zone

    const struct
    {
        const char *name;
        Zebrant::BarcodeType type;
        const char *data;
        // What the reader returns includes the check digit that the generator added, so it is one
        // digit longer than the data for the EAN and UPC types.
        const char *decoded;
        // EAN-13, UPC-A and UPC-E put a digit left of the first bar, while EAN-8 has its digits
        // under the bars. Only with a compact quiet zone does that digit need extra room, hence
        // the "and" with compact when the row is added.
        bool digitBeside;
    } symbols[] = {
        {"ean13", Zebrant::EAN13, "400638133393", "4006381333931", true},
        {"upca", Zebrant::UPCA, "03600029145", "036000291452", true},
        {"upce", Zebrant::UPCE, "0425261", "04252614", true},
        {"ean8", Zebrant::EAN8, "9638507", "96385074", false},
        {"code128", Zebrant::Code128, "ABC-123", "ABC-123", false},
    };
    for (const auto &symbol : symbols) {
        for (const bool compact : {true, false}) {
            // A height of 0.0 stands for the default one.
            for (const qreal barHeight : {0.0, 40.0}) {
                QTest::addRow("%s, %s quiet zones, bar height %g", symbol.name, compact ? "compact" : "standard",
                              barHeight)
                        << int(symbol.type) << symbol.data << symbol.decoded << compact << barHeight
                        << (symbol.digitBeside && compact);
            }
        }
    }
}

// Painted into a rectangle of exactly sizeForModuleWidth(), nothing lands
// outside it, the digits beside the bars included.
void tst_BarcodePainting::textStaysInsideItsRect()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QString, decoded);
    QFETCH(bool, compact);
    QFETCH(qreal, barHeight);
    QFETCH(bool, digitBeside);

    Zebrant::Barcode barcode = barcodeOf(Zebrant::BarcodeType(type), data);
    barcode.setQuietZones(compact ? Zebrant::Barcode::CompactQuietZones : Zebrant::Barcode::StandardQuietZones);
    barcode.setBarHeight(barHeight);
    constexpr qreal moduleWidth = 3;
    const QSizeF size = barcode.sizeForModuleWidth(moduleWidth, Zebrant::Barcode::TextBelow);
    QVERIFY(!size.isEmpty());
    // The digit does not fit into the compact quiet zone, so the size with text must be wider than
    // the bare module image at the same module width.
    if (digitBeside)
        QVERIFY2(size.width() > barcode.minimumSize().width() * moduleWidth,
                 qPrintable(QStringLiteral("%1 wide").arg(size.width())));

    // The red frame is 40 pixels wide on each side, so drawing that strays over the edge lands on
    // the page and can be found.
    constexpr int border = 40;
    QImage page(int(std::ceil(size.width())) + 2 * border, int(std::ceil(size.height())) + 2 * border,
                QImage::Format_ARGB32);
    const QRgb outside = qRgb(255, 0, 0);
    page.fill(outside);
    const QRectF rect(QPointF(border, border), size);
    QPainter painter(&page);
    QVERIFY(barcode.paint(&painter, rect, Zebrant::Barcode::TextBelow));
    painter.end();

    // The size with text may be fractional. The aligned rectangle rounds outwards, so a pixel that
    // the rectangle covers only in part still counts as inside.
    const QRect inside = rect.toAlignedRect();
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!inside.contains(x, y) && page.pixel(x, y) != outside)
                QFAIL(qPrintable(QStringLiteral("drawn at %1,%2, outside %3,%4 %5x%6")
                                         .arg(x).arg(y).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
        }
    }
    if (digitBeside) {
        const QImage symbol = page.copy(inside);
        // The leading digit is drawn left of the first bar, below the bars.
        const auto firstInk = [&symbol](int y) {
            for (int x = 0; x < symbol.width(); ++x) {
                if (qGray(symbol.pixel(x, y)) < 128)
                    return x;
            }
            // A row without ink returns the full width, so it cannot win the std::min below.
            return symbol.width();
        };
        // The top row crosses the bars but no text, which lies below them, so its first ink is the
        // first bar.
        const int firstBar = firstInk(0);
        int leftmost = symbol.width();
        for (int y = 0; y < symbol.height(); ++y)
            leftmost = std::min(leftmost, firstInk(y));
        QVERIFY2(leftmost < firstBar, qPrintable(QStringLiteral("first bar at %1, nothing left of it").arg(firstBar)));
    }
    // Read on white: the page around it is no part of the symbol.
    QImage onWhite = page;
    for (int y = 0; y < onWhite.height(); ++y) {
        for (int x = 0; x < onWhite.width(); ++x) {
            if (onWhite.pixel(x, y) == outside)
                onWhite.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    // The text and the bars reaching down into it must not keep the symbol from being read.
    QCOMPARE(ZebrantTest::readSymbol(onWhite).text, decoded);
}

// Copy, swap, move and assignment are tried on one EAN-13 layout of three groups and one empty QR
// Code layout.
void tst_BarcodePainting::textLayoutIsAValue()
{
    Zebrant::Barcode ean = barcodeOf(Zebrant::BarcodeType::EAN13, QStringLiteral("400638133393"));
    Zebrant::Barcode::TextLayout layout = ean.textLayout();
    QCOMPARE(layout.groups().size(), 3);
    const Zebrant::Barcode::TextLayout copy = layout;
    Zebrant::Barcode::TextLayout empty = barcodeOf(Zebrant::BarcodeType::QRCode, QStringLiteral("text")).textLayout();
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.longBars().isEmpty());
    QCOMPARE(empty.groupModules(), 0);
    // The names now mislead: layout is empty and empty holds the three EAN-13 groups, which the
    // checks that follow rely on. The copy taken before the swap is unaffected and serves as
    // reference.
    empty.swap(layout);
    QVERIFY(layout.isEmpty());
    QCOMPARE(empty.groups().at(1).text, copy.groups().at(1).text);
    Zebrant::Barcode::TextLayout moved(std::move(empty));
    QCOMPARE(moved.groups().size(), 3);
    // Assigning to an object that has been moved from must make it usable again.
    empty = copy;
    QCOMPARE(empty.groups().size(), 3);
    QVERIFY(Zebrant::Barcode::TextLayout().isEmpty());
    // A symbol that cannot be made has no layout.
    QVERIFY(barcodeOf(Zebrant::BarcodeType::EAN13, QStringLiteral("12")).textLayout().isEmpty());
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be compiled.
QTEST_MAIN(tst_BarcodePainting)
#include "tst_barcodepainting.moc"
