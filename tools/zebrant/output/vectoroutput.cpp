/*
 * Renders a barcode on a page as SVG or PDF through LabelDocument. The whole document is built in
 * memory first, and an empty result counts as failure, so the error returns before writeOutput
 * touches the path.
 */
#include "output/vectoroutput.h"

#include "output/outputfile.h"

#include <Zebrant/labeldocument.h>

namespace ZebrantTool {

namespace {

Zebrant::LabelDocument::Unit documentUnit(LengthUnit unit)
{
    // Any unit other than millimetres is treated as pixels.
    return unit == LengthUnit::Millimetre ? Zebrant::LabelDocument::Millimetre : Zebrant::LabelDocument::Pixel;
}

} // namespace

QByteArray svgDocument(const Zebrant::Barcode &barcode, const VectorPage &page)
{
    return Zebrant::LabelDocument::svg(barcode, page.size, documentUnit(page.unit), page.symbol, page.text);
}

QString writeSvg(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path)
{
    const QByteArray svg = svgDocument(barcode, page);
    if (svg.isEmpty())
        return QStringLiteral("cannot write %1: the symbol does not fit the page").arg(path);
    return writeOutput(path, svg);
}

QString writePdf(const Zebrant::Barcode &barcode, const VectorPage &page, const QString &path)
{
    const QByteArray pdf = Zebrant::LabelDocument::pdf(
            page.size, documentUnit(page.unit),
            [&](QPainter &painter) {
                // Barcode and page are captured by reference, so both must stay alive while the
                // page is painted. The result of paintPage is handed back to pdf.
                return Zebrant::LabelDocument::paintPage(painter, barcode, page.size, page.symbol, page.text);
            },
            QStringLiteral("zebrant"));
    if (pdf.isEmpty())
        return QStringLiteral("cannot write %1: the symbol does not fit the page").arg(path);
    return writeOutput(path, pdf);
}

} // namespace ZebrantTool
