// Writes a 40 x 30 mm label page with a Code 128 whose modules are a whole
// number of dots of the label printer, drawn from a whole dot.
// Usage: labelpdf CONTENT FILE.pdf [DPI]
#include <Zebrant/barcode.h>
#include <Zebrant/labeldocument.h>

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // the text under the bars needs fonts
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: labelpdf CONTENT FILE.pdf [DPI]\n");
        return 2;
    }
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::Code128);
    barcode->setData(arguments.at(0));

    // 0.33 mm is 2.6 dots at 203 dpi: 3 dots each, 0.375 mm, keep the bars alike.
    const Zebrant::DotGrid printer(arguments.size() > 2 ? arguments.at(2).toDouble() : 203);
    const qreal module = printer.nearestModuleWidth(0.33);
    barcode->setBarHeight(12 / module); // 12 mm, in modules
    const QSizeF symbol = barcode->sizeForModuleWidth(module, Zebrant::Barcode::TextBelow);
    const QSizeF page(40, 30);
    const QPointF origin = printer.snapped(QPointF((page.width() - symbol.width()) / 2, 4));

    // Exactly 40 x 30 mm; QPdfWriter alone would round the page to whole points.
    const QByteArray pdf = Zebrant::LabelDocument::pdf(page, Zebrant::LabelDocument::Millimetre,
                                                       [&](QPainter &painter) {
        return barcode->paint(&painter, QRectF(origin, symbol), Zebrant::Barcode::TextBelow);
    });
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "labelpdf: %s\n", qPrintable(barcode->errorString()));
        return 1;
    }
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        std::fprintf(stderr, "labelpdf: cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
