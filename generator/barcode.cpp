#include "barcode.h"

#include "abstractbarcodeprivate.h"
#include "aztecbarcode.h"
#include "code128barcode.h"
#include "code39barcode.h"
#include "code93barcode.h"
#include "datamatrixbarcode.h"
#include "itfbarcode.h"
#include "pdf417barcode.h"
#include "qrcodebarcode.h"
#include "symbolpainter.h"
#include "zxingonedbarcode.h"

#include <QtGui/QPainter>

#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zebrant {

namespace {

std::unique_ptr<AbstractBarcodePrivate> makeGenerator(BarcodeType type)
{
    switch (type) {
    case BarcodeType::QRCode:
        return std::make_unique<QRCodeBarcode>();
    case BarcodeType::DataMatrix:
        return std::make_unique<DataMatrixBarcode>();
    case BarcodeType::Aztec:
        return std::make_unique<AztecBarcode>();
    case BarcodeType::Code39:
        return std::make_unique<Code39Barcode>();
    case BarcodeType::Code93:
        return std::make_unique<Code93Barcode>();
    case BarcodeType::Code128:
        return std::make_unique<Code128Barcode>();
    case BarcodeType::PDF417:
        return std::make_unique<Pdf417Barcode>();
    case BarcodeType::EAN13:
        return std::make_unique<Ean13Barcode>();
    case BarcodeType::UPCA:
        return std::make_unique<UpcABarcode>();
    case BarcodeType::UPCE:
        return std::make_unique<UpcEBarcode>();
    case BarcodeType::EAN8:
        return std::make_unique<Ean8Barcode>();
    case BarcodeType::ITF:
        return std::make_unique<ItfBarcode>();
    case BarcodeType::Codabar:
        return std::make_unique<CodabarBarcode>();
    }
    return nullptr;
}

// Whole-number scale factor of one axis: truncated toward zero, at least 1.
int scaleFactor(qreal requested, int modules)
{
    const qreal factor = std::trunc(requested / modules);
    if (!(factor >= 1))
        return 1;
    if (factor >= qreal(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(factor);
}

QString sizeTooSmallReason(const QSizeF &size, const QSize &symbol, const QString &symbology)
{
    if (qIsNaN(size.width()) || qIsNaN(size.height()))
        return QStringLiteral("the requested size is not a number");
    return QStringLiteral("the requested size %1 × %2 is smaller than the %3 symbol (%4 × %5 pixels)")
            .arg(size.width())
            .arg(size.height())
            .arg(symbology)
            .arg(symbol.width())
            .arg(symbol.height());
}

QString imageTooLargeReason(const QSizeF &size, const QSize &symbol, int xFactor, int yFactor)
{
    const qint64 width = qint64(symbol.width()) * xFactor;
    const qint64 height = qint64(symbol.height()) * yFactor;
    if (width > maximumImagePixels || height > maximumImagePixels / width)
        return QStringLiteral("the requested size %1 × %2 would make an image of %3 × %4 pixels, more than "
                              "the %5 pixels (8192 × 8192) an image may have")
                .arg(size.width())
                .arg(size.height())
                .arg(width)
                .arg(height)
                .arg(maximumImagePixels);
    return QStringLiteral("there is not enough memory for an image of %1 × %2 pixels").arg(width).arg(height);
}

// Bar heights of the GS1 standard's symbol tables for each kind of trade
// item and logistic unit. EAN-13, UPC-A and UPC-E bars are 22.85 mm high at
// the target module of 0.33 mm, EAN-8 bars 18.23 mm, and the heights scale
// with the module (table 1, trade items scanned at the retail point of
// sale). ITF-14 on trade items in general distribution (tables 2 and 3)
// and GS1-128 on logistic units (table 4, GS1 logistic label) keep a fixed
// minimum whatever the module: 32 mm and 31.75 mm.
constexpr qreal retailTargetModule = 0.33;
constexpr qreal ean13BarMillimetres = 22.85;
constexpr qreal ean8BarMillimetres = 18.23;
constexpr qreal itf14BarMillimetres = 32;
constexpr qreal gs1128BarMillimetres = 31.75;

bool isUsableRect(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0 && std::isfinite(rect.x()) && std::isfinite(rect.y())
            && std::isfinite(rect.width()) && std::isfinite(rect.height());
}

} // namespace

/*!
    \namespace Zebrant
    \brief Everything public of the Zebrant libraries: Barcode and MeCard for
    drawing and reading contact texts, Format, ScanResult, ImageScanner and
    VideoScanner for scanning.

    Mixing threads: a Barcode or MeCard is used by one thread at a time, while
    different objects may live in different threads. The generation library
    starts no threads and takes no locks.
*/

/*!
    \enum BarcodeType
    \brief The symbologies Barcode::create() can draw.

    The values are stable. The README's "Choosing a symbology" table says
    what each holds and where it is used.

    Like Barcode's own enumerations (DataMode, ErrorCorrection, QuietZones,
    TextPlacement, Dimensions), it carries Qt meta-object information:
    QMetaEnum::fromType() gives its keys, and QDebug prints them by name.
    The QML element \c Barcode offers these enumerations themselves, as
    \c Barcode.QRCode or \c Barcode.Gs1Data.
*/

/*!
    \var Zebrant::QRCode
    QR Code (ISO/IEC 18004), drawn by libqrencode at the highest error
    correction level that holds the data: up to 7089 digits, 4296 upper-case
    characters or 2953 bytes.
*/

/*!
    \var Zebrant::DataMatrix
    Data Matrix ECC 200 (ISO/IEC 16022), drawn by libdmtx in its square sizes:
    at most 1558 codewords, up to 3116 digits or about 1550 other ASCII
    characters.
*/

/*!
    \var Zebrant::Aztec
    Aztec Code (ISO/IEC 24778), compact or full-range, with 23 % or more for
    error correction: up to 15375 data bits.
*/

/*!
    \var Zebrant::Code39
    Code 39 (ISO/IEC 16388): digits, capital letters, space and - . $ / + %;
    lower case is drawn as capitals, other characters are left out.
*/

/*!
    \var Zebrant::Code93
    Full-ASCII Code 93 with its two check characters: every byte from 0 to 127.
*/

/*!
    \var Zebrant::Code128
    Code 128 (ISO/IEC 15417), code sets A, B and C chosen for the shortest
    symbol: every byte from 0 to 127, digit pairs in half the width.
*/

/*!
    \var Zebrant::PDF417
    PDF417 (ISO/IEC 15438), drawn by the ZXing writer at error correction
    level 2: up to 30 rows of 30 columns.
*/

/*!
    \var Zebrant::EAN13
    EAN-13 (ISO/IEC 15420): 12 digits and a check digit, or 13 digits whose last
    is the right check digit.
*/

/*!
    \var Zebrant::UPCA
    UPC-A (ISO/IEC 15420): 11 digits and a check digit, or 12 digits whose last
    is the right check digit.
*/

/*!
    \var Zebrant::UPCE
    UPC-E (ISO/IEC 15420), the zero-suppressed UPC-A: 6 digits (number system
    0), 7 digits beginning with the number system 0 or 1, or 8 whose last is
    the check digit of the UPC-A number they stand for.
*/

/*!
    \var Zebrant::EAN8
    EAN-8 (ISO/IEC 15420): 7 digits and a check digit, or 8 digits whose last
    is the right check digit.
*/

/*!
    \var Zebrant::ITF
    Interleaved 2 of 5 (ISO/IEC 16390): an even number of digits, up to 80.
    With Barcode::setBearerBars() it is ITF-14, a GTIN-14 between bearer bars.
*/

/*!
    \var Zebrant::Codabar
    Codabar: digits, minus, dollar, colon, slash, full stop and plus between
    the start and stop characters A to D (A at both ends when the data has
    none).
*/

/*!
    \class Zebrant::Barcode barcode.h <Zebrant/barcode.h>
    \brief A barcode symbol of one symbology, drawn from text or bytes at any size.

    Make one with create(), give it data with setData() and ask for a picture
    with toImage():

    \code
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::QRCode);
    barcode->setData(QStringLiteral("https://example.org"));
    const QImage image = barcode->toImage(QSizeF(300, 300));
    if (image.isNull())
        qWarning() << barcode->errorString();
    \endcode

    The symbol is drawn once at one pixel per module, quiet zone included, and
    cached; toImage() scales that picture by whole-number factors, so modules
    stay sharp at every size. Setting new data or new colours drops the cache.

    A failure is a value: create() gives an empty \c std::optional for a type
    that names no symbology, toImage() a null QImage when no symbol can be made,
    and errorString() then says why. No exception leaves the class.

    Barcode is move-only. It is used by one thread at a time; even its const
    queries may fill the cache. Different Barcode objects may be used in
    different threads at once.

    \sa BarcodeType, errorString()

    Examples: \ref examples-cpp-qrwindow "a QR Code in a window",
    \ref examples-cpp-save "saving PNG, SVG and PDF".
*/

/*!
    Returns a barcode that draws symbols of \a type, without data yet, in
    black on white; or an empty \c std::optional when \a type names no
    symbology (a number outside the enumeration).
*/
std::optional<Barcode> Barcode::create(BarcodeType type)
{
    std::unique_ptr<AbstractBarcodePrivate> generator = makeGenerator(type);
    if (!generator)
        return std::nullopt;
    generator->format = type;
    return Barcode(std::move(generator));
}

/*!
    \enum Barcode::Dimensions
    \brief How a symbol extends, which decides how toImage() scales it.

*/

/*!
    \var Zebrant::Barcode::NoDimensions
    No symbol: a barcode that was moved from.
*/

/*!
    \var Zebrant::Barcode::OneDimension
    A linear symbol (Code 39, Code 93, Code 128, EAN-13, UPC-A, UPC-E, EAN-8,
    ITF, Codabar): one row of modules, stretched to any height (an ITF-14's
    bearer bars are rows of their own); width and height scale independently.
*/

/*!
    \var Zebrant::Barcode::TwoDimensions
    A matrix or stacked symbol (QR Code, Data Matrix, Aztec, PDF417): both axes
    scale by the same factor, so modules stay square.
*/

/*!
    Makes a barcode that draws with \a generator.

    The generator classes are internal to the library; applications use
    create(). This constructor exists so that create() and the library's own
    tests can hand a generator over.
*/
Barcode::Barcode(std::unique_ptr<AbstractBarcodePrivate> &&generator)
    : d(std::move(generator))
{
}

/*!
    Moves the generator, data, colours and cached symbol of \a other into a new
    barcode. \a other is left without a symbology: its queries answer like a
    barcode without a symbol and its setters do nothing.
*/
Barcode::Barcode(Barcode &&other) noexcept = default;

/*!
    Moves \a other into this barcode, dropping what this one held, and returns
    a reference to it. \a other is left as after the move constructor.
*/
Barcode &Barcode::operator=(Barcode &&other) noexcept
{
    if (this != &other)
        d = std::move(other.d);
    return *this;
}

/*!
    Destroys the barcode and its cached symbol.
*/
Barcode::~Barcode() = default;

// A moved-from Barcode holds no generator. Its queries answer like a barcode
// without a symbol (format() reports QRCode) and its setters do nothing.

/*!
    Returns the symbology this barcode draws, the type given to create().
    A barcode that was moved from reports QRCode.
*/
BarcodeType Barcode::format() const
{
    return d ? d->format : BarcodeType::QRCode;
}

/*!
    Returns whether the symbology is linear or two-dimensional, or
    NoDimensions for a barcode that was moved from.
*/
Barcode::Dimensions Barcode::dimensions() const
{
    return d ? d->dimensions : NoDimensions;
}

/*!
    Returns the text last given to setData(const QString &), or an empty
    string when the data were given as bytes or not at all.

    \sa byteArrayData()
*/
QString Barcode::data() const
{
    if (!d || d->data.typeId() != QMetaType::QString)
        return QString();
    return d->data.toString();
}

/*!
    Returns the bytes last given to setData(const QByteArray &), or an empty
    array when the data were given as text or not at all.

    \sa data()
*/
QByteArray Barcode::byteArrayData() const
{
    if (!d || d->data.typeId() != QMetaType::QByteArray)
        return QByteArray();
    return d->data.toByteArray();
}

/*!
    Sets the text to encode to \a data and drops the cached symbol.

    Each symbology reads text its own way: QR Code and Data Matrix encode it as
    UTF-8 with surrounding white space trimmed, PDF417 as Latin-1 or, beyond
    that, UTF-8 behind an ECI; the linear symbologies and Aztec take it as
    Latin-1 and leave out characters they cannot carry.
*/
void Barcode::setData(const QString &data)
{
    if (!d)
        return;
    d->data = QVariant(data);
    d->moduleImage = QImage();
}

/*!
    Sets the bytes to encode to \a data and drops the cached symbol.

    The bytes go into the symbol as they are, where the symbology can carry
    them (QR Code, Aztec, PDF417 and Code 128 take any byte; Data Matrix reads
    them as UTF-8 text).
*/
void Barcode::setData(const QByteArray &data)
{
    if (!d)
        return;
    d->data = QVariant(data);
    d->moduleImage = QImage();
}

/*!
    Returns the colour of the dark modules (the bars); black by default.
*/
QColor Barcode::foregroundColor() const
{
    return d ? d->foreground : QColor();
}

/*!
    Sets the colour of the dark modules to \a color and, when it differs from
    the current one, drops the cached symbol.

    Most generators keep the colour's alpha; the linear Code 128 and the
    symbols drawn by the ZXing writer (PDF417, EAN-13) paint bars opaque.
*/
void Barcode::setForegroundColor(const QColor &color)
{
    if (!d || d->foreground == color)
        return;
    d->foreground = color;
    d->moduleImage = QImage();
}

/*!
    Returns the colour of the light modules and the quiet zone; white by
    default.
*/
QColor Barcode::backgroundColor() const
{
    return d ? d->background : QColor();
}

/*!
    Sets the colour of the light modules and the quiet zone to \a color and,
    when it differs from the current one, drops the cached symbol.

    A scanner needs a strong contrast between the two colours, dark on light
    for most readers.
*/
void Barcode::setBackgroundColor(const QColor &color)
{
    if (!d || d->background == color)
        return;
    d->background = color;
    d->moduleImage = QImage();
}

/*!
    \enum Barcode::DataMode
    \brief How the data is read.
*/

/*!
    \var Zebrant::Barcode::PlainData
    The data is encoded as given.
*/

/*!
    \var Zebrant::Barcode::Gs1Data
    The data is a GS1 element string: application identifiers in parentheses
    followed by their values, as in <tt>(01)09501101530003(17)261231(10)AB-123</tt>,
    or the raw form a scanner reports, a symbology identifier such as <tt>]C1</tt>
    followed by the identifiers and values with a group separator (0x1D)
    after each variable-length value. The identifiers' lengths, digit rules,
    dates and check digits are checked; the symbol begins with FNC1 and
    separates the variable-length values with FNC1. Code 128 (as GS1-128) and
    Data Matrix carry GS1 data; other symbologies give no symbol in this mode
    (QR Code among them: libqrencode cannot write its FNC1 mode indicator).
*/

/*!
    \enum Barcode::ErrorCorrection
    \brief The lowest QR Code error correction level a symbol may use.
*/

/*!
    \var Zebrant::Barcode::AutomaticErrorCorrection
    Levels Q, M and L are tried in that order (raw bytes: L only); the first
    that holds the data wins.
*/

/*!
    \var Zebrant::Barcode::ErrorCorrectionL
    Q, M, then L: about 7 % of the symbol restorable at least.
*/

/*!
    \var Zebrant::Barcode::ErrorCorrectionM
    Q, then M: about 15 % restorable at least.
*/

/*!
    \var Zebrant::Barcode::ErrorCorrectionQ
    Q only: about 25 % restorable.
*/

/*!
    \var Zebrant::Barcode::ErrorCorrectionH
    H only: about 30 % restorable.
*/

/*!
    Returns how the data is read; PlainData unless set otherwise.
*/
Barcode::DataMode Barcode::dataMode() const
{
    return d ? d->options.dataMode : PlainData;
}

/*!
    Sets how the data is read to \a mode.
*/
void Barcode::setDataMode(DataMode mode)
{
    if (!d || d->options.dataMode == mode)
        return;
    d->options.dataMode = mode;
    d->invalidate();
}

/*!
    Returns whether symbols of \a type can carry data read in \a mode.
*/
bool Barcode::supportsDataMode(BarcodeType type, DataMode mode)
{
    const std::unique_ptr<AbstractBarcodePrivate> generator = makeGenerator(type);
    return generator && generator->supportsDataMode(mode);
}

/*!
    Returns the lowest QR Code error correction level the symbol may use.
*/
Barcode::ErrorCorrection Barcode::minimumErrorCorrection() const
{
    return d ? d->options.minimumErrorCorrection : AutomaticErrorCorrection;
}

/*!
    Sets the lowest QR Code error correction level to \a level. Higher levels
    are still tried first, down to this one; the data gives no symbol when it
    fits none of them. Other symbologies pass over it.
*/
void Barcode::setMinimumErrorCorrection(ErrorCorrection level)
{
    if (!d || d->options.minimumErrorCorrection == level)
        return;
    d->options.minimumErrorCorrection = level;
    d->invalidate();
}

/*!
    Returns the share of an Aztec symbol kept for error correction, in
    percent; 0 means the default of 23 %.
*/
int Barcode::errorCorrectionPercent() const
{
    return d ? d->options.errorCorrectionPercent : 0;
}

/*!
    Sets the share of an Aztec symbol kept for error correction to \a percent,
    from 5 to 90; 0 restores the default of 23 %. A value outside that range
    gives no symbol. Other symbologies pass over it.
*/
void Barcode::setErrorCorrectionPercent(int percent)
{
    if (!d || d->options.errorCorrectionPercent == percent)
        return;
    d->options.errorCorrectionPercent = percent;
    d->invalidate();
}

/*!
    Returns the QR Code version (1 to 40) the symbol must have; 0 means the
    smallest that holds the data.
*/
int Barcode::symbolVersion() const
{
    return d ? d->options.symbolVersion : 0;
}

/*!
    Sets the QR Code version to \a version, from 1 to 40, or 0 for the
    smallest that holds the data. Data that does not fit the version gives no
    symbol. Other symbologies pass over it.
*/
void Barcode::setSymbolVersion(int version)
{
    if (!d || d->options.symbolVersion == version)
        return;
    d->options.symbolVersion = version;
    d->invalidate();
}

/*!
    Returns the Data Matrix size the symbol must have, in modules (width is
    the number of columns); an empty size means the smallest square symbol
    that holds the data.
*/
QSize Barcode::symbolSize() const
{
    return d ? d->options.symbolSize : QSize();
}

/*!
    Sets the Data Matrix size to \a modules columns by rows, one of the sizes
    of ISO/IEC 16022 such as 24 × 24 or 18 × 8, without the quiet zone. Any
    other size, or data that does not fit, gives no symbol. Other
    symbologies pass over it.
*/
void Barcode::setSymbolSize(const QSize &modules)
{
    if (!d || d->options.symbolSize == modules)
        return;
    d->options.symbolSize = modules;
    d->invalidate();
}

/*!
    Returns whether an ITF symbol is drawn as ITF-14 with bearer bars.
*/
bool Barcode::bearerBars() const
{
    return d && d->options.bearerBars;
}

/*!
    Sets whether an ITF symbol is drawn as ITF-14 to \a enabled: the data is
    a GTIN-14 (13 digits gain their check digit, a 14th is checked) and
    bearer bars run above and below the bars across the quiet zones. Other
    symbologies pass over it.
*/
void Barcode::setBearerBars(bool enabled)
{
    if (!d || d->options.bearerBars == enabled)
        return;
    d->options.bearerBars = enabled;
    d->invalidate();
}

/*!
    \enum Barcode::QuietZones
    \brief How much light space an EAN-13, UPC-A, UPC-E or EAN-8 symbol keeps
    beside its bars.

    The quiet zone is part of the image either way; this chooses its width.
    Other symbologies pass over the setting.
*/

/*!
    \var Zebrant::Barcode::CompactQuietZones
    The ZXing writer's margin, 9 modules in all: 4 before the bars and 5
    after them. An EAN-13 symbol is then 104 modules wide, a UPC-A 104, an
    EAN-8 76 and a UPC-E 60. Camera readers and most laser scanners read it;
    the default.
*/

/*!
    \var Zebrant::Barcode::StandardQuietZones
    The quiet zones the GS1 standard asks for, wide enough for the
    digits printed beside the bars: EAN-13 11 modules before and 7 after
    (113 modules in all), UPC-A 9 and 9 (113), UPC-E 9 and 7 (67), EAN-8 7
    and 7 (81). Use it for printed labels.
*/

/*!
    Returns the quiet zones of EAN and UPC symbols; CompactQuietZones unless
    set otherwise.
*/
Barcode::QuietZones Barcode::quietZones() const
{
    return d ? d->options.quietZones : CompactQuietZones;
}

/*!
    Sets the quiet zones of EAN-13, UPC-A, UPC-E and EAN-8 symbols to
    \a zones. The module image, minimumSize() and preferredSize() change with
    them. Other symbologies pass over it.
*/
void Barcode::setQuietZones(QuietZones zones)
{
    if (!d || d->options.quietZones == zones)
        return;
    d->options.quietZones = zones;
    d->invalidate();
}

/*!
    Returns the text printed beneath the symbol: the characters the symbol
    holds, with the check digit a generator computed for EAN and UPC codes,
    and GS1 data with its application identifiers in parentheses. Empty when
    the data gives no symbol.
*/
QString Barcode::humanReadableText() const
{
    return d ? d->humanReadableText() : QString();
}

/*!
    Returns the symbol drawn as large as fits in \a size, in pixels.

    Every module becomes a block of whole pixels: a two-dimensional symbol is
    scaled by the same factor on both axes, the largest that fits; a linear
    symbol is scaled on each axis by the largest factor that fits, so its bars
    stretch to the height asked for. The image is therefore at most \a size and
    often smaller; centre it where it is drawn. The quiet zone is part of it.

    Returns a null image, and sets errorString(), when there are no data, when
    the symbology cannot carry the data, when \a size is smaller than
    minimumSize() or not a number, or when the image would have more than
    8192 × 8192 pixels. A successful call clears errorString().
*/
// A size that is not a number, or one that would make the result larger than
// maximumImagePixels (a huge or infinite size), gives a null image: nothing
// is allocated for it.
QImage Barcode::toImage(const QSizeF &size)
{
    if (!d)
        return QImage();
    d->recompute();
    if (d->moduleImage.isNull())
        return QImage();
    if (d->sizeTooSmall(size)) {
        d->m_errorString = sizeTooSmallReason(size, d->moduleImage.size(), d->symbologyName());
        return QImage();
    }

    const int w = d->moduleImage.width();
    const int h = d->moduleImage.height();
    int sx = scaleFactor(size.width(), w);
    int sy = scaleFactor(size.height(), h);
    if (d->dimensions == TwoDimensions)
        sx = sy = std::min(sx, sy);
    QImage image = scaleModuleImage(d->moduleImage, sx, sy);
    if (image.isNull())
        d->m_errorString = imageTooLargeReason(size, d->moduleImage.size(), sx, sy);
    else
        d->m_errorString.clear();
    return image;
}

/*!
    Returns the size of the symbol at one pixel per module, quiet zone
    included: the smallest size toImage() accepts. A linear symbol is one pixel
    high. Returns an empty size when no symbol can be made (errorString() says
    why).
*/
QSizeF Barcode::minimumSize() const
{
    if (!d)
        return QSizeF(0, 0);
    d->recompute();
    return QSizeF(d->moduleImage.size());
}

/*!
    Returns a size, in device-independent pixels, at which the symbol is easy
    to read on a screen of \a devicePixelRatio.

    Two-dimensional symbols get 4 pixels per module below a ratio of 2 and 2
    pixels per module from 2 up (PDF417 2 and 1); linear symbols twice or once
    the module width and at least 50 pixels of height, or their barHeight()
    at that module width. Returns an empty size
    when no symbol can be made.
*/
QSizeF Barcode::preferredSize(qreal devicePixelRatio) const
{
    if (!d)
        return QSizeF(0, 0);
    d->recompute();
    return d->preferredSize(devicePixelRatio);
}

/*!
    \enum Barcode::TextPlacement
    \brief Whether paint() and sizeForModuleWidth() add the human-readable
    text.
*/

/*!
    \var Zebrant::Barcode::NoText
    The symbol alone.
*/

/*!
    \var Zebrant::Barcode::TextBelow
    Linear symbols get humanReadableText() under the bars, eight modules high
    at most and narrowed to the symbol's width: EAN-13, UPC-A, EAN-8 and
    UPC-E in their digit groups with the guard bars reaching down between
    them, the others centred. Two-dimensional symbols get no text.
*/

/*!
    Returns the height of the bars of a linear symbol, in modules (multiples
    of the module width); 0, the default, lets the drawing decide.

    \sa setBarHeight(), standardBarHeight()
*/
qreal Barcode::barHeight() const
{
    return d ? d->barHeight : 0;
}

/*!
    Sets the height of the bars of a linear symbol to \a modules module
    widths; 0 (or a value that is not a positive number) returns to the
    default, in which paint() stretches the bars to the rectangle it is given
    and sizeForModuleWidth() counts 25 modules.

    The height is that of the bars: the bearer bars of an ITF-14 and the text
    below come on top of it. A bar height fixes the shape of the symbol, so
    paint() then fits it into its rectangle like a two-dimensional one. It
    does not change the symbol, toImage() or minimumSize(); two-dimensional
    symbologies pass over it.

    \sa standardBarHeight()
*/
void Barcode::setBarHeight(qreal modules)
{
    if (!d)
        return;
    d->barHeight = modules > 0 && std::isfinite(modules) ? modules : 0;
}

/*!
    Returns the bar height, in modules, that the GS1 standard gives this
    symbology when its modules are \a moduleMillimetres wide; 0
    when it gives none (Code 39, Code 93, Codabar, plain ITF and Code 128
    without GS1 data, and every two-dimensional symbology) or when \a
    moduleMillimetres is not a positive number.

    EAN-13, UPC-A and UPC-E get 22.85 mm at 0.33 mm modules (69.24 modules
    at any module width), EAN-8 18.23 mm (55.24 modules), an ITF-14 (ITF with
    bearer bars) 32 mm and GS1-128 (Code 128 with GS1 data) 31.75 mm whatever
    the module width:

    \code
    barcode->setBarHeight(barcode->standardBarHeight(0.5));  // GS1-128 at 0.5 mm: 63.5 modules
    \endcode
*/
qreal Barcode::standardBarHeight(qreal moduleMillimetres) const
{
    if (!d || !(moduleMillimetres > 0) || !std::isfinite(moduleMillimetres))
        return 0;
    switch (d->format) {
    case BarcodeType::EAN13:
    case BarcodeType::UPCA:
    case BarcodeType::UPCE:
        return ean13BarMillimetres / retailTargetModule;
    case BarcodeType::EAN8:
        return ean8BarMillimetres / retailTargetModule;
    case BarcodeType::ITF:
        return d->options.bearerBars ? itf14BarMillimetres / moduleMillimetres : 0;
    case BarcodeType::Code128:
        return d->options.dataMode == Gs1Data ? gs1128BarMillimetres / moduleMillimetres : 0;
    default:
        return 0;
    }
}

/*!
    Returns the size paint() draws the symbol at when its modules are \a
    moduleWidth wide, in the same unit, with the human-readable text when \a
    text is TextBelow; an empty size when no symbol can be made or \a
    moduleWidth is not a positive number.

    A two-dimensional symbol is its modules' width and height; a linear one
    is as high as its bar height (25 modules when barHeight() is 0), its
    bearer bars and its text, and as wide as its modules and any digit
    printed beside the bars beyond the quiet zone (EAN-13, UPC-A and UPC-E
    with CompactQuietZones). Painting into a rectangle of exactly this size
    gives modules of exactly \a moduleWidth:

    \code
    const QSizeF size = barcode->sizeForModuleWidth(0.33, Zebrant::Barcode::TextBelow);  // millimetres
    barcode->paint(&painter, QRectF(QPointF(10, 10), size), Zebrant::Barcode::TextBelow);
    \endcode
*/
QSizeF Barcode::sizeForModuleWidth(qreal moduleWidth, TextPlacement text) const
{
    if (!d || !(moduleWidth > 0) || !std::isfinite(moduleWidth))
        return QSizeF();
    d->recompute();
    if (d->moduleImage.isNull())
        return QSizeF();
    return geometryAt(*d, moduleWidth, text == TextBelow).drawnSize();
}

/*!
    Draws the symbol with \a painter into \a rect, in vector form: every
    module a rectangle of exactly the same size, in the painter's units, so
    that a PDF, an SVG (QSvgGenerator) or a printer gets the modules at the
    size asked for rather than rounded to pixels. \a rect is filled with the
    background colour first; the quiet zone is part of the symbol. With \a
    text TextBelow a linear symbol gets its human-readable text below the
    bars (this needs a QGuiApplication, as every use of fonts does).

    A two-dimensional symbol, and a linear one with a barHeight(), keeps its
    shape: it is drawn as large as fits and centred. A linear symbol without
    a bar height spans the width of \a rect, and its bars take the height
    that the text leaves. The text stays inside \a rect: a digit printed
    beside the bars takes its share of the width.

    \code
    QPrinter printer;
    printer.setPageSize(QPageSize(QSizeF(60, 30), QPageSize::Millimeter));
    QPainter painter(&printer);
    barcode->paint(&painter, painter.viewport());  // the printable area, in printer pixels
    \endcode

    QPageSize, and so QPdfWriter and QPrinter, rounds a page to whole points:
    a 40 x 30 mm page comes out 39.87 x 29.99 mm. LabelDocument::pdf() writes
    a page of exactly the size asked for, with the painter in millimetres.
    A printer draws whole dots: DotGrid::nearestModuleWidth() gives the module
    nearest a wish that is a whole number of them, and DotGrid::snapped() a
    place on a dot's edge to start the rectangle at, so that every bar is
    drawn as many dots wide as the next.

    Returns false, and draws nothing, when no symbol can be made (errorString()
    says why), when \a painter is null or not active, when \a rect is empty
    or not finite, or when the text would leave no room for the bars. The
    painter's state is as it was when the call returns.

    \sa sizeForModuleWidth(), setBarHeight(), LabelDocument, DotGrid
*/
bool Barcode::paint(QPainter *painter, const QRectF &rect, TextPlacement text) const
{
    if (!d || !painter || !painter->isActive() || !isUsableRect(rect))
        return false;
    d->recompute();
    if (d->moduleImage.isNull())
        return false;
    const std::optional<SymbolGeometry> geometry = geometryIn(*d, rect, text == TextBelow);
    if (!geometry)
        return false;
    paintSymbol(*painter, *d, rect, *geometry);
    return true;
}

/*!
    \struct Zebrant::Barcode::HumanReadableLayout barcode.h <Zebrant/barcode.h>
    \brief Where the digits of an EAN or UPC symbol stand, for drawing its
    text yourself: in modules of the module image (the image at
    minimumSize(), quiet zone included), counted from its left edge.

    paint() with TextBelow draws the text in this layout; a raster drawing
    that sets its own font sizes can place the digits the same way. For
    every other symbology the layout is empty.

    Kept as it is for programs built against earlier releases: a struct
    returned by value cannot grow. TextLayout, from textLayout(), holds the
    same and can.
*/

/*!
    \struct Zebrant::Barcode::HumanReadableLayout::Group barcode.h <Zebrant/barcode.h>
    \brief Digits printed together, under the bars or beside them.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::Group::text
    \brief The digits of the group.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::Group::centre
    \brief The horizontal centre of the group, in modules.
*/

/*!
    \struct Zebrant::Barcode::HumanReadableLayout::Bars barcode.h <Zebrant/barcode.h>
    \brief Adjacent dark modules of the bars' last row.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::Bars::start
    \brief The first module.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::Bars::modules
    \brief How many modules the bar is wide.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::groups
    \brief The digit groups from left to right: EAN-13 1, 6 and 6 digits,
    UPC-A 1, 5, 5 and 1, UPC-E 1, 6 and 1, EAN-8 4 and 4. A single digit
    stands in the quiet zone beside the bars.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::longBars
    \brief The bars that reach down between the groups, from left to right:
    those of the guard patterns, and for UPC-A those of the first and the
    last digit too.
*/

/*!
    \var Zebrant::Barcode::HumanReadableLayout::groupModules
    \brief The modules the longest group stands over: the text should be no
    wider, half a module clear at either end.
*/

/*!
    Returns the layout of the human-readable text of an EAN-13, UPC-A, UPC-E
    or EAN-8 symbol: its digit groups and the bars that reach down between
    them. The layout is empty for the other symbologies and when the data
    gives no symbol.

    \code
    const Zebrant::Barcode::HumanReadableLayout layout = barcode->humanReadableLayout();
    for (const Zebrant::Barcode::HumanReadableLayout::Group &group : layout.groups)
        painter.drawText(QRectF((group.centre - 10) * module, top, 20 * module, height), Qt::AlignHCenter, group.text);
    \endcode

    \sa humanReadableText(), paint()
*/
Barcode::HumanReadableLayout Barcode::humanReadableLayout() const
{
    if (!d)
        return HumanReadableLayout();
    d->recompute();
    if (d->moduleImage.isNull())
        return HumanReadableLayout();
    return humanReadableLayoutOf(*d);
}

class TextLayoutPrivate : public QSharedData
{
public:
    Barcode::HumanReadableLayout layout;
};

} // namespace Zebrant

QT_DEFINE_QESDP_SPECIALIZATION_DTOR(Zebrant::TextLayoutPrivate)

namespace Zebrant {

/*!
    \class Zebrant::Barcode::TextLayout barcode.h <Zebrant/barcode.h>
    \brief Where the digits of an EAN or UPC symbol stand, for drawing its
    text yourself: in modules of the module image (the image at
    minimumSize(), quiet zone included), counted from its left edge.

    The same as HumanReadableLayout, as an implicitly shared value class that
    can learn more in later releases without breaking programs built against
    this one; new code should use it and Barcode::textLayout(). For every
    symbology but EAN-13, UPC-A, UPC-E and EAN-8 the layout is empty.

    \code
    const Zebrant::Barcode::TextLayout layout = barcode->textLayout();
    for (const Zebrant::Barcode::HumanReadableLayout::Group &group : layout.groups())
        painter.drawText(QRectF((group.centre - 10) * module, top, 20 * module, height), Qt::AlignHCenter, group.text);
    \endcode
*/

/*!
    Makes an empty layout.
*/
Barcode::TextLayout::TextLayout()
    : d(new TextLayoutPrivate)
{
}

/*!
    Makes a copy of \a other that shares its record.
*/
Barcode::TextLayout::TextLayout(const TextLayout &other) = default;

/*!
    \fn Zebrant::Barcode::TextLayout::TextLayout(TextLayout &&other)
    Makes a layout that takes over the record of \a other, which may then
    only be assigned to or destroyed.
*/

/*!
    Releases this copy's share of the record.
*/
Barcode::TextLayout::~TextLayout() = default;

/*!
    Makes this layout share the record of \a other and returns a reference to it.
*/
Barcode::TextLayout &Barcode::TextLayout::operator=(const TextLayout &other) = default;

/*!
    \fn Zebrant::Barcode::TextLayout &Zebrant::Barcode::TextLayout::operator=(TextLayout &&other)
    Makes this layout take over the record of \a other, which may then only
    be assigned to or destroyed, and returns a reference to it.
*/

/*!
    \fn void Zebrant::Barcode::TextLayout::swap(TextLayout &other)
    Swaps this layout with \a other. This is very fast and never fails.
*/

/*!
    Returns whether the layout has no digit groups: the symbology prints no
    text in groups, or the data gives no symbol.
*/
bool Barcode::TextLayout::isEmpty() const
{
    return d->layout.groups.isEmpty();
}

/*!
    Returns the digit groups from left to right, as
    HumanReadableLayout::groups.
*/
QList<Barcode::HumanReadableLayout::Group> Barcode::TextLayout::groups() const
{
    return d->layout.groups;
}

/*!
    Returns the bars that reach down between the groups, as
    HumanReadableLayout::longBars.
*/
QList<Barcode::HumanReadableLayout::Bars> Barcode::TextLayout::longBars() const
{
    return d->layout.longBars;
}

/*!
    Returns the modules the longest group stands over, as
    HumanReadableLayout::groupModules.
*/
qreal Barcode::TextLayout::groupModules() const
{
    return d->layout.groupModules;
}

/*!
    Returns the layout of the human-readable text of an EAN-13, UPC-A, UPC-E
    or EAN-8 symbol; empty for the other symbologies and when the data gives
    no symbol.

    \sa humanReadableText(), paint()
*/
Barcode::TextLayout Barcode::textLayout() const
{
    TextLayout layout;
    layout.d->layout = humanReadableLayout();
    return layout;
}

/*!
    Returns why no symbol can be made of the current data, or why the last
    toImage() call gave a null image; an empty string when the symbol can be
    made and the last toImage() succeeded.

    The text names the symbology, what in the data it cannot carry and the
    limit passed, for example "EAN-13 takes 12 or 13 digits, got 11",
    "EAN-13 check digit 2 is wrong, expected 1" or "2954 bytes do not fit the
    largest QR Code symbol at level L (2953 bytes at most)". It is meant for
    people, in English, and may change between versions; do not parse it.

    Like minimumSize(), it encodes the data when nothing is cached yet.
*/
QString Barcode::errorString() const
{
    if (!d)
        return QStringLiteral("the barcode was moved from and holds no symbology");
    d->recompute();
    return d->m_errorString;
}

} // namespace Zebrant
