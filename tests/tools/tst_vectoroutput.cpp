/*
 * Checks the SVG and PDF files written by the tool for how they look and what they measure.
 * Helpers turn a file back into an image, with Qt's SVG renderer or with pdftoppm, and the image
 * is decoded or compared with the PNG of the same symbol. Others read the page size or an
 * attribute straight from the file, so sizes are checked without drawing. Rows that rasterise a
 * PDF are skipped when pdftoppm is not installed. The output shares one temporary folder, except
 * in the error test, which needs an empty one.
 */
#include "toolrunner.h"
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QtTest>

#include <cmath>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// An inch is 72 points and 25.4 mm, so a millimetre is about 2.8346 points.
constexpr qreal pointsPerMillimetre = 72 / 25.4;

ToolRun runEncode(const QStringList &arguments)
{
    return runZebrant(QStringList{QStringLiteral("encode")} + arguments);
}

bool isAvailable(Zebrant::BarcodeType type)
{
    return Zebrant::Barcode::create(type).has_value();
}

// Modules across the symbol, from the library itself.
int moduleColumns(Zebrant::BarcodeType type, const QString &text)
{
    // The optional is used without a check, so the caller must have asked isAvailable() first;
    // roundTrip() skips before it gets here.
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setData(text);
    return int(barcode->minimumSize().width());
}

// Draws the SVG the way a viewer would: scaled to a given width, on white.
QImage renderSvg(const QString &path, int width)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    const QSizeF box = renderer.viewBoxF().size();
    QImage image(QSizeF(width, width * box.height() / box.width()).toSize(), QImage::Format_ARGB32);
    // White stands in for paper, so that translucent colours blend with it instead of leaving the
    // picture see-through.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The SVG at its own pixel size, with no smoothing, as the PNG is drawn.
QImage renderSvgAtOwnSize(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    // A transparent start leaves the alpha of the drawing itself in the pixels, which
    // translucentColours() reads and svgMatchesPng() compares.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

QString pdfToPpm()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
}

QImage rasterisePdf(const QString &path, int dotsPerInch)
{
    const QString prefix = path + QLatin1String(".raster");
    QProcess process;
    process.start(pdfToPpm(), {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), path, prefix});
    // A null image means that pdftoppm could not run, failed or took over a minute; -singlefile
    // keeps a page number out of the name loaded below.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QLatin1String(".png"));
}

QSizeF pdfPageSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSizeF();
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 maps each byte to one character, so the binary parts of a PDF cannot upset the
    // search. Without a match the size returned is invalid, with both sides at -1.
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QString svgAttribute(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    // The first start element is the root and the return ends the loop there, so the value is that
    // of the outermost element. An absent attribute and an unreadable file both give an empty
    // string.
    while (xml.readNextStartElement())
        return xml.attributes().value(name).toString();
    return QString();
}

} // namespace

class tst_VectorOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void svgMatchesPng_data();
    void svgMatchesPng();
    void physicalSize_data();
    void physicalSize();
    void oneRectanglePerRun();
    void translucentColours();
    void wellFormedWithAnyText();
    void errors_data();
    void errors();

private:
    QTemporaryDir m_dir;
};

void tst_VectorOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_VectorOutput::roundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("text");

    const int code39 = Zebrant::Code39;
    QTest::newRow("svg, pixel size") << code39 << "px.svg" << QStringList() << "ZEBRANT 39";
    QTest::newRow("svg, module size") << code39 << "mm.svg" << QStringList{"--module-size", "0.33"} << "LABEL-7";
    QTest::newRow("svg, size in millimetres") << code39 << "box.svg" << QStringList{"--size", "60x15mm"} << "BOX 12";
    // The colours are written with alpha first, so #c0000080 is a dark blue at 0xc0 / 0xff, about
    // 75 percent, on yellow at about 25 percent.
    QTest::newRow("svg, translucent colours")
            << code39 << "colours.svg" << QStringList{"--foreground", "#c0000080", "--background", "#40ffff00"}
            << "COLOURS";
    QTest::newRow("svg, text below") << code39 << "text.svg" << QStringList{"--text-below"} << "TEXT 1";
    QTest::newRow("svg, qr") << int(Zebrant::QRCode) << "qr.svg" << QStringList{"--module-size", "0.5"}
                             << "https://zebrant.example/svg";
    QTest::newRow("pdf, pixel size") << code39 << "px.pdf" << QStringList() << "ZEBRANT 39";
    QTest::newRow("pdf, module size") << code39 << "mm.pdf" << QStringList{"--module-size", "0.25"} << "LABEL-7";
    QTest::newRow("pdf, translucent colours")
            << code39 << "colours.pdf" << QStringList{"--foreground", "#c0000080", "--background", "#40ffff00"}
            << "COLOURS";
    QTest::newRow("pdf, text below") << code39 << "text.pdf" << QStringList{"--text-below", "--scale", "3"}
                                     << "TEXT 2";
    QTest::newRow("pdf, qr") << int(Zebrant::QRCode) << "qr.pdf" << QStringList{"--module-size", "0.5"}
                             << "https://zebrant.example/pdf";
}

void tst_VectorOutput::roundTrip()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, text);

    const auto barcodeType = Zebrant::BarcodeType(type);
    if (!isAvailable(barcodeType))
        QSKIP("this symbology is not built yet");
    const bool pdf = file.endsWith(QLatin1String(".pdf"));
    if (pdf && pdfToPpm().isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");

    // A type other than QR Code is taken for Code 39, so a row with a third symbology needs its
    // name added here.
    const QString typeName = barcodeType == Zebrant::QRCode ? QStringLiteral("qr") : QStringLiteral("code39");
    const QString path = m_dir.filePath(file);
    const ToolRun run = runEncode(QStringList{"--type", typeName, "-o", path} + options + QStringList{text});
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());

    // About four pixels per module, whatever the physical size.
    const int columns = moduleColumns(barcodeType, text);
    // A page of columns modules is to become 4 * columns pixels wide, and the resolution is pixels
    // * 72 / points. With modules of 0.25 mm, or 0.7087 points, that is 288 / 0.7087 = 406.4,
    // rounded up to 407 so that a module gets no less than four pixels.
    const QImage image = pdf ? rasterisePdf(path, int(std::ceil(4 * 72 * columns / pdfPageSize(path).width())))
                             : renderSvg(path, 4 * columns);
    QVERIFY(!image.isNull());
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, text);
}

void tst_VectorOutput::svgMatchesPng_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("preferred size") << QStringList();
    QTest::newRow("scale") << QStringList{"--scale", "3"};
    // The size is given outright, so the modules need not divide it evenly, and both outputs must
    // place the symbol and the left-over pixels alike.
    QTest::newRow("size with a remainder") << QStringList{"--size", "301x77"};
    QTest::newRow("opaque colours") << QStringList{"--foreground", "darkgreen", "--background", "#ffffe0"};
}

void tst_VectorOutput::svgMatchesPng()
{
    QFETCH(QStringList, options);

    const QString svg = m_dir.filePath(QStringLiteral("same.svg"));
    const QString png = m_dir.filePath(QStringLiteral("same.png"));
    for (const QString &path : {svg, png}) {
        const ToolRun run = runEncode(QStringList{"--type", "code39", "-o", path, "SAME 1"} + options);
        QVERIFY2(run.status == 0, run.err.constData());
    }
    const QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32);
    const QImage rendered = renderSvgAtOwnSize(svg);
    QCOMPARE(rendered.size(), expected.size());
    QVERIFY(rendered == expected);
}

void tst_VectorOutput::physicalSize_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSizeF>("millimetres");

    // "A" is 58 modules wide; a 1-D symbol sized by modules is 25 modules high.
    QTest::newRow("module size") << QStringList{"--module-size", "0.33"} << "19.14mm" << "8.25mm"
                                 << QSizeF(19.14, 8.25);
    QTest::newRow("size in millimetres") << QStringList{"--size", "40x12.5mm"} << "40mm" << "12.5mm"
                                         << QSizeF(40, 12.5);
    // A pixel counts as 1/96 inch: 58 * 4 = 232 pixels are 232 * 25.4 / 96 = 61.38 mm, and 25 * 4
    // = 100 pixels are 26.46 mm.
    QTest::newRow("pixels, as the PNG") << QStringList{"--scale", "4"} << "232" << "100"
                                        << QSizeF(232 * 25.4 / 96, 100 * 25.4 / 96);
}

void tst_VectorOutput::physicalSize()
{
    QFETCH(QStringList, options);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSizeF, millimetres);

    const QString svg = m_dir.filePath(QStringLiteral("size.svg"));
    const QString pdf = m_dir.filePath(QStringLiteral("size.pdf"));
    for (const QString &path : {svg, pdf}) {
        const ToolRun run = runEncode(QStringList{"--type", "code39", "-o", path, "A"} + options);
        QVERIFY2(run.status == 0, run.err.constData());
    }
    // The attributes are compared as text, so the unit and the number of decimals count too; sizes
    // in pixels carry no unit.
    QCOMPARE(svgAttribute(svg, QStringLiteral("width")), width);
    QCOMPARE(svgAttribute(svg, QStringLiteral("height")), height);

    // The PDF page is the size asked, not rounded to whole points.
    const QSizeF page = pdfPageSize(pdf);
    // For 19.14 mm the page has to be 54.2551 points wide; rounding to 54 would miss by far more
    // than the 0.001 allowed here.
    QVERIFY(std::abs(page.width() - millimetres.width() * pointsPerMillimetre) < 0.001);
    QVERIFY(std::abs(page.height() - millimetres.height() * pointsPerMillimetre) < 0.001);
}

void tst_VectorOutput::oneRectanglePerRun()
{
    // "A" between start and stop: 15 bars, the wide ones a single run each,
    // over one background rectangle.
    const QString path = m_dir.filePath(QStringLiteral("runs.svg"));
    const ToolRun run = runEncode({"--type", "code39", "-o", path, "A"});
    QCOMPARE(run.status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A Code 39 character has five bars, so start, A and stop make 15, and the background adds
    // one. A bar drawn module by module would raise the count, since a wide bar spans more than
    // one.
    QCOMPARE(file.readAll().count("<rect "), 16);
}

void tst_VectorOutput::translucentColours()
{
    const QString path = m_dir.filePath(QStringLiteral("alpha.svg"));
    const ToolRun run = runEncode({"--type", "code39", "--foreground", "#80ff0000", "--background", "#00ffffff",
                                   "-o", path, "A"});
    QCOMPARE(run.status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // The colour is split in two: #ff0000 stays in fill, and the alpha 0x80 becomes 128 / 255,
    // rounded to 0.502.
    QVERIFY2(svg.contains("fill=\"#ff0000\" fill-opacity=\"0.502\""), svg.constData());
    // A fully transparent background draws nothing at all.
    QCOMPARE(svg.count("<rect "), 15);

    // Column 0 has to fall on the background and column 20 on a bar for the two pixel checks to
    // mean anything.
    const QImage image = renderSvgAtOwnSize(path);
    QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 0));
    // The renderer rounds opacity on its own; one step either way is fine.
    QVERIFY2(std::abs(qAlpha(image.pixel(20, 0)) - 0x80) <= 1, qPrintable(QString::number(qAlpha(image.pixel(20, 0)))));
}

void tst_VectorOutput::wellFormedWithAnyText()
{
    // Markup characters and control bytes end up in the text below the bars
    // (Code 128 carries every one of them).
    const QString bytesFile = m_dir.filePath(QStringLiteral("markup.bin"));
    QFile bytes(bytesFile);
    QVERIFY(bytes.open(QIODevice::WriteOnly));
    // The literal is split before D because a hexadecimal escape takes in as many hexadecimal
    // digits as follow, and D is one of them.
    bytes.write("A<B>&\"C'\x01\x1f" "D");
    bytes.close();

    const QString path = m_dir.filePath(QStringLiteral("markup.svg"));
    const ToolRun run = runEncode({"--type", "code128", "--text-below", "--bytes", bytesFile, "-o", path});
    QVERIFY2(run.status == 0, run.err.constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString shown;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            shown = xml.readElementText();
    }
    // atEnd() is also true after a parse error, so the loop ends on broken markup and the error
    // has to be asked for here.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // XML 1.0 has no way to carry the control bytes 0x01 and 0x1f, not even escaped, so each is
    // shown as the replacement character U+FFFD. The markup characters come back unchanged once
    // the reader has undone the escaping.
    QCOMPARE(shown, QStringLiteral("A<B>&\"C'\uFFFD\uFFFDD"));
}

void tst_VectorOutput::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("module size for a png without --dpi")
            << QStringList{"--module-size", "0.3", "-o", "out.png"} << 2
            << "need --dpi for an image, or an .svg or .pdf output";
    QTest::newRow("millimetres for a png without --dpi")
            << QStringList{"--size", "30x10mm", "-o", "out.png"} << 2
            << "need --dpi for an image, or an .svg or .pdf output";
    QTest::newRow("module size and scale") << QStringList{"--module-size", "0.3", "--scale", "3", "-o", "out.svg"}
                                           << 2 << "give either --scale or --module-size, not both";
    QTest::newRow("module size and a page in pixels")
            << QStringList{"--module-size", "0.3", "--size", "300x100", "-o", "out.svg"} << 2
            << "--module-size takes a --size in millimetres";
    QTest::newRow("zero module size") << QStringList{"--module-size", "0", "-o", "out.svg"} << 2
                                      << "cannot parse module size '0'";
    QTest::newRow("not a number") << QStringList{"--module-size", "thin", "-o", "out.pdf"} << 2
                                  << "cannot parse module size 'thin'";
    // Status 1 instead of 2: the arguments are well formed, but 20 pixels are fewer than the 58
    // modules of a symbol with one character.
    QTest::newRow("size in pixels too small") << QStringList{"--size", "20x20", "-o", "out.svg"} << 1
                                              << "smaller than the symbol";
    QTest::newRow("unwritable folder") << QStringList{"-o", "/nonexistent/out.pdf"} << 2 << "cannot write";
}

void tst_VectorOutput::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The folder is new for each row, so the last check can demand that a failed run leaves
    // nothing in it, hidden files included.
    const ToolRun run = runZebrant(QStringList{"encode", "--type", "code39", "X"} + arguments, QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QLatin1String("zebrant: encode: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(tst_VectorOutput)
#include "tst_vectoroutput.moc"
