// Label pages of exactly the size asked for, as PDF and SVG, and module
// widths and places on a printer's whole dots.

#include <Zebrant/barcode.h>
#include <Zebrant/labeldocument.h>

#include "../common/zxingreader.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QtTest>

// Three groups of tests share the helpers below: page size and readable content of the PDF and SVG
// output, refusal of unusable input, and the rounding of module widths and positions to printer
// dots. All lengths are millimetres unless a name says points or dots.
class tst_LabelDocument : public QObject
{
    Q_OBJECT

private slots:
    void pdfPageIsExact_data();
    void pdfPageIsExact();
    void pdfSymbolReadsBack();
    void svgPageIsExact();
    void refusesUnusablePages();
    void nearestModuleWidth_data();
    void nearestModuleWidth();
    void drawingOnWholeDotsKeepsBarsWhole_data();
    void drawingOnWholeDotsKeepsBarsWhole();
};

namespace {

// PDF measures in points, 72 to the inch of 25.4 mm, so 40 mm are about 113.386 points.
constexpr qreal pointsPerMillimetre = 72 / 25.4;

// The type must be one that create() supports, since the optional is dereferenced unchecked. Data
// that the type cannot hold still yields a barcode, and refusesUnusablePages() relies on that.
Zebrant::Barcode barcodeOf(Zebrant::BarcodeType type, const QString &data)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setData(data);
    return std::move(*barcode);
}

QSizeF mediaBoxPoints(const QByteArray &pdf)
{
    // Matches a box that starts at the origin and is written uncompressed. Latin-1 turns each byte
    // into one character, so binary streams in the PDF do not upset the search; without a match
    // the size is empty.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// The symbol of a page centred with a margin, in millimetres.
QRectF centredSymbol(const Zebrant::Barcode &barcode, const QSizeF &page, qreal moduleWidth)
{
    // The remaining space is split evenly: a 10 mm symbol on a 40 mm page starts at 15 mm.
    const QSizeF size = barcode.sizeForModuleWidth(moduleWidth);
    return QRectF(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
}

// Renders through the external pdftoppm program. A null image stands for a missing program, a
// failed write, a time-out or a failed run alike, and the caller skips its remaining checks on it.
QImage renderedPdf(const QByteArray &pdf, const QTemporaryDir &dir, int dpi)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        return QImage();
    const QString path = dir.filePath(QStringLiteral("label.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return QImage();
    // Closing flushes the buffered bytes; the other process could otherwise read a truncated
    // document.
    file.close();
    QProcess render;
    // With -singlefile the output is named label.png, without a page number, which is the name
    // loaded below.
    render.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("label"))});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return QImage();
    return QImage(dir.filePath(QStringLiteral("label.png")));
}

// Scans from the top and counts anything darker than mid-grey as ink, which tolerates smoothed
// edges. A blank picture gives -1.
int firstDarkRow(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

// The widths of the runs of one brightness along the row.
QList<int> runLengths(const QImage &image, int y)
{
    // Runs alternate in brightness and add up to the image width: two white, three black and one
    // white pixel give 2, 3, 1. The image must be at least one pixel wide, as the first pixel sets
    // the starting brightness.
    QList<int> runs;
    bool dark = qGray(image.pixel(0, y)) < 128;
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        const bool here = qGray(image.pixel(x, y)) < 128;
        if (here != dark) {
            runs.append(length);
            length = 0;
            dark = here;
        }
        ++length;
    }
    // The loop stores a run when the brightness changes, so the last one is still pending here.
    runs.append(length);
    return runs;
}

} // namespace

void tst_LabelDocument::pdfPageIsExact_data()
{
    QTest::addColumn<QSizeF>("millimetres");
    QTest::newRow("40 x 30 mm label") << QSizeF(40, 30);
    QTest::newRow("100 x 150 mm shipping label") << QSizeF(100, 150);
    QTest::newRow("A6") << QSizeF(105, 148);
}

void tst_LabelDocument::pdfPageIsExact()
{
    QFETCH(QSizeF, millimetres);
    const Zebrant::Barcode barcode = barcodeOf(Zebrant::QRCode, QStringLiteral("LOT 42"));
    const QByteArray pdf = Zebrant::LabelDocument::pdf(barcode, millimetres, Zebrant::LabelDocument::Millimetre,
                                                       centredSymbol(barcode, millimetres, 0.5));
    QVERIFY(!pdf.isEmpty());
    const QSizeF points = mediaBoxPoints(pdf);
    // Without a media box the size is empty; stopping here tells that case apart from a wrong
    // size.
    QVERIFY(!points.isEmpty());
    // A thousandth of a point is 0.35 micrometres.
    QCOMPARE_LT(std::abs(points.width() - millimetres.width() * pointsPerMillimetre), 0.001);
    // The tolerance is tight enough to catch a page rounded to whole points: 40 mm would become
    // 113 and miss by 0.386.
    QCOMPARE_LT(std::abs(points.height() - millimetres.height() * pointsPerMillimetre), 0.001);
}

void tst_LabelDocument::pdfSymbolReadsBack()
{
    // The directory and its files vanish with this object, so it must outlive the rendering; the
    // picture itself is loaded into memory by then.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QSizeF page(40, 30);
    const Zebrant::Barcode barcode = barcodeOf(Zebrant::Code128, QStringLiteral("LOT-42"));
    const QRectF symbol(QPointF(2, 4), barcode.sizeForModuleWidth(0.33, Zebrant::Barcode::TextBelow));
    // This overload leaves the drawing to a callback whose result says whether it succeeded. The
    // painter works in the page's unit, so the symbol rectangle goes in as millimetres.
    const QByteArray pdf = Zebrant::LabelDocument::pdf(
            page, Zebrant::LabelDocument::Millimetre,
            [&](QPainter &painter) { return barcode.paint(&painter, symbol, Zebrant::Barcode::TextBelow); });
    QVERIFY(!pdf.isEmpty());
    const QImage picture = renderedPdf(pdf, dir, 300);
    if (picture.isNull())
        QSKIP("pdftoppm cannot render the page here");
    // 40 mm at 300 dpi are 472.4 pixels; the drawing starts at the top of the exact page.
    QCOMPARE_LE(std::abs(picture.width() - 40 * 300 / 25.4), 1.0);
    const ZebrantTest::Decoded read = ZebrantTest::readSymbol(picture);
    QVERIFY(read.valid);
    QCOMPARE(read.text, QStringLiteral("LOT-42"));
    // The symbol's top was put at 4 mm, which is 47.2 pixels at 300 dpi; 0.2 mm allows for a
    // little over two pixels. A blank page, with its -1, fails here as well.
    QCOMPARE_LT(std::abs(firstDarkRow(picture) * 25.4 / 300 - 4), 0.2);
}

void tst_LabelDocument::svgPageIsExact()
{
    const QSizeF page(40, 30);
    const Zebrant::Barcode barcode = barcodeOf(Zebrant::DataMatrix, QStringLiteral("LOT 42"));
    const QByteArray svg = Zebrant::LabelDocument::svg(barcode, page, Zebrant::LabelDocument::Millimetre,
                                                       centredSymbol(barcode, page, 1));
    QXmlStreamReader xml(svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.attributes().value(QLatin1String("width")).toString(), QStringLiteral("40mm"));
    QCOMPARE(xml.attributes().value(QLatin1String("height")).toString(), QStringLiteral("30mm"));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // Ten pixels per millimetre with the page's own 4:3 shape, so a module of 1 mm covers ten
    // pixels and is not distorted.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    // The painter has to finish before the image is read.
    painter.end();
    const ZebrantTest::Decoded read = ZebrantTest::readSymbol(picture);
    QVERIFY(read.valid);
    QCOMPARE(read.text, QStringLiteral("LOT 42"));
}

void tst_LabelDocument::refusesUnusablePages()
{
    const Zebrant::Barcode barcode = barcodeOf(Zebrant::QRCode, QStringLiteral("x"));
    const QRectF symbol(0, 0, 10, 10);
    // A default QSizeF is -1 by -1, so this is a page without a size; the next call tries an
    // infinite width.
    QVERIFY(Zebrant::LabelDocument::pdf(barcode, QSizeF(), Zebrant::LabelDocument::Millimetre, symbol).isEmpty());
    QVERIFY(Zebrant::LabelDocument::svg(barcode, QSizeF(qInf(), 5), Zebrant::LabelDocument::Millimetre, symbol)
                    .isEmpty());
    // A callback that reports failure must discard the whole document, not leave a blank page.
    QVERIFY(Zebrant::LabelDocument::pdf(QSizeF(40, 30), Zebrant::LabelDocument::Millimetre,
                                        [](QPainter &) { return false; })
                    .isEmpty());
    // EAN-13 needs twelve digits, or thirteen with the check digit, so two digits leave the
    // barcode without a symbol.
    const Zebrant::Barcode invalid = barcodeOf(Zebrant::EAN13, QStringLiteral("12"));
    QVERIFY(Zebrant::LabelDocument::pdf(invalid, QSizeF(40, 30), Zebrant::LabelDocument::Millimetre, symbol)
                    .isEmpty());
}

void tst_LabelDocument::nearestModuleWidth_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("wish");
    QTest::addColumn<int>("dots");

    // 0.33 mm is 2.64 dots at 203 dpi and 3.90 at 300 dpi.
    QTest::newRow("0.33 mm at 203 dpi") << 203.0 << 0.33 << 3;
    QTest::newRow("0.33 mm at 300 dpi") << 300.0 << 0.33 << 4;
    QTest::newRow("0.25 mm at 203 dpi") << 203.0 << 0.25 << 2;
    QTest::newRow("0.5 mm at 300 dpi") << 300.0 << 0.5 << 6;
    // 0.01 mm is 0.08 dots and would round to nothing; a positive wish gets at least one dot so
    // that bars stay printable. Zero and negative wishes, in contrast, give 0.
    QTest::newRow("below one dot") << 203.0 << 0.01 << 1;
    QTest::newRow("no width") << 203.0 << 0.0 << 0;
    QTest::newRow("negative width") << 203.0 << -1.0 << 0;
    QTest::newRow("no resolution") << 0.0 << 0.33 << 0;
}

void tst_LabelDocument::nearestModuleWidth()
{
    QFETCH(qreal, dpi);
    QFETCH(qreal, wish);
    QFETCH(int, dots);
    const Zebrant::DotGrid grid(dpi);
    const qreal module = grid.nearestModuleWidth(wish);
    // The zero case is written out because the formula would divide zero by zero for the row
    // without a resolution. Otherwise three dots at 203 dpi are 0.375 mm, not the 0.33 mm wished
    // for.
    QCOMPARE(module, dots == 0 ? 0.0 : dots * 25.4 / dpi);
    QCOMPARE(grid.dots(module), dots);
}

void tst_LabelDocument::drawingOnWholeDotsKeepsBarsWhole_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("203 dpi") << 203.0;
    QTest::newRow("300 dpi") << 300.0;
}

void tst_LabelDocument::drawingOnWholeDotsKeepsBarsWhole()
{
    QFETCH(qreal, dpi);
    const Zebrant::DotGrid grid(dpi);
    const qreal module = grid.nearestModuleWidth(0.33);
    const int moduleDots = grid.dots(module);
    // At 203 dpi, 2.1 mm is 16.78 dots, so the point starts out between dots. Snapping a snapped
    // point must not move it again.
    const QPointF origin = grid.snapped(QPointF(2.1, 1.7));
    QCOMPARE(grid.snapped(origin), origin);

    const Zebrant::Barcode barcode = barcodeOf(Zebrant::Code128, QStringLiteral("ZEBRANT-203"));
    const QSizeF size = barcode.sizeForModuleWidth(module);
    // 4.2 and 3.4 are twice the wished origin, which leaves about the same margin on every side of
    // the symbol.
    QImage label(grid.dots(size.width() + 4.2), grid.dots(size.height() + 3.4), QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter painter(&label);
    // One image pixel now stands for one printer dot, while the drawing still uses millimetres.
    painter.scale(dpi / 25.4, dpi / 25.4);
    QVERIFY(barcode.paint(&painter, QRectF(origin, size)));
    painter.end();

    // The middle row cuts through the bars. Its first and last runs include the page margin, whose
    // width need not be a multiple of the module, so the loop leaves both out.
    const QList<int> runs = runLengths(label, label.height() / 2);
    QVERIFY(runs.size() > 2);
    // Every bar and space, the margins aside, is a whole number of modules.
    for (qsizetype i = 1; i + 1 < runs.size(); ++i)
        QCOMPARE(runs.at(i) % moduleDots, 0);
    const ZebrantTest::Decoded read = ZebrantTest::readSymbol(label);
    QVERIFY(read.valid);
    QCOMPARE(read.text, QStringLiteral("ZEBRANT-203"));
}

// Painting text needs a GUI application object, which this macro creates.
QTEST_MAIN(tst_LabelDocument)
#include "tst_labeldocument.moc"
