#include "encode/encodejob.h"

#include "encode/heldcontent.h"
#include "encode/symbologies.h"
#include "output/escaping.h"
#include "output/imageoutput.h"
#include "output/vectoroutput.h"

#include <Zebrant/gs1digitallink.h>

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>

#include <cmath>
#include <functional>
#include <limits>

namespace ZebrantTool {

namespace {

// Bar height of a one-dimensional symbol sized by --module-size: the height
// the preferred raster size gives it (50 pixels at 2 pixels per module).
constexpr qreal linearHeightModules = 25;

// Modules below 10 micrometres vanish: no printer resolves them, and vector
// files keep four decimals.
constexpr qreal smallestModuleMillimetres = 0.01;
// A PDF page is at most 14400 units (200 inches) on a side (ISO 32000-1,
// Annex C.2).
constexpr qreal largestPdfPoints = 14400;
// Renderers place SVG coordinates as single-precision floats, which hold
// whole numbers exactly up to 2^24.
constexpr qreal largestSvgUnits = 16777216;
// The largest image the library draws, 8192 x 8192 pixels: the image with
// its text, page and margin keeps to it too.
constexpr qint64 largestImagePixels = qint64(8192) * 8192;
constexpr qreal millimetresPerInch = 25.4;
constexpr qreal pixelsPerInch = 96;
constexpr qreal pointsPerInch = 72;

EncodeOutcome failure(ExitStatus status, const QString &message)
{
    return {status, message};
}

// --scale N gives every module N pixels; one-dimensional symbols also get a
// height that grows with the scale so the bars stay easy to read.
QSizeF scaledSize(const Zebrant::Barcode &barcode, int scale)
{
    const QSizeF modules = barcode.minimumSize();
    if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
        return QSizeF(modules.width() * scale, std::max(50, 25 * scale));
    return modules * scale;
}

QSizeF pixelSize(const Zebrant::Barcode &barcode, const EncodeOptions &options)
{
    if (options.size)
        return *options.size;
    if (options.scale)
        return scaledSize(barcode, options.scale);
    return barcode.preferredSize(1.0);
}

// Millimetres rounded up to `decimals` places, as a user would type them.
QString millimetresUp(qreal millimetres, int decimals)
{
    const qreal unit = std::pow(10.0, decimals);
    return QString::number(std::ceil(millimetres * unit - 1e-6) / unit, 'f', decimals)
            .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString unitSuffix(LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? QStringLiteral("mm") : QString();
}

// A length in a unit as the user would type it: millimetres to a
// hundredth, pixels whole, both rounded up.
QString lengthUp(qreal length, LengthUnit unit)
{
    if (unit == LengthUnit::Millimetre)
        return millimetresUp(length, 2);
    return QString::number(qint64(std::ceil(length - 1e-6)));
}

// What set the bar height, as the user gave it.
QString heightSource(const EncodeOptions &options)
{
    if (!options.height)
        return QStringLiteral("--height standard");
    return QStringLiteral("--height %1%2").arg(*options.height).arg(unitSuffix(options.heightUnit));
}

QString sizeSource(const EncodeOptions &options)
{
    const QSizeF given = options.size.value_or(QSizeF());
    return QStringLiteral("size %1x%2%3").arg(given.width()).arg(given.height()).arg(unitSuffix(options.sizeUnit));
}

// The --size given cannot hold the symbol, which needs `symbol`; both are
// said in the unit the size was given in.
QString sizeTooSmall(const EncodeOptions &options, const QSizeF &symbol)
{
    return QStringLiteral("%1 is smaller than the symbol%2 (%3x%4%5)")
            .arg(sizeSource(options), options.textBelow ? QStringLiteral(" and its text") : QString(),
                 lengthUp(symbol.width(), options.sizeUnit), lengthUp(symbol.height(), options.sizeUnit),
                 unitSuffix(options.sizeUnit));
}

// A reader needs the bars on more than one row of pixels to trust them.
// A vector file is drawn to be read, and a drawing as high as the largest
// image side still keeps its modules (an image has the image limit). A
// vector file in millimetres is drawn at whatever scale makes its modules
// visible, so there the bounds are in modules.
constexpr qreal smallestBarPixels = 2;
constexpr qreal largestVectorBarPixels = 8192;

// The bar heights that read back, in an output's unit.
struct BarBounds
{
    qreal lowest = smallestBarPixels;
    qreal highest = std::numeric_limits<qreal>::infinity();
    LengthUnit unit = LengthUnit::Pixel;
};

BarBounds vectorBarBounds(LengthUnit unit, qreal moduleWidth)
{
    if (unit == LengthUnit::Pixel)
        return {smallestBarPixels, largestVectorBarPixels, unit};
    return {smallestBarPixels * moduleWidth, largestVectorBarPixels * moduleWidth, unit};
}

// Why bars this high cannot be read back, or an empty string; source says
// what asked for them.
QString unreadableBars(qreal bars, const BarBounds &bounds, const QString &source)
{
    const bool tooLow = bars < bounds.lowest * (1 - 1e-9);
    const bool tooHigh = !(bars <= bounds.highest * (1 + 1e-9));
    if (!tooLow && !tooHigh)
        return QString();
    const qreal bound = tooLow ? bounds.lowest : bounds.highest;
    const QString limit = bounds.unit == LengthUnit::Millimetre
            ? QStringLiteral("%1 mm").arg(tooLow ? millimetresUp(bound, 2) : QString::number(std::floor(bound * 100) / 100))
            : QStringLiteral("%1 pixels").arg(qint64(tooLow ? std::ceil(bound - 1e-9) : std::floor(bound + 1e-9)));
    return QStringLiteral("%1 gives bars too %2 to be read back (%3 at %4)")
            .arg(source, tooLow ? QStringLiteral("low") : QStringLiteral("high"), limit,
                 tooLow ? QStringLiteral("least") : QStringLiteral("most"));
}

bool isLinear(const Zebrant::Barcode &barcode)
{
    return barcode.dimensions() == Zebrant::Barcode::OneDimension;
}

// The module sizes the raster output would get for the same options, so that
// a vector file measured in pixels matches the PNG pixel for pixel.
std::optional<QSizeF> pixelModules(const Zebrant::Barcode &barcode, const QSizeF &size)
{
    const QSizeF minimum = barcode.minimumSize();
    if (size.width() < minimum.width() || size.height() < minimum.height())
        return std::nullopt;
    qreal sx = std::max<qreal>(1, std::floor(size.width() / minimum.width()));
    qreal sy = std::max<qreal>(1, std::floor(size.height() / minimum.height()));
    if (!isLinear(barcode))
        sx = sy = std::min(sx, sy);
    return QSizeF(sx, sy);
}

// How high the whole symbol is, bearer bars included, for each module of
// bar height.
qreal symbolHeightPerBarModule(Zebrant::Barcode &barcode)
{
    const qreal kept = barcode.barHeight();
    barcode.setBarHeight(1);
    const qreal height = barcode.sizeForModuleWidth(1).height();
    barcode.setBarHeight(kept);
    return height;
}

// The height the text below takes at a module width, in the same unit.
qreal textBandHeight(const Zebrant::Barcode &barcode, qreal moduleWidth)
{
    return barcode.sizeForModuleWidth(moduleWidth, Zebrant::Barcode::TextBelow).height()
            - barcode.sizeForModuleWidth(moduleWidth).height();
}

// The units of the output: how many make a pixel, and a millimetre when
// that is known (an image without --dpi has no millimetres).
struct OutputUnits
{
    qreal perPixel = 1;
    std::optional<qreal> perMillimetre;
};

// The bar height --height asks for, in modules moduleWidth wide; 0 when it
// leaves the height to the page or the default.
qreal requestedBarModules(const Zebrant::Barcode &barcode, const EncodeOptions &options, qreal moduleWidth,
                          const OutputUnits &units, const QString &name, QString *error)
{
    if (!isLinear(barcode))
        return 0;
    if (options.standardHeight) {
        const qreal nominal = barcode.standardBarHeight(1);
        if (!(nominal > 0)) {
            *error = QStringLiteral("--height standard: the GS1 tables give %1 no bar height (they give ean13, "
                                    "upca, upce, ean8, itf14 and code128 with --gs1 one)")
                             .arg(name);
            return 0;
        }
        // Retail heights grow with the module; logistics heights are fixed.
        if (barcode.standardBarHeight(2) == nominal)
            return nominal;
        if (!units.perMillimetre) {
            *error = QStringLiteral("--height standard for %1 is in millimetres: it needs --dpi for an image, or an "
                                    ".svg or .pdf output")
                             .arg(name);
            return 0;
        }
        return barcode.standardBarHeight(moduleWidth / *units.perMillimetre);
    }
    if (!options.height)
        return 0;
    if (options.heightUnit == LengthUnit::Pixel)
        return *options.height * units.perPixel / moduleWidth;
    if (!units.perMillimetre) {
        *error = QStringLiteral("--height in millimetres needs --dpi for an image, or an .svg or .pdf output");
        return 0;
    }
    return *options.height * *units.perMillimetre / moduleWidth;
}

// EAN and UPC get their digit groups and long guard bars; every other
// symbology its text centred.
TextBelow textBand(Zebrant::Barcode &barcode, const QString &text, qreal moduleWidth, qreal symbolWidth,
                   bool wholePixels)
{
    const Zebrant::Barcode::HumanReadableLayout retail = barcode.humanReadableLayout();
    if (!retail.groups.isEmpty())
        return layoutRetailText(retail, moduleWidth, wholePixels);
    return layoutTextBelow(text, moduleWidth, symbolWidth, wholePixels);
}

// Millimetres at a resolution, in whole pixels (at least one).
int pixelsFor(qreal millimetres, int dpi)
{
    return std::max(1, int(std::lround(millimetres * dpi / millimetresPerInch)));
}

// Said on standard error when whole pixels move the module more than 5 %
// from what was asked, with what to ask for the nearest module at or above
// the one asked: `suggestion` gives the option for a module of so many
// pixels.
QString moduleNote(qreal requestedMillimetres, int pixels, int dpi,
                   const std::function<QString(int)> &suggestion)
{
    const qreal written = pixels * millimetresPerInch / dpi;
    if (!(std::abs(written - requestedMillimetres) > 0.05 * requestedMillimetres))
        return QString();
    const int atLeast = std::max(1, int(std::ceil(requestedMillimetres * dpi / millimetresPerInch - 1e-9)));
    return QStringLiteral("modules of %1 mm are %2 pixels at %3 dpi: %4 mm written; %5 gives %6 pixels (%7 mm)")
            .arg(requestedMillimetres, 0, 'g', 4)
            .arg(pixels)
            .arg(dpi)
            .arg(written, 0, 'g', 4)
            .arg(suggestion(atLeast))
            .arg(atLeast)
            .arg(atLeast * millimetresPerInch / dpi, 0, 'g', 4);
}

// Background around the image, `pixels` wide on every side.
QImage withMargin(const QImage &image, int pixels, const QColor &background)
{
    if (pixels <= 0)
        return image;
    QImage framed(image.width() + 2 * pixels, image.height() + 2 * pixels, image.format());
    if (framed.isNull())
        return framed;
    framed.fill(background);
    QPainter painter(&framed);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(pixels, pixels, image);
    painter.end();
    return framed;
}

bool tooLargeToDraw(qint64 width, qint64 height)
{
    return width > largestImagePixels || height > largestImagePixels || width * height > largestImagePixels;
}

QString tooLargeMessage(qint64 width, qint64 height)
{
    return QStringLiteral("an image of %1x%2 pixels is too large to draw").arg(width).arg(height);
}

// What a raster file is drawn from: the size asked of Barcode::toImage, the
// page it goes on, and what the module became.
struct RasterPlan
{
    QSizeF request;
    std::optional<QSize> page;
    QString note;
};

std::optional<RasterPlan> planRaster(Zebrant::Barcode &barcode, const EncodeOptions &options, QString *error)
{
    const bool millimetreSize = options.size && options.sizeUnit == LengthUnit::Millimetre;
    const bool millimetres = options.moduleSize > 0 || millimetreSize;
    if (millimetres && options.dpi <= 0) {
        *error = QStringLiteral("--module-size and sizes in millimetres need --dpi for an image, or an .svg or "
                                ".pdf output");
        return std::nullopt;
    }
    const QSizeF minimum = barcode.minimumSize();
    RasterPlan plan;
    if (options.size) {
        plan.page = millimetreSize ? QSize(pixelsFor(options.size->width(), options.dpi),
                                           pixelsFor(options.size->height(), options.dpi))
                                   : options.size->toSize();
    }
    if (options.moduleSize > 0) {
        const int pixels = pixelsFor(options.moduleSize, options.dpi);
        plan.note = moduleNote(options.moduleSize, pixels, options.dpi, [&](int atLeast) {
            return QStringLiteral("--module-size %1").arg(millimetresUp(atLeast * millimetresPerInch / options.dpi, 3));
        });
        plan.request = isLinear(barcode) ? QSizeF(minimum.width() * pixels, linearHeightModules * pixels)
                                         : minimum * pixels;
        return plan;
    }
    if (millimetreSize) {
        plan.request = QSizeF(*plan.page);
        qreal modulePixels = std::floor(plan.request.width() / minimum.width());
        qreal requestedModule = options.size->width() / minimum.width();
        if (!isLinear(barcode) && options.size->height() / minimum.height() < requestedModule) {
            modulePixels = std::floor(plan.request.height() / minimum.height());
            requestedModule = options.size->height() / minimum.height();
        }
        plan.note = moduleNote(requestedModule, int(std::max<qreal>(1, modulePixels)), options.dpi, [&](int atLeast) {
            const qreal scale = atLeast * millimetresPerInch / options.dpi / requestedModule;
            return QStringLiteral("--size %1x%2mm")
                    .arg(millimetresUp(options.size->width() * scale, 2),
                         millimetresUp(isLinear(barcode) ? options.size->height() : options.size->height() * scale, 2));
        });
        return plan;
    }
    plan.request = pixelSize(barcode, options);
    // The size is the page when it holds more than the symbol: its text, or
    // bars of their own height.
    if (!(options.size && (options.textBelow || options.height || options.standardHeight)))
        plan.page.reset();
    return plan;
}

EncodeOutcome writeRaster(Zebrant::Barcode &barcode, const QString &text, const EncodeOptions &options,
                          const QString &output, const QString &name)
{
    QString error;
    std::optional<RasterPlan> plan = planRaster(barcode, options, &error);
    if (!plan)
        return failure(UsageError, error);
    const QSizeF minimum = barcode.minimumSize();
    QSizeF size = plan->request;
    const int moduleWidth = int(std::max<qreal>(1, std::floor(size.width() / minimum.width())));

    OutputUnits units;
    if (options.dpi > 0)
        units.perMillimetre = options.dpi / millimetresPerInch;
    qreal barModules = requestedBarModules(barcode, options, moduleWidth, units, name, &error);
    if (!error.isEmpty())
        return failure(UsageError, error);
    // A module size leaves a linear symbol the bars of a vector file.
    if (!(barModules > 0) && options.moduleSize > 0 && isLinear(barcode) && !plan->page)
        barModules = linearHeightModules;
    if (barModules > 0) {
        // Whole pixels a row, the bearer bars' rows as high as the bars'.
        const qreal rowsPerBarModule = symbolHeightPerBarModule(barcode) / minimum.height();
        const qreal rowPixels = std::max<qreal>(1, std::round(barModules * moduleWidth * rowsPerBarModule));
        size.setHeight(rowPixels * minimum.height());
        // Said in millimetres when the height was given in them.
        const qreal barPixels = std::round(barModules * moduleWidth);
        const bool millimetres = options.heightUnit == LengthUnit::Millimetre && units.perMillimetre;
        const qreal perUnit = millimetres ? *units.perMillimetre : 1;
        const QString unreadable = unreadableBars(barPixels / perUnit,
                                                  {smallestBarPixels / perUnit, std::numeric_limits<qreal>::infinity(),
                                                   millimetres ? LengthUnit::Millimetre : LengthUnit::Pixel},
                                                  heightSource(options));
        if (!unreadable.isEmpty())
            return failure(DataError, unreadable);
    }
    // A page with text below holds the text: the bars get what is left.
    TextBelow band;
    if (options.textBelow)
        band = textBand(barcode, text, moduleWidth, moduleWidth * minimum.width(), true);
    const qreal bandHeight = std::ceil(band.height);
    if (plan->page && barModules <= 0 && isLinear(barcode))
        size.setHeight(plan->page->height() - bandHeight);
    // In the unit of the size that is too small: pixels, or millimetres at the resolution.
    const auto inSizeUnit = [&options](const QSizeF &pixels) {
        return options.sizeUnit == LengthUnit::Millimetre ? pixels * millimetresPerInch / options.dpi : pixels;
    };
    const qreal smallestHeight = isLinear(barcode) ? std::max(minimum.height(), smallestBarPixels) : minimum.height();
    if (size.width() < minimum.width() || size.height() < smallestHeight) {
        const qreal symbolHeight = barModules > 0 ? size.height() : smallestHeight;
        return failure(DataError, sizeTooSmall(options, inSizeUnit(QSizeF(minimum.width() * moduleWidth,
                                                                          symbolHeight + bandHeight))));
    }

    // The image as it will be written, measured before anything is drawn.
    qint64 sx = std::max<qint64>(1, qint64(size.width() / minimum.width()));
    qint64 sy = std::max<qint64>(1, qint64(size.height() / minimum.height()));
    if (!isLinear(barcode))
        sx = sy = std::min(sx, sy);
    qint64 width = qint64(minimum.width()) * sx;
    qint64 height = qint64(minimum.height()) * sy + qint64(bandHeight);
    if (plan->page) {
        if (width > plan->page->width() || height > plan->page->height())
            return failure(DataError, sizeTooSmall(options, inSizeUnit(QSizeF(width, height))));
        width = plan->page->width();
        height = plan->page->height();
    }
    const qint64 margin = qint64(options.margin) * sx;
    if (tooLargeToDraw(width + 2 * margin, height + 2 * margin))
        return failure(DataError, tooLargeMessage(width + 2 * margin, height + 2 * margin));

    QImage image = barcode.toImage(size);
    if (image.isNull())
        return failure(DataError, tooLargeMessage(width, height));
    if (options.textBelow)
        image = withTextBelow(image, band, barcode.foregroundColor(), barcode.backgroundColor());
    if (plan->page)
        image = onPage(image, *plan->page, barcode.backgroundColor());
    image = withMargin(image, int(margin), barcode.backgroundColor());
    if (image.isNull())
        return failure(DataError, tooLargeMessage(width + 2 * margin, height + 2 * margin));
    error = writeImage(forSaving(image, options.dpi), output);
    if (!error.isEmpty())
        return failure(UsageError, error);
    EncodeOutcome outcome;
    outcome.note = plan->note;
    return outcome;
}

// A vector file must keep every module visible and fit what its format
// can describe.
QString checkVectorSize(const QSizeF &size, qreal smallestModule, LengthUnit unit, OutputKind kind)
{
    const qreal toMillimetres = unit == LengthUnit::Millimetre ? 1 : millimetresPerInch / pixelsPerInch;
    // A module computed from a page may come out a hair below the one asked.
    const qreal smallest = smallestModule * toMillimetres * (1 + 1e-9);
    if (!(smallest >= smallestModuleMillimetres))
        return QStringLiteral("modules of %1 mm would vanish (%2 mm at least)")
                .arg(smallest).arg(smallestModuleMillimetres);
    const qreal side = std::max(size.width(), size.height());
    if (kind == OutputKind::Pdf) {
        // A page of exactly 5080 mm may come out a hair above it in points.
        const qreal points = side * toMillimetres / millimetresPerInch * pointsPerInch;
        if (!(points <= largestPdfPoints * (1 + 1e-9)))
            return QStringLiteral("a PDF page of %1 mm is larger than PDF allows (%2 mm, 200 inches, at most)")
                    .arg(millimetresUp(side * toMillimetres, 2))
                    .arg(largestPdfPoints / pointsPerInch * millimetresPerInch);
    } else if (!(side <= largestSvgUnits)) {
        return QStringLiteral("an SVG of %1 %2 is larger than renderers can place exactly (%3 at most)")
                .arg(side, 0, 'g', 6)
                .arg(unit == LengthUnit::Millimetre ? QStringLiteral("mm") : QStringLiteral("pixels"))
                .arg(largestSvgUnits, 0, 'f', 0);
    }
    return QString();
}

EncodeOutcome writeVector(Zebrant::Barcode &barcode, const EncodeOptions &options, const QString &output,
                          OutputKind kind, const QString &name)
{
    const QSizeF minimum = barcode.minimumSize();
    const bool linear = isLinear(barcode);
    VectorPage page;
    page.text = options.textBelow ? Zebrant::Barcode::TextBelow : Zebrant::Barcode::NoText;
    const bool millimetreSize = options.size && options.sizeUnit == LengthUnit::Millimetre;
    if (options.moduleSize > 0 && options.size && !millimetreSize)
        return failure(UsageError, QStringLiteral("--module-size takes a --size in millimetres (WxHmm)"));

    qreal moduleWidth = 0;
    qreal pixelRowHeight = 0;  // pixel output: the rows the PNG gives its modules
    std::optional<QSizeF> pageSize;
    if (options.moduleSize > 0 || millimetreSize) {
        page.unit = LengthUnit::Millimetre;
        if (options.moduleSize > 0)
            moduleWidth = options.moduleSize;
        else if (linear)
            moduleWidth = options.size->width() / minimum.width();
        else
            moduleWidth = std::min(options.size->width() / minimum.width(), options.size->height() / minimum.height());
        if (options.size)
            pageSize = *options.size;
        // A page that gives modules too small to see is a size too small for the symbol.
        if (!(options.moduleSize > 0) && moduleWidth < smallestModuleMillimetres * (1 - 1e-9)) {
            const qreal lowest = vectorBarBounds(LengthUnit::Millimetre, smallestModuleMillimetres).lowest;
            const QSizeF smallest = minimum * smallestModuleMillimetres;
            return failure(DataError, sizeTooSmall(options, linear ? QSizeF(smallest.width(), std::max(lowest, options.size->height()))
                                                                   : smallest));
        }
    } else {
        const QSizeF size = pixelSize(barcode, options);
        const std::optional<QSizeF> pixels = pixelModules(barcode, size);
        if (!pixels) {
            const qreal barPixels = options.height && options.heightUnit == LengthUnit::Pixel
                    ? std::max(*options.height, smallestBarPixels)
                    : smallestBarPixels;
            return failure(DataError, sizeTooSmall(options, QSizeF(minimum.width(), linear ? barPixels
                                                                                             : minimum.height())));
        }
        moduleWidth = pixels->width();
        pixelRowHeight = pixels->height();
        if (options.size && (options.textBelow || options.height || options.standardHeight))
            pageSize = *options.size;
    }

    OutputUnits units;
    units.perPixel = page.unit == LengthUnit::Millimetre ? millimetresPerInch / pixelsPerInch : 1;
    units.perMillimetre = page.unit == LengthUnit::Millimetre ? 1 : pixelsPerInch / millimetresPerInch;
    QString error;
    if (linear) {
        qreal barModules = requestedBarModules(barcode, options, moduleWidth, units, name, &error);
        if (!error.isEmpty())
            return failure(UsageError, error);
        const qreal perBarModule = symbolHeightPerBarModule(barcode);
        const BarBounds bounds = vectorBarBounds(page.unit, moduleWidth);
        if (barModules > 0) {
            const QString unreadable = unreadableBars(barModules * moduleWidth, bounds, heightSource(options));
            if (!unreadable.isEmpty())
                return failure(DataError, unreadable);
        } else if (pageSize || pixelRowHeight > 0) {
            // A page holds the text: the bars get the height that is left.
            // Without one, the pixel size gives the PNG's rows.
            const qreal text = options.textBelow ? textBandHeight(barcode, moduleWidth) : 0;
            const qreal bars = pageSize ? pageSize->height() - text : pixelRowHeight * minimum.height();
            if (!(bars >= bounds.lowest * (1 - 1e-9)))
                return failure(DataError, sizeTooSmall(options, QSizeF(minimum.width() * moduleWidth, bounds.lowest + text)));
            const QString unreadable = unreadableBars(bars, bounds, sizeSource(options));
            if (!unreadable.isEmpty())
                return failure(DataError, unreadable);
            barModules = bars / (moduleWidth * perBarModule);
        } else if (barModules <= 0) {
            barModules = linearHeightModules;
        }
        barcode.setBarHeight(barModules);
    }
    const QSizeF symbol = barcode.sizeForModuleWidth(moduleWidth, page.text);
    const QSizeF bars = barcode.sizeForModuleWidth(moduleWidth);
    // Rounding leaves a page a hair smaller than the symbol that fills it.
    constexpr qreal slack = 1e-9;
    if (pageSize && (symbol.width() > pageSize->width() * (1 + slack)
                     || symbol.height() > pageSize->height() * (1 + slack)))
        return failure(DataError, sizeTooSmall(options, symbol));
    const QSizeF inner = pageSize ? pageSize->expandedTo(symbol) : symbol;
    const qreal margin = options.margin * moduleWidth;
    page.size = inner + QSizeF(2 * margin, 2 * margin);
    page.symbol = QRectF(QPointF(margin + (inner.width() - symbol.width()) / 2,
                                 margin + (inner.height() - symbol.height()) / 2),
                         symbol);
    const QString unrepresentable =
            checkVectorSize(page.size, std::min(moduleWidth, bars.height() / minimum.height()), page.unit, kind);
    if (!unrepresentable.isEmpty())
        return failure(DataError, unrepresentable);

    error = kind == OutputKind::Svg ? writeSvg(barcode, page, output) : writePdf(barcode, page, output);
    if (!error.isEmpty())
        return failure(UsageError, error);
    return {};
}

// Why the input cannot be handed to the generator, or an empty string.
QString inputProblem(const EncodeJob &job, const Symbology &symbology)
{
    if (job.isBytes ? job.bytes.isEmpty() : job.text.isEmpty())
        return QStringLiteral("empty data");
    const qsizetype length = job.isBytes ? job.bytes.size() : job.text.size();
    if (length > symbology.maximumInput)
        return QStringLiteral("%1 %2 do not fit the largest %3 symbol (%4 at most)")
                .arg(length)
                .arg(job.isBytes ? QStringLiteral("bytes") : QStringLiteral("characters"))
                .arg(QLatin1String(symbology.name))
                .arg(symbology.maximumInput);
    return QString();
}

// The text under the bars: what the symbol carries, as its readers expect
// it. EAN, UPC and ITF numbers show their check digit, GS1 data its
// identifiers in parentheses; other symbologies what they hold as Latin-1,
// the way the one-dimensional generators read bytes.
QString textBelowFor(const Zebrant::Barcode &barcode, const HeldContent &held)
{
    switch (barcode.format()) {
    case Zebrant::BarcodeType::EAN13:
    case Zebrant::BarcodeType::UPCA:
    case Zebrant::BarcodeType::UPCE:
    case Zebrant::BarcodeType::EAN8:
    case Zebrant::BarcodeType::ITF:
    case Zebrant::BarcodeType::Codabar:
        return barcode.humanReadableText();
    default:
        break;
    }
    if (barcode.dataMode() == Zebrant::Barcode::Gs1Data)
        return barcode.humanReadableText();
    return held.isBytes ? QString::fromLatin1(held.bytes) : held.text;
}

// Hands the symbology options to the barcode. An option the symbology has
// no use for is an error, or in a batch row passed over (and cleared in
// options, so that the writers do not see it either).
QString applySymbolOptions(Zebrant::Barcode &barcode, const Symbology &symbology, EncodeOptions &options)
{
    const QString name = QLatin1String(symbology.name);
    const Zebrant::BarcodeType type = symbology.type;
    const auto refuse = [&](const QString &message) {
        return options.ignoreInapplicable ? QString() : message;
    };
    if (options.textBelow && barcode.dimensions() != Zebrant::Barcode::OneDimension) {
        options.textBelow = false;
        if (const QString error = refuse(QStringLiteral("--text-below is only for one-dimensional symbols, not %1")
                                                 .arg(name));
            !error.isEmpty())
            return error;
    }
    if ((options.height || options.standardHeight) && barcode.dimensions() != Zebrant::Barcode::OneDimension) {
        options.height.reset();
        options.standardHeight = false;
        if (const QString error = refuse(QStringLiteral("--height is only for one-dimensional symbols, not %1")
                                                 .arg(name));
            !error.isEmpty())
            return error;
    }
    if (options.gs1) {
        if (Zebrant::Barcode::supportsDataMode(type, Zebrant::Barcode::Gs1Data))
            barcode.setDataMode(Zebrant::Barcode::Gs1Data);
        else if (const QString error = refuse(QStringLiteral("--gs1 is for %1, not %2")
                                                      .arg(namesSupporting(Zebrant::Barcode::Gs1Data), name));
                 !error.isEmpty())
            return error;
    }
    if (options.qrLevel) {
        if (type == Zebrant::BarcodeType::QRCode)
            barcode.setMinimumErrorCorrection(*options.qrLevel);
        else if (const QString error = refuse(QStringLiteral("--ecc L, M, Q or H is for qr, not %1").arg(name));
                 !error.isEmpty())
            return error;
    }
    if (options.aztecPercent) {
        if (type == Zebrant::BarcodeType::Aztec)
            barcode.setErrorCorrectionPercent(options.aztecPercent);
        else if (const QString error = refuse(QStringLiteral("--ecc PERCENT is for aztec, not %1").arg(name));
                 !error.isEmpty())
            return error;
    }
    if (options.qrVersion) {
        if (type == Zebrant::BarcodeType::QRCode)
            barcode.setSymbolVersion(options.qrVersion);
        else if (const QString error = refuse(QStringLiteral("--qr-version is for qr, not %1").arg(name));
                 !error.isEmpty())
            return error;
    }
    if (!options.dataMatrixSize.isEmpty()) {
        if (type == Zebrant::BarcodeType::DataMatrix)
            barcode.setSymbolSize(options.dataMatrixSize);
        else if (const QString error = refuse(QStringLiteral("--dm-size is for datamatrix, not %1").arg(name));
                 !error.isEmpty())
            return error;
    }
    return QString();
}

QString outputProblem(const QString &output)
{
    if (output.isEmpty())
        return QStringLiteral("no output file");
    if (output.contains(QChar(0)))
        return QStringLiteral("the output name '%1' holds a NUL character").arg(escapedText(output));
    return QString();
}

// The GS1 Digital Link URI the job's GS1 data stand for; a symbology that
// cannot carry the URI is refused even in a batch row, where passing over
// the option would print the element string as plain text instead.
EncodeOutcome asDigitalLink(EncodeJob &job, const EncodeOptions &options, const Symbology &symbology)
{
    if (symbology.type != Zebrant::BarcodeType::QRCode && symbology.type != Zebrant::BarcodeType::DataMatrix)
        return failure(UsageError, QStringLiteral("--digital-link is for qr and datamatrix, not %1")
                                           .arg(QLatin1String(symbology.name)));
    if (options.gs1)
        return failure(UsageError, QStringLiteral("give either --gs1 or --digital-link, not both"));
    if (job.isBytes)
        return failure(UsageError, QStringLiteral("--digital-link takes GS1 data as TEXT, not --bytes"));
    const Zebrant::Gs1DigitalLink link = Zebrant::Gs1DigitalLink::fromElementString(job.text, options.resolver);
    if (!link.isValid())
        return failure(DataError, QStringLiteral("GS1 Digital Link: %1").arg(link.errorString()));
    job.text = link.uri();
    return {};
}

} // namespace

OutputKind outputKind(const QString &path)
{
    if (path == QLatin1String("-"))
        return OutputKind::Raster;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return OutputKind::Svg;
    if (suffix == QLatin1String("pdf"))
        return OutputKind::Pdf;
    return OutputKind::Raster;
}

EncodeOutcome checkType(const QString &type)
{
    const std::optional<Symbology> symbology = symbologyByName(type);
    if (!symbology)
        return failure(UsageError, QStringLiteral("unknown type '%1'").arg(type));
    if (!isAvailable(symbology->type))
        return failure(UsageError, QStringLiteral("type '%1' is not available in this build")
                                           .arg(QLatin1String(symbology->name)));
    return {};
}

EncodeOutcome encodeSymbol(const EncodeJob &given, const EncodeOptions &options)
{
    const EncodeOutcome typeCheck = checkType(given.type);
    if (typeCheck.status != Success)
        return typeCheck;
    const std::optional<Symbology> symbology = symbologyByName(given.type);
    EncodeJob job = given;
    if (options.digitalLink) {
        const EncodeOutcome linked = asDigitalLink(job, options, *symbology);
        if (linked.status != Success)
            return linked;
    } else if (!options.resolver.isEmpty()) {
        return failure(UsageError, QStringLiteral("--resolver is the domain of --digital-link"));
    }
    const QString badInput = inputProblem(job, *symbology);
    if (!badInput.isEmpty())
        return failure(badInput == QLatin1String("empty data") ? UsageError : DataError, badInput);
    const QString badOutput = outputProblem(job.output);
    if (!badOutput.isEmpty())
        return failure(UsageError, badOutput);

    const HeldContent held = job.isBytes ? heldContent(symbology->type, job.bytes)
                                         : heldContent(symbology->type, job.text);
    const QString name = QLatin1String(symbology->name);
    if (held.isEmpty())
        return failure(DataError, QStringLiteral("nothing of the input is left in a %1 symbol (%2)")
                                          .arg(name, held.changes.join(QStringLiteral(", "))));
    QString warning;
    if (!held.changes.isEmpty())
        warning = QStringLiteral("the %1 symbol holds \"%2\" (%3)")
                          .arg(name, held.isBytes ? escapedBytes(held.bytes) : escapedText(held.text),
                               held.changes.join(QStringLiteral(", ")));

    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology->type);
    if (job.isBytes)
        barcode->setData(job.bytes);
    else
        barcode->setData(job.text);
    if (options.foreground)
        barcode->setForegroundColor(*options.foreground);
    if (options.background)
        barcode->setBackgroundColor(*options.background);
    barcode->setBearerBars(symbology->bearerBars);
    // A label prints EAN and UPC digits beside the bars, in the standard quiet zones.
    barcode->setQuietZones(Zebrant::Barcode::StandardQuietZones);
    EncodeOptions applied = options;
    const QString inapplicable = applySymbolOptions(*barcode, *symbology, applied);
    if (!inapplicable.isEmpty())
        return failure(UsageError, inapplicable);

    if (barcode->minimumSize().isEmpty())
        return failure(DataError, barcode->errorString());

    const QString text = textBelowFor(*barcode, held);
    const OutputKind kind = outputKind(job.output);
    EncodeOutcome outcome = kind == OutputKind::Raster ? writeRaster(*barcode, text, applied, job.output, name)
                                                       : writeVector(*barcode, applied, job.output, kind, name);
    outcome.warning = warning;
    return outcome;
}

} // namespace ZebrantTool
