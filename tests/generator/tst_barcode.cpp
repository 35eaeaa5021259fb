/*
 * Checks what the barcode frame does whatever the symbology: which types can be created, how data
 * and colours are held, how the module image is scaled and cached, and what a move leaves behind.
 * Most tests wrap CountingBarcode in a Barcode and keep the run counter in a local variable, so a
 * count of 1 after several queries shows that they shared one module image. A few tests take a
 * real type from Barcode::create instead. The last ones call the free helpers toLatin1Bytes and
 * readPattern directly. No state passes from one test to another.
 */
#include "abstractbarcodeprivate.h"
#include "generatorhelpers.h"

#include <Zebrant/barcode.h>

#include <QtTest/QtTest>

using namespace Zebrant;

namespace {

// A generator that draws a fixed-size checkerboard and counts its runs, so
// that the tests see exactly when the frame asks for a new module image.
class CountingBarcode : public AbstractBarcodePrivate
{
public:
    CountingBarcode(Barcode::Dimensions dimensions, QSize modules, int *runs, bool fails = false)
        : AbstractBarcodePrivate(dimensions), m_modules(modules), m_runs(runs), m_fails(fails)
    {
    }

    QImage paintImage() override
    {
        // Counted before the failure check, so that a run ending in a null image shows up too;
        // failingGeneratorRunsEveryTime relies on this.
        ++*m_runs;
        if (m_fails)
            return QImage();
        // ARGB32 stores alpha unpremultiplied, so a half-transparent colour reads back from the
        // image exactly as it was set.
        QImage image(m_modules, QImage::Format_ARGB32);
        // Module (0, 0) takes the foreground because 0 + 0 is even, and (1, 0) the background
        // because 1 + 0 is odd. cacheDroppedForNewColour reads exactly these two pixels.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, ((x + y) % 2 ? background : foreground).rgba());
        }
        return image;
    }

private:
    QSize m_modules;
    // Points at a counter the test owns. It must outlive the barcode, so the tests declare it
    // before the barcode; it also stays readable after the barcode has been moved.
    int *m_runs;
    bool m_fails;
};

// Gives a barcode that is ready to draw but has not run its generator yet. The text only has to be
// non-empty, since paintImage ignores it, but moves() expects it back and cacheDroppedForSameData
// sets the same text again.
Barcode countingBarcode(Barcode::Dimensions dimensions, QSize modules, int *runs, bool fails = false)
{
    Barcode barcode(std::make_unique<CountingBarcode>(dimensions, modules, runs, fails));
    barcode.setData(QStringLiteral("data"));
    return barcode;
}

} // namespace

class tst_Barcode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: a slot ending in _data fills the table, then the slot
    // without the suffix runs once for each row and fetches the columns by name. A column name
    // must therefore be the same in both.
    void create_data();
    void create();
    void newBarcodeHasNoSymbol_data();
    void newBarcodeHasNoSymbol();
    void emptyDataCountsAsNoData_data();
    void emptyDataCountsAsNoData();
    void dataForms();
    void toImageScaling_data();
    void toImageScaling();
    void scaledPixelsAreModuleBlocks();
    void preferredSize_data();
    void preferredSize();
    void cacheKeptForEqualColour();
    void cacheDroppedForNewColour();
    void cacheDroppedForSameData();
    void failingGeneratorRunsEveryTime();
    void moves();
    void movedFromBarcodeIsSafe();
    void toLatin1Bytes_data();
    void toLatin1Bytes();
    void readPattern_data();
    void readPattern();
};

void tst_Barcode::create_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");

    // The valid values run from 0 to 12 without a sign or gap check elsewhere, so the rows test
    // both edges: -1 and 13 must give no barcode, 12 must give one.
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("13, one past the last") << 13 << false;
    QTest::newRow("UPC-A, the first added after EAN-13") << 8 << true;
    QTest::newRow("Codabar") << 12 << true;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("Code39") << int(BarcodeType::Code39) << true;
}

void tst_Barcode::create()
{
    QFETCH(int, type);
    QFETCH(bool, valid);

    const std::optional<Barcode> barcode = Barcode::create(BarcodeType(type));
    QCOMPARE(barcode.has_value(), valid);
    if (valid) {
        QCOMPARE(int(barcode->format()), type);
        QCOMPARE(barcode->foregroundColor(), QColor(Qt::black));
        QCOMPARE(barcode->backgroundColor(), QColor(Qt::white));
    }
}

// Without data the one-dimensional preferred size still has its minimum height of 50, with width
// 0. With no dimensions it is the invalid QSizeF(), which is -1 × -1 and differs from 0 × 0.
void tst_Barcode::newBarcodeHasNoSymbol_data()
{
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QSizeF>("preferred");

    QTest::newRow("two-dimensional") << int(Barcode::TwoDimensions) << QSizeF(0, 0);
    QTest::newRow("one-dimensional") << int(Barcode::OneDimension) << QSizeF(0, 50);
    QTest::newRow("no dimensions") << int(Barcode::NoDimensions) << QSizeF();
}

void tst_Barcode::newBarcodeHasNoSymbol()
{
    QFETCH(int, dimensions);
    QFETCH(QSizeF, preferred);

    int runs = 0;
    Barcode barcode(std::make_unique<CountingBarcode>(Barcode::Dimensions(dimensions), QSize(25, 25), &runs));
    QVERIFY(barcode.toImage(QSizeF(500, 500)).isNull());
    QCOMPARE(barcode.minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode.preferredSize(1.0), preferred);
    // Zero runs: the frame answers all three queries without asking the generator, even though
    // this one would have drawn 25 × 25 modules.
    QCOMPARE(runs, 0);
}

void tst_Barcode::emptyDataCountsAsNoData_data()
{
    QTest::addColumn<QVariant>("data");

    QTest::newRow("null string") << QVariant(QString());
    QTest::newRow("empty string") << QVariant(QStringLiteral(""));
    QTest::newRow("empty bytes") << QVariant(QByteArray(""));
    QTest::newRow("null bytes") << QVariant(QByteArray());
}

void tst_Barcode::emptyDataCountsAsNoData()
{
    QFETCH(QVariant, data);

    int runs = 0;
    Barcode barcode(std::make_unique<CountingBarcode>(Barcode::TwoDimensions, QSize(25, 25), &runs));
    // The variant keeps its type even when the value is null or empty, so each row reaches the
    // setData overload it is meant for.
    if (data.typeId() == QMetaType::QString)
        barcode.setData(data.toString());
    else
        barcode.setData(data.toByteArray());
    QVERIFY(barcode.toImage(QSizeF(500, 500)).isNull());
    QCOMPARE(barcode.minimumSize(), QSizeF(0, 0));
    QCOMPARE(runs, 0);
}

// A barcode holds either text or bytes. Setting one form makes the other null, so a caller can
// tell from the getters which form was set last.
void tst_Barcode::dataForms()
{
    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Code39);
    QVERIFY(barcode);
    QVERIFY(barcode->data().isNull());
    QVERIFY(barcode->byteArrayData().isNull());

    barcode->setData(QByteArray("abc"));
    QVERIFY(barcode->data().isNull());
    QCOMPARE(barcode->byteArrayData(), QByteArray("abc"));

    barcode->setData(QStringLiteral("xyz"));
    QVERIFY(barcode->byteArrayData().isNull());
    QCOMPARE(barcode->data(), QStringLiteral("xyz"));
}

// Factors are whole numbers, rounded down. A 25 × 25 matrix asked for at 80 × 200 has factors 3
// and 8, and the smaller one scales both sides: 75 × 75. A 100 × 1 row at 250 × 40.9 scales each
// side on its own, by 2 and 40: 200 × 40. A factor below 1 on either side gives a null image.
void tst_Barcode::toImageScaling_data()
{
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QSize>("modules");
    QTest::addColumn<QSizeF>("requested");
    QTest::addColumn<QSize>("expected"); // invalid: a null image

    const int two = Barcode::TwoDimensions;
    const int one = Barcode::OneDimension;
    QTest::newRow("2-D factor 1") << two << QSize(25, 25) << QSizeF(25, 25) << QSize(25, 25);
    QTest::newRow("2-D common factor is the smaller") << two << QSize(25, 25) << QSizeF(80, 200) << QSize(75, 75);
    QTest::newRow("2-D too narrow") << two << QSize(25, 25) << QSizeF(24, 200) << QSize();
    QTest::newRow("2-D too low") << two << QSize(25, 25) << QSizeF(200, 24.9) << QSize();
    QTest::newRow("2-D non-square symbol") << two << QSize(30, 10) << QSizeF(95, 95) << QSize(90, 30);
    QTest::newRow("1-D independent factors") << one << QSize(100, 1) << QSizeF(250, 40.9) << QSize(200, 40);
    QTest::newRow("1-D too narrow") << one << QSize(100, 1) << QSizeF(99.5, 40) << QSize();
    QTest::newRow("1-D exact") << one << QSize(100, 1) << QSizeF(100, 1) << QSize(100, 1);
    QTest::newRow("no dimensions scale independently") << int(Barcode::NoDimensions) << QSize(10, 10)
                                                       << QSizeF(20, 35) << QSize(20, 30);
}

void tst_Barcode::toImageScaling()
{
    QFETCH(int, dimensions);
    QFETCH(QSize, modules);
    QFETCH(QSizeF, requested);
    QFETCH(QSize, expected);

    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::Dimensions(dimensions), modules, &runs);
    const QImage image = barcode.toImage(requested);
    QCOMPARE(image.isNull(), !expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
    }
    // One run even for the rows that end in a null image: the frame needs the module image to
    // learn that the requested size is too small.
    QCOMPARE(runs, 1);
}

// Each module must become a solid block with no smoothing at its edges and no change to its alpha.
// At factor 3, pixel (4, 2) lies in module (1, 0), as 4 / 3 is 1 and 2 / 3 is 0, so it is white.
void tst_Barcode::scaledPixelsAreModuleBlocks()
{
    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::TwoDimensions, QSize(5, 3), &runs);
    barcode.setForegroundColor(QColor(10, 20, 30, 128));
    const QImage scaled = barcode.toImage(QSizeF(15, 9));
    QCOMPARE(scaled.size(), QSize(15, 9));
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            const QRgb expected = (x / 3 + y / 3) % 2 ? QColor(Qt::white).rgba() : QColor(10, 20, 30, 128).rgba();
            QCOMPARE(scaled.pixel(x, y), expected);
        }
    }
}

// Below ratio 2 a matrix gets 4 pixels a module and a row 2; from 2 up it is 2 and 1. So 25
// modules give 100 or 50. A row's height does not follow the ratio: it is 50, or the module
// image's own height if that is larger, as with 80.
void tst_Barcode::preferredSize_data()
{
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QSize>("modules");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSizeF>("expected");

    const int two = Barcode::TwoDimensions;
    const int one = Barcode::OneDimension;
    QTest::newRow("2-D ratio 1") << two << QSize(25, 25) << 1.0 << QSizeF(100, 100);
    QTest::newRow("2-D ratio 1.99") << two << QSize(25, 25) << 1.99 << QSizeF(100, 100);
    QTest::newRow("2-D ratio 2") << two << QSize(25, 25) << 2.0 << QSizeF(50, 50);
    // NaN is not below 2, so it takes the same branch as 2.0 does.
    QTest::newRow("2-D ratio NaN counts as high density") << two << QSize(25, 25) << qQNaN() << QSizeF(50, 50);
    QTest::newRow("1-D ratio 1") << one << QSize(100, 1) << 1.0 << QSizeF(200, 50);
    QTest::newRow("1-D ratio 2") << one << QSize(100, 1) << 2.0 << QSizeF(100, 50);
    QTest::newRow("1-D taller than 50 keeps its height") << one << QSize(100, 80) << 1.0 << QSizeF(200, 80);
    QTest::newRow("no dimensions") << int(Barcode::NoDimensions) << QSize(10, 10) << 1.0 << QSizeF();
}

void tst_Barcode::preferredSize()
{
    QFETCH(int, dimensions);
    QFETCH(QSize, modules);
    QFETCH(qreal, ratio);
    QFETCH(QSizeF, expected);

    int runs = 0;
    // Const on purpose of the check: preferredSize and minimumSize can fill the cache of a const
    // barcode, and the second call reuses the image of the first.
    const Barcode barcode = countingBarcode(Barcode::Dimensions(dimensions), modules, &runs);
    QCOMPARE(barcode.preferredSize(ratio), expected);
    QCOMPARE(barcode.minimumSize(), QSizeF(modules));
    QCOMPARE(runs, 1);
}

// Black and white are the colours a barcode starts with, so these setters change nothing and must
// keep the module image. Asking for another size does not redraw either: 10 × 10 is scaled from
// the cached 5 × 5.
void tst_Barcode::cacheKeptForEqualColour()
{
    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::TwoDimensions, QSize(5, 5), &runs);
    barcode.minimumSize();
    barcode.setForegroundColor(QColor(Qt::black));
    barcode.setBackgroundColor(QColor(Qt::white));
    barcode.toImage(QSizeF(10, 10));
    barcode.preferredSize(1.0);
    QCOMPARE(runs, 1);
}

void tst_Barcode::cacheDroppedForNewColour()
{
    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::TwoDimensions, QSize(5, 5), &runs);
    barcode.minimumSize();
    barcode.setForegroundColor(QColor(Qt::red));
    // The setter only drops the image. The generator runs at the next query, so several changes in
    // a row cost one run.
    QCOMPARE(runs, 1);
    QCOMPARE(barcode.toImage(QSizeF(5, 5)).pixel(0, 0), QColor(Qt::red).rgba());
    QCOMPARE(runs, 2);
    barcode.setBackgroundColor(QColor(Qt::blue));
    QCOMPARE(barcode.toImage(QSizeF(5, 5)).pixel(1, 0), QColor(Qt::blue).rgba());
    QCOMPARE(runs, 3);
    QCOMPARE(barcode.foregroundColor(), QColor(Qt::red));
    QCOMPARE(barcode.backgroundColor(), QColor(Qt::blue));
}

// Unlike colours, data is not compared with the old value: each setData drops the module image,
// even for the same text. The three minimumSize calls therefore make three runs.
void tst_Barcode::cacheDroppedForSameData()
{
    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::TwoDimensions, QSize(5, 5), &runs);
    barcode.minimumSize();
    barcode.setData(QStringLiteral("data"));
    barcode.minimumSize();
    barcode.setData(QByteArray("data"));
    barcode.minimumSize();
    QCOMPARE(runs, 3);
}

// A null module image does not count as cached, so each of the three queries runs the generator
// again. The preferred size is the same 0 × 50 as for a row without data.
void tst_Barcode::failingGeneratorRunsEveryTime()
{
    int runs = 0;
    Barcode barcode = countingBarcode(Barcode::OneDimension, QSize(5, 1), &runs, true);
    QVERIFY(barcode.toImage(QSizeF(100, 100)).isNull());
    QCOMPARE(barcode.minimumSize(), QSizeF(0, 0));
    QCOMPARE(barcode.preferredSize(1.0), QSizeF(0, 50));
    QCOMPARE(runs, 3);
}

// The module image moves along with the data. It is drawn once, by the first minimumSize, and the
// count is still 1 after the assignment that replaces the Code39 barcode.
void tst_Barcode::moves()
{
    int runs = 0;
    Barcode source = countingBarcode(Barcode::TwoDimensions, QSize(5, 5), &runs);
    Barcode moved(std::move(source));
    QCOMPARE(moved.minimumSize(), QSizeF(5, 5));
    QCOMPARE(moved.data(), QStringLiteral("data"));

    std::optional<Barcode> other = Barcode::create(BarcodeType::Code39);
    QVERIFY(other);
    *other = std::move(moved);
    QCOMPARE(other->minimumSize(), QSizeF(5, 5));
    QCOMPARE(runs, 1);

    // The reference makes both sides of the next assignment the same object; a self-move must
    // leave the symbol in place.
    Barcode &self = *other;
    *other = std::move(self);
    QCOMPARE(other->minimumSize(), QSizeF(5, 5));
}

// After a move the source ignores its setters and answers its getters with fixed values. Its
// preferred size is 0 × 0, not the invalid size that a live barcode of NoDimensions gives.
void tst_Barcode::movedFromBarcodeIsSafe()
{
    int runs = 0;
    Barcode source = countingBarcode(Barcode::TwoDimensions, QSize(5, 5), &runs);
    Barcode target(std::move(source));

    source.setData(QStringLiteral("text"));
    source.setData(QByteArray("bytes"));
    source.setForegroundColor(Qt::red);
    source.setBackgroundColor(Qt::blue);
    QVERIFY(source.data().isNull());
    QVERIFY(source.byteArrayData().isNull());
    QVERIFY(source.toImage(QSizeF(100, 100)).isNull());
    QCOMPARE(source.minimumSize(), QSizeF(0, 0));
    QCOMPARE(source.preferredSize(1.0), QSizeF(0, 0));
    QCOMPARE(source.dimensions(), Barcode::NoDimensions);
    QCOMPARE(source.format(), BarcodeType::QRCode);
    QVERIFY(!source.foregroundColor().isValid());

    // Assigning to it makes the source usable again. The single run comes from the minimumSize
    // below; nothing called on the empty source reached the generator.
    source = std::move(target);
    QCOMPARE(source.minimumSize(), QSizeF(5, 5));
    QCOMPARE(runs, 1);
}

void tst_Barcode::toLatin1Bytes_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ASCII text") << QVariant(QStringLiteral("ABC")) << QByteArray("ABC");
    QTest::newRow("Latin-1 text") << QVariant(QString::fromUtf8("\xc3\xa9\xc3\xbf")) << QByteArray("\xe9\xff");
    QTest::newRow("text outside Latin-1 becomes ?") << QVariant(QString::fromUtf8("\xd0\x96x")) << QByteArray("?x");
    // The explicit length is needed because the first byte is zero: read as a C string, the
    // literal would end at once and the row would test empty data.
    QTest::newRow("bytes stay as they are") << QVariant(QByteArray("\x00\xff\x80", 3)) << QByteArray("\x00\xff\x80", 3);
    QTest::newRow("no data") << QVariant() << QByteArray();
}

void tst_Barcode::toLatin1Bytes()
{
    QFETCH(QVariant, data);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Zebrant::toLatin1Bytes(data), bytes);
}

void tst_Barcode::readPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ones are true") << "010010100" << "010010100";
    // Only '1' reads as true; digits such as 2, letters, blanks and dashes are all false, and each
    // character still takes one place.
    QTest::newRow("other characters are false") << "1x2 1-1a1" << "100010101";
    QTest::newRow("all wide") << "111111111" << "111111111";
}

void tst_Barcode::readPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    // The view does not own its characters, so the bytes need a name that keeps them alive through
    // the call.
    const QByteArray latin1 = pattern.toLatin1();
    const auto elements = Zebrant::readPattern(std::string_view(latin1.constData(), size_t(latin1.size())));
    QString read;
    for (bool element : elements)
        read += element ? u'1' : u'0';
    QCOMPARE(read, expected);
}

// No application object is created. QImage and QColor work without one, but a test added here that
// measures or draws text would need QTEST_MAIN.
QTEST_APPLESS_MAIN(tst_Barcode)
#include "tst_barcode.moc"
