// Hostile input for every symbology: each row states the result it must give.
// Nothing here may crash, hang, throw or allocate without bound; failure is a
// null image or a 0 × 0 minimum size. Types not built into this tree are skipped.

#include "abstractbarcodeprivate.h"
#include "generatorfixture.h"

#include <Zebrant/barcode.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace Zebrant;

namespace {

constexpr qreal infinity = std::numeric_limits<qreal>::infinity();
constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();
constexpr qsizetype megabyte = 1 << 20;

struct Symbology
{
    const char *name;
    BarcodeType type;
    bool twoDimensional;
    const char *sample; // a content the symbology encodes
};

// In BarcodeType order, so that symbologies[type] is the type's row.
const Symbology symbologies[] = {
    {"QRCode", BarcodeType::QRCode, true, "HELLO 2026"},
    {"DataMatrix", BarcodeType::DataMatrix, true, "Zebrant"},
    {"Aztec", BarcodeType::Aztec, true, "AZTEC 2026"},
    {"Code39", BarcodeType::Code39, false, "ZEBRANT"},
    {"Code93", BarcodeType::Code93, false, "ZEBRANT"},
    {"Code128", BarcodeType::Code128, false, "Zebrant 128"},
    {"PDF417", BarcodeType::PDF417, true, "Zebrant"},
    {"EAN13", BarcodeType::EAN13, false, "590123412345"},
};

// What a row must produce.
enum class Expect {
    Symbol, // a module image: minimumSize is at least 1 × 1
    NoSymbol, // a null module image: minimumSize 0 × 0, toImage null
    TooLargeForAztec, // NoSymbol, and the Aztec warning at each generator run
};

#define CREATE_OR_SKIP(barcode, type)                                                   \
    std::optional<Barcode> barcode = Barcode::create(type);                             \
    if (!barcode)                                                                       \
        QSKIP("this symbology is not built in this tree")

// A megabyte of text made of the printable ASCII characters, in order.
QString megabyteOfText()
{
    QString text(megabyte, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(u' ' + char16_t(i % 95));
    return text;
}

QByteArray megabyteOfRandomBytes()
{
    QByteArray bytes(megabyte, Qt::Uninitialized);
    QRandomGenerator random(20260101);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

void expectAztecWarnings(int generatorRuns)
{
    static const QRegularExpression warning(QStringLiteral("^data too large for Aztec code \\d+$"));
    for (int i = 0; i < generatorRuns; ++i)
        QTest::ignoreMessage(QtWarningMsg, warning);
}

bool fitsTheCap(const QSizeF &size)
{
    return size.width() * size.height() <= qreal(maximumImagePixels);
}

// A generator of a fixed module image, for the sizes around the frame's cap.
class FixedBarcode : public AbstractBarcodePrivate
{
public:
    FixedBarcode(Barcode::Dimensions dimensions, QSize modules)
        : AbstractBarcodePrivate(dimensions), m_modules(modules)
    {
    }

    QImage paintImage() override
    {
        QImage image(m_modules, QImage::Format_ARGB32);
        image.fill(foreground);
        return image;
    }

private:
    QSize m_modules;
};

} // namespace

Q_DECLARE_METATYPE(Expect)

class tst_BadInput : public QObject
{
    Q_OBJECT

private slots:
    void megabyte_data();
    void megabyte();
    void contentItCannotCarry_data();
    void contentItCannotCarry();
    void toImageSizes_data();
    void toImageSizes();
    void toImageCap_data();
    void toImageCap();
    void preferredSizeRatios_data();
    void preferredSizeRatios();
};

// One megabyte is far beyond every two-dimensional symbol and EAN-13 (which
// takes 12 or 13 digits); the linear symbologies drop what they cannot carry
// and draw a row of millions of modules.
void tst_BadInput::megabyte_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("content");
    QTest::addColumn<Expect>("expect");

    const QVariant text = megabyteOfText();
    const QVariant bytes = megabyteOfRandomBytes();
    const Expect expected[] = {
        Expect::NoSymbol, // QR Code: beyond version 40 even at level L
        Expect::NoSymbol, // Data Matrix: beyond the 3116 code unit limit
        Expect::TooLargeForAztec, // beyond 32 full-range layers
        Expect::Symbol, // Code 39: unsupported characters dropped
        Expect::Symbol, // Code 93: full ASCII; bytes above 0x7F dropped
        Expect::Symbol, // Code 128: bytes above 0x7F passed over
        Expect::NoSymbol, // PDF417: the writer rejects it
        Expect::NoSymbol, // EAN-13: not 12 or 13 digits
    };
    static_assert(std::size(expected) == std::size(symbologies));
    for (size_t i = 0; i < std::size(symbologies); ++i) {
        const Symbology &s = symbologies[i];
        QTest::addRow("%s text", s.name) << int(s.type) << text << expected[i];
        QTest::addRow("%s random bytes", s.name) << int(s.type) << bytes << expected[i];
    }
}

void tst_BadInput::megabyte()
{
    QFETCH(int, type);
    QFETCH(QVariant, content);
    QFETCH(Expect, expect);

    CREATE_OR_SKIP(barcode, BarcodeType(type));
    ZebrantTest::setBarcodeData(*barcode, content);
    if (expect == Expect::TooLargeForAztec)
        expectAztecWarnings(3);

    const QSizeF minimum = barcode->minimumSize();
    const QSizeF preferred = barcode->preferredSize(1.0);
    const QImage modules = barcode->toImage(minimum);
    if (expect != Expect::Symbol) {
        QCOMPARE(minimum, QSizeF(0, 0));
        QVERIFY(modules.isNull());
        return;
    }
    QVERIFY(minimum.width() >= 1 && minimum.height() >= 1);
    QCOMPARE(modules.size(), minimum.toSize());
    // The preferred size of a row this long (twice its width by 50) is beyond
    // the frame's cap: no image rather than gigabytes.
    QCOMPARE(barcode->toImage(preferred).isNull(), !fitsTheCap(preferred));
}

// Contents outside a symbology's alphabet or capacity, on both sides of the
// limit where one is documented.
void tst_BadInput::contentItCannotCarry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("content");
    QTest::addColumn<Expect>("expect");

    QTest::newRow("QRCode blanks only") << int(QRCode) << QVariant(QStringLiteral("   ")) << Expect::NoSymbol;
    QTest::newRow("QRCode 2953 bytes") << int(QRCode) << QVariant(QByteArray(2953, 'x')) << Expect::Symbol;
    QTest::newRow("QRCode 2954 bytes") << int(QRCode) << QVariant(QByteArray(2954, 'x')) << Expect::NoSymbol;
    QTest::newRow("DataMatrix 3116 digits") << int(DataMatrix) << QVariant(QString(3116, u'1')) << Expect::Symbol;
    QTest::newRow("DataMatrix 3117 characters")
            << int(DataMatrix) << QVariant(QString(3117, u'1')) << Expect::NoSymbol;
    QTest::newRow("Aztec 3075 capitals") << int(Aztec) << QVariant(QString(3075, u'A')) << Expect::Symbol;
    QTest::newRow("Aztec 3076 capitals")
            << int(Aztec) << QVariant(QString(3076, u'A')) << Expect::TooLargeForAztec;
    // Nothing left to carry is no symbol, not start and stop alone.
    QTest::newRow("Code39 only unsupported characters")
            << int(Code39) << QVariant(QStringLiteral("!!")) << Expect::NoSymbol;
    QTest::newRow("Code39 outside Latin-1") << int(Code39) << QVariant(QStringLiteral("\u4e2d\u6587"))
                                            << Expect::NoSymbol;
    QTest::newRow("Code39 one character it carries") << int(Code39) << QVariant(QStringLiteral("!A!"))
                                                     << Expect::Symbol;
    QTest::newRow("Code93 bytes above 0x7F") << int(Code93) << QVariant(QByteArray("\xff\x80"))
                                             << Expect::NoSymbol;
    QTest::newRow("Code93 one ASCII byte among them") << int(Code93) << QVariant(QByteArray("\xff" "A\x80"))
                                                      << Expect::Symbol;
    QTest::newRow("Code128 bytes above 0x7F") << int(Code128) << QVariant(QByteArray("\xff\x80"))
                                              << Expect::NoSymbol;
    QTest::newRow("Code128 one ASCII byte among them") << int(Code128) << QVariant(QByteArray("\xff" "A\x80"))
                                                       << Expect::Symbol;
    QTest::newRow("EAN13 letters") << int(EAN13) << QVariant(QStringLiteral("59012341234A"))
                                   << Expect::NoSymbol;
    QTest::newRow("EAN13 eleven digits") << int(EAN13) << QVariant(QStringLiteral("59012341234"))
                                         << Expect::NoSymbol;
    QTest::newRow("EAN13 wrong check digit") << int(EAN13) << QVariant(QStringLiteral("5901234123458"))
                                             << Expect::NoSymbol;
    QTest::newRow("PDF417 beyond the writer's capacity")
            << int(PDF417) << QVariant(QByteArray(4000, '\x01')) << Expect::NoSymbol;
}

void tst_BadInput::contentItCannotCarry()
{
    QFETCH(int, type);
    QFETCH(QVariant, content);
    QFETCH(Expect, expect);

    CREATE_OR_SKIP(barcode, BarcodeType(type));
    ZebrantTest::setBarcodeData(*barcode, content);
    if (expect == Expect::TooLargeForAztec)
        expectAztecWarnings(2);

    const QSizeF minimum = barcode->minimumSize();
    if (expect == Expect::Symbol) {
        QVERIFY(minimum.width() >= 1 && minimum.height() >= 1);
        QCOMPARE(barcode->toImage(minimum).size(), minimum.toSize());
    } else {
        QCOMPARE(minimum, QSizeF(0, 0));
        QVERIFY(barcode->toImage(QSizeF(1000, 1000)).isNull());
    }
}

// Sizes no symbol fits into give a null image; one infinite side fits a
// two-dimensional symbol (the other side sets the common factor) but not a
// row, whose width factor would be unbounded.
void tst_BadInput::toImageSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("symbol");

    constexpr qreal largest = std::numeric_limits<qreal>::max();
    const struct
    {
        const char *name;
        QSizeF size;
        bool oneDimensional; // whether a row gives an image
        bool twoDimensional; // whether a matrix gives an image
    } cases[] = {
        {"zero", QSizeF(0, 0), false, false},
        {"negative", QSizeF(-1, -1), false, false},
        {"minus infinity", QSizeF(-infinity, -infinity), false, false},
        {"NaN", QSizeF(notANumber, notANumber), false, false},
        {"NaN width", QSizeF(notANumber, 1000), false, false},
        {"NaN height", QSizeF(1000, notANumber), false, false},
        {"1e9", QSizeF(1e9, 1e9), false, false},
        {"infinite", QSizeF(infinity, infinity), false, false},
        {"1e300", QSizeF(1e300, 1e300), false, false},
        {"largest double", QSizeF(largest, largest), false, false},
        {"infinite width", QSizeF(infinity, 1000), false, true},
        {"infinite height", QSizeF(1000, infinity), false, true},
        {"1000 x 1000", QSizeF(1000, 1000), true, true},
    };
    for (const Symbology &s : symbologies) {
        for (const auto &c : cases) {
            QTest::addRow("%s %s", s.name, c.name)
                    << int(s.type) << c.size << (s.twoDimensional ? c.twoDimensional : c.oneDimensional);
        }
    }
    // Found by fuzz_barcode: a NaN width counted as fitting, and with a height of
    // 1e9 the frame asked for hundreds of gigabytes.
    QTest::newRow("Code39 NaN x 1e9") << int(Code39) << QSizeF(notANumber, 1e9) << false;
}

void tst_BadInput::toImageSizes()
{
    QFETCH(int, type);
    QFETCH(QSizeF, size);
    QFETCH(bool, symbol);

    CREATE_OR_SKIP(barcode, BarcodeType(type));
    barcode->setData(QString::fromLatin1(symbologies[type].sample));
    QVERIFY(!barcode->minimumSize().isEmpty());
    const QImage image = barcode->toImage(size);
    QCOMPARE(image.isNull(), !symbol);
    if (symbol)
        QVERIFY(image.width() <= size.width() && image.height() <= size.height());
}

// The frame makes nothing above maximumImagePixels (8192 × 8192): it answers
// with a null image before allocating anything.
void tst_BadInput::toImageCap_data()
{
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QSize>("modules");
    QTest::addColumn<QSizeF>("requested");
    QTest::addColumn<QSize>("expected"); // invalid: a null image

    const int one = Barcode::OneDimension;
    const int two = Barcode::TwoDimensions;
    QTest::newRow("1-D exactly at the cap") << one << QSize(1, 1) << QSizeF(8192, 8192) << QSize(8192, 8192);
    QTest::newRow("1-D one row above the cap") << one << QSize(1, 1) << QSizeF(8192, 8193) << QSize();
    QTest::newRow("1-D a very long row") << one << QSize(100, 1) << QSizeF(1e8, 1) << QSize();
    QTest::newRow("2-D one module above the cap") << two << QSize(1, 1) << QSizeF(8193, 8193) << QSize();
    QTest::newRow("2-D 1e9") << two << QSize(25, 25) << QSizeF(1e9, 1e9) << QSize();
    QTest::newRow("2-D factor overflowing an int") << two << QSize(3, 3) << QSizeF(1e10, 1e10) << QSize();
    QTest::newRow("2-D just below") << two << QSize(25, 25) << QSizeF(8199, 8199) << QSize(8175, 8175);
}

void tst_BadInput::toImageCap()
{
    QFETCH(int, dimensions);
    QFETCH(QSize, modules);
    QFETCH(QSizeF, requested);
    QFETCH(QSize, expected);

    Barcode barcode(std::make_unique<FixedBarcode>(Barcode::Dimensions(dimensions), modules));
    barcode.setData(QStringLiteral("data"));
    const QImage image = barcode.toImage(requested);
    QCOMPARE(image.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(image.size(), expected);
}

// Ratios below 2 (zero, negative and minus infinity included) are low-density
// screens; NaN and infinity count as high density.
void tst_BadInput::preferredSizeRatios_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("actsAs");

    const struct
    {
        const char *name;
        qreal ratio;
        qreal actsAs;
    } ratios[] = {
        {"zero", 0.0, 1.0}, {"minus zero", -0.0, 1.0}, {"negative", -2.5, 1.0},
        {"minus infinity", -infinity, 1.0}, {"NaN", notANumber, 2.0}, {"infinity", infinity, 2.0},
    };
    for (const Symbology &s : symbologies) {
        for (const auto &r : ratios)
            QTest::addRow("%s %s", s.name, r.name) << int(s.type) << r.ratio << r.actsAs;
    }
}

void tst_BadInput::preferredSizeRatios()
{
    QFETCH(int, type);
    QFETCH(qreal, ratio);
    QFETCH(qreal, actsAs);

    CREATE_OR_SKIP(barcode, BarcodeType(type));
    const QSizeF withoutData = barcode->preferredSize(ratio);
    QCOMPARE(withoutData, barcode->preferredSize(actsAs));
    barcode->setData(QString::fromLatin1(symbologies[type].sample));
    const QSizeF preferred = barcode->preferredSize(ratio);
    QVERIFY(preferred.width() > 0 && std::isfinite(preferred.width()));
    QVERIFY(preferred.height() > 0 && std::isfinite(preferred.height()));
    QCOMPARE(preferred, barcode->preferredSize(actsAs));
}

QTEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
