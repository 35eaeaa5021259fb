// Labels are the size asked: every symbology in every output format, with
// and without its text, sized by module, by page and by bar height, is
// measured where a printer reads its size (PNG: pixels and resolution; SVG:
// width and height; PDF: the media box) and read back by the tool's own
// decoder.

#include "toolrunner.h"

#include <Zebrant/barcode.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <cmath>

using ZebrantTest::ToolRun;

namespace {

constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pointsPerInch = 72;
constexpr int dpi = 300;
// 0.508 mm is 6 pixels at 300 dpi exactly, so the image has the module
// asked too.
constexpr qreal moduleMillimetres = 0.508;
// Tolerance for vector files, which are not bound to whole pixels; images get wider ones in
// physicalSize().
constexpr qreal exactly = 0.01;  // millimetres

// One symbol to try: how the command line asks for it, what reading it back must give, and how the
// library is told to build the same one for comparison.
struct Sample
{
    const char *type;
    const char *content;
    // Differs from the content where encoding or reading changes it: EAN-13 gains its check digit
    // (400638133393 reads as 4006381333931), GS1 loses the parentheses around the identifier,
    // Codabar its start and stop letters.
    const char *decoded;
    Zebrant::BarcodeType barcodeType;
    // Decides which rows a sample gets: bar heights and text are tried only on linear symbols.
    bool linear;
    bool gs1 = false;
    // ITF-14 shares its barcode type with plain ITF, so this flag is what makes librarySize() add
    // the bearer bars.
    bool itf14 = false;
};

// Test rows refer to a sample by its index here, and the output file is named after it. A new
// entry gets its rows by itself, but its symbol has to fit the 120 x 60 mm page of physicalSize()
// at 0.508 mm a module, with and without text if it is linear.
const Sample samples[] = {
    {"qr", "https://zebrant.example/label", "https://zebrant.example/label", Zebrant::QRCode, false},
    {"datamatrix", "LABEL 42", "LABEL 42", Zebrant::DataMatrix, false},
    {"aztec", "LABEL 42", "LABEL 42", Zebrant::Aztec, false},
    {"pdf417", "LABEL 42", "LABEL 42", Zebrant::PDF417, false},
    {"code39", "LABEL-42", "LABEL-42", Zebrant::Code39, true},
    {"code93", "LABEL-42", "LABEL-42", Zebrant::Code93, true},
    {"code128", "LABEL-42", "LABEL-42", Zebrant::Code128, true},
    {"code128", "(01)09501101530003", "0109501101530003", Zebrant::Code128, true, true},
    {"ean13", "400638133393", "4006381333931", Zebrant::EAN13, true},
    {"upca", "03600029145", "036000291452", Zebrant::UPCA, true},
    {"upce", "0425261", "04252614", Zebrant::UPCE, true},
    {"ean8", "9638507", "96385074", Zebrant::EAN8, true},
    {"itf", "0123456789", "0123456789", Zebrant::ITF, true},
    {"itf14", "1540014128876", "15400141288763", Zebrant::ITF, true, false, true},
    {"codabar", "A40156B", "40156", Zebrant::Codabar, true},
};

// Passed through an int column of the test table and cast back in physicalSize().
enum class Sizing { Module, Page, PageAndHeight, ModuleAndHeight, ModuleOnPage };

// Result of the three measuring functions. On failure the error says why and the size is the
// default QSizeF, -1 x -1, which cannot pass for a label.
struct Measured
{
    QSizeF millimetres;
    QString error;
};

qreal toMillimetres(const QString &length)
{
    if (length.endsWith(QLatin1String("mm")))
        return length.chopped(2).toDouble();
    return length.toDouble() * millimetresPerInch / 96;
}

Measured measureSvg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot open %1").arg(path)};
    QXmlStreamReader xml(&file);
    // The first start element is the root, and only its width and height are read; the drawing
    // itself is not looked at.
    if (!xml.readNextStartElement())
        return {{}, QStringLiteral("no SVG element")};
    return {{toMillimetres(xml.attributes().value(QLatin1String("width")).toString()),
             toMillimetres(xml.attributes().value(QLatin1String("height")).toString())},
            QString()};
}

Measured measurePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot open %1").arg(path)};
    // Matches only a box that starts at 0 0, stands uncompressed in the file and has exactly this
    // spacing. The first one found is taken.
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(file.readAll()));
    if (!match.hasMatch())
        return {{}, QStringLiteral("no media box")};
    const qreal toMm = millimetresPerInch / pointsPerInch;
    return {{match.captured(1).toDouble() * toMm, match.captured(2).toDouble() * toMm}, QString()};
}

Measured measurePng(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return {{}, QStringLiteral("not an image")};
    // PNG stores dots per metre as a whole number: 300 dpi becomes 11811, which reads back as
    // 299.9994. Hence the comparison within half a dot.
    const qreal recordedDpi = image.dotsPerMeterX() * 0.0254;
    if (std::abs(recordedDpi - dpi) > 0.5)
        return {{}, QStringLiteral("recorded %1 dpi").arg(recordedDpi)};
    // Divides by the nominal resolution, not the recorded one, to keep that rounding out of the
    // size. 6 pixels give 0.508 mm.
    return {QSizeF(image.size()) * millimetresPerInch / dpi, QString()};
}

// What the tool's decoder reads in a file; a PDF is rendered first.
QString decoded(const QString &path)
{
    QString picture = path;
    if (path.endsWith(QLatin1String(".pdf"))) {
        // pdftoppm adds the .png itself and, with -singlefile, no page number, so the picture's
        // name is known beforehand.
        const QString prefix = path + QLatin1String(".raster");
        QProcess render;
        render.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                     {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      path, prefix});
        // The failure is returned as text, in brackets, so that the caller's comparison fails and
        // shows it. A program that could not be started ends here too, since waiting for it
        // returns false.
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return QStringLiteral("(pdftoppm failed)");
        picture = prefix + QLatin1String(".png");
    }
    const ToolRun run = ZebrantTest::runZebrant({QStringLiteral("decode"), QStringLiteral("--raw"), picture});
    QString text = QString::fromUtf8(run.out);
    // Takes off one line end only, the one closing the output; further ones would show up as a
    // mismatch.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The size the library gives the symbol at the module width (millimetres),
// with a bar height in modules (0: its default).
QSizeF librarySize(const Sample &sample, qreal moduleWidth, qreal barModules, bool text)
{
    // Sets up the same symbol the tool is asked for, without going through the tool. The expected
    // size thus comes from the library, and a tool that passes on a wrong module, height or quiet
    // zone is found out.
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(sample.barcodeType);
    barcode->setData(QString::fromLatin1(sample.content));
    barcode->setBearerBars(sample.itf14);
    if (sample.gs1)
        barcode->setDataMode(Zebrant::Barcode::Gs1Data);
    barcode->setBarHeight(barModules);
    // As the tool draws its labels.
    barcode->setQuietZones(Zebrant::Barcode::StandardQuietZones);
    return barcode->sizeForModuleWidth(moduleWidth, text ? Zebrant::Barcode::TextBelow : Zebrant::Barcode::NoText);
}

// The table has code128 twice. Naming the GS1 one apart keeps row names unique, so a single row
// can be picked on the command line.
QString rowName(const Sample &sample)
{
    return QString::fromLatin1(sample.gs1 ? "gs1-128" : sample.type);
}

} // namespace

// Runs the tool as a separate process for each row, then checks the exit status and either the
// files written or the messages. Tests that write labels do so in m_dir; refusals() takes a
// directory of its own because it checks that nothing is left there.
class tst_LabelSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void physicalSize_data();
    void physicalSize();
    void standardHeights_data();
    void standardHeights();
    void itf14VectorMatchesItsImage_data();
    void itf14VectorMatchesItsImage();
    void moduleNoteSaysWhatToAsk_data();
    void moduleNoteSaysWhatToAsk();
    void pixelPageKeptWithHeight_data();
    void pixelPageKeptWithHeight();
    void lowestBarsReadBack_data();
    void lowestBarsReadBack();
    void refusals_data();
    void refusals();

private:
    // Shared by the tests and removed with the object. File names come back from row to row, so a
    // test must not count on finding a file of an earlier one.
    QTemporaryDir m_dir;
};

void tst_LabelSizes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Skipping here skips the whole test case, since decoded() needs pdftoppm for every PDF row.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) renders the PDF files");
}

// Crosses samples, formats, sizings and text. A matrix symbol gets 3 formats x 3 sizings = 9 rows,
// a linear one 3 x 5 x 2 = 30.
void tst_LabelSizes::physicalSize_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("sizing");
    QTest::addColumn<bool>("text");

    const QStringList formats{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")};
    const QList<std::pair<Sizing, const char *>> sizings{{Sizing::Module, "module"},
                                                         {Sizing::Page, "page"},
                                                         {Sizing::PageAndHeight, "page and height"},
                                                         {Sizing::ModuleAndHeight, "module and height"},
                                                         {Sizing::ModuleOnPage, "module on a page"}};
    for (int i = 0; i < int(std::size(samples)); ++i) {
        const Sample &sample = samples[i];
        for (const QString &format : formats) {
            for (const auto &[sizing, sizingName] : sizings) {
                // Matrix symbols have no bar height to set: the tool refuses the option for them,
                // which refusals() checks.
                const bool height = sizing == Sizing::PageAndHeight || sizing == Sizing::ModuleAndHeight;
                if (height && !sample.linear)
                    continue;
                for (const bool text : {false, true}) {
                    if (text && !sample.linear)
                        continue;
                    QTest::addRow("%s %s %s%s", qPrintable(rowName(sample)), qPrintable(format), sizingName,
                                  text ? " with text" : "")
                            << i << format << int(sizing) << text;
                }
            }
        }
    }
}

// Builds the command line and the expected size side by side, runs the tool, measures the file and
// finally decodes it. Without a page the library gives the expected size; with one, the page is
// the expected size whatever the symbol.
void tst_LabelSizes::physicalSize()
{
    QFETCH(int, sample);
    QFETCH(QString, format);
    QFETCH(int, sizing);
    QFETCH(bool, text);

    const Sample &symbol = samples[sample];
    const QString output = m_dir.filePath(QStringLiteral("label-%1.%2").arg(sample).arg(format));
    // All sizings of a sample in one format write to the same name. Without the removal, a run
    // that wrote nothing would be measured by the file of the row before.
    QFile::remove(output);
    QStringList arguments{QStringLiteral("encode"), QStringLiteral("-t"), QString::fromLatin1(symbol.type),
                          QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("-o"), output};
    if (symbol.gs1)
        arguments << QStringLiteral("--gs1");
    if (text)
        arguments << QStringLiteral("--text-below");

    // Pages are wide enough for every sample at the module asked; bars of
    // 15.24 mm are 30 modules, 180 pixels.
    const QSizeF page(120, 60);
    const qreal bars = 15.24;
    const QString pageOption = QStringLiteral("%1x%2mm").arg(page.width()).arg(page.height());
    const QString heightOption = QStringLiteral("%1mm").arg(bars);
    const QString moduleOption = QString::number(moduleMillimetres);
    QSizeF expected;
    switch (Sizing(sizing)) {
    case Sizing::Module:
        arguments << QStringLiteral("--module-size") << moduleOption;
        // A bar height of 0 asks the library for its default, as the tool is given no --height
        // here.
        expected = librarySize(symbol, moduleMillimetres, 0, text);
        break;
    case Sizing::ModuleAndHeight:
        arguments << QStringLiteral("--module-size") << moduleOption << QStringLiteral("--height") << heightOption;
        // The library takes the bar height in modules, the tool in millimetres: 15.24 / 0.508 =
        // 30.
        expected = librarySize(symbol, moduleMillimetres, bars / moduleMillimetres, text);
        break;
    case Sizing::Page:
        arguments << QStringLiteral("--size") << pageOption;
        expected = page;
        break;
    case Sizing::PageAndHeight:
        arguments << QStringLiteral("--size") << pageOption << QStringLiteral("--height") << heightOption;
        expected = page;
        break;
    case Sizing::ModuleOnPage:
        // Both options together: the module fixes the symbol and the page the label, so the
        // measured size must be the page, not the symbol.
        arguments << QStringLiteral("--module-size") << moduleOption << QStringLiteral("--size") << pageOption;
        expected = page;
        break;
    }
    // The content goes last, after all the options.
    arguments << QString::fromLatin1(symbol.content);

    const ToolRun run = ZebrantTest::runZebrant(arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    const Measured measured = format == QLatin1String("png") ? measurePng(output)
                            : format == QLatin1String("svg") ? measureSvg(output)
                                                             : measurePdf(output);
    QVERIFY2(measured.error.isEmpty(), qPrintable(measured.error));

    // Vector files are the size asked to a hundredth of a millimetre. An
    // image of a page is the page in whole pixels; a module of 6 pixels is
    // exact, and the bar height comes in whole pixels a module row (ITF-14
    // has nine), the text in a whole-pixel font.
    qreal widthTolerance = exactly;
    qreal heightTolerance = exactly;
    if (format == QLatin1String("png")) {
        const qreal pixel = millimetresPerInch / dpi;
        widthTolerance = pixel;
        const bool pagePlaced = Sizing(sizing) == Sizing::Page || Sizing(sizing) == Sizing::PageAndHeight
                || Sizing(sizing) == Sizing::ModuleOnPage;
        // A pixel is 0.085 mm. Nine ITF-14 rows, each up to half a pixel off, make 4.5 pixels, so
        // 5 are allowed, about 0.42 mm. With text the font's rounding comes on top, hence a full
        // millimetre. A page has no such sum: one pixel will do.
        heightTolerance = pagePlaced ? pixel : (text ? 1.0 : 5 * pixel);
    }
    QVERIFY2(std::abs(measured.millimetres.width() - expected.width()) <= widthTolerance,
             qPrintable(QStringLiteral("width %1 mm, asked %2").arg(measured.millimetres.width()).arg(expected.width())));
    QVERIFY2(std::abs(measured.millimetres.height() - expected.height()) <= heightTolerance,
             qPrintable(QStringLiteral("height %1 mm, asked %2")
                                .arg(measured.millimetres.height())
                                .arg(expected.height())));
    // The right size is not enough: the symbol in the file must also read back.
    QString read = decoded(output);
    // zxing-cpp 2.x reports Codabar's start and stop characters, 1.x leaves
    // them out: the symbol is the same.
    if (symbol.barcodeType == Zebrant::Codabar && read.size() > 2 && QStringLiteral("ABCD").contains(read.front()))
        read = read.mid(1, read.size() - 2);
    QCOMPARE(read, QString::fromLatin1(symbol.decoded));
}

// Each row has a module width and the height in millimetres that "--height standard" must give
// with it. The two EAN-13 rows show the scaling: 0.264 / 0.33 = 0.8, so 22.85 mm becomes 18.28 mm.
void tst_LabelSizes::standardHeights_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qreal>("module");
    QTest::addColumn<qreal>("barMillimetres");

    // The GS1 heights: EAN and UPC grow with the module (22.85 mm at 0.33),
    // ITF-14 and GS1-128 keep theirs.
    QTest::newRow("ean13 at 0.33 mm") << QStringList{"-t", "ean13", "400638133393"} << 0.33 << 22.85;
    QTest::newRow("ean13 at 0.264 mm") << QStringList{"-t", "ean13", "400638133393"} << 0.264 << 22.85 * 0.8;
    QTest::newRow("upca at 0.33 mm") << QStringList{"-t", "upca", "03600029145"} << 0.33 << 22.85;
    QTest::newRow("upce at 0.33 mm") << QStringList{"-t", "upce", "0425261"} << 0.33 << 22.85;
    QTest::newRow("ean8 at 0.33 mm") << QStringList{"-t", "ean8", "9638507"} << 0.33 << 18.23;
    QTest::newRow("gs1-128 at 0.5 mm") << QStringList{"-t", "code128", "--gs1", "(00)106141411234567897"} << 0.5
                                       << 31.75;
    // Bearer bars of a seventh of the bar height come on top: 9/7 of 32 mm.
    QTest::newRow("itf14 at 0.5 mm") << QStringList{"-t", "itf14", "1540014128876"} << 0.5 << 32.0 * 9 / 7;
}

// The height of the whole SVG is compared with that of the bars, which holds because no text is
// asked for and nothing else is added above or below. For ITF-14 the bearer bars count as part of
// it.
void tst_LabelSizes::standardHeights()
{
    QFETCH(QStringList, arguments);
    QFETCH(qreal, module);
    QFETCH(qreal, barMillimetres);

    const QString output = m_dir.filePath(QStringLiteral("standard.svg"));
    const ToolRun run = ZebrantTest::runZebrant(QStringList{"encode", "--module-size", QString::number(module),
                                                            "--height", "standard", "-o", output}
                                                + arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    const Measured measured = measureSvg(output);
    // A failed measurement has a height of -1 and is caught here as well.
    QVERIFY(std::abs(measured.millimetres.height() - barMillimetres) <= exactly);
}

// The bearer bars are rows of the symbol, not bars of their own height: a
// vector ITF-14 is as high as its image at the same module.
void tst_LabelSizes::itf14VectorMatchesItsImage_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("svg") << "svg";
    QTest::newRow("pdf") << "pdf";
}

void tst_LabelSizes::itf14VectorMatchesItsImage()
{
    QFETCH(QString, format);
    const QString image = m_dir.filePath(QStringLiteral("itf14.png"));
    const QString vector = m_dir.filePath(QStringLiteral("itf14.") + format);
    // The image is written anew for each format, so either row can run alone.
    for (const QString &output : {image, vector}) {
        const ToolRun run = ZebrantTest::runZebrant({"encode", "-t", "itf14", "--module-size", "0.508", "--dpi", "300",
                                                     "-o", output, "1400638100000"});
        QVERIFY2(run.status == 0, run.err.constData());
    }
    const Measured png = measurePng(image);
    const Measured drawn = format == QLatin1String("svg") ? measureSvg(vector) : measurePdf(vector);
    // No tolerance of its own is needed: at 300 dpi the module is 6 whole pixels, so image and
    // vector file have the same width.
    QCOMPARE(drawn.millimetres.width(), png.millimetres.width());
    // 25 modules of bars and two bearers of a seventh each: 16.33 mm.
    QVERIFY2(std::abs(drawn.millimetres.height() - 0.508 * 25 * 9 / 7) <= exactly,
             qPrintable(QString::number(drawn.millimetres.height())));
    // The image has whole pixels a row: half a pixel off in each of nine.
    QVERIFY(std::abs(drawn.millimetres.height() - png.millimetres.height()) < 0.4);
}

void tst_LabelSizes::moduleNoteSaysWhatToAsk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("note");

    // 38 mm over EAN-13's 113 modules is 0.3363 mm: 3 pixels at 300 dpi,
    // below the standard's 0.264 mm; 4 pixels need 452 pixels, 38.27 mm.
    QTest::newRow("page") << QStringList{"-t", "ean13", "--dpi", "300", "--size", "38x25mm", "--text-below",
                                         "400638133393"}
                          << "modules of 0.3363 mm are 3 pixels at 300 dpi: 0.254 mm written; --size 38.27x25mm "
                             "gives 4 pixels (0.3387 mm)";
    // The same rounding down: 0.3 mm at 100 dpi is 1.18 pixels, so 1 is drawn, 0.254 mm. The next
    // whole module, 2 pixels, is 0.508 mm.
    QTest::newRow("module") << QStringList{"-t", "code128", "--dpi", "100", "--module-size", "0.3", "ABC"}
                            << "modules of 0.3 mm are 1 pixels at 100 dpi: 0.254 mm written; --module-size 0.508 "
                               "gives 2 pixels (0.508 mm)";
}

// Runs the tool twice. The first run must succeed and still print the note; the second follows the
// advice cut out of the note's own text and must print none.
void tst_LabelSizes::moduleNoteSaysWhatToAsk()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, note);

    const QString output = m_dir.filePath(QStringLiteral("note.png"));
    const ToolRun run = ZebrantTest::runZebrant(QStringList{"encode", "-o", output} + arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(note), run.err.constData());
    // What the note suggests is what it says.
    const QString suggested = note.section(QStringLiteral("; "), 1).section(QStringLiteral(" gives"), 0, 0);
    QStringList again = arguments;
    const QStringList option = suggested.split(u' ');
    // Replaces the value behind the same option, so a row must already contain the option its note
    // suggests. Otherwise indexOf() gives -1 and the first argument would be overwritten.
    again[again.indexOf(option.at(0)) + 1] = option.at(1);
    const ToolRun retried = ZebrantTest::runZebrant(QStringList{"encode", "-o", output} + again);
    QVERIFY2(retried.status == 0, retried.err.constData());
    // "pixels at" is wording of the note, so its absence means the suggested size is drawn without
    // another one.
    QVERIFY2(!retried.err.contains("pixels at"), retried.err.constData());
}

void tst_LabelSizes::pixelPageKeptWithHeight_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSizeF>("pixels");  // the page, in CSS pixels for vector files

    // Sizes without a unit are pixels. Each format is tried with bars alone and with text below,
    // the bars well below the page height so that blank space must remain around them.
    for (const char *format : {"png", "svg", "pdf"}) {
        QTest::addRow("%s, bar height", format) << QString::fromLatin1(format)
                                                << QStringList{"--height", "10", "--size", "300x100"} << QSizeF(300, 100);
        QTest::addRow("%s, bar height and text", format)
                << QString::fromLatin1(format) << QStringList{"--height", "20", "--text-below", "--size", "320x120"}
                << QSizeF(320, 120);
    }
}

// The size is the page and the bars keep the height asked, centred on it.
void tst_LabelSizes::pixelPageKeptWithHeight()
{
    QFETCH(QString, format);
    QFETCH(QStringList, options);
    QFETCH(QSizeF, pixels);

    // The row's name goes into the file name with its spaces and commas turned into dashes: "png,
    // bar height" gives page-png--bar-height.png.
    const QString path = m_dir.filePath(QStringLiteral("page-%1.%2").arg(QTest::currentDataTag()).arg(format))
                                 .replace(u' ', u'-').replace(u',', u'-');
    const ToolRun run = ZebrantTest::runZebrant(QStringList{"encode", "-t", "code128", "-o", path} + options
                                                + QStringList{"LABEL-42"});
    QCOMPARE(run.status, 0);
    // Nothing may be printed on success, not even a note on the module width.
    QCOMPARE(run.err, QByteArray());
    if (format == QLatin1String("png")) {
        const QImage image(path);
        QCOMPARE(QSizeF(image.size()), pixels);
        // A row is blank when none of its pixels is darker than mid-grey, so light smoothing at an
        // edge does not count as ink.
        const auto rowIsBlank = [&image](int y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return false;
            }
            return true;
        };
        QVERIFY(rowIsBlank(0));
        QVERIFY(rowIsBlank(image.height() - 1));
        // Blank first and last rows show the bars were not stretched to the page. This one must
        // hit them: bars of 10 centred on 100 rows cover 45 to 54, and the row looked at is 48. It
        // lies a little above the middle because text below pushes the bars up.
        QVERIFY(!rowIsBlank(image.height() / 2 - 2));
    } else {
        const Measured measured = format == QLatin1String("svg") ? measureSvg(path) : measurePdf(path);
        QVERIFY2(measured.error.isEmpty(), qPrintable(measured.error));
        // 300 x 100 CSS pixels are 79.375 x 26.458 mm.
        const QSizeF expected = pixels * millimetresPerInch / 96;
        QVERIFY2(std::abs(measured.millimetres.width() - expected.width()) < exactly
                         && std::abs(measured.millimetres.height() - expected.height()) < exactly,
                 qPrintable(QStringLiteral("%1x%2 mm").arg(measured.millimetres.width()).arg(measured.millimetres.height())));
    }
    QCOMPARE(decoded(path), QStringLiteral("LABEL-42"));
}

// Holds the smallest heights the tool accepts, the counterpart of the "too low" rows in
// refusals_data(): 2 pixels, given directly, through a page 2 pixels high, or as 0.17 mm, which is
// 2 pixels at 300 dpi (0.1693 mm). If the limit moves, both tables have to follow.
void tst_LabelSizes::lowestBarsReadBack_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");

    QTest::newRow("png") << QStringList{"-t", "code128", "--height", "2", "LABEL-42"} << "low.png";
    QTest::newRow("svg") << QStringList{"-t", "code128", "--height", "2", "LABEL-42"} << "low.svg";
    QTest::newRow("ean13 png") << QStringList{"-t", "ean13", "--size", "200x2", "400638133393"} << "low-ean.png";
    QTest::newRow("millimetres") << QStringList{"-t", "code128", "--dpi", "300", "--height", "0.17mm", "LABEL-42"}
                                 << "low-mm.png";
}

// The lowest bars the tool writes are still found.
void tst_LabelSizes::lowestBarsReadBack()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);

    const QString path = m_dir.filePath(file);
    const ToolRun run = ZebrantTest::runZebrant(QStringList{"encode", "-o", path} + options);
    QCOMPARE(run.status, 0);
    // The only EAN-13 row reads back with its check digit; the other rows share one content.
    QCOMPARE(decoded(path), options.contains(QStringLiteral("ean13")) ? QStringLiteral("4006381333931")
                                                                     : QStringLiteral("LABEL-42"));
}

// In these rows status 2 goes with options that cannot be parsed or do not go together, status 1
// with a request that is well formed but cannot be drawn or read back. Messages are matched as a
// part of the error output; those ending in a line feed also fix where the line ends.
void tst_LabelSizes::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Margin and scale together make the image: it is measured before it
    // is drawn.
    QTest::newRow("margin past the cap") << QStringList{"-t", "qr", "--margin", "1000", "--scale", "20", "-o",
                                                        "q.png", "hello"}
                                         << 1 << "an image of 40580x40580 pixels is too large to draw";
    QTest::newRow("margin far past the cap") << QStringList{"-t", "qr", "--margin", "1000", "--scale", "50", "-o",
                                                            "q.png", "hello"}
                                             << 1 << "an image of 101450x101450 pixels is too large to draw";
    // 6600 x 9500 pixels of bars are within it, their text is not.
    QTest::newRow("text band past the cap") << QStringList{"-t", "code128", "--text-below", "--scale", "100",
                                                           "--height", "9500", "-o", "c.png", "A"}
                                            << 1 << "too large to draw";
    QTest::newRow("height for a matrix symbol") << QStringList{"-t", "qr", "--height", "20mm", "-o", "q.svg", "A"}
                                                << 2 << "--height is only for one-dimensional symbols, not qr";
    QTest::newRow("no standard height") << QStringList{"-t", "code39", "--height", "standard", "-o", "c.svg", "A"}
                                        << 2 << "the GS1 tables give code39 no bar height";
    QTest::newRow("standard millimetres without dpi")
            << QStringList{"-t", "itf14", "--height", "standard", "-o", "i.png", "1540014128876"} << 2
            << "--height standard for itf14 is in millimetres: it needs --dpi";
    QTest::newRow("millimetres without dpi") << QStringList{"-t", "code39", "--height", "20mm", "-o", "c.png", "A"}
                                             << 2 << "--height in millimetres needs --dpi";
    QTest::newRow("not a height") << QStringList{"-t", "code39", "--height", "tall", "-o", "c.svg", "A"} << 2
                                  << "cannot parse height 'tall'";
    // Sizes are answered in the unit they were given in, with the symbol
    // as it would be drawn.
    QTest::newRow("page lower than the bars") << QStringList{"-t", "code128", "--height", "200", "--size", "300x100",
                                                             "-o", "c.png", "LABEL-42"}
                                              << 1 << "encode: size 300x100 is smaller than the symbol (286x200)\n";
    QTest::newRow("vector page lower than the bars")
            << QStringList{"-t", "code128", "--height", "200", "--size", "300x100", "-o", "c.pdf", "LABEL-42"} << 1
            << "encode: size 300x100 is smaller than the symbol (286x200)\n";
    // Not even one pixel a module fits in 100, so the size named is the least possible: 143 wide
    // and 2 high, the lowest bars accepted.
    QTest::newRow("page narrower than the symbol")
            << QStringList{"-t", "code128", "--size", "100x100", "-o", "c.png", "LABEL-42"} << 1
            << "encode: size 100x100 is smaller than the symbol (143x2)\n";
    QTest::newRow("page narrower than the symbol, with bar height")
            << QStringList{"-t", "code128", "--height", "10", "--size", "100x100", "-o", "c.svg", "LABEL-42"} << 1
            << "encode: size 100x100 is smaller than the symbol (143x10)\n";
    QTest::newRow("page lower than the text") << QStringList{"-t", "code128", "--text-below", "--size", "300x20",
                                                             "-o", "c.svg", "LABEL-42"}
                                              << 1 << "size 300x20 is smaller than the symbol and its text (286x23)";
    QTest::newRow("one pixel of page") << QStringList{"-t", "code128", "--size", "300x1", "-o", "c.svg", "LABEL-42"}
                                       << 1 << "encode: size 300x1 is smaller than the symbol (286x2)\n";
    QTest::newRow("one pixel of image") << QStringList{"-t", "code128", "--size", "300x1", "-o", "c.png", "LABEL-42"}
                                        << 1 << "encode: size 300x1 is smaller than the symbol (286x2)\n";
    // The least size of a vector file, at 0.01 mm a module: 143 x 0.01 = 1.43 mm wide and two
    // modules, 0.02 mm, high.
    QTest::newRow("millimetres too small") << QStringList{"-t", "code128", "--size", "0.001x0.001mm", "-o", "c.svg",
                                                          "LABEL-42"}
                                           << 1 << "encode: size 0.001x0.001mm is smaller than the symbol (1.43x0.02mm)\n";
    // With the module given, the limit is two modules: 2 x 0.33 = 0.66 mm.
    QTest::newRow("bars lower than two modules")
            << QStringList{"-t", "code128", "--module-size", "0.33", "--height", "0.5mm", "-o", "c.svg", "LABEL-42"}
            << 1 << "encode: --height 0.5mm gives bars too low to be read back (0.66 mm at least)\n";
    // Here the page width sets the module: 30 / 143 = 0.21 mm, and two of them make the 0.42 mm in
    // the message.
    QTest::newRow("a page lower than two modules")
            << QStringList{"-t", "code128", "--size", "30x0.1mm", "-o", "c.pdf", "LABEL-42"} << 1
            << "encode: size 30x0.1mm is smaller than the symbol (30x0.42mm)\n";
    // For an image the least module is one pixel: 143 pixels at 300 dpi are 12.11 mm, and 2 pixels
    // of height 0.17 mm.
    QTest::newRow("millimetres too small for an image")
            << QStringList{"-t", "code128", "--dpi", "300", "--size", "0.001x0.001mm", "-o", "c.png", "LABEL-42"} << 1
            << "encode: size 0.001x0.001mm is smaller than the symbol (12.11x0.17mm)\n";
    QTest::newRow("one-pixel bars") << QStringList{"-t", "code128", "--height", "1", "-o", "c.png", "LABEL-42"} << 1
                                    << "encode: --height 1 gives bars too low to be read back (2 pixels at least)\n";
    QTest::newRow("a hair of bars") << QStringList{"-t", "code128", "--height", "0.0001", "-o", "c.svg", "LABEL-42"}
                                    << 1
                                    << "encode: --height 0.0001 gives bars too low to be read back (2 pixels at least)\n";
    // 0.1 mm at 300 dpi is 1.18 pixels, short of the two needed.
    QTest::newRow("bars lower than a pixel at the resolution")
            << QStringList{"-t", "code128", "--dpi", "300", "--height", "0.1mm", "-o", "c.png", "LABEL-42"} << 1
            << "encode: --height 0.1mm gives bars too low to be read back (0.17 mm at least)\n";
    QTest::newRow("bars too high to read back")
            << QStringList{"-t", "code128", "--height", "65536", "-o", "c.svg", "LABEL-42"} << 1
            << "encode: --height 65536 gives bars too high to be read back (8192 pixels at most)\n";
    // Without --height the bars take their height from the page, so the upper limit applies to
    // --size as well.
    QTest::newRow("a page too high to read back")
            << QStringList{"-t", "code128", "--size", "300x100000", "-o", "c.pdf", "LABEL-42"} << 1
            << "encode: size 300x100000 gives bars too high to be read back (8192 pixels at most)\n";
    // ABC is 88 modules with its quiet zones, so 88 mm at 1 mm each against a page of 20.
    QTest::newRow("module wider than the page")
            << QStringList{"-t", "code128", "--module-size", "1", "--size", "20x20mm", "-o", "c.svg", "ABC"} << 1
            << "is smaller than the symbol";
}

void tst_LabelSizes::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    // A fresh directory for each row: the rows name their output without a path, and the listing
    // at the end must not see files of other tests.
    QTemporaryDir dir;
    const ToolRun run = ZebrantTest::runZebrant(QStringList{"encode"} + arguments, QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // A refused request leaves nothing behind, neither a partial label nor a hidden temporary
    // file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(tst_LabelSizes)
#include "tst_labelsizes.moc"
