// Labels for print: the retail and logistics symbologies, GS1 data, print
// resolutions and sizes, small PNG files, margins and per-row batch options.

#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

using ZebrantTest::ToolRun;

namespace {

// Puts the subcommand in front of the arguments, so a test lists just what follows "encode". The
// working directory matters to the batch tests, whose rows name their output files by relative
// paths; the other tests pass absolute paths and leave it empty.
ToolRun runEncode(const QStringList &arguments, const QString &workingDir = QString())
{
    return ZebrantTest::runZebrant(QStringList{QStringLiteral("encode")} + arguments, QByteArray(), workingDir);
}

// A PNG records its resolution as whole pixels per metre, so the expected value is rounded the
// same way: 300 dpi is 11811.02 and becomes 11811, 203 dpi is 7992.13 and becomes 7992.
int dotsPerMetre(int dpi)
{
    return int(std::lround(dpi / 0.0254));
}

// Width of the first dark run of the middle row: the narrowest bar of a
// Code 128 start symbol (2 modules) gives the module width.
int firstBarWidth(const QImage &image, int row)
{
    // The files may be 1-bit, 32-bit or coloured. One format and a grey threshold of 127 let the
    // same scan serve them: the dark blue #000080 of the batch test has a grey value of 20 and
    // counts as a bar.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int x = 0;
    // Skips the quiet zone. The width is tested before the pixel is read, so a row without a dark
    // pixel ends the scan at the right edge and the function returns 0, which fails the callers'
    // comparisons.
    while (x < argb.width() && qGray(argb.pixel(x, row)) > 127)
        ++x;
    int width = 0;
    while (x + width < argb.width() && qGray(argb.pixel(x + width, row)) <= 127)
        ++width;
    return width;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase() first, and fills the rows
// of each test from the slot of the same name ending in _data. The tests share the directory but
// no results: each writes the files it reads, so one can be run alone by name.
class tst_Labels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newSymbologiesRoundTrip_data();
    void newSymbologiesRoundTrip();
    void refusals_data();
    void refusals();
    void resolutionIsRecorded_data();
    void resolutionIsRecorded();
    void millimetresBecomeWholePixels_data();
    void millimetresBecomeWholePixels();
    void pageWithTextIsTheSizeAsked_data();
    void pageWithTextIsTheSizeAsked();
    void twoColoursGiveOneBitPng();
    void vectorPagesAndMargins_data();
    void vectorPagesAndMargins();
    void marginAddsModules_data();
    void marginAddsModules();
    void symbolOptionsReachTheSymbol_data();
    void symbolOptionsReachTheSymbol();
    void retailTextLayout_data();
    void retailTextLayout();
    void textBelowSaysWhatReadersExpect_data();
    void textBelowSaysWhatReadersExpect();
    void batchRowsCarryOptions();
    void batchRowOptionErrorsFailTheRow();

private:
    // Makes an absolute path in the shared directory. Several tests use one fixed name for all
    // their rows, so a later row overwrites the file of the row before it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_Labels::initTestCase()
{
    // A failure here stops the whole run: Qt Test executes no test function after a failed
    // initTestCase(), so the tests themselves need not check the directory.
    QVERIFY(m_dir.isValid());
}

void tst_Labels::newSymbologiesRoundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The text the reader must return, which differs from the input where a check digit is added
    // or parentheses and start characters are dropped.
    QTest::addColumn<QString>("decoded");
    // The prefix a scanner can send to tell the symbology and its variant. It is what separates
    // GS1-128 (]C1) from other Code 128, since the decoded text alone would not.
    QTest::addColumn<QString>("identifier");

    // Eleven digits go in and the twelfth is computed: 3 x (0+6+0+2+1+5) + (3+0+0+9+4) = 58, so
    // the check digit is 2.
    QTest::newRow("upca") << QStringList{"-t", "upca", "03600029145"} << "036000291452" << "]E0";
    // The check digit of UPC-E is that of the UPC-A number it shortens: 0425261 stands for
    // 04210000526, whose weighted sum is 46, which gives 4.
    QTest::newRow("upce") << QStringList{"-t", "upce", "0425261"} << "04252614" << "]E0";
    QTest::newRow("ean8") << QStringList{"-t", "ean8", "9638507"} << "96385074" << "]E4";
    QTest::newRow("itf") << QStringList{"-t", "itf", "0123456789"} << "0123456789" << "]I0";
    QTest::newRow("itf14") << QStringList{"-t", "itf14", "1540014128876"} << "15400141288763" << "]I1"; // the reader checked the check digit
    // A and B are the start and stop characters. They choose the patterns at the ends of the
    // symbol and are not part of the expected text.
    QTest::newRow("codabar") << QStringList{"-t", "codabar", "A40156B"} << "40156" << "]F0";
    // The parentheses mark the identifiers in the input and are not encoded. AI (01) has a fixed
    // length of 14 digits, so AI (10) can follow it without a separator.
    QTest::newRow("GS1-128") << QStringList{"-t", "code128", "--gs1", "(01)09501101530003(10)AB-123"}
                             << "010950110153000310AB-123" << "]C1";
    // The batch number of AI (10) has a variable length, so a group separator (0x1d) must end it
    // before AI (17). The literal is split after \x1d because a hexadecimal escape would otherwise
    // swallow the digits that follow.
    QTest::newRow("GS1 Data Matrix") << QStringList{"-t", "datamatrix", "--gs1", "(10)AB-123(17)261231"}
                                     << QString::fromLatin1("10AB-123\x1d" "17261231") << "]d2";
    QTest::newRow("GS1-128 with its text") << QStringList{"-t", "code128", "--gs1", "--text-below", "(00)106141411234567897"}
                                           << "00106141411234567897" << "]C1";
}

void tst_Labels::newSymbologiesRoundTrip()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, decoded);
    QFETCH(QString, identifier);

    // The row's tag names the file, so the pictures of different rows do not overwrite each other
    // within a run.
    const QString output = path(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    const ToolRun run = runEncode(arguments + QStringList{"--scale", "3", "-o", output});
    QVERIFY2(run.status == 0, run.err.constData());
    const ZebrantTest::Decoded result = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(output)));
    // Checked before the text, so that a symbol that cannot be read is reported as such and not as
    // a wrong text.
    QVERIFY(result.valid);
    QCOMPARE(result.text, decoded);
    QCOMPARE(result.symbologyIdentifier, identifier);
}

void tst_Labels::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The rows keep two kinds of failure apart. Status 1 means the options were understood but the
    // data or the layout cannot be made into a symbol; status 2 means an option cannot be parsed
    // or does not belong to the symbology.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // With seven digits the check digit is computed, as in the round trip of 9638507; with eight
    // the last one is verified, and a wrong digit is refused instead of being replaced.
    QTest::newRow("EAN-8 wrong check digit") << QStringList{"-t", "ean8", "96385072"} << 1
                                             << "encode: EAN-8 check digit 2 is wrong, expected 4";
    QTest::newRow("UPC-A wrong check digit") << QStringList{"-t", "upca", "036000291453"} << 1
                                             << "encode: UPC-A check digit 3 is wrong, expected 2";
    // Interleaved 2 of 5 encodes digits in pairs, one in the bars and one in the spaces, so three
    // digits leave one without a partner. The tool must say so and not add a zero of its own.
    QTest::newRow("ITF odd digits") << QStringList{"-t", "itf", "123"} << 1
                                    << "encode: ITF takes an even number of digits, got 3";
    // The check digit inside a GS1 element is verified too: 0950110153000 has the weighted sum 3 x
    // 11 + 14 = 47, so 3 is right and 8 is not. The message must name the AI at fault.
    QTest::newRow("GS1 check digit") << QStringList{"-t", "code128", "--gs1", "(01)09501101530008"} << 1
                                     << "encode: Code 128 (GS1): AI (01): check digit 8 is wrong, expected 3";
    QTest::newRow("GS1 for EAN-13") << QStringList{"-t", "ean13", "--gs1", "400638133393"} << 2
                                    << "encode: --gs1 is for datamatrix or code128, not ean13";
    QTest::newRow("GS1 for QR Code") << QStringList{"-t", "qr", "--gs1", "(01)09501101530003"} << 2
                                     << "encode: --gs1 is for datamatrix or code128, not qr";
    QTest::newRow("ecc letter") << QStringList{"-t", "qr", "--ecc", "X", "hello"} << 2
                                << "cannot parse error correction 'X'";
    // The option --ecc takes either a letter or a percentage. Both forms parse, so the refusal
    // depends on the symbology: this row and the next give each form to the symbology that uses
    // the other.
    QTest::newRow("ecc level for aztec") << QStringList{"-t", "aztec", "--ecc", "H", "hello"} << 2
                                         << "encode: --ecc L, M, Q or H is for qr, not aztec";
    QTest::newRow("ecc percent for qr") << QStringList{"-t", "qr", "--ecc", "40", "hello"} << 2
                                        << "encode: --ecc PERCENT is for aztec, not qr";
    QTest::newRow("qr version 41") << QStringList{"-t", "qr", "--qr-version", "41", "hello"} << 2
                                   << "cannot parse QR Code version '41' (expected 1 to 40)";
    // Lower-case letters need byte mode, and version 1 holds at most 17 bytes, at level L. Forty
    // of them cannot fit, and the version asked must not be raised silently.
    QTest::newRow("qr version too small") << QStringList{"-t", "qr", "--qr-version", "1", QString(40, u'x')} << 1
                                          << "encode: QR Code: the data do not fit version 1 at level L or above";
    // 25x25 parses as a size but is not in the symbology's table, whose sides are even numbers, so
    // the status is 1. The row after it gives something that is no size at all and gets 2.
    QTest::newRow("dm size that does not exist") << QStringList{"-t", "datamatrix", "--dm-size", "25x25", "A"} << 1
                                                 << "encode: Data Matrix has no 25x25 symbol (rows by columns)";
    QTest::newRow("dm size not a size") << QStringList{"-t", "datamatrix", "--dm-size", "big", "A"} << 2
                                        << "cannot parse Data Matrix size 'big'";
    QTest::newRow("dpi zero") << QStringList{"-t", "qr", "--dpi", "0", "A"} << 2 << "cannot parse resolution '0'";
    // The -1 must be read as the value of --margin and not as another option, or the message would
    // be a different one.
    QTest::newRow("negative margin") << QStringList{"-t", "qr", "--margin", "-1", "A"} << 2
                                     << "cannot parse margin '-1'";
    // The size has no unit, so it is in pixels: ten rows must hold both the bars and the line of
    // text. The message is matched by its end alone, as the test looks for a substring.
    QTest::newRow("page too small for the text")
            << QStringList{"-t", "code128", "--text-below", "--size", "300x10", "ABC"} << 1 << "and its text";
}

void tst_Labels::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    const QString output = path(QStringLiteral("refused.png"));
    // The rows share this name. Removing what an earlier row may have left makes the last check
    // speak of this run alone.
    QFile::remove(output);
    const ToolRun run = runEncode(arguments + QStringList{"-o", output});
    QCOMPARE(run.status, status);
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    // A refused label must not leave a file behind, which a print job could pick up although the
    // command failed.
    QVERIFY(!QFile::exists(output));
}

void tst_Labels::resolutionIsRecorded_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("dpi");

    QTest::newRow("300 dpi") << QStringList{"-t", "qr", "--dpi", "300", "hello"} << 300;
    // A label with text must carry the resolution as a plain symbol does. At 203 dpi the value is
    // not a whole number of pixels per metre, so this row also depends on the rounding.
    QTest::newRow("203 dpi with text") << QStringList{"-t", "ean13", "--dpi", "203", "--text-below", "400638133393"}
                                       << 203;
    // 0.25 mm is 5.91 pixels at 600 dpi, so the module cannot be exact. The file must still record
    // the 600 dpi of the printer, not a resolution adjusted to make the module come out right.
    QTest::newRow("600 dpi and a module size") << QStringList{"-t", "code128", "--dpi", "600", "--module-size", "0.25",
                                                              "ABC"}
                                               << 600;
}

void tst_Labels::resolutionIsRecorded()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, dpi);

    const QString output = path(QStringLiteral("dpi.png"));
    const ToolRun run = runEncode(arguments + QStringList{"-o", output});
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(output);
    // A null image reports zero dots per metre, so without this check an unreadable file would
    // look like a wrong resolution.
    QVERIFY(!image.isNull());
    QCOMPARE(image.dotsPerMeterX(), dotsPerMetre(dpi));
    QCOMPARE(image.dotsPerMeterY(), dotsPerMetre(dpi));
}

void tst_Labels::millimetresBecomeWholePixels_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The pixels of one module after rounding to a whole number.
    QTest::addColumn<int>("modulePixels");
    // Whether the tool must say on its error output that the module written differs from the one
    // asked.
    QTest::addColumn<bool>("note");

    // 0.25 mm at 300 dpi is 2.95 pixels: 3 pixels, 0.254 mm, within 5 %.
    QTest::newRow("0.25 mm at 300 dpi") << QStringList{"--dpi", "300", "--module-size", "0.25"} << 3 << false;
    // 0.3 mm at 100 dpi is 1.18 pixels: 1 pixel, 0.254 mm, 15 % off.
    QTest::newRow("0.3 mm at 100 dpi") << QStringList{"--dpi", "100", "--module-size", "0.3"} << 1 << true;
    // 11.81 pixels become 12, which is 0.508 mm and 1.6 % off: too little for a note.
    QTest::newRow("0.5 mm at 600 dpi") << QStringList{"--dpi", "600", "--module-size", "0.5"} << 12 << false;
}

void tst_Labels::millimetresBecomeWholePixels()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, modulePixels);
    QFETCH(bool, note);

    const QString output = path(QStringLiteral("module.png"));
    const ToolRun run = runEncode(QStringList{"-t", "code128", "-o", output, "ABC-123"} + arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    // The note goes with a successful run, so it is looked for after the status has been checked.
    // Comparing with the column also catches a note where none is due.
    QCOMPARE(run.err.contains("pixels at"), note);
    const QImage image(output);
    // The start symbol begins with a bar two modules wide; a linear symbol is
    // 25 modules high.
    QCOMPARE(firstBarWidth(image, image.height() / 2), 2 * modulePixels);
    // The bar height follows the module after rounding, not the millimetres asked: 3 pixels a
    // module give 75 rows, 1 pixel gives 25 and 12 pixels give 300.
    QCOMPARE(image.height(), 25 * modulePixels);
}

void tst_Labels::pageWithTextIsTheSizeAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("page");

    // 60 x 20 mm at 300 dpi: 708.66 and 236.22 pixels.
    QTest::newRow("millimetres at 300 dpi") << QStringList{"--dpi", "300", "--size", "60x20mm"} << QSize(709, 236);
    // Without a unit the size is in pixels, and no resolution is needed.
    QTest::newRow("pixels") << QStringList{"--size", "400x120"} << QSize(400, 120);
}

void tst_Labels::pageWithTextIsTheSizeAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, page);

    const QString output = path(QStringLiteral("page.png"));
    const ToolRun run = runEncode(QStringList{"-t", "code128", "--text-below", "-o", output, "ABC-123"} + arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(output);
    // The page is what was asked even where the symbol does not fill it. "ABC-123" takes 132
    // modules with its quiet zones, and neither 709 nor 400 pixels is a multiple of that, so some
    // of the page is left over.
    QCOMPARE(image.size(), page);
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, QStringLiteral("ABC-123"));
}

// A 4-pixel-module QR Code of black and white: a 1-bit PNG of a few hundred
// bytes (zint writes 291 for its own), not a 32-bit one of over a thousand.
void tst_Labels::twoColoursGiveOneBitPng()
{
    // Three cases follow: a symbol alone, a symbol with text, and one whose colours need more than
    // two opaque values. The first two must stay small, and the third must not lose its
    // transparency to that saving.
    const QString output = path(QStringLiteral("small.png"));
    const ToolRun run = runEncode({"-t", "qr", "--scale", "4", "-o", output, "https://zebrant.example/label"});
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(output);
    // QImage keeps the depth of the file it loads, so a depth of 1 shows that the PNG itself has
    // one bit a pixel.
    QCOMPARE(image.depth(), 1);
    QVERIFY2(QFileInfo(output).size() < 500, qPrintable(QString::number(QFileInfo(output).size())));
    // Read as it is, without onWhiteMargin(): the image of a QR Code includes its own quiet zone.
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(image);
    QVERIFY(decoded.valid);
    // The text below the bars is set in whole pixels of the two colours too.
    const QString withText = path(QStringLiteral("small-text.png"));
    QCOMPARE(runEncode({"-t", "ean13", "--scale", "2", "--text-below", "-o", withText, "400638133393"}).status, 0);
    // Smoothed glyph edges would bring in greys and force a deeper format, so the depth also shows
    // that the text is drawn without them.
    QCOMPARE(QImage(withText).depth(), 1);
    QVERIFY2(QFileInfo(withText).size() < 500, qPrintable(QString::number(QFileInfo(withText).size())));
    // A translucent colour keeps its alpha channel.
    const QString translucent = path(QStringLiteral("translucent.png"));
    // Qt writes the alpha value first, as #AARRGGBB, so this is a fully transparent white.
    QCOMPARE(runEncode({"-t", "qr", "--background", "#00ffffff", "-o", translucent, "A"}).status, 0);
    QVERIFY(QImage(translucent).hasAlphaChannel());
}

void tst_Labels::vectorPagesAndMargins_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The attributes as they stand in the SVG. The match is on text, so their order, spacing and
    // number format are part of what is tested.
    QTest::addColumn<QByteArray>("dimensions");

    // A page asked in millimetres keeps the unit in the file, while the next row's page in pixels
    // has plain numbers. Neither needs --dpi, as a vector file has no pixel grid.
    QTest::newRow("60x20 mm page with text")
            << QStringList{"--size", "60x20mm", "--text-below"} << QByteArray("width=\"60mm\" height=\"20mm\"");
    QTest::newRow("400x120 pixel page with text")
            << QStringList{"--size", "400x120", "--text-below"} << QByteArray("width=\"400\" height=\"120\"");
    // Code 128 "ABC": start, 3 characters, check (11 modules each), stop (13)
    // and 10 quiet modules a side: 88 modules, 25 high, and 4 more each side.
    QTest::newRow("margin of 4 modules of 0.5 mm")
            << QStringList{"--module-size", "0.5", "--margin", "4"} << QByteArray("width=\"48mm\" height=\"16.5mm\"");
}

void tst_Labels::vectorPagesAndMargins()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, dimensions);

    const QString output = path(QStringLiteral("page.svg"));
    const ToolRun run = runEncode(QStringList{"-t", "code128", "-o", output, "ABC"} + arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // For the margin row, 88 + 2 x 4 modules of 0.5 mm are 48 mm, and 25 + 2 x 4 are 16.5 mm. A
    // failure prints the first 300 bytes, enough to show the root element.
    QVERIFY2(svg.contains(dimensions), svg.left(300).constData());
}

void tst_Labels::marginAddsModules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("qr") << "qr" << "hello";
    QTest::newRow("code128") << "code128" << "ABC";
}

void tst_Labels::marginAddsModules()
{
    QFETCH(QString, type);
    QFETCH(QString, text);

    const QString plain = path(QStringLiteral("plain.png"));
    const QString framed = path(QStringLiteral("framed.png"));
    QCOMPARE(runEncode({"-t", type, "--scale", "3", "-o", plain, text}).status, 0);
    QCOMPARE(runEncode({"-t", type, "--scale", "3", "--margin", "5", "-o", framed, text}).status, 0);
    const QImage before(plain);
    const QImage after(framed);
    // Five modules of 3 pixels on two sides add 30 pixels in each direction. The margin comes on
    // top of the quiet zone the plain image already has.
    QCOMPARE(after.size(), before.size() + QSize(30, 30));
    // The symbol starts 15 pixels in from the left and the top and must be unchanged there. Both
    // images are converted first because QImage compares equal only in matching formats.
    QCOMPARE(after.convertToFormat(QImage::Format_ARGB32).copy(15, 15, before.width(), before.height()),
             before.convertToFormat(QImage::Format_ARGB32));
}

void tst_Labels::symbolOptionsReachTheSymbol_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("side"); // modules of the module image, quiet zone included
    QTest::addColumn<QString>("ecLevel");

    // Version 1 has 21 modules a side, and 4 quiet modules on each side make 29. The five letters
    // still fit it at level H, which holds 7 bytes.
    QTest::newRow("qr level H") << QStringList{"-t", "qr", "--ecc", "H", "hello"} << 21 + 8 << "H";
    // Version n has 17 + 4n modules a side, so version 6 has 41. No level is asked here, and the
    // reader must find Q: the level a larger symbol gets by itself is checked along with its size.
    QTest::newRow("qr version 6") << QStringList{"-t", "qr", "--qr-version", "6", "hello"} << 41 + 8 << "Q";
    // The quiet zone is 2 modules a side here, not 4. An empty level skips that comparison, since
    // the error correction of Data Matrix is fixed by its size.
    QTest::newRow("dm 32x32") << QStringList{"-t", "datamatrix", "--dm-size", "32x32", "hello"} << 32 + 4 << "";
}

void tst_Labels::symbolOptionsReachTheSymbol()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, side);
    QFETCH(QString, ecLevel);

    const QString output = path(QStringLiteral("options.png"));
    const ToolRun run = runEncode(arguments + QStringList{"--scale", "4", "-o", output});
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(output);
    // Measuring the side shows that the option was used and not just accepted: for version 6 it is
    // 4 x 49 = 196 pixels, where version 1 would give 116.
    QCOMPARE(image.width(), 4 * side);
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(image));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, QStringLiteral("hello"));
    if (!ecLevel.isEmpty())
        QCOMPARE(decoded.ecLevel, ecLevel);
}

// Columns of the band below the bars (rows barsHeight to the end) that hold
// ink, as a string of '1' and '0', one per module of `scale` pixels.
QString inkedModules(const QImage &image, int barsHeight, int scale, int fromRow, int toRow)
{
    // The rows are given from the lower edge of the bars, with toRow left out. The image width
    // must be a multiple of the scale, so that each step covers one whole module.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QString modules;
    for (int x = 0; x < argb.width(); x += scale) {
        bool ink = false;
        // Samples the middle column of the module, pixel 2 of 4, so that ink touching the edge of
        // a neighbour is not counted. The image height ends the loop if the band is shorter than
        // asked.
        for (int y = barsHeight + fromRow; y < barsHeight + toRow && y < argb.height(); ++y)
            ink = ink || qGray(argb.pixel(x + scale / 2, y)) < 128;
        modules += ink ? u'1' : u'0';
    }
    return modules;
}

void tst_Labels::retailTextLayout_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    // In modules, and different for each symbology. It turns the positions in the next column into
    // positions in the image.
    QTest::addColumn<int>("leftQuietZone");
    QTest::addColumn<QList<int>>("longBars");    // modules after the quiet zone whose bars reach down
    QTest::addColumn<bool>("digitLeftOfBars");

    // EAN-13: the bars of the guards at 0-2, 45-49 and 92-94.
    QTest::newRow("ean13") << "ean13" << "400638133393" << 11 << QList<int>{0, 2, 46, 48, 92, 94} << true;
    // UPC-A: the first and last characters reach down with the guards: '0'
    // (0001101) at 3-9 and '2' (1101100) at 85-91.
    QTest::newRow("upca") << "upca" << "03600029145" << 9
                          << QList<int>{0, 2, 6, 7, 9, 46, 48, 85, 86, 88, 89, 92, 94} << true;
    // EAN-8 has 3 + 28 + 5 + 28 + 3 = 67 modules: the centre guard 01010 at 31-35 has its bars at
    // 32 and 34, and the end guard at 64 and 66. Its digits stand in two groups of four, none of
    // them in the quiet zone.
    QTest::newRow("ean8") << "ean8" << "9638507" << 7 << QList<int>{0, 2, 32, 34, 64, 66} << false;
    // UPC-E: the start guard and the end guard 010101 at 45-50.
    QTest::newRow("upce") << "upce" << "0425261" << 9 << QList<int>{0, 2, 46, 48, 50} << true;
}

// The bars stay as they are; below them the guard bars go on for five
// modules, and the digits stand between them and, for EAN-13 and UPC,
// left of the bars in the quiet zone.
void tst_Labels::retailTextLayout()
{
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(int, leftQuietZone);
    QFETCH(QList<int>, longBars);
    QFETCH(bool, digitLeftOfBars);

    // Both images must use the same scale, as they are compared pixel by pixel and the row ranges
    // below are derived from it.
    constexpr int scale = 4;
    const QString plainPath = path(QStringLiteral("retail-plain.png"));
    const QString textPath = path(QStringLiteral("retail-text.png"));
    QCOMPARE(runEncode({"-t", type, "--scale", QString::number(scale), "-o", plainPath, data}).status, 0);
    const ToolRun run = runEncode({"-t", type, "--scale", QString::number(scale), "--text-below", "-o", textPath, data});
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage plain = QImage(plainPath).convertToFormat(QImage::Format_ARGB32);
    const QImage withText = QImage(textPath).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(withText.width(), plain.width());
    // The plain image has no text, so its height is the height of the bars, and it must reappear
    // unchanged at the top of the other. Everything the text adds is therefore below that row.
    QCOMPARE(withText.copy(plain.rect()), plain);

    // Just below the bars only the long bars have ink.
    const QString reaching = inkedModules(withText, plain.height(), scale, 0, 2);
    for (int module = 0; module < reaching.size(); ++module) {
        // Modules of the quiet zone give negative numbers, which are not in the list. For EAN-13
        // the centre bar at 46 is module 57 of the image.
        const bool isLong = longBars.contains(module - leftQuietZone);
        if (isLong)
            QVERIFY2(reaching.at(module) == u'1', qPrintable(QStringLiteral("module %1: %2").arg(module).arg(reaching)));
    }
    // The loop shows that each long bar has ink. An equal count then shows that no other module
    // has, for example 13 inked modules for UPC-A.
    QCOMPARE(reaching.count(u'1'), longBars.size());
    // Lower down the digits: ink in the quiet zone left of the bars or not.
    const QString digits = inkedModules(withText, plain.height(), scale, 5 * scale + 2, 8 * scale);
    QCOMPARE(digits.left(leftQuietZone).contains(u'1'), digitLeftOfBars);
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(withText));
    // The longer guards and the digit in the quiet zone must not stop a reader. The content is
    // compared in the other tests.
    QVERIFY(decoded.valid);
}

void tst_Labels::textBelowSaysWhatReadersExpect_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("texts"); // the SVG's text elements, left to right

    // The computed check digit is printed as well. The first digit stands alone because EAN-13 has
    // no bars of its own for it.
    QTest::newRow("EAN-13 1 + 6 + 6 with the check digit")
            << QStringList{"-t", "ean13", "400638133393"} << QStringList{"4", "006381", "333931"};
    QTest::newRow("UPC-A 1 + 5 + 5 + 1") << QStringList{"-t", "upca", "03600029145"}
                                          << QStringList{"0", "36000", "29145", "2"};
    QTest::newRow("EAN-8 4 + 4") << QStringList{"-t", "ean8", "9638507"} << QStringList{"9638", "5074"};
    QTest::newRow("UPC-E 1 + 6 + 1") << QStringList{"-t", "upce", "0425261"} << QStringList{"0", "425261", "4"};
    QTest::newRow("ITF-14 with its check digit") << QStringList{"-t", "itf14", "1540014128876"}
                                                 << QStringList{"15400141288763"};
    // The three literals join into one argument, the form a scanner sends: symbology identifier,
    // then elements without parentheses. The text must put the parentheses back.
    QTest::newRow("GS1 with identifiers in parentheses")
            << QStringList{"-t", "code128", "--gs1", "]C1" "0109501101530003" "10AB-123"}
            << QStringList{"(01)09501101530003(10)AB-123"};
    // The é is dropped and the run still succeeds. The text must show what was encoded, or it
    // would promise a letter that no scan returns.
    QTest::newRow("Code 128 leaves out what it does not hold")
            << QStringList{"-t", "code128", QString::fromUtf8("caf\u00e9 A")} << QStringList{"caf A"};
}

void tst_Labels::textBelowSaysWhatReadersExpect()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, texts);

    const QString output = path(QStringLiteral("text.svg"));
    const ToolRun run = runEncode(arguments + QStringList{"--text-below", "-o", output});
    QVERIFY2(run.status == 0, run.err.constData());
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    // Matches elements that hold plain text without nested tags. The matches come in the order of
    // the file, and the comparison below depends on that order.
    static const QRegularExpression element(QStringLiteral("<text [^>]*>([^<]*)</text>"));
    QStringList found;
    for (const QRegularExpressionMatch &match : element.globalMatch(svg))
        found << match.captured(1);
    QCOMPARE(found, texts);
}

// The command line gives the defaults; each row its own; an option a row's
// symbology has no use for is passed over.
void tst_Labels::batchRowsCarryOptions()
{
    // A directory of its own, also passed as the working directory, so the relative names in the
    // rows end up here.
    QTemporaryDir dir;
    // A fourth field holds options separated by spaces. The third row has four fields as well, but
    // its content is "A", a tab and "B", and the last field is the file name.
    const QByteArray tabs = "qr\thello\tq.png\n"
                            "code128\tABC\tc.png\tscale=4 dpi=300 fg=#000080\n"
                            "code128\tA\tB\tcontent with tabs.png\n"
                            "ean13\t400638133393\te.png\ttext-below=no\n";
    QFile file(dir.filePath(QStringLiteral("rows.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tabs);
    // Closing writes the buffered rows to disk, which must happen before the other process opens
    // the file.
    file.close();
    const ToolRun run = runEncode({"--batch", file.fileName(), "--text-below", "--scale", "2"}, dir.path());
    QVERIFY2(run.status == 0, run.err.constData());

    const QImage qr(dir.filePath(QStringLiteral("q.png")));
    QCOMPARE(qr.width(), qr.height()); // no text band below a QR Code
    const QImage code128(dir.filePath(QStringLiteral("c.png")));
    QCOMPARE(code128.dotsPerMeterX(), dotsPerMetre(300));
    // The row's scale of 4 replaces the 2 of the command line: a bar of two modules is 8 pixels.
    // Row 10 is well within the 100 rows of bars.
    QCOMPARE(firstBarWidth(code128, 10), 8);
    // Ten quiet modules of 4 pixels put the first bar at columns 40 to 47, so column 42 is inside
    // it and shows the colour set by the row.
    QCOMPARE(QColor(code128.pixel(firstBarWidth(code128, 10) == 8 ? 42 : 0, 10)), QColor(QStringLiteral("#000080")));
    QVERIFY(code128.height() > 100); // text below from the command line, 100 bar pixels at scale 4
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("content with tabs.png"))));
    const QImage ean13(dir.filePath(QStringLiteral("e.png")));
    // 25 modules at the scale of 2 from the command line, which this row left as it was.
    QCOMPARE(ean13.height(), 50); // the row turned the text off

    // CSV: further columns named after options.
    const QByteArray csv = "type,content,output,scale,text-below,gs1\n"
                           "qr,hello,q5.png,5,,\n"
                           "code128,(01)09501101530003(10)A1,g.png,,yes,yes\n"
                           "ean8,9638507,e8.png,,,yes\n";
    // An empty cell leaves its option unset. The command line gives no defaults this time, so what
    // the rows get comes from their columns alone.
    QFile csvFile(dir.filePath(QStringLiteral("rows.csv")));
    QVERIFY(csvFile.open(QIODevice::WriteOnly));
    csvFile.write(csv);
    csvFile.close();
    const ToolRun csvRun = runEncode({"--batch", csvFile.fileName()}, dir.path());
    QVERIFY2(csvRun.status == 0, csvRun.err.constData());
    // The 21 modules of version 1 and 8 quiet ones make 29, each 5 pixels wide.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("q5.png"))).width(), 5 * 29);
    const ZebrantTest::Decoded gs1 =
            ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(dir.filePath(QStringLiteral("g.png")))));
    QVERIFY(gs1.valid);
    QCOMPARE(gs1.symbologyIdentifier, QStringLiteral("]C1"));
    // The row asks for GS1 data for an EAN-8. On the command line --gs1 with a symbology of this
    // kind ends with status 2; in a batch a column is shared by all rows, so it is passed over.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("e8.png"))));
}

void tst_Labels::batchRowOptionErrorsFailTheRow()
{
    QTemporaryDir dir;
    // One good row and two faulty ones: a value that is out of range and an option without a
    // value.
    const QByteArray tabs = "qr\thello\tq.png\n"
                            "qr\thello\tbad.png\tscale=0\n"
                            "qr\thello\tnovalue.png\tdpi\n";
    QFile file(dir.filePath(QStringLiteral("rows.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tabs);
    file.close();
    const ToolRun run = runEncode({"--batch", file.fileName()}, dir.path());
    // One failed row is enough for the status to be 1, yet the remaining rows are still processed,
    // as the next checks show.
    QCOMPARE(run.status, 1);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("q.png"))));
    // Messages name the file and the row, counted from 1, so a faulty row can be found in a long
    // list.
    QVERIFY2(run.err.contains("rows.tsv:2: cannot parse scale '0'"), run.err.constData());
    QVERIFY2(run.err.contains("rows.tsv:3: option dpi needs a value (dpi=VALUE)"), run.err.constData());
    QVERIFY(run.err.contains("2 of 3 symbols failed"));
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included below,
// after the declaration.
QTEST_MAIN(tst_Labels)
#include "tst_labels.moc"
