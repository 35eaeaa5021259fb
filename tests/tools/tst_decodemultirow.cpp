// zebrant decode on pictures whose linear symbols the reader meets on several
// rows and compares with one another: every file of the run is decoded and
// the tool ends normally.

#include "../scanner/symbolpictures.h"
#include "toolrunner.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

namespace {

const QString dataBarPicture = QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/pictures/databar-rss14-1-9.webp");

// A linear symbol turned by 90 degrees on a 1920 × 1080 ground, saved as PNG.
QString saveTurned(const QTemporaryDir &dir, const QString &name, ZXing::BarcodeFormat format, const QString &content)
{
    const ZebrantTest::SymbolPicture symbol = ZebrantTest::drawModules(
        ZebrantTest::writeModules(format, content.toStdWString()), 3, 30, Qt::black, Qt::white, 180);
    const QImage turned = symbol.image.transformed(QTransform().rotate(90));
    QImage ground(1920, 1080, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the ground is filled before the symbol covers
    // its middle.
    ground.fill(Qt::white);
    QPainter painter(&ground);
    // The turn swaps width and height, so centring uses the sizes of the turned image.
    painter.drawImage((ground.width() - turned.width()) / 2, (ground.height() - turned.height()) / 2, turned);
    // Painting has to end before the image is saved.
    painter.end();
    const QString path = dir.filePath(name);
    return ground.save(path) ? path : QString();
}

} // namespace

class tst_DecodeMultiRow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its _data suffix and runs everyFileIsDecoded once for each row it
    // adds.
    void everyFileIsDecoded_data();
    void everyFileIsDecoded();
};

void tst_DecodeMultiRow::everyFileIsDecoded_data()
{
    // Name and type must match the QFETCH in the test.
    QTest::addColumn<QStringList>("options");

    QTest::newRow("first symbol") << QStringList();
    QTest::newRow("--all") << QStringList{QStringLiteral("--all")};
}

void tst_DecodeMultiRow::everyFileIsDecoded()
{
    QFETCH(QStringList, options);

    // The directory is deleted with this object, so it must outlive the tool run.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString code128 = saveTurned(dir, QStringLiteral("code128.png"), ZXing::BarcodeFormat::Code128,
                                       QStringLiteral("TURNED-128"));
    // The last digit is the check digit: the weighted sum of the first twelve is 89, and 1 brings
    // it to 90.
    const QString ean13 = saveTurned(dir, QStringLiteral("ean13.png"), ZXing::BarcodeFormat::EAN13,
                                     QStringLiteral("4006381333931"));
    QVERIFY(!code128.isEmpty() && !ean13.isEmpty());
    // A missing file or plug-in is reported here, not as a failed decode.
    QVERIFY2(!QImage(dataBarPicture).isNull(), "reading WebP needs Qt's image-format plug-ins");

    // The DataBar picture stands between the two PNGs, so a run that ends early on it lacks the
    // EAN-13 text.
    const ZebrantTest::ToolRun run = ZebrantTest::runZebrant(
        QStringList{QStringLiteral("decode")} + options + QStringList{code128, dataBarPicture, ean13});
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.out.contains("TURNED-128"), run.out.constData());
    QVERIFY2(run.out.contains("02001234567893"), run.out.constData());
    QVERIFY2(run.out.contains("4006381333931"), run.out.constData());
}

QTEST_MAIN(tst_DecodeMultiRow)
#include "tst_decodemultirow.moc"
