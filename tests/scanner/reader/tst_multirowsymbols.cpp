// Linear symbols that the reader meets on several rows, which it compares
// with one another: the comparison must neither abort nor change what is found.
// The same tests run in a program that loads libZXing before our libraries and
// with libZXing preloaded (ZEBRANT_TEST_READER_COMPARISON=reader), where
// zxing-cpp 1.x keeps its own comparison and the reads must stay clear of it.

#include "reader/readercomparison.h"
#include "reader/resultcomparison.h"
#include "symbolpictures.h"
#include "reader/zxingadapter.h"

#include <Zebrant/imagescanner.h>


#include <QtCore/QList>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <dlfcn.h>

using namespace Zebrant;

Q_DECLARE_METATYPE(ReaderResult)

namespace {

const QString dataBarPicture = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/databar-rss14-1-9.webp");

// The symbol turned by angle degrees, in the middle of a 1920 × 1080 photo-sized ground.
QImage turnedOnGround(const ZebrantTest::SymbolPicture &symbol, int angle)
{
    const QImage turned = symbol.image.transformed(QTransform().rotate(angle));
    QImage ground(1920, 1080, QImage::Format_RGB32);
    ground.fill(Qt::white);
    QPainter painter(&ground);
    painter.drawImage((ground.width() - turned.width()) / 2, (ground.height() - turned.height()) / 2, turned);
    return ground;
}

ZebrantTest::SymbolPicture linearPicture(ZXing::BarcodeFormat format, const QString &content)
{
    return ZebrantTest::drawModules(ZebrantTest::writeModules(format, content.toStdWString()), 3, 30, Qt::black,
                                    Qt::white, 180);
}

// A result of a linear symbol read on `rows` rows from y down, from xStart to xStop.
ReaderResult linearResult(const std::string &text, int y, int xStart, int xStop, int rows = 1)
{
    ReaderResult result(text, y, xStart, xStop, ZXing::BarcodeFormat::Code128, {});
    for (int row = 0; row < rows; ++row)
        incrementLineCount(result);
    if (rows > 1) {
        ZXing::Position position = result.position();
        position[2].y += rows - 1;
        position[3].y += rows - 1;
        result.setPosition(position);
    }
    return result;
}

} // namespace

class tst_MultiRowSymbols : public QObject
{
    Q_OBJECT

private slots:
    void scanAllFindsTurnedLinearSymbols_data();
    void scanAllFindsTurnedLinearSymbols();
    void scanFindsTurnedLinearSymbols_data();
    void scanFindsTurnedLinearSymbols();
    void dataBarCountingItsRowsIsRead_data();
    void dataBarCountingItsRowsIsRead();
    void readerComparisonAsLoaded();
    void resultsCompare_data();
    void resultsCompare();
};

void tst_MultiRowSymbols::scanAllFindsTurnedLinearSymbols_data()
{
    QTest::addColumn<int>("zxingFormat");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("angle");
    QTest::addColumn<Format::BarcodeFormat>("format");

    for (const int angle : {90, 270}) {
        QTest::addRow("code128-%d", angle) << int(ZXing::BarcodeFormat::Code128)
                                          << QStringLiteral("TURNED-128") << angle << Format::Code128;
        QTest::addRow("ean13-%d", angle) << int(ZXing::BarcodeFormat::EAN13) << QStringLiteral("4006381333931")
                                        << angle << Format::EAN13;
    }
}

void tst_MultiRowSymbols::scanAllFindsTurnedLinearSymbols()
{
    QFETCH(int, zxingFormat);
    QFETCH(QString, content);
    QFETCH(int, angle);
    QFETCH(Format::BarcodeFormat, format);

    const QImage picture = turnedOnGround(linearPicture(ZXing::BarcodeFormat(zxingFormat), content), angle);
    const QList<ScanResult> found = ImageScanner::scanAll(picture);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().format(), format);
    QCOMPARE(found.first().text(), content);
}

void tst_MultiRowSymbols::scanFindsTurnedLinearSymbols_data()
{
    scanAllFindsTurnedLinearSymbols_data();
}

void tst_MultiRowSymbols::scanFindsTurnedLinearSymbols()
{
    QFETCH(int, zxingFormat);
    QFETCH(QString, content);
    QFETCH(int, angle);
    QFETCH(Format::BarcodeFormat, format);

    const QImage picture = turnedOnGround(linearPicture(ZXing::BarcodeFormat(zxingFormat), content), angle);
    const ScanResult found = ImageScanner::scan(picture);
    QCOMPARE(found.format(), format);
    QCOMPARE(found.text(), content);
}

void tst_MultiRowSymbols::dataBarCountingItsRowsIsRead_data()
{
    QTest::addColumn<Format::BarcodeFormats>("formats");

    QTest::newRow("all formats") << Format::BarcodeFormats();
    QTest::newRow("DataBar") << Format::BarcodeFormats(Format::DataBar);
}

void tst_MultiRowSymbols::dataBarCountingItsRowsIsRead()
{
    QFETCH(Format::BarcodeFormats, formats);

    const QImage picture(dataBarPicture);
    QVERIFY2(!picture.isNull(), "reading WebP needs Qt's image-format plug-ins");
    const ScanResult found = ImageScanner::scan(picture, formats);
    QCOMPARE(found.format(), Format::DataBar);
    // The GTIN as a GS1 element string, its application identifier first.
    QCOMPARE(found.binaryData(), QByteArray("0102001234567893"));

    const QList<ScanResult> all = ImageScanner::scanAll(picture, formats);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().content(), found.content());
}

// Whose comparison the reader's calls reach depends on which library the
// program loads first; the reads must know it.
void tst_MultiRowSymbols::readerComparisonAsLoaded()
{
    const bool readerFirst = qgetenv("ZEBRANT_TEST_READER_COMPARISON") == "reader";
#if ZEBRANT_REPLACES_READER_COMPARISON
    void *comparison = dlsym(RTLD_DEFAULT, "_ZNK5ZXing6ResulteqERKS0_");
    QVERIFY(comparison);
    Dl_info info;
    QVERIFY(dladdr(comparison, &info) != 0);
    QCOMPARE(QByteArray(info.dli_fname).contains("libZebrant"), !readerFirst);
    QCOMPARE(readerComparisonIsSafe(), !readerFirst);
#else
    Q_UNUSED(readerFirst);
    QVERIFY(readerComparisonIsSafe());
#endif
}

void tst_MultiRowSymbols::resultsCompare_data()
{
    QTest::addColumn<ReaderResult>("left");
    QTest::addColumn<ReaderResult>("right");
    QTest::addColumn<bool>("same");

    const ReaderResult row = linearResult("A", 100, 10, 110);
    QTest::newRow("one row, itself") << row << row << true;
    QTest::newRow("one row, a near row") << row << linearResult("A", 120, 12, 112) << true;
    QTest::newRow("one row, a far row") << row << linearResult("A", 400, 10, 110) << false;
    QTest::newRow("one row, other text") << row << linearResult("B", 100, 10, 110) << false;
    QTest::newRow("many rows, a row within") << linearResult("A", 100, 10, 110, 20) << row << true;
    QTest::newRow("a row, many rows") << row << linearResult("A", 100, 10, 110, 20) << true;
    QTest::newRow("many rows, a far row") << linearResult("A", 100, 10, 110, 20) << linearResult("A", 400, 10, 110)
                                          << false;
    QTest::newRow("many rows, overlapping") << linearResult("A", 100, 10, 110, 20)
                                            << linearResult("A", 110, 40, 140, 30) << true;
    QTest::newRow("many rows, apart") << linearResult("A", 100, 10, 110, 20) << linearResult("A", 300, 10, 110, 20)
                                      << false;
}

// Two results are one symbol when they hold the same and lie at the same
// place; results read on several rows compare too instead of aborting.
void tst_MultiRowSymbols::resultsCompare()
{
#if !ZEBRANT_REPLACES_READER_COMPARISON
    QSKIP("zxing-cpp 2 and later compare their results themselves");
#endif
    if (!readerComparisonIsSafe())
        QSKIP("the reader's own comparison, which aborts on results of several rows, is bound here");
    QFETCH(ReaderResult, left);
    QFETCH(ReaderResult, right);
    QFETCH(bool, same);

    QCOMPARE(left == right, same);
}

QTEST_MAIN(tst_MultiRowSymbols)
#include "tst_multirowsymbols.moc"
