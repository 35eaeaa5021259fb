/*
 * Checks the helpers that stand between a ZXing writer and a QImage. Contents go in as a QVariant
 * and become the wide string a writer takes, the resulting bit matrix becomes an opaque image, and
 * an exception from the writer becomes a null image. The writers here are small lambdas, so both
 * success and each kind of failure can be produced without encoding anything.
 */
#include "zxingwriterhelpers.h"

#include <QtTest/QtTest>

#include <new>
#include <stdexcept>

using Zebrant::bitMatrixToImage;
using Zebrant::paintWriterSymbol;
using Zebrant::toWideString;

class tst_ZXingWriterHelpers : public QObject
{
    Q_OBJECT

private slots:
    void toWideString_data();
    void toWideString();
    void bitMatrixToImagePaintsOpaque();
    void everyWriterExceptionMeansNoSymbol_data();
    void everyWriterExceptionMeansNoSymbol();
    void writerResultIsConverted();
};

void tst_ZXingWriterHelpers::toWideString_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<std::wstring>("wide");

    QTest::newRow("ascii text") << QVariant(QStringLiteral("Abc 1")) << std::wstring(L"Abc 1");
    QTest::newRow("bmp text") << QVariant(QString::fromUtf8("é Ж 漢")) << std::wstring(L"\u00e9 \u0416 \u6f22");
    // The QString holds four UTF-16 units, the emoji being a surrogate pair. Where wchar_t has 32
    // bits the result has three elements; copying unit by unit would give four.
    QTest::newRow("non-bmp text is one element per code point")
            << QVariant(QString::fromUtf8("a😀b")) << std::wstring(L"a\U0001F600b");
    // The explicit length is needed, since a C string would end at the zero and leave only the
    // "a".
    QTest::newRow("text with U+0000") << QVariant(QString::fromUtf8("a\0b", 3)) << std::wstring(L"a\0b", 3);
    QTest::newRow("bytes 0x80 to 0xff keep their values")
            << QVariant(QByteArray("\x80\xe9\xff")) << std::wstring(L"\u0080\u00e9\u00ff");
    // These two bytes are "é" in UTF-8. They must stay two elements, as binary contents have no
    // text encoding.
    QTest::newRow("bytes are not decoded as utf-8")
            << QVariant(QByteArray("\xc3\xa9")) << std::wstring(L"\u00c3\u00a9");
    QTest::newRow("zero byte") << QVariant(QByteArray("\0", 1)) << std::wstring(1, L'\0');
    QTest::newRow("no data") << QVariant() << std::wstring();
    // A number is not turned into its digits: 42 gives an empty string, just as no data does.
    QTest::newRow("another type") << QVariant(42) << std::wstring();
}

void tst_ZXingWriterHelpers::toWideString()
{
    QFETCH(QVariant, data);
    QFETCH(std::wstring, wide);

    // The test slot has the same name and hides the helper inside the class; the leading ::
    // reaches the one brought in by the using declaration.
    const std::wstring converted = ::toWideString(data);
    QCOMPARE(converted.size(), wide.size());
    QVERIFY(converted == wide);
}

void tst_ZXingWriterHelpers::bitMatrixToImagePaintsOpaque()
{
    ZXing::BitMatrix matrix(3, 2);
    // The two set modules are at (0, 0) and (2, 1) of a matrix 3 wide and 2 high, so swapped axes
    // would be noticed.
    matrix.set(0, 0);
    matrix.set(2, 1);
    // Both colours are translucent or fully transparent on purpose: the expected pixels have alpha
    // 255, so the helper must drop the alpha.
    const QColor foreground(255, 0, 0, 100);
    const QColor background(0, 255, 0, 0);

    const QImage image = bitMatrixToImage(matrix, foreground, background);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    QCOMPARE(image.pixel(0, 0), red);
    QCOMPARE(image.pixel(1, 0), green);
    QCOMPARE(image.pixel(2, 0), green);
    QCOMPARE(image.pixel(0, 1), green);
    QCOMPARE(image.pixel(1, 1), green);
    QCOMPARE(image.pixel(2, 1), red);
}

// The writer rejects contents with std::invalid_argument, but a failing
// allocation or a range check inside it throws other types, which must not
// leave the library either.
void tst_ZXingWriterHelpers::everyWriterExceptionMeansNoSymbol_data()
{
    QTest::addColumn<int>("kind");

    QTest::newRow("invalid_argument") << 0;
    QTest::newRow("out_of_range") << 1;
    QTest::newRow("length_error") << 2;
    QTest::newRow("bad_alloc") << 3;
    QTest::newRow("runtime_error") << 4;
}

void tst_ZXingWriterHelpers::everyWriterExceptionMeansNoSymbol()
{
    QFETCH(int, kind);

    // The return type is spelled out because the body only throws and would otherwise be deduced
    // as void. The first three types derive from std::logic_error, while bad_alloc and
    // runtime_error do not, so a handler for logic errors alone would let two rows through.
    const auto failingWriter = [kind]() -> ZXing::BitMatrix {
        switch (kind) {
        case 0:
            throw std::invalid_argument("contents");
        case 1:
            throw std::out_of_range("index");
        case 2:
            throw std::length_error("size");
        case 3:
            throw std::bad_alloc();
        default:
            throw std::runtime_error("writer");
        }
    };
    QVERIFY(paintWriterSymbol(failingWriter, Qt::black, Qt::white).isNull());
}

void tst_ZXingWriterHelpers::writerResultIsConverted()
{
    const auto writer = [] {
        ZXing::BitMatrix matrix(2, 1);
        matrix.set(1, 0);
        return matrix;
    };
    const QImage image = paintWriterSymbol(writer, Qt::black, Qt::white);
    QCOMPARE(image.size(), QSize(2, 1));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 0));
}

// No application object is created; images and strings work without one.
QTEST_APPLESS_MAIN(tst_ZXingWriterHelpers)
#include "tst_zxingwriterhelpers.moc"
