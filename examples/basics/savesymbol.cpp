// Saves a symbol as PNG, SVG or PDF, chosen by the file name's suffix: a
// raster image of whole pixels a module, or a vector drawing for print.
// Usage: savesymbol TYPE TEXT FILE, for example savesymbol qr "Hello" hello.svg
#include <Zebrant/barcode.h>

#include <QtCore/QFileInfo>
#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtSvg/QSvgGenerator>

#include <cstdio>

namespace {

// The lookup is exact and case-sensitive, so "QR" is as unknown as a misspelt name. The keys here
// and the list in main()'s usage text have to be kept in step by hand.
std::optional<Zebrant::BarcodeType> typeNamed(const QString &name)
{
    static const QHash<QString, Zebrant::BarcodeType> types = {
        {QStringLiteral("qr"), Zebrant::QRCode},         {QStringLiteral("datamatrix"), Zebrant::DataMatrix},
        {QStringLiteral("aztec"), Zebrant::Aztec},       {QStringLiteral("pdf417"), Zebrant::PDF417},
        {QStringLiteral("code39"), Zebrant::Code39},     {QStringLiteral("code93"), Zebrant::Code93},
        {QStringLiteral("code128"), Zebrant::Code128},   {QStringLiteral("ean13"), Zebrant::EAN13},
    };
    const auto found = types.constFind(name);
    return found == types.constEnd() ? std::nullopt : std::optional(found.value());
}

// The vector formats get the symbol drawn by Barcode::paint(), every module
// a rectangle of exactly 0.5 mm (10 dots at 254 dpi); the page is as large
// as the symbol with its quiet zones.
constexpr qreal moduleMillimetres = 0.5;
constexpr int dotsPerMillimetre = 10;

bool paintInto(QPaintDevice *device, const Zebrant::Barcode &barcode, const QSizeF &dots)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const bool painted = barcode.paint(&painter, QRectF(QPointF(0, 0), dots));
    return painter.end() && painted;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: savesymbol qr|datamatrix|aztec|pdf417|code39|code93|code128|ean13 TEXT FILE\n");
        return 2;
    }
    const std::optional<Zebrant::BarcodeType> type = typeNamed(arguments.at(1));
    std::optional<Zebrant::Barcode> barcode = type ? Zebrant::Barcode::create(*type) : std::nullopt;
    if (!barcode) {
        std::fprintf(stderr, "unknown type %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    barcode->setData(arguments.at(2));
    const QString path = arguments.at(3);
    const QString suffix = QFileInfo(path).suffix().toLower();

    // 5 pixels a module; linear symbols 5 pixels a bar and 100 pixels tall.
    const QSizeF oneModule = barcode->minimumSize();
    const QSizeF size(oneModule.width() * 5,
                      barcode->dimensions() == Zebrant::Barcode::OneDimension ? 100 : oneModule.height() * 5);
    const QImage image = barcode->toImage(size);
    if (image.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(barcode->errorString()));
        return 1;
    }

    const QSizeF millimetres = barcode->sizeForModuleWidth(moduleMillimetres);
    const QSizeF dots = millimetres * dotsPerMillimetre;
    bool saved = false;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(dots.toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), dots));
        svg.setResolution(254);
        saved = paintInto(&svg, *barcode, dots);
    } else if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setResolution(254);
        pdf.setPageSize(QPageSize(millimetres, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        saved = paintInto(&pdf, *barcode, dots);
    } else {
        saved = image.save(path);
    }
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
