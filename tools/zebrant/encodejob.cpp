/*
 * Draws one symbol and writes it as an image, an SVG or a PDF. encodeSymbol() sets data and
 * colours on a barcode, asks for its minimum size to learn whether the data can be encoded, and
 * lets the output path choose between writeRaster() and writeVector(). The raster way asks the
 * barcode for an image of the wanted pixel size; the vector way takes an image at the minimum size
 * and stores beside it how large a module is to be. Bad options and failed writes end as
 * UsageError, unencodable data and too small a size as DataError.
 */
#include "encodejob.h"

#include "imageoutput.h"
#include "symbologies.h"
#include "vectoroutput.h"

#include <QtCore/QFileInfo>

#include <cmath>

namespace ZebrantTool {

namespace {

enum class OutputKind { Raster, Svg, Pdf };

// Bar height of a one-dimensional symbol sized by --module-size: the height
// the preferred raster size gives it (50 pixels at 2 pixels per module).
constexpr qreal linearHeightModules = 25;

EncodeOutcome failure(ExitStatus status, const QString &message)
{
    return {status, message};
}

// Only the last extension counts and case does not, so a.SVG is a vector file and a.svg.png an
// image. An unknown extension also lands in Raster, where writeImage() refuses formats it cannot
// write.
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

// --scale N gives every module N pixels; one-dimensional symbols also get a
// height that grows with the scale so the bars stay easy to read.
QSizeF scaledSize(const Zebrant::Barcode &barcode, int scale)
{
    // minimumSize() counts modules, so a 2-D symbol of 25x25 at scale 4 becomes 100x100 pixels. A
    // 1-D symbol 100 modules wide is 100x50 at scale 1, where the floor of 50 applies, and 300x75
    // at scale 3.
    const QSizeF modules = barcode.minimumSize();
    if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
        return QSizeF(modules.width() * scale, std::max(50, 25 * scale));
    return modules * scale;
}

// An explicit size wins over a scale, and a scale of 0 means none. The unit is not looked at, so
// callers must have dealt with millimetres before.
QSizeF pixelSize(const Zebrant::Barcode &barcode, const EncodeOptions &options)
{
    if (options.size)
        return *options.size;
    if (options.scale)
        return scaledSize(barcode, options.scale);
    return barcode.preferredSize(1.0);
}

QString sizeTooSmall(const QSizeF &size, const QSizeF &minimum)
{
    return QStringLiteral("size %1x%2 is smaller than the symbol (%3x%4)")
            .arg(size.width()).arg(size.height()).arg(minimum.width()).arg(minimum.height());
}

// The module sizes the raster output would get for the same options, so that
// a vector file measured in pixels matches the PNG pixel for pixel.
std::optional<QSizeF> pixelModules(const Zebrant::Barcode &barcode, const QSizeF &size)
{
    const QSizeF minimum = barcode.minimumSize();
    if (size.width() < minimum.width() || size.height() < minimum.height())
        return std::nullopt;
    // Rounding down keeps the symbol within the size: 110x200 pixels for 25x25 modules gives 4 and
    // 8, and a 2-D symbol takes 4 both ways.
    qreal sx = std::max<qreal>(1, std::floor(size.width() / minimum.width()));
    qreal sy = std::max<qreal>(1, std::floor(size.height() / minimum.height()));
    if (barcode.dimensions() == Zebrant::Barcode::TwoDimensions)
        sx = sy = std::min(sx, sy);
    return QSizeF(sx, sy);
}

// Vector output is not bound to whole pixels: a size in millimetres is met
// exactly (keeping square modules for 2-D symbols).
QSizeF millimetreModules(const Zebrant::Barcode &barcode, const QSizeF &size)
{
    const QSizeF minimum = barcode.minimumSize();
    // For 25x25 modules in 50x40 mm the ratios are 2 and 1.6, so a 2-D symbol gets 1.6 mm modules
    // and measures 40x40 mm. A ratio below 1 is kept, as a module may be narrower than a
    // millimetre.
    qreal sx = size.width() / minimum.width();
    qreal sy = size.height() / minimum.height();
    if (barcode.dimensions() == Zebrant::Barcode::TwoDimensions)
        sx = sy = std::min(sx, sy);
    return QSizeF(sx, sy);
}

EncodeOutcome writeRaster(Zebrant::Barcode &barcode, const QString &text, const EncodeOptions &options,
                          const QString &output)
{
    // This has to come before pixelSize(), which would take 50x20 mm for 50x20 pixels.
    if (options.moduleSize > 0 || options.sizeUnit == LengthUnit::Millimetre)
        return failure(UsageError, QStringLiteral("--module-size and sizes in millimetres need an .svg or .pdf output"));
    const QSizeF size = pixelSize(barcode, options);
    QImage image = barcode.toImage(size);
    if (image.isNull())
        return failure(DataError, sizeTooSmall(size, barcode.minimumSize()));
    if (options.textBelow) {
        const qreal moduleWidth = image.width() / barcode.minimumSize().width();
        image = withTextBelow(image, layoutTextBelow(text, moduleWidth, image.width(), true),
                              barcode.foregroundColor(), barcode.backgroundColor());
    }
    const QString error = writeImage(image, output);
    if (!error.isEmpty())
        return failure(UsageError, error);
    return {};
}

EncodeOutcome writeVector(Zebrant::Barcode &barcode, const QString &text, const EncodeOptions &options,
                          const QString &output, OutputKind kind)
{
    const QSizeF minimum = barcode.minimumSize();
    SymbolLayout layout;
    layout.modules = barcode.toImage(minimum);
    layout.foreground = barcode.foregroundColor();
    layout.background = barcode.backgroundColor();
    QSizeF modules;
    if (options.moduleSize > 0) {
        layout.unit = LengthUnit::Millimetre;
        const bool linear = barcode.dimensions() == Zebrant::Barcode::OneDimension;
        // With --module-size 0.5 a 2-D module is 0.5 mm each way, and a 1-D bar one module wide is
        // 0.5 mm wide and 12.5 mm high.
        modules = QSizeF(options.moduleSize, linear ? linearHeightModules * options.moduleSize : options.moduleSize);
    } else if (options.size && options.sizeUnit == LengthUnit::Millimetre) {
        layout.unit = LengthUnit::Millimetre;
        modules = millimetreModules(barcode, *options.size);
    } else {
        const QSizeF size = pixelSize(barcode, options);
        const std::optional<QSizeF> pixels = pixelModules(barcode, size);
        if (!pixels)
            return failure(DataError, sizeTooSmall(size, minimum));
        modules = *pixels;
    }
    layout.moduleWidth = modules.width();
    layout.moduleHeight = modules.height();
    // The text is laid out last because it needs the module width and the symbol's full width,
    // which follow from the values set just above.
    if (options.textBelow)
        layout.textBelow = layoutTextBelow(text, layout.moduleWidth, layout.symbolSize().width(), false);

    const QString error = kind == OutputKind::Svg ? writeSvg(layout, output) : writePdf(layout, output);
    if (!error.isEmpty())
        return failure(UsageError, error);
    return {};
}

} // namespace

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

EncodeOutcome encodeSymbol(const EncodeJob &job, const EncodeOptions &options)
{
    // A caller may have checked the type already, but the optionals below are dereferenced on the
    // strength of this check.
    const EncodeOutcome typeCheck = checkType(job.type);
    if (typeCheck.status != Success)
        return typeCheck;
    const std::optional<Symbology> symbology = symbologyByName(job.type);
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology->type);
    if (job.isBytes ? job.bytes.isEmpty() : job.text.isEmpty())
        return failure(UsageError, QStringLiteral("empty data"));
    if (job.output.isEmpty())
        return failure(UsageError, QStringLiteral("no output file"));
    if (job.isBytes)
        barcode->setData(job.bytes);
    else
        barcode->setData(job.text);
    if (options.foreground)
        barcode->setForegroundColor(*options.foreground);
    if (options.background)
        barcode->setBackgroundColor(*options.background);
    if (options.textBelow && barcode->dimensions() != Zebrant::Barcode::OneDimension)
        return failure(UsageError, QStringLiteral("--text-below is only for one-dimensional symbols, not %1")
                                           .arg(QLatin1String(symbology->name)));

    // Once the data is set, an empty minimum size means it cannot be encoded, and errorString()
    // says why. Stopping here also keeps zero out of the divisions by the minimum size in
    // pixelModules() and millimetreModules().
    if (barcode->minimumSize().isEmpty())
        return failure(DataError, barcode->errorString());

    // The text below the bars is what the symbol carries as Latin-1, the way
    // the one-dimensional generators read bytes.
    const QString text = job.isBytes ? QString::fromLatin1(job.bytes) : job.text;
    const OutputKind kind = outputKind(job.output);
    if (kind == OutputKind::Raster)
        return writeRaster(*barcode, text, options, job.output);
    return writeVector(*barcode, text, options, job.output, kind);
}

} // namespace ZebrantTool
