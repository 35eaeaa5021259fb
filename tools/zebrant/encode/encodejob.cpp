#include "encode/encodejob.h"

#include "encode/heldcontent.h"
#include "encode/symbologies.h"
#include "layout/retailtext.h"
#include "output/escaping.h"
#include "output/imageoutput.h"
#include "output/vectoroutput.h"

#include <Zebrant/gs1digitallink.h>

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <cmath>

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
    qreal sx = size.width() / minimum.width();
    qreal sy = size.height() / minimum.height();
    if (barcode.dimensions() == Zebrant::Barcode::TwoDimensions)
        sx = sy = std::min(sx, sy);
    return QSizeF(sx, sy);
}

// EAN and UPC get their digit groups and long guard bars; every other
// symbology its text centred.
TextBelow textBand(Zebrant::Barcode &barcode, const QString &text, qreal moduleWidth, qreal symbolWidth,
                   bool wholePixels)
{
    const std::optional<RetailText> retail =
            retailText(barcode.format(), text, barcode.toImage(barcode.minimumSize()));
    if (retail)
        return layoutRetailText(*retail, moduleWidth, wholePixels);
    return layoutTextBelow(text, moduleWidth, symbolWidth, wholePixels);
}

// Millimetres at a resolution, in whole pixels (at least one).
int pixelsFor(qreal millimetres, int dpi)
{
    return std::max(1, int(std::lround(millimetres * dpi / millimetresPerInch)));
}

// Said on standard error when whole pixels move the module more than 5 %
// from what was asked.
QString moduleNote(qreal requestedMillimetres, int pixels, int dpi)
{
    const qreal written = pixels * millimetresPerInch / dpi;
    if (!(std::abs(written - requestedMillimetres) > 0.05 * requestedMillimetres))
        return QString();
    return QStringLiteral("modules of %1 mm are %2 pixels at %3 dpi: %4 mm written")
            .arg(requestedMillimetres, 0, 'g', 4)
            .arg(pixels)
            .arg(dpi)
            .arg(written, 0, 'g', 4);
}

// The pixel size of a raster symbol: millimetres (a module size or a page)
// need a resolution and become whole pixels.
std::optional<QSizeF> rasterSize(const Zebrant::Barcode &barcode, const EncodeOptions &options, QString *error,
                                 QString *note)
{
    const bool millimetres = options.moduleSize > 0 || (options.size && options.sizeUnit == LengthUnit::Millimetre);
    if (millimetres && options.dpi <= 0) {
        *error = QStringLiteral("--module-size and sizes in millimetres need --dpi for an image, or an .svg or "
                                ".pdf output");
        return std::nullopt;
    }
    const QSizeF minimum = barcode.minimumSize();
    if (options.moduleSize > 0) {
        const int pixels = pixelsFor(options.moduleSize, options.dpi);
        *note = moduleNote(options.moduleSize, pixels, options.dpi);
        if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
            return QSizeF(minimum.width() * pixels, linearHeightModules * pixels);
        return minimum * pixels;
    }
    if (options.size && options.sizeUnit == LengthUnit::Millimetre) {
        const QSizeF size(pixelsFor(options.size->width(), options.dpi), pixelsFor(options.size->height(), options.dpi));
        const int modulePixels = int(std::max<qreal>(1, std::floor(size.width() / minimum.width())));
        *note = moduleNote(options.size->width() / minimum.width(), modulePixels, options.dpi);
        return size;
    }
    return pixelSize(barcode, options);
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

EncodeOutcome writeRaster(Zebrant::Barcode &barcode, const QString &text, const EncodeOptions &options,
                          const QString &output)
{
    QString error;
    QString note;
    const std::optional<QSizeF> requested = rasterSize(barcode, options, &error, &note);
    if (!requested)
        return failure(UsageError, error);
    const QSizeF minimum = barcode.minimumSize();
    QSizeF size = *requested;
    // A page size with text below holds the text: the bars get what is left.
    TextBelow band;
    const bool exactPage = options.size && options.textBelow;
    if (exactPage) {
        const qreal moduleWidth = std::max<qreal>(1, std::floor(size.width() / minimum.width()));
        band = textBand(barcode, text, moduleWidth, moduleWidth * minimum.width(), true);
        size.setHeight(size.height() - std::ceil(band.height));
    }
    QImage image = barcode.toImage(size);
    if (image.isNull() && (size.width() < minimum.width() || size.height() < minimum.height()))
        return failure(DataError, exactPage ? sizeTooSmall(*requested, minimum) + QStringLiteral(" and its text")
                                            : sizeTooSmall(size, minimum));
    if (image.isNull())
        return failure(DataError, QStringLiteral("an image of %1x%2 pixels is too large to draw")
                                          .arg(size.width()).arg(size.height()));
    const int moduleWidth = int(image.width() / minimum.width());
    if (options.textBelow) {
        if (!exactPage)
            band = textBand(barcode, text, moduleWidth, image.width(), true);
        image = withTextBelow(image, band, barcode.foregroundColor(), barcode.backgroundColor());
    }
    if (exactPage)
        image = onPage(image, requested->toSize(), barcode.backgroundColor());
    image = withMargin(image, options.margin * moduleWidth, barcode.backgroundColor());
    error = writeImage(forSaving(image, options.dpi), output);
    if (!error.isEmpty())
        return failure(UsageError, error);
    EncodeOutcome outcome;
    outcome.note = note;
    return outcome;
}

// A vector file must keep every module visible and fit what its format
// can describe.
QString checkVectorSize(const SymbolLayout &layout, OutputKind kind)
{
    const qreal toMillimetres = layout.unit == LengthUnit::Millimetre ? 1 : millimetresPerInch / pixelsPerInch;
    const qreal smallest = std::min(layout.moduleWidth, layout.moduleHeight) * toMillimetres;
    if (!(smallest >= smallestModuleMillimetres))
        return QStringLiteral("modules of %1 mm would vanish (%2 mm at least)")
                .arg(smallest).arg(smallestModuleMillimetres);
    const QSizeF size = layout.size();
    const qreal side = std::max(size.width(), size.height());
    if (kind == OutputKind::Pdf) {
        const qreal points = side * toMillimetres / millimetresPerInch * pointsPerInch;
        if (!(points <= largestPdfPoints))
            return QStringLiteral("a PDF page of %1 mm is larger than PDF allows (%2 mm, 200 inches)")
                    .arg(side * toMillimetres, 0, 'g', 6).arg(largestPdfPoints / pointsPerInch * millimetresPerInch);
    } else if (!(side <= largestSvgUnits)) {
        return QStringLiteral("an SVG of %1 %2 is larger than renderers can place exactly (%3 at most)")
                .arg(side, 0, 'g', 6)
                .arg(layout.unit == LengthUnit::Millimetre ? QStringLiteral("mm") : QStringLiteral("pixels"))
                .arg(largestSvgUnits, 0, 'f', 0);
    }
    return QString();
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
    if (options.textBelow) {
        layout.textBelow = textBand(barcode, text, layout.moduleWidth, layout.symbolSize().width(), false);
        // A page size holds the text: the bars get the height that is left.
        if (options.size) {
            const qreal barsHeight = options.size->height() - layout.textBelow.height;
            if (!(barsHeight >= minimum.height()))
                return failure(DataError, sizeTooSmall(*options.size, minimum) + QStringLiteral(" and its text"));
            layout.moduleHeight = barsHeight / minimum.height();
        }
    }
    // A page wider than whole pixels per module fill keeps the symbol centred.
    qreal side = 0;
    if (options.textBelow && options.size)
        side = std::max<qreal>(0, (options.size->width() - layout.symbolSize().width()) / 2);
    const qreal margin = options.margin * layout.moduleWidth;
    layout.margins = QMarginsF(margin + side, margin, margin + side, margin);
    const QString unrepresentable = checkVectorSize(layout, kind);
    if (!unrepresentable.isEmpty())
        return failure(DataError, unrepresentable);

    const QString error = kind == OutputKind::Svg ? writeSvg(layout, output) : writePdf(layout, output);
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
    EncodeOutcome outcome = kind == OutputKind::Raster ? writeRaster(*barcode, text, applied, job.output)
                                                       : writeVector(*barcode, text, applied, job.output, kind);
    outcome.warning = warning;
    return outcome;
}

} // namespace ZebrantTool
