/*
 * Encodes Code 39 symbols with the text printed underneath and checks that the bars are unharmed.
 * The raster test compares the picture pixel by pixel with one made without the text, while the
 * vector test draws the SVG or PDF back into an image. In both cases the symbol is then decoded
 * and must give the text that went in. A last test expects the option to be refused for a QR Code.
 * The files lie in one temporary folder shared by the tests.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QtTest>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

ToolRun runEncode(const QStringList &arguments)
{
    return runZebrant(QStringList{QStringLiteral("encode")} + arguments);
}

// How many rows from fromRow down hold a pixel other than the background.
int inkedRows(const QImage &image, int fromRow, QRgb background)
{
    // Leaving the inner loop at the first differing pixel counts a row once, however much of it is
    // inked. A fromRow past the bottom edge gives 0.
    int rows = 0;
    for (int y = fromRow; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

QImage rasterisePdf(const QString &path)
{
    const QString prefix = path + QLatin1String(".raster");
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   path, prefix});
    // With -singlefile pdftoppm writes the prefix plus .png, without a page number. A tool that is
    // missing, fails or takes over a minute gives a null image, which the caller has to check.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QLatin1String(".png"));
}

} // namespace

class tst_TextBelow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rasterKeepsTheSymbol_data();
    void rasterKeepsTheSymbol();
    void vectorKeepsTheSymbol_data();
    void vectorKeepsTheSymbol();
    void onlyForOneDimensionalSymbols();

private:
    QTemporaryDir m_dir;
};

void tst_TextBelow::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_TextBelow::rasterKeepsTheSymbol_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("text");

    QTest::newRow("preferred size") << QStringList() << "ZEBRANT 1";
    QTest::newRow("scale") << QStringList{"--scale", "4"} << "SCALED-4";
    // At this scale the bars leave the 21 characters little room, and since the band may not widen
    // the picture, the text itself must shrink.
    QTest::newRow("long text shrinks to fit") << QStringList{"--scale", "1"} << "0123456789 ABCDEFGHIJ";
    QTest::newRow("colours") << QStringList{"--foreground", "#80000080", "--background", "lightyellow"} << "COLOUR";
}

void tst_TextBelow::rasterKeepsTheSymbol()
{
    QFETCH(QStringList, options);
    QFETCH(QString, text);

    const QString plainPath = m_dir.filePath(QStringLiteral("plain.png"));
    const QString textPath = m_dir.filePath(QStringLiteral("text.png"));
    QCOMPARE(runEncode(QStringList{"--type", "code39", "-o", plainPath, text} + options).status, 0);
    const ToolRun run = runEncode(QStringList{"--type", "code39", "--text-below", "-o", textPath, text} + options);
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());

    // Both pictures are brought to one format, since QImage treats unlike formats as different
    // even when the colours agree.
    const QImage plain = QImage(plainPath).convertToFormat(QImage::Format_ARGB32);
    const QImage withText = QImage(textPath).convertToFormat(QImage::Format_ARGB32);
    // The text may add height below but must not widen the picture or move the bars, so the top
    // part has to match the plain symbol exactly.
    QCOMPARE(withText.width(), plain.width());
    QVERIFY(withText.height() > plain.height());
    QVERIFY(withText.copy(plain.rect()) == plain);
    // The band holds the text, drawn somewhere in it.
    QVERIFY(inkedRows(withText, plain.height(), plain.pixel(0, 0)) > 4);

    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(withText));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, text);
}

void tst_TextBelow::vectorKeepsTheSymbol_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("svg") << "text.svg" << QStringList{"--scale", "3"};
    QTest::newRow("svg in millimetres") << "text-mm.svg" << QStringList{"--module-size", "0.4"};
    QTest::newRow("pdf") << "text.pdf" << QStringList{"--scale", "3"};
    QTest::newRow("pdf in millimetres") << "text-mm.pdf" << QStringList{"--module-size", "0.4"};
}

void tst_TextBelow::vectorKeepsTheSymbol()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);

    const bool pdf = file.endsWith(QLatin1String(".pdf"));
    if (pdf && QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    const QString path = m_dir.filePath(file);
    const ToolRun run = runEncode(QStringList{"--type", "code39", "--text-below", "-o", path, "VECTOR 7"} + options);
    QVERIFY2(run.status == 0, run.err.constData());

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray contents = written.readAll();
    if (!pdf)
        QVERIFY(contents.contains(">VECTOR 7</text>"));
    else
        QVERIFY(contents.contains("/FontFile2"));  // the glyphs travel with the file

    QImage image;
    if (pdf) {
        image = rasterisePdf(path);
    } else {
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        // The picture is 600 pixels wide and takes its height from the view box, so the
        // proportions are kept for a file in pixels and one in millimetres alike.
        image = QImage(QSize(600, int(600 * renderer.viewBoxF().height() / renderer.viewBoxF().width())),
                       QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the ground has to be painted before the symbol.
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
    }
    QVERIFY(!image.isNull());
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, QStringLiteral("VECTOR 7"));
}

void tst_TextBelow::onlyForOneDimensionalSymbols()
{
    // create() gives an empty result for a symbology that is not built in; the tool would then
    // fail for another reason than the one tested.
    if (!Zebrant::Barcode::create(Zebrant::QRCode))
        QSKIP("QR Code is not built yet");
    const QString path = m_dir.filePath(QStringLiteral("qr.png"));
    const ToolRun run = runEncode({"--type", "qr", "--text-below", "-o", path, "QR"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("only for one-dimensional symbols"), run.err.constData());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(tst_TextBelow)
#include "tst_textbelow.moc"
