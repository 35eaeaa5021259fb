// What the audit of an SVG counts before it is drawn: every element
// once, each <use> and url(#id) as what it draws, translucency, masks and
// filters by their weight, embedded pictures by their pixels.

#include "decode/svgaudit.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QtTest>

using ZebrantTool::auditSvg;
using ZebrantTool::SvgAudit;

namespace {

// The root <svg> counts as one element itself, which is the leading 1 in the expected sums below.
QByteArray svgOf(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" + body
            + "</svg>";
}

// A one-bit image of a single colour keeps the PNG short, while its cost is expected from width
// and height at 4 bytes a pixel.
QByteArray pngDataUri(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64();
}

} // namespace

class tst_SvgAudit : public QObject
{
    Q_OBJECT

private slots:
    void cost_data();
    void cost();
};

void tst_SvgAudit::cost_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("drawing");
    QTest::addColumn<qint64>("imageBytes");

    const QByteArray rect("<rect width=\"1\" height=\"1\"/>");
    QTest::newRow("an empty drawing") << svgOf("") << qint64(1) << qint64(0);
    QTest::newRow("three rectangles") << svgOf(rect.repeated(3)) << qint64(4) << qint64(0);
    // Translucency multiplies by 4: the root is 1 and the rectangle 4, so 5 in all.
    QTest::newRow("translucent rectangle") << svgOf("<rect fill-opacity=\"0.5\"/>") << qint64(1 + 4) << qint64(0);
    QTest::newRow("opacity of 1 is opaque") << svgOf("<rect opacity=\"1\"/>") << qint64(2) << qint64(0);
    // The factor covers the group and its contents: (1 group + 3 rectangles) * 4 = 16, plus the
    // root, makes 17.
    QTest::newRow("translucent group blends all it holds")
        << svgOf("<g opacity=\"0.5\">" + rect.repeated(3) + "</g>") << qint64(1 + 4 * 4) << qint64(0);
    // svg, defs, g, 3 rects, 2 uses each drawing g (4)
    QTest::newRow("uses draw what they name")
        << svgOf("<defs><g id=\"a\">" + rect.repeated(3) + "</g></defs><use xlink:href=\"#a\"/><use href=\"#a\"/>")
        << qint64(1 + 1 + 4 + 2 * (1 + 4)) << qint64(0);
    // b holds 2 uses of a (4 each): 9; 3 uses of b: 3 * 10
    QTest::newRow("nested uses multiply")
        << svgOf("<defs><g id=\"a\">" + rect.repeated(3) + "</g><g id=\"b\"><use xlink:href=\"#a\"/>"
                 "<use xlink:href=\"#a\"/></g></defs>" + QByteArray("<use xlink:href=\"#b\"/>").repeated(3))
        << qint64(1 + 1 + 4 + 11 + 3 * 12) << qint64(0);
    QTest::newRow("use of an unknown id draws nothing") << svgOf("<use xlink:href=\"#none\"/>") << qint64(2)
                                                        << qint64(0);
    // The pattern and its 2 rectangles cost 3 where they are defined and 3 more for each rectangle
    // filled with them: 1 + 1 + 3 + 2 * 4 = 13.
    QTest::newRow("pattern drawn by each element that names it")
        << svgOf("<defs><pattern id=\"p\">" + rect.repeated(2) + "</pattern></defs>"
                 + QByteArray("<rect fill=\"url(#p)\"/>").repeated(2))
        << qint64(1 + 1 + 3 + 2 * (1 + 3)) << qint64(0);
    // An empty mask weighs 64 where it stands and 64 again where it is named, 130 in all. The
    // quotes and spaces inside url() must not hide the reference.
    QTest::newRow("quoted url in a style") << svgOf("<mask id=\"m\"/><rect style=\"mask:url( '#m' )\"/>")
                                           << qint64(1 + 64 + 1 + 64) << qint64(0);
    // The primitive weighs 2000, so the filter is 2001 and the rectangle naming it 2002. With the
    // root that is 4004.
    QTest::newRow("filter primitive") << svgOf("<filter id=\"f\"><feGaussianBlur/></filter><rect filter=\"url(#f)\"/>")
                                      << qint64(1 + 2001 + 2002) << qint64(0);
    // The 512 * 256 = 131072 pixels add 2 to the drawing cost, besides the root and the <image>,
    // and 524288 to the bytes.
    QTest::newRow("embedded picture by its pixels")
        << svgOf("<image xlink:href=\"" + pngDataUri(512, 256) + "\"/>") << qint64(1 + 1 + 2) << qint64(512 * 256 * 4);
    // The root, the <a> and the rectangle make 3. The target of the link adds no cost and causes
    // no refusal.
    QTest::newRow("a link is not followed") << svgOf("<a xlink:href=\"/etc/passwd\">" + rect + "</a>") << qint64(3)
                                            << qint64(0);
}

void tst_SvgAudit::cost()
{
    QFETCH(QByteArray, document);
    QFETCH(qint64, drawing);
    QFETCH(qint64, imageBytes);

    const SvgAudit audit = auditSvg(document);
    // Checked before the costs, so that a refused row fails with its reason and not with a number
    // that differs.
    QVERIFY2(!audit.refusal, qPrintable(audit.refusal.value_or(QString())));
    QCOMPARE(audit.cost.drawing, drawing);
    QCOMPARE(audit.cost.imageBytes, imageBytes);
}

QTEST_MAIN(tst_SvgAudit)
#include "tst_svgaudit.moc"
