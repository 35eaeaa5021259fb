#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

struct Run
{
    bool finished = false;
    int status = -1;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.err = process.readAllStandardError();
    return result;
}

struct Symbol
{
    const char *tag;
    Zebrant::BarcodeType type;
    ZXing::BarcodeFormat format;
    const char *generator;
};

constexpr Symbol symbols[] = {
    {"QRCode", Zebrant::QRCode, ZXing::BarcodeFormat::QRCode, "QRCodeBarcode"},
    {"DataMatrix", Zebrant::DataMatrix, ZXing::BarcodeFormat::DataMatrix, "DataMatrixBarcode"},
    {"Aztec", Zebrant::Aztec, ZXing::BarcodeFormat::Aztec, "AztecBarcode"},
    {"Code39", Zebrant::Code39, ZXing::BarcodeFormat::Code39, "Code39Barcode"},
    {"Code93", Zebrant::Code93, ZXing::BarcodeFormat::Code93, "Code93Barcode"},
    {"Code128", Zebrant::Code128, ZXing::BarcodeFormat::Code128, "Code128Barcode"},
    {"PDF417", Zebrant::PDF417, ZXing::BarcodeFormat::PDF417, "Pdf417Barcode"},
    {"EAN13", Zebrant::EAN13, ZXing::BarcodeFormat::EAN13, "ZXingOneDBarcode<EAN13>"},
};

// What the reader returns for the gallery's initial text; EAN-13 adds its check digit.
QString expectedText(Zebrant::BarcodeType type)
{
    return type == Zebrant::EAN13 ? QStringLiteral("4006381333931") : QStringLiteral("400638133393");
}

} // namespace

// The gallery shows every symbology with the text of its field. The example
// started with --screenshot draws once offscreen, saves the window and quits;
// zebrant demo draws the same document into gallery-qml.png.
class tst_QmlGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenshotDecodes_data();
    void screenshotDecodes();

private:
    QTemporaryDir m_dir;
    QHash<QString, QImage> m_screenshots;
};

void tst_QmlGallery::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef ZEBRANT_GALLERY_PATH
    {
        const QString path = m_dir.filePath(QStringLiteral("example.png"));
        const Run gallery = run(QStringLiteral(ZEBRANT_GALLERY_PATH), {QStringLiteral("--screenshot"), path});
        QVERIFY2(gallery.finished, gallery.err.constData());
        QCOMPARE(gallery.status, 0);
        QImage screenshot;
        QVERIFY(screenshot.load(path));
        QCOMPARE(screenshot.size(), QSize(1280, 900));
        m_screenshots.insert(QStringLiteral("example"), screenshot);
    }
#endif
#ifdef ZEBRANT_TOOL_PATH
    {
        const QString dir = m_dir.filePath(QStringLiteral("demo-out"));
        const Run demo = run(QStringLiteral(ZEBRANT_TOOL_PATH), {QStringLiteral("demo"), dir});
        QVERIFY2(demo.finished, demo.err.constData());
        QVERIFY2(demo.status == 0, demo.err.constData());
        QImage screenshot;
        QVERIFY(screenshot.load(dir + QLatin1String("/gallery-qml.png")));
        m_screenshots.insert(QStringLiteral("demo"), screenshot);
    }
#endif
}

void tst_QmlGallery::screenshotDecodes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("generator");
    for (const QString &source : {QStringLiteral("example"), QStringLiteral("demo")}) {
        if (!m_screenshots.contains(source))
            continue;
        for (const Symbol &symbol : symbols) {
            QTest::addRow("%s %s", qPrintable(source), symbol.tag)
                << source << int(symbol.type) << int(symbol.format) << expectedText(symbol.type)
                << QString::fromLatin1(symbol.generator);
        }
    }
}

void tst_QmlGallery::screenshotDecodes()
{
    QFETCH(QString, source);
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(QString, decoded);
    QFETCH(QString, generator);
    if (!Zebrant::Barcode::create(Zebrant::BarcodeType(type)))
        QSKIP(qPrintable(QStringLiteral("no %1 generator in this build").arg(generator)));
    const QImage screenshot = m_screenshots.value(source);
    // Restricted to one symbology, the reader finds that one among the eight.
    const ZebrantTest::Decoded result = ZebrantTest::readSymbol(screenshot, ZXing::BarcodeFormat(format));
    QVERIFY(result.valid);
    QCOMPARE(result.text, decoded);
}

QTEST_MAIN(tst_QmlGallery)
#include "tst_qmlgallery.moc"
