// `zebrant decode` on pictures nobody here chose: an SVG is drawn from its
// own bytes alone (no picture, style sheet or entity from outside, no use of
// itself, no more drawing or memory than its bounds), a PDF is named as one,
// and what reaches standard output and standard error is escaped. Each
// refusal is that file's one error line; the files around it still read.

#include "toolrunner.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <zlib.h>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// The content of the picture that hostile SVGs try to reach.
const QByteArray secret("SECRET-4711");
// Left without its closing tag, so that svgOf() can add a body and the oversized gzip row can
// follow it with nothing but filler.
const QByteArray svgStart("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"400\" height=\"400\">");

// A short write counts as failure too, so a test never goes on with half a document. An existing
// file of that name is replaced.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that cannot be opened gives the same empty array as an empty one, so callers that depend
// on the contents have to check them.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray svgOf(const QByteArray &body)
{
    return svgStart + body + "</svg>\n";
}

// href goes into the attribute as it is, without XML escaping, so it must hold no double quote,
// ampersand or less-than sign. Base64 data and the plain paths used here meet that.
QByteArray imageOf(const QByteArray &href)
{
    return svgOf("<image x=\"0\" y=\"0\" width=\"400\" height=\"400\" xlink:href=\"" + href + "\"/>");
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// type is the media type the document claims for the bytes. Nothing here checks that the two
// agree.
QByteArray dataUri(const QByteArray &type, const QByteArray &bytes)
{
    return "data:" + type + ";base64," + bytes.toBase64();
}

// count uses of count uses of count rectangles.
QByteArray nestedUses(int count, const QByteArray &outerAttributes = QByteArray())
{
    // The text grows in step with count, but what it draws grows with its cube: a count of 100
    // writes 300 short elements and draws 1000000 rectangles.
    QByteArray rects;
    QByteArray uses;
    QByteArray outer;
    for (int i = 0; i < count; ++i) {
        // Rectangles are laid out 20 to a row, so number 45 lands at x 5, y 2.
        rects += "<rect x=\"" + QByteArray::number(i % 20) + "\" y=\"" + QByteArray::number(i / 20)
                + "\" width=\"1\" height=\"1\"/>";
        uses += "<use xlink:href=\"#a\" x=\"" + QByteArray::number(i) + "\"/>";
        outer += "<use xlink:href=\"#b\" y=\"" + QByteArray::number(i) + "\"/>";
    }
    // Both groups stand in <defs>, so they are drawn through the outer uses. With 100 of each, a
    // costs 101, a use of it 102, b 1 + 100 * 102 = 10201, and the 100 outer uses 1020200
    // together. outerAttributes must begin with a space, since it directly follows the tag name.
    return svgOf("<defs><g id=\"a\">" + rects + "</g><g id=\"b\">" + uses + "</g></defs><g" + outerAttributes + ">"
                 + outer + "</g>");
}

// The groups hold a single rectangle, so the element count stays low and depth alone decides
// whether the document is refused.
QByteArray nestedGroups(int depth)
{
    return svgOf(QByteArray("<g>").repeated(depth) + "<rect width=\"1\" height=\"1\"/>"
                 + QByteArray("</g>").repeated(depth));
}

// bytes in gzip form, as a .svgz holds them; size copies of one byte when
// filler is given instead.
QByteArray gzipped(const QByteArray &bytes, qint64 fillerSize = 0)
{
    // Zeroed fields make zlib use its own allocation functions.
    z_stream stream{};
    // Adding 16 to the window bits selects the gzip header and trailer in place of the zlib ones.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    // The filler is fed in pieces of 1 MiB, so the uncompressed document never has to exist in
    // memory as a whole.
    const QByteArray filler(1024 * 1024, ' ');
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // Feeds one piece of input to the stream and appends what comes out. It works on the shared
    // stream, so the order of the calls is the order of the bytes in the document.
    const auto pump = [&](const QByteArray &in, int flush) {
        // zlib declares its input pointer without const, but deflate only reads through it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        // An output chunk that comes back full may mean that more is waiting, so deflate runs
        // again until it leaves room. By then it has also taken all of the input.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            // avail_out is the part left unused: with 1000 bytes free in the 65536, the first
            // 64536 are kept.
            out += chunk.left(chunk.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    pump(bytes, Z_NO_FLUSH);
    // The size is rounded up to whole MiB. 65 MiB takes 65 rounds, and the default of 0 takes
    // none.
    for (qint64 done = 0; done < fillerSize; done += filler.size())
        pump(filler, Z_NO_FLUSH);
    // Finishing with no further input writes out what deflate still holds back, then the checksum
    // and length that end a gzip file.
    pump(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// The lines of standard error that are the tool's messages.
QList<QByteArray> messages(const QByteArray &err)
{
    // Lines without the prefix are left out, so that a count of the messages does not depend on
    // what else is written to standard error. The 9 is the length of the prefix with its space.
    QList<QByteArray> found;
    for (const QByteArray &line : err.split('\n')) {
        if (line.startsWith("zebrant: "))
            found << line.mid(9);
    }
    return found;
}

} // namespace

// Qt Test runs initTestCase() first, and each _data() slot before the test it is named for. The
// rows can therefore use the members that initTestCase() fills. The tests share one folder, so the
// names of their files must not clash with secret.png or the pipe.
class tst_UntrustedPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedSvg_data();
    void refusedSvg();
    void refusedSvgOnStandardInput();
    void svgThatStaysInsideIsRead_data();
    void svgThatStaysInsideIsRead();
    void pdfIsNamed();
    void diagnosticsAreEscaped();
    void layoutControlsAreEscaped();
    void qtWarningsAreEscaped();

private:
    // Removed with all it holds when the test object is destroyed.
    QTemporaryDir m_dir;
    // The absolute name of secret.png. Tests that run the tool inside m_dir also reach it by its
    // bare name.
    QString m_secret;
    QString m_fifo;
    // An SVG from the tool itself, taken apart and rebuilt by the rows that must still decode.
    QByteArray m_qrSvg;
};

// A failure here stops the whole run, because the tests have nothing to work on without these
// files.
void tst_UntrustedPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_secret = m_dir.filePath(QStringLiteral("secret.png"));
    // The picture is a readable QR symbol, so an SVG that managed to draw it would show the secret
    // in the decoded output.
    ToolRun run = runZebrant({QStringLiteral("encode"), QStringLiteral("-t"), QStringLiteral("qr"), QStringLiteral("-o"),
                              m_secret, QString::fromLatin1(secret)});
    QVERIFY2(run.status == 0, run.err.constData());
    // A named pipe nobody writes to: opening it for reading waits for ever.
    m_fifo = m_dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
    const QString svg = m_dir.filePath(QStringLiteral("qr.svg"));
    run = runZebrant({QStringLiteral("encode"), QStringLiteral("-t"), QStringLiteral("qr"), QStringLiteral("-o"), svg,
                      QStringLiteral("INSIDE")});
    QVERIFY2(run.status == 0, run.err.constData());
    m_qrSvg = readFile(svg);
    // readFile() reports no error, so this catches a missing file. It also makes sure that the
    // symbol is made of elements that can be moved into a <g> or an <a>.
    QVERIFY(m_qrSvg.contains("<rect "));
}

void tst_UntrustedPictures::refusedSvg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message"); // the start of the message after "<name>: "

    // The names go into the documents as file system bytes, while the expected messages use the
    // QString form.
    const QByteArray secretPath = QFile::encodeName(m_secret);
    const QByteArray fifoPath = QFile::encodeName(m_fifo);
    // The reference is quoted as the document wrote it, so each row fills in its own spelling and
    // not a resolved path.
    const QString outside = QStringLiteral("an SVG <image> that refers to '%1' outside it");
    const QString styleSheet = QStringLiteral("an SVG that refers to a style sheet outside it");
    const QString tooCostly = QStringLiteral("an SVG of more than 40000 elements");
    const QString drawsItself = QStringLiteral("an SVG whose <use> elements or url(#...) references draw themselves");

    // The picture exists and can be read, so the row fails if the tool opens it. The relative name
    // and the file URL after it lead to the same picture.
    QTest::newRow("picture by absolute name") << "abs.svg" << imageOf(secretPath) << outside.arg(m_secret);
    QTest::newRow("picture beside the SVG") << "rel.svg" << imageOf("secret.png") << outside.arg("secret.png");
    QTest::newRow("picture as a file URL") << "url.svg" << imageOf("file://" + secretPath)
                                           << outside.arg("file://" + m_secret);
    QTest::newRow("picture by plain href") << "plain.svg"
                                           << svgOf("<image width=\"400\" height=\"400\" href=\"secret.png\"/>")
                                           << outside.arg("secret.png");
    QTest::newRow("picture that is the SVG itself") << "self.svg" << imageOf("self.svg") << outside.arg("self.svg");
    // Opening the pipe would hang the tool, so the refusal has to come from the reference alone,
    // before the file is touched.
    QTest::newRow("picture from a named pipe") << "pipe.svg" << imageOf(fifoPath) << outside.arg(m_fifo);
    // The expected text stops after "data:" because the comparison is by prefix and the base64
    // that follows is long.
    QTest::newRow("data URI behind a space, a file name to Qt")
        << "space.svg" << imageOf(" " + dataUri("image/png", readFile(m_secret))) << QStringLiteral("an SVG <image> that refers to ' data:");
    // The inner document names the secret by its absolute path. Looking at the outer references
    // alone would find just a data URI, so an SVG inside is refused whatever it holds.
    QTest::newRow("SVG as a picture inside") << "inner.svg" << imageOf(dataUri("image/svg+xml", imageOf(secretPath)))
                                             << QStringLiteral("an SVG that holds another SVG as a picture");
    // The same inner document in gzip form must get the same message.
    QTest::newRow("compressed SVG as a picture inside")
        << "innerz.svg" << imageOf(dataUri("image/svg+xml", gzipped(imageOf(secretPath))))
        << QStringLiteral("an SVG that holds another SVG as a picture");
    // The instruction stands before the root element, so a check of the elements alone would not
    // meet it.
    QTest::newRow("style sheet naming a picture")
        << "style.svg" << "<?xml-stylesheet type=\"text/css\" href=\"" + secretPath + "\"?>\n" + svgOf("<rect/>")
        << styleSheet;
    // Reading /dev/zero never comes to an end, so a tool that loaded the style sheet would not
    // return.
    QTest::newRow("style sheet naming /dev/zero") << "zero.svg" << "<?xml-stylesheet href=\"/dev/zero\"?>" + svgOf("")
                                                  << styleSheet;
    QTest::newRow("style sheet naming a named pipe") << "pipestyle.svg"
                                                     << "<?xml-stylesheet href=\"" + fifoPath + "\"?>" + svgOf("")
                                                     << styleSheet;
    QTest::newRow("style importing another") << "import.svg"
                                             << svgOf("<style>@import url(\"" + secretPath + "\");</style>")
                                             << QStringLiteral("an SVG whose style sheet imports another");
    // Only a reference that starts with # stays inside. Here a file name comes before the
    // fragment, so the <use> is refused although it names an id.
    QTest::newRow("use of another file") << "otheruse.svg" << svgOf("<use xlink:href=\"abs.svg#a\"/>")
                                         << QStringLiteral("an SVG <use> that refers to 'abs.svg#a' outside it");
    // The entity is declared in the document's own DOCTYPE but takes its text from a file, and &e;
    // would put that text into the drawing.
    QTest::newRow("entity from outside")
        << "entity.svg"
        << "<!DOCTYPE svg [<!ENTITY e SYSTEM \"" + secretPath + "\">]>" + svgOf("<text>&e;</text>")
        << QStringLiteral("an SVG that declares entities outside it");
    QTest::newRow("uses of uses of rectangles") << "nested.svg" << nestedUses(100) << tooCostly;
    QTest::newRow("translucent uses of uses") << "opacity.svg" << nestedUses(60, " opacity=\"0.5\"") << tooCostly;
    // The <use> lies inside the group it names, so following it would never end.
    QTest::newRow("use inside what it draws")
        << "loop.svg" << svgOf("<g id=\"x\"><rect width=\"5\" height=\"5\"/><use xlink:href=\"#x\"/></g>") << drawsItself;
    // Neither group names itself. The loop shows only when the references are followed from p to q
    // and back to p.
    QTest::newRow("two groups using each other")
        << "mutual.svg"
        << svgOf("<defs><g id=\"p\"><use xlink:href=\"#q\"/></g><g id=\"q\"><use xlink:href=\"#p\"/></g></defs>"
                 "<use xlink:href=\"#p\"/>")
        << drawsItself;
    // The pattern costs 101 with its rectangles, so the 500 fills cost 500 * 102 = 51000, although
    // the document holds little more than 600 elements.
    QTest::newRow("pattern of 100 rectangles filling 500")
        << "pattern.svg"
        << svgOf("<defs><pattern id=\"p\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
                 + QByteArray("<rect width=\"1\" height=\"1\"/>").repeated(100) + "</pattern></defs>"
                 + QByteArray("<rect width=\"400\" height=\"400\" fill=\"url(#p)\"/>").repeated(500))
        << tooCostly;
    // At 2000 for a filter primitive, each rectangle costs 1 + 2001, and 40 of them 80080. The
    // quoted url() in a style attribute must be found for this to count.
    QTest::newRow("blur on 40 rectangles")
        << "blur.svg"
        << svgOf("<defs><filter id=\"f\"><feGaussianBlur stdDeviation=\"50\"/></filter></defs>"
                 + QByteArray("<rect width=\"400\" height=\"400\" style=\"filter:url('#f')\"/>").repeated(40))
        << tooCostly;
    // An empty mask already weighs 64, so 1000 rectangles cost at least 1000 * 65 = 65000.
    QTest::newRow("mask on 1000 rectangles")
        << "mask.svg"
        << svgOf("<defs><mask id=\"m\"><rect width=\"400\" height=\"400\" fill=\"#fff\"/></mask></defs>"
                 + QByteArray("<rect width=\"400\" height=\"400\" mask=\"url(#m)\"/>").repeated(1000))
        << tooCostly;
    // The loop runs through a fill and not through a <use>, so both kinds of reference have to be
    // followed together.
    QTest::newRow("pattern filled with itself")
        << "selfpattern.svg"
        << svgOf("<defs><pattern id=\"p\" width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\" "
                 "fill=\"url(#p)\"/></pattern></defs><rect width=\"400\" height=\"400\" fill=\"url(#p)\"/>")
        << drawsItself;
    QTest::newRow("groups nested 300 deep") << "deep.svg" << nestedGroups(300)
                                            << QStringLiteral("an SVG nested more than 256 levels deep");
    // Each rectangle is 28 bytes of text, so this inflates to about 28 MB. That is within what may
    // be inflated, and the count of elements is what refuses it.
    QTest::newRow("compressed million rectangles")
        << "million.svgz" << gzipped(svgOf(QByteArray("<rect width=\"1\" height=\"1\"/>").repeated(1000000)))
        << tooCostly;
    // The root is never closed and 65 MiB of spaces follow it. The size must stop the inflating
    // before the missing end tag matters. The message is compared up to the number it goes on
    // with.
    QTest::newRow("compressed past what may be inflated")
        << "bomb.svgz" << gzipped(svgStart, 65 * 1024 * 1024)
        << QStringLiteral("a compressed SVG of more than");
    // The first 200 bytes keep the gzip header but lose the end of the stream, so the file is
    // known as compressed and then fails to inflate.
    QTest::newRow("damaged compressed SVG") << "damaged.svgz" << gzipped(m_qrSvg).left(200)
                                            << QStringLiteral("a damaged compressed SVG");

    // One bit a pixel keeps the PNG small. Drawn at 4 bytes a pixel, the picture takes 5600 * 5600
    // * 4 = 125440000 bytes.
    QImage large(5600, 5600, QImage::Format_Mono);
    large.fill(1);
    const QByteArray largeImage = "<image width=\"400\" height=\"400\" xlink:href=\""
            + dataUri("image/png", pngOf(large)) + "\"/>";
    // 64 pictures come to 8028160000 bytes, while the number of elements stays far below its own
    // bound. Memory is what refuses this one.
    QTest::newRow("64 large pictures inside") << "pictures.svg" << svgOf(largeImage.repeated(64))
                                              << QStringLiteral("an SVG whose drawing and pictures take");
}

void tst_UntrustedPictures::refusedSvg()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    // The SVG is written into the folder that holds secret.png, so its relative references would
    // find a real file.
    QVERIFY(writeFile(m_dir.filePath(name), contents));
    // The refused SVG stands between two readable pictures, which shows that reading goes on after
    // an error as well as before it.
    const ToolRun run = runZebrant({QStringLiteral("decode"), QStringLiteral("secret.png"), name,
                                    QStringLiteral("secret.png")},
                                   {}, m_dir.path());
    // One refused file is enough for status 2, even though the other two were read.
    QCOMPARE(run.status, 2);
    const QList<QByteArray> lines = run.out.split('\n');
    // Three results, and the empty piece that split() leaves after the last line break.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).startsWith("secret.png\tqr\t" + secret + '\t'), lines.at(0).constData());
    QVERIFY2(lines.at(1).startsWith(name.toUtf8() + "\terror\t" + message.toUtf8()), lines.at(1).constData());
    QVERIFY2(lines.at(2).startsWith("secret.png\tqr\t" + secret + '\t'), lines.at(2).constData());
    // Once for each good picture. A third would mean that the content reached the output through
    // the SVG, be it in a result or in its error text.
    QCOMPARE(run.out.count(secret), 2);
    const QList<QByteArray> said = messages(run.err);
    // One refusal gives one message, so a second complaint about the same file fails here.
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(name.toUtf8() + ": " + message.toUtf8()), said.first().constData());
}

// A document on standard input has no folder, and is refused all the same.
void tst_UntrustedPictures::refusedSvgOnStandardInput()
{
    // The tool runs in m_dir, where a lookup from the working folder would find secret.png.
    const ToolRun run = runZebrant({QStringLiteral("decode"), QStringLiteral("-")}, imageOf("secret.png"), m_dir.path());
    QCOMPARE(run.status, 2);
    // The whole output is compared: - takes the place of the file name, and the field after the
    // message is empty.
    QCOMPARE(run.out, QByteArray("-\terror\tan SVG <image> that refers to 'secret.png' outside it\t\n"));
}

void tst_UntrustedPictures::svgThatStaysInsideIsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("content");

    // The counterpart to the refused rows: the same picture is read once its bytes are carried in
    // the document.
    QTest::newRow("picture as a data URI") << "embedded.svg" << imageOf(dataUri("image/png", readFile(m_secret)))
                                           << secret;
    // The search for the closing bracket starts at "<svg", because an XML declaration before it
    // would have a bracket of its own.
    const qsizetype bodyStart = m_qrSvg.indexOf('>', m_qrSvg.indexOf("<svg")) + 1;
    const QByteArray body = m_qrSvg.mid(bodyStart, m_qrSvg.lastIndexOf("</svg>") - bodyStart);
    // Keeping the original start tag keeps the size and coordinates of the drawing, so the moved
    // body is drawn where it was.
    const QByteArray opening = m_qrSvg.left(bodyStart);
    // The prefix is declared on the <use> itself, so the row does not depend on which namespaces
    // the encoder's root declares.
    QTest::newRow("symbol drawn through a use") << "used.svg"
                                                << opening + "<defs><g id=\"s\">" + body + "</g></defs>"
                                                        "<use xlink:href=\"#s\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"/></svg>"
                                                << QByteArray("INSIDE");
    QTest::newRow("compressed SVG") << "qr.svgz" << gzipped(m_qrSvg) << QByteArray("INSIDE");
    // Larger than an image may be, so drawn a little smaller.
    const QString large = m_dir.filePath(QStringLiteral("large-source.svg"));
    // The large source is made while the rows are built, since its bytes are part of a row. If
    // encoding fails, QVERIFY2 returns and the rows after it are not added.
    const ToolRun encoded = runZebrant({QStringLiteral("encode"), QStringLiteral("-t"), QStringLiteral("qr"),
                                        QStringLiteral("--size"), QStringLiteral("5800x5800"), QStringLiteral("-o"),
                                        large, QStringLiteral("INSIDE")});
    QVERIFY2(encoded.status == 0, encoded.err.constData());
    QTest::newRow("SVG of 5800 pixels a side") << "large.svg" << readFile(large) << QByteArray("INSIDE");
    // The href names a real file outside the document, but a link draws just its children, so it
    // must not be refused as an <image> would be.
    QTest::newRow("link to a file, never followed")
        << "link.svg" << opening + "<a xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"secret.png\">"
                          + body + "</a></svg>"
        << QByteArray("INSIDE");
}

void tst_UntrustedPictures::svgThatStaysInsideIsRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, content);

    QVERIFY(writeFile(m_dir.filePath(name), contents));
    const ToolRun run = runZebrant({QStringLiteral("decode"), name}, {}, m_dir.path());
    // Status 0 means that nothing was refused. The tool's standard error is shown otherwise, as it
    // holds the reason.
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.out.startsWith(name.toUtf8() + "\tqr\t" + content + '\t'), run.out.constData());
}

void tst_UntrustedPictures::pdfIsNamed()
{
    // The tool's own PDF output serves as the sample. It is written under a relative name into the
    // working folder given to the tool.
    ToolRun run = runZebrant({QStringLiteral("encode"), QStringLiteral("-t"), QStringLiteral("qr"), QStringLiteral("-o"),
                              QStringLiteral("qr.pdf"), QStringLiteral("PAGE")},
                             {}, m_dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    const QString reason = QStringLiteral("a PDF document, which decode does not read");
    run = runZebrant({QStringLiteral("decode"), QStringLiteral("qr.pdf"), QStringLiteral("secret.png")}, {},
                     m_dir.path());
    QCOMPARE(run.status, 2);
    const QList<QByteArray> lines = run.out.split('\n');
    // Two results and the empty piece after the last line break.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith("qr.pdf\terror\t" + reason.toUtf8()), lines.at(0).constData());
    QVERIFY(lines.at(1).startsWith("secret.png\tqr\t" + secret));
    QVERIFY2(run.err.contains("qr.pdf: " + reason.toUtf8()), run.err.constData());

    // The same bytes on standard input come without a name ending in .pdf, so the document has to
    // be known by its contents.
    run = runZebrant({QStringLiteral("decode"), QStringLiteral("-")}, readFile(m_dir.filePath(QStringLiteral("qr.pdf"))));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.out.startsWith("-\terror\t" + reason.toUtf8()), run.out.constData());
}

// A name holding a line break or a terminal's escape sequence stays on its
// one line of standard error, as it does on standard output.
void tst_UntrustedPictures::diagnosticsAreEscaped()
{
    // The name holds a line break, a sequence that clears a terminal, and U+202E, which reverses
    // the direction of text. No file of that name is created, as the error about its absence is
    // what prints it.
    const QString name = QStringLiteral("two\nlines\x1b[2J\u202e.png");
    const ToolRun run = runZebrant({QStringLiteral("decode"), name}, {}, m_dir.path());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, QByteArray("zebrant: two\\nlines\\x1b[2J\\u202e.png: no such file\n"));
    QCOMPARE(run.out, QByteArray("two\\nlines\\x1b[2J\\u202e.png\terror\tno such file\t\n"));
}

void tst_UntrustedPictures::layoutControlsAreEscaped()
{
    // U+202E would make a terminal show the letters after it backwards, and U+2028 is a line
    // separator. Here they come from the content of a symbol and not from a file name.
    const QString text = QStringLiteral("file\u202egnp.exe\u2028next");
    ToolRun run = runZebrant({QStringLiteral("encode"), QStringLiteral("-t"), QStringLiteral("qr"), QStringLiteral("-o"),
                              QStringLiteral("bidi.png"), text},
                             {}, m_dir.path());
    QVERIFY2(run.status == 0, run.err.constData());
    run = runZebrant({QStringLiteral("decode"), QStringLiteral("bidi.png")}, {}, m_dir.path());
    // Such characters are valid content, so decoding succeeds and only the way they are printed
    // changes.
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("bidi.png\tqr\tfile\\u202egnp.exe\\u2028next\t"), run.out.constData());
    run = runZebrant({QStringLiteral("decode"), QStringLiteral("--json"), QStringLiteral("bidi.png")}, {}, m_dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("\"text\":\"file\\u202egnp.exe\\u2028next\""), run.out.constData());
}

// Qt's warnings about a document quote its ids; they are escaped too.
void tst_UntrustedPictures::qtWarningsAreEscaped()
{
    // Character references keep the file itself plain ASCII. The XML parser turns them into U+202E
    // and U+0085, so the ids in the warnings hold the real characters.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("warns.svg")),
                      svgOf("<rect fill=\"url(#miss&#x202e;ing)\" width=\"5\" height=\"5\"/>"
                            "<use xlink:href=\"#no&#x85;where\"/>")));
    const ToolRun run = runZebrant({QStringLiteral("decode"), QStringLiteral("warns.svg")}, {}, m_dir.path());
    // Status 1 and not 2: ids that name nothing are no reason for refusal, and the small rectangle
    // that is drawn holds no symbol.
    QCOMPARE(run.status, 1);
    const QString err = QString::fromUtf8(run.err);
    // Compared as decoded text, because both characters take more than one byte in UTF-8.
    QVERIFY2(!err.contains(QChar(0x202e)) && !err.contains(QChar(0x85)), run.err.constData());
    // Without this the check above would also pass if Qt had printed no warning at all.
    QVERIFY2(err.contains(QLatin1String("miss\\u202eing")), run.err.constData());
}

QTEST_MAIN(tst_UntrustedPictures)
#include "tst_untrustedpictures.moc"
