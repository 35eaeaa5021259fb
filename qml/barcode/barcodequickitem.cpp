#include "barcodequickitem.h"

#include <Zebrant/labeldocument.h>

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>

namespace Zebrant {

Q_LOGGING_CATEGORY(lcZebrantQuick, "tov.zebrant.quick", QtInfoMsg)

namespace {

constexpr qreal millimetresPerInch = 25.4;
// Pictures of a symbol sized in millimetres, saved without a resolution.
constexpr qreal defaultPictureDotsPerInch = 300;
// The largest picture saved: 16384 x 16384, 1 GB in 32-bit colour.
constexpr qint64 largestPicturePixels = qint64(16384) * 16384;

// A path, or a file: URL; empty for a URL of another scheme. A scheme of
// one letter is a Windows drive.
QString localPath(const QString &file)
{
    const QUrl url(file);
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.scheme().size() > 1 ? QString() : file;
}

bool isUsableLength(qreal millimetres)
{
    return millimetres > 0 && std::isfinite(millimetres);
}

// Without a primary screen (a headless application before any screen is
// attached) the symbol is sized as for an ordinary display.
qreal primaryScreenPixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

/*!
    \class Zebrant::BarcodeQuickItem
    \brief The \c Barcode element of the QML module velmar.zebrant: a barcode
    symbol drawn from its content.

    \code
    import velmar.zebrant

    Barcode {
        barcodeType: Barcode.QRCode
        content: "https://example.org"
        width: implicitWidth
        height: implicitHeight
    }
    \endcode

    The element draws its symbol through Zebrant::Barcode once the component is
    complete and again whenever content, barcodeType or a colour changes. Its
    implicit size is the library's preferred size at the primary screen's
    device pixel ratio; given another size, it draws the symbol as large as
    fits at whole pixels per module, centred, and never smaller than
    minimumWidth × minimumHeight.

    When nothing can be drawn (no type, no content, content the symbology
    cannot carry) the element stays blank and errorString says why.

    Like every Qt Quick item it lives in the GUI thread.

    Example: \ref examples-qml-barcode "a Barcode bound to a text field".
*/

/*!
    \class Zebrant::BarcodeQuickItemBase
    \brief What the \c Barcode element inherits: Qt Quick's painted item, and
    in QML the symbologies of Zebrant::BarcodeType as \c Barcode.QRCode,
    \c Barcode.EAN13 and so on.

    The element itself brings the enumerations of Zebrant::Barcode, as
    \c Barcode.Gs1Data, \c Barcode.ErrorCorrectionH,
    \c Barcode.StandardQuietZones, \c Barcode.TextBelow and
    \c Barcode.TwoDimensions: QML code writes the library's own enumerators
    on the element, with the library's values.
*/

/*!
    \property Zebrant::BarcodeQuickItem::content
    \brief What the symbol encodes: a string, or bytes (an \c ArrayBuffer).

    Any other value, and an empty string, draws nothing. Setting the same value
    again changes nothing.
*/

/*!
    \property Zebrant::BarcodeQuickItem::barcodeType
    \brief The symbology, a BarcodeType value; \c undefined (the default) draws
    nothing.

    A number that names no symbology is kept as given but draws nothing, and
    errorString says so.
*/

/*!
    \property Zebrant::BarcodeQuickItem::foregroundColor
    \brief The colour of the bars and dark modules; black by default.
*/

/*!
    \property Zebrant::BarcodeQuickItem::backgroundColor
    \brief The colour of the spaces, light modules and quiet zone; white by
    default.
*/

/*!
    \property Zebrant::BarcodeQuickItem::dataMode
    \brief How the content is read: \c Barcode.PlainData (the default) or \c Barcode.Gs1Data,
    a GS1 element string such as <tt>(01)09501101530003(10)AB-123</tt>, for Code 128
    and Data Matrix; other symbologies draw nothing in GS1 mode.
*/

/*!
    \property Zebrant::BarcodeQuickItem::minimumErrorCorrection
    \brief The lowest QR Code error correction level the symbol may use;
    \c Barcode.AutomaticErrorCorrection (the default) tries Q, M and L. Other
    symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::errorCorrectionPercent
    \brief The share of an Aztec symbol kept for error correction, 5 to 90 percent;
    0 (the default) means 23 %. Other symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::symbolVersion
    \brief The QR Code version, 1 to 40; 0 (the default) means the smallest that
    holds the content. Other symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::symbolSize
    \brief The Data Matrix size in modules, columns by rows, such as
    <tt>Qt.size(24, 24)</tt>; an empty size (the default) means the smallest square
    symbol. Other symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::bearerBars
    \brief Whether an ITF symbol is drawn as ITF-14, a GTIN-14 between bearer
    bars; false by default. Other symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::quietZones
    \brief The quiet zones of EAN-13, UPC-A, UPC-E and EAN-8 symbols:
    \c Barcode.CompactQuietZones (the default, an EAN-13 104 modules wide) or
    \c Barcode.StandardQuietZones (the GS1 ones, 113 modules). Other
    symbologies pass over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::textPlacement
    \brief Whether a linear symbol shows its human-readable text below the
    bars: \c Barcode.NoText (the default) or \c Barcode.TextBelow.

    With \c Barcode.TextBelow the text takes a band under the bars, as high
    as the library makes it for the module width drawn (at most 8 modules plus
    a module of space); the implicit height grows by that band, and the bars
    take what the item's height leaves. EAN-13, UPC-A, UPC-E and EAN-8 get
    their digit groups, with the guard bars reaching down between them; their
    leading digit sits in the quiet zone before the bars, so give them
    \c Barcode.StandardQuietZones for room. Two-dimensional symbologies pass
    over it.
*/

/*!
    \property Zebrant::BarcodeQuickItem::dimensions
    \brief Whether the drawn symbol is linear or two-dimensional, NoDimensions
    when nothing is drawn. Read-only.
*/

/*!
    \property Zebrant::BarcodeQuickItem::minimumWidth
    \brief The symbol's width at one pixel per module, quiet zone included; 0
    when nothing is drawn. Read-only; announced with implicitWidthChanged().
*/

/*!
    \property Zebrant::BarcodeQuickItem::minimumHeight
    \brief The symbol's height at one pixel per module (1 for a linear
    symbol); 0 when nothing is drawn. Read-only; announced with
    implicitHeightChanged().
*/

/*!
    \property Zebrant::BarcodeQuickItem::humanReadableText
    \brief The text to print beneath the symbol, as
    Zebrant::Barcode::humanReadableText() gives it: the characters the symbol
    holds, with a computed EAN or UPC check digit; empty while nothing is
    drawn. Read-only; humanReadableTextChanged() announces a change.
*/

/*!
    \property Zebrant::BarcodeQuickItem::errorString
    \brief Why nothing is drawn, in English for people; empty while a symbol
    is drawn. Read-only.

    For content the symbology cannot carry it is Zebrant::Barcode::errorString(),
    for example "EAN-13 check digit 2 is wrong, expected 1". Without a type it
    is "no barcodeType is set", without content "there is no content to
    encode". errorStringChanged() announces a change.
*/

/*!
    Makes an empty Barcode element, a child of \a parent: no type, no content.
*/
BarcodeQuickItem::BarcodeQuickItem(QQuickItem *parent)
    : BarcodeQuickItemBase(parent)
{
}

/*!
    Destroys the element and its symbol.
*/
BarcodeQuickItem::~BarcodeQuickItem() = default;

/*!
    Returns the content as QML set it.
*/
QVariant BarcodeQuickItem::content() const
{
    return m_content;
}

/*!
    Sets the content to \a content, emits contentChanged() and redraws, unless
    it is the content already set.
*/
void BarcodeQuickItem::setContent(const QVariant &content)
{
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
    updateBarcode();
}

/*!
    Returns the type as a number, or \c undefined when none is set.
*/
QJSValue BarcodeQuickItem::barcodeType() const
{
    if (!m_barcodeType)
        return QJSValue(QJSValue::UndefinedValue);
    return QJSValue(int(*m_barcodeType));
}

/*!
    Sets the symbology to \a type, a number, or clears it for any other value;
    emits barcodeTypeChanged() and redraws when that changes the type.
*/
void BarcodeQuickItem::setBarcodeType(const QJSValue &type)
{
    if (type.isNumber()) {
        // The number is kept even when no symbology has it, so that the
        // property reads back what QML gave.
        const auto number = static_cast<Zebrant::BarcodeType>(type.toInt());
        if (m_barcodeType == number)
            return;
        m_barcodeType = number;
    } else {
        if (!m_barcodeType)
            return;
        m_barcodeType.reset();
    }
    Q_EMIT barcodeTypeChanged();
    m_barcode.reset();
    updateBarcode();
}

/*!
    Returns the colour of the bars.
*/
QColor BarcodeQuickItem::foregroundColor() const
{
    return m_foregroundColor;
}

/*!
    Sets the colour of the bars to \a color, emits foregroundColorChanged()
    and redraws, unless it is the colour already set.
*/
void BarcodeQuickItem::setForegroundColor(const QColor &color)
{
    if (color == m_foregroundColor)
        return;
    m_foregroundColor = color;
    Q_EMIT foregroundColorChanged();
    updateBarcode();
}

/*!
    Returns the colour of the spaces.
*/
QColor BarcodeQuickItem::backgroundColor() const
{
    return m_backgroundColor;
}

/*!
    Sets the colour of the spaces to \a color, emits backgroundColorChanged()
    and redraws, unless it is the colour already set.
*/
void BarcodeQuickItem::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    Q_EMIT backgroundColorChanged();
    updateBarcode();
}

/*!
    Returns how the content is read.
*/
Barcode::DataMode BarcodeQuickItem::dataMode() const
{
    return m_dataMode;
}

/*!
    Sets how the content is read to \a mode, emits dataModeChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setDataMode(Barcode::DataMode mode)
{
    if (mode == m_dataMode)
        return;
    m_dataMode = mode;
    Q_EMIT dataModeChanged();
    updateBarcode();
}

/*!
    Returns the lowest QR Code error correction level.
*/
Barcode::ErrorCorrection BarcodeQuickItem::minimumErrorCorrection() const
{
    return m_minimumErrorCorrection;
}

/*!
    Sets the lowest QR Code error correction level to \a level, emits minimumErrorCorrectionChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setMinimumErrorCorrection(Barcode::ErrorCorrection level)
{
    if (level == m_minimumErrorCorrection)
        return;
    m_minimumErrorCorrection = level;
    Q_EMIT minimumErrorCorrectionChanged();
    updateBarcode();
}

/*!
    Returns the Aztec error correction share.
*/
int BarcodeQuickItem::errorCorrectionPercent() const
{
    return m_errorCorrectionPercent;
}

/*!
    Sets the Aztec error correction share to \a percent, emits errorCorrectionPercentChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setErrorCorrectionPercent(int percent)
{
    if (percent == m_errorCorrectionPercent)
        return;
    m_errorCorrectionPercent = percent;
    Q_EMIT errorCorrectionPercentChanged();
    updateBarcode();
}

/*!
    Returns the QR Code version.
*/
int BarcodeQuickItem::symbolVersion() const
{
    return m_symbolVersion;
}

/*!
    Sets the QR Code version to \a version, emits symbolVersionChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setSymbolVersion(int version)
{
    if (version == m_symbolVersion)
        return;
    m_symbolVersion = version;
    Q_EMIT symbolVersionChanged();
    updateBarcode();
}

/*!
    Returns the Data Matrix size.
*/
QSize BarcodeQuickItem::symbolSize() const
{
    return m_symbolSize;
}

/*!
    Sets the Data Matrix size to \a modules, emits symbolSizeChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setSymbolSize(const QSize &modules)
{
    if (modules == m_symbolSize)
        return;
    m_symbolSize = modules;
    Q_EMIT symbolSizeChanged();
    updateBarcode();
}

/*!
    Returns whether ITF is drawn as ITF-14.
*/
bool BarcodeQuickItem::bearerBars() const
{
    return m_bearerBars;
}

/*!
    Sets whether ITF is drawn as ITF-14 to \a enabled, emits bearerBarsChanged() and redraws, unless it is the
    value already set.
*/
void BarcodeQuickItem::setBearerBars(bool enabled)
{
    if (enabled == m_bearerBars)
        return;
    m_bearerBars = enabled;
    Q_EMIT bearerBarsChanged();
    updateBarcode();
}

/*!
    Returns the quiet zones of EAN and UPC symbols.
*/
Barcode::QuietZones BarcodeQuickItem::quietZones() const
{
    return m_quietZones;
}

/*!
    Sets the quiet zones of EAN and UPC symbols to \a zones, emits quietZonesChanged() and redraws, unless it
    is the value already set.
*/
void BarcodeQuickItem::setQuietZones(Barcode::QuietZones zones)
{
    if (zones == m_quietZones)
        return;
    m_quietZones = zones;
    Q_EMIT quietZonesChanged();
    updateBarcode();
}

/*!
    Returns whether linear symbols show their human-readable text.
*/
Barcode::TextPlacement BarcodeQuickItem::textPlacement() const
{
    return m_textPlacement;
}

/*!
    Sets whether linear symbols show their human-readable text to \a placement, emits
    textPlacementChanged() and redraws, unless it is the value already set.
*/
void BarcodeQuickItem::setTextPlacement(Barcode::TextPlacement placement)
{
    if (placement == m_textPlacement)
        return;
    m_textPlacement = placement;
    Q_EMIT textPlacementChanged();
    updateBarcode();
}

/*!
    \property Zebrant::BarcodeQuickItem::moduleMillimetres
    \brief The width of a module in millimetres for print; 0, the default,
    for none.

    With a module width, saveToFile() writes PDF and SVG pages of exactly the
    symbol's size at that module width (and pictures at that size for their
    resolution), and barHeightMillimetres takes effect. The element on the
    screen keeps drawing at whole pixels per module.
*/

/*!
    Returns the width of a module in millimetres for print; 0 for none.
*/
qreal BarcodeQuickItem::moduleMillimetres() const
{
    return m_moduleMillimetres;
}

/*!
    Sets the width of a module for print to \a millimetres (0 for none; a
    width that is not a positive number counts as 0), emits
    moduleMillimetresChanged() and redraws, unless it is the value already set.
*/
void BarcodeQuickItem::setModuleMillimetres(qreal millimetres)
{
    const qreal usable = isUsableLength(millimetres) ? millimetres : 0;
    if (usable == m_moduleMillimetres)
        return;
    m_moduleMillimetres = usable;
    Q_EMIT moduleMillimetresChanged();
    updateBarcode();
}

/*!
    \property Zebrant::BarcodeQuickItem::barHeightMillimetres
    \brief The height of a linear symbol's bars in millimetres, with
    moduleMillimetres; 0, the default, for the symbology's usual height
    (Zebrant::Barcode::setBarHeight()). Two-dimensional symbols ignore it.
*/

/*!
    Returns the height of a linear symbol's bars in millimetres; 0 for the
    symbology's usual height.
*/
qreal BarcodeQuickItem::barHeightMillimetres() const
{
    return m_barHeightMillimetres;
}

/*!
    Sets the height of the bars to \a millimetres (0 for the usual height;
    a height that is not a positive number counts as 0), emits
    barHeightMillimetresChanged() and redraws, unless it is the value already set.
*/
void BarcodeQuickItem::setBarHeightMillimetres(qreal millimetres)
{
    const qreal usable = isUsableLength(millimetres) ? millimetres : 0;
    if (usable == m_barHeightMillimetres)
        return;
    m_barHeightMillimetres = usable;
    Q_EMIT barHeightMillimetresChanged();
    updateBarcode();
}

/*!
    Saves the symbol to \a file, a path or a \c file: URL, in the format its
    suffix names: \c .pdf, \c .svg, or a picture format Qt writes (\c .png,
    \c .jpg, \c .webp and others). Returns false, and leaves any file there
    was as it is, when there is no symbol, the format is unknown or the file
    cannot be written; the reason is logged in the category
    \c tov.zebrant.quick.

    With moduleMillimetres, a PDF or SVG is a page of exactly the symbol's
    size in millimetres (Zebrant::LabelDocument) and a picture is drawn at
    \a dotsPerInch (300 when 0) and records it. With \a dotsPerInch the
    module is first made the nearest whole number of dots
    (Zebrant::DotGrid), so that a printer of that resolution draws every bar
    alike. Without moduleMillimetres, a PDF or SVG page and a picture are the
    element's size in pixels, a pixel a CSS pixel (1/96 inch) on a page.

    \code
    Barcode {
        id: label
        barcodeType: Barcode.Code128
        content: "LOT-42"
        moduleMillimetres: 0.33
        barHeightMillimetres: 12
        textPlacement: Barcode.TextBelow
    }
    Button { onClicked: label.saveToFile(StandardPaths.writableLocation(StandardPaths.DocumentsLocation) + "/lot.pdf", 203) }
    \endcode
*/
bool BarcodeQuickItem::saveToFile(const QString &file, qreal dotsPerInch)
{
    const QString path = localPath(file);
    if (path.isEmpty()) {
        qCWarning(lcZebrantQuick) << "cannot save to" << file << ": not a local file";
        return false;
    }
    if (!m_barcode || m_barcode->minimumSize().isEmpty()) {
        qCWarning(lcZebrantQuick) << "cannot save to" << path << ":" << currentErrorString();
        return false;
    }
    const QByteArray contents = fileContents(QFileInfo(path).suffix().toLower(), dotsPerInch);
    if (contents.isEmpty()) {
        qCWarning(lcZebrantQuick) << "cannot save to" << path << ": no symbol in that format";
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size() || !out.commit()) {
        qCWarning(lcZebrantQuick) << "cannot save to" << path << ":" << out.errorString();
        return false;
    }
    return true;
}

/*!
    Returns whether the drawn symbol is linear or two-dimensional.
*/
Barcode::Dimensions BarcodeQuickItem::dimensions() const
{
    return m_barcode ? m_barcode->dimensions() : Barcode::NoDimensions;
}

/*!
    Returns the symbol's height at one pixel per module, or 0.
*/
qreal BarcodeQuickItem::minimumHeight() const
{
    return m_barcode ? m_barcode->minimumSize().height() : 0;
}

/*!
    Returns the symbol's width at one pixel per module, or 0.
*/
qreal BarcodeQuickItem::minimumWidth() const
{
    return m_barcode ? m_barcode->minimumSize().width() : 0;
}

/*!
    Returns why nothing is drawn, or an empty string.
*/
QString BarcodeQuickItem::errorString() const
{
    return m_errorString;
}

/*!
    Returns the text to print beneath the symbol, or an empty string.
*/
QString BarcodeQuickItem::humanReadableText() const
{
    return m_humanReadableText;
}

/*!
    Draws the symbol for the first time, once QML has set every property.
    Reimplemented from QQuickItem.
*/
void BarcodeQuickItem::componentComplete()
{
    QQuickItem::componentComplete();
    updateBarcode();
}

/*!
    \fn void Zebrant::BarcodeQuickItem::dataModeChanged()
    Emitted when dataMode changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::minimumErrorCorrectionChanged()
    Emitted when minimumErrorCorrection changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::errorCorrectionPercentChanged()
    Emitted when errorCorrectionPercent changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::symbolVersionChanged()
    Emitted when symbolVersion changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::symbolSizeChanged()
    Emitted when symbolSize changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::bearerBarsChanged()
    Emitted when bearerBars changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::quietZonesChanged()
    Emitted when quietZones changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::textPlacementChanged()
    Emitted when textPlacement changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::moduleMillimetresChanged()
    Emitted when moduleMillimetres changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::barHeightMillimetresChanged()
    Emitted when barHeightMillimetres changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::contentChanged()
    Emitted when content changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::barcodeTypeChanged()
    Emitted when barcodeType changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::foregroundColorChanged()
    Emitted when foregroundColor changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::backgroundColorChanged()
    Emitted when backgroundColor changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::dimensionsChanged()
    Emitted whenever the symbol is redrawn, and so whenever dimensions may have
    changed.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::errorStringChanged()
    Emitted when errorString changes.
*/

/*!
    \fn void Zebrant::BarcodeQuickItem::humanReadableTextChanged()
    Emitted when humanReadableText changes.
*/

/*!
    Draws the symbol centred with \a painter, scaled by whole numbers without
    smoothing, and the text below the bars when textPlacement asks for it.
    Called by Qt Quick; reimplemented from QQuickPaintedItem.
*/
void BarcodeQuickItem::paint(QPainter *painter)
{
    if (!m_barcode)
        return;
    if (drawsText() && paintWithText(painter))
        return;
    const QSizeF minimum = m_barcode->minimumSize();
    const qreal w = std::max(minimum.width(), width());
    const qreal h = std::max(minimum.height(), height());
    const QImage image = m_barcode->toImage(QSizeF(w, h));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF target((w - image.width()) / 2, (h - image.height()) / 2, image.width(), image.height());
    painter->drawImage(target, image, QRectF(image.rect()));
}

bool BarcodeQuickItem::drawsText() const
{
    return m_textPlacement == Barcode::TextBelow && m_barcode && m_barcode->dimensions() == Barcode::OneDimension
            && !m_barcode->humanReadableText().isEmpty();
}

// The height the text takes under the bars at modules of moduleWidth
// pixels, rounded up to whole pixels so that the bars keep theirs.
qreal BarcodeQuickItem::textBandHeight(qreal moduleWidth) const
{
    const QSizeF withText = m_barcode->sizeForModuleWidth(moduleWidth, Barcode::TextBelow);
    const QSizeF without = m_barcode->sizeForModuleWidth(moduleWidth, Barcode::NoText);
    return std::ceil(withText.height() - without.height());
}

// The library's drawing with the text, at whole pixels per module like the
// image path: the bars span a whole multiple of the symbol's width, centred,
// and take the height the text leaves. False when there is no room for the
// bars beside the text; the bars alone are drawn then.
bool BarcodeQuickItem::paintWithText(QPainter *painter)
{
    const QSizeF minimum = m_barcode->minimumSize();
    if (minimum.isEmpty())
        return false;
    const qreal pixelsPerModule = std::max<qreal>(1, std::floor(width() / minimum.width()));
    const qreal symbolWidth = minimum.width() * pixelsPerModule;
    const qreal bars = std::floor(height()) - textBandHeight(pixelsPerModule);
    if (bars < 1)
        return false;
    const qreal left = std::max<qreal>(0, std::floor((width() - symbolWidth) / 2));
    const QRectF rect(left, 0, symbolWidth, bars + textBandHeight(pixelsPerModule));
    return m_barcode->paint(painter, rect, Barcode::TextBelow);
}

qreal BarcodeQuickItem::barHeightModules() const
{
    return m_moduleMillimetres > 0 ? m_barHeightMillimetres / m_moduleMillimetres : 0;
}

// The module width of a print, in millimetres, snapped to whole dots when a
// resolution is given; 0 when the element has none.
qreal BarcodeQuickItem::printModuleWidth(qreal dotsPerInch) const
{
    if (m_moduleMillimetres <= 0)
        return 0;
    const DotGrid grid(dotsPerInch);
    return grid.isValid() ? grid.nearestModuleWidth(m_moduleMillimetres) : m_moduleMillimetres;
}

QImage BarcodeQuickItem::printImage(qreal module, qreal dpi) const
{
    const DotGrid grid(dpi);
    const Barcode::TextPlacement text = drawsText() ? Barcode::TextBelow : Barcode::NoText;
    const QSizeF page = m_barcode->sizeForModuleWidth(module, text);
    const QSize pixels(qMax(1, grid.dots(page.width())), qMax(1, grid.dots(page.height())));
    if (qint64(pixels.width()) * pixels.height() > largestPicturePixels) {
        qCWarning(lcZebrantQuick) << "a picture of" << pixels << "pixels is larger than can be saved";
        return QImage();
    }
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(m_backgroundColor);
    image.setDotsPerMeterX(qRound(dpi / millimetresPerInch * 1000));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    QPainter painter(&image);
    painter.scale(dpi / millimetresPerInch, dpi / millimetresPerInch);
    if (!m_barcode->paint(&painter, QRectF(QPointF(0, 0), page), text))
        return QImage();
    return image;
}

// The picture the element shows, at its size in pixels.
QImage BarcodeQuickItem::screenImage()
{
    const QSize size = QSizeF(std::max(width(), m_barcode->minimumSize().width()),
                              std::max(height(), m_barcode->minimumSize().height()))
                               .toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(m_backgroundColor);
    QPainter painter(&image);
    paint(&painter);
    return image;
}

QByteArray BarcodeQuickItem::fileContents(const QString &suffix, qreal dotsPerInch)
{
    const bool vector = suffix == QLatin1String("pdf") || suffix == QLatin1String("svg");
    // A picture is drawn in whole pixels, so at some resolution always.
    if (!vector && !DotGrid(dotsPerInch).isValid())
        dotsPerInch = defaultPictureDotsPerInch;
    const qreal module = printModuleWidth(dotsPerInch);
    // The bars keep their height in millimetres on a module snapped to dots.
    if (module > 0)
        m_barcode->setBarHeight(m_barHeightMillimetres / module);
    const auto restoreBarHeight = qScopeGuard([this] { m_barcode->setBarHeight(barHeightModules()); });
    const Barcode::TextPlacement text = drawsText() ? Barcode::TextBelow : Barcode::NoText;
    if (vector) {
        const LabelDocument::Unit unit = module > 0 ? LabelDocument::Millimetre : LabelDocument::Pixel;
        const QSizeF page = module > 0 ? m_barcode->sizeForModuleWidth(module, text) : size();
        const QRectF symbol(QPointF(0, 0), page);
        return suffix == QLatin1String("pdf") ? LabelDocument::pdf(*m_barcode, page, unit, symbol, text)
                                              : LabelDocument::svg(*m_barcode, page, unit, symbol, text);
    }
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        return QByteArray();
    const QImage image = module > 0 ? printImage(module, dotsPerInch) : screenImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, suffix.toLatin1().constData()))
        return QByteArray();
    return bytes;
}

bool BarcodeQuickItem::hasContent() const
{
    switch (m_content.metaType().id()) {
    case QMetaType::QString:
        return !m_content.toString().isEmpty();
    case QMetaType::QByteArray:
        return !m_content.toByteArray().isEmpty();
    default:
        return false;
    }
}

// Hands content and colours to the barcode and sizes the item after it.
// Returns false when the stored type names no symbology.
bool BarcodeQuickItem::updateSymbol()
{
    if (!m_barcode)
        m_barcode = Barcode::create(*m_barcodeType);
    if (!m_barcode)
        return false;
    if (m_content.metaType().id() == QMetaType::QString)
        m_barcode->setData(m_content.toString());
    else
        m_barcode->setData(m_content.toByteArray());
    m_barcode->setForegroundColor(m_foregroundColor);
    m_barcode->setBackgroundColor(m_backgroundColor);
    m_barcode->setDataMode(m_dataMode);
    m_barcode->setMinimumErrorCorrection(m_minimumErrorCorrection);
    m_barcode->setErrorCorrectionPercent(m_errorCorrectionPercent);
    m_barcode->setSymbolVersion(m_symbolVersion);
    m_barcode->setSymbolSize(m_symbolSize);
    m_barcode->setBearerBars(m_bearerBars);
    m_barcode->setQuietZones(m_quietZones);
    m_barcode->setBarHeight(barHeightModules());
    const QSizeF preferred = m_barcode->preferredSize(primaryScreenPixelRatio());
    qreal textHeight = 0;
    if (drawsText()) {
        const qreal minimumWidth = m_barcode->minimumSize().width();
        textHeight = minimumWidth > 0 ? textBandHeight(preferred.width() / minimumWidth) : 0;
    }
    setImplicitSize(preferred.width(), preferred.height() + textHeight);
    return true;
}

void BarcodeQuickItem::updateBarcode()
{
    if (!isComponentComplete())
        return;
    const QSizeF minimumBefore(minimumWidth(), minimumHeight());
    const QSizeF implicitBefore(implicitWidth(), implicitHeight());
    if (hasContent() && m_barcodeType)
        updateSymbol();
    else
        m_barcode.reset();

    // Also when the type names no symbology: the earlier barcode is gone by
    // then, and the picture and the dimensions must say so.
    update();
    Q_EMIT dimensionsChanged();
    setErrorString(currentErrorString());
    setHumanReadableText(m_barcode ? m_barcode->humanReadableText() : QString());

    // minimumWidth and minimumHeight are announced through the implicit size
    // signals; removing a barcode keeps the implicit size, so announce the
    // change of the minimum size by hand when the implicit size stayed.
    const QSizeF minimumAfter(minimumWidth(), minimumHeight());
    if (minimumAfter.width() != minimumBefore.width() && implicitWidth() == implicitBefore.width())
        Q_EMIT implicitWidthChanged();
    if (minimumAfter.height() != minimumBefore.height() && implicitHeight() == implicitBefore.height())
        Q_EMIT implicitHeightChanged();
}

// Why the element draws nothing. The item never asks for an image smaller
// than the symbol, so only the data and the type can be the reason.
QString BarcodeQuickItem::currentErrorString() const
{
    if (!m_barcodeType)
        return QStringLiteral("no barcodeType is set");
    if (m_barcode)
        return m_barcode->errorString();
    if (!hasContent())
        return QStringLiteral("there is no content to encode");
    return QStringLiteral("barcodeType %1 names no symbology").arg(int(*m_barcodeType));
}

void BarcodeQuickItem::setHumanReadableText(const QString &text)
{
    if (text == m_humanReadableText)
        return;
    m_humanReadableText = text;
    Q_EMIT humanReadableTextChanged();
}

void BarcodeQuickItem::setErrorString(const QString &errorString)
{
    if (errorString == m_errorString)
        return;
    m_errorString = errorString;
    Q_EMIT errorStringChanged();
}

} // namespace Zebrant
