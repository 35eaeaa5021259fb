#include "barcodequickitem.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>

namespace Zebrant {

namespace {

// Without a primary screen (a headless application before any screen is
// attached) the symbol is sized as for an ordinary display.
qreal primaryScreenPixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

BarcodeQuickItem::BarcodeQuickItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

BarcodeQuickItem::~BarcodeQuickItem() = default;

QVariant BarcodeQuickItem::content() const
{
    return m_content;
}

void BarcodeQuickItem::setContent(const QVariant &content)
{
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
    updateBarcode();
}

QJSValue BarcodeQuickItem::barcodeType() const
{
    if (!m_barcodeType)
        return QJSValue(QJSValue::UndefinedValue);
    return QJSValue(int(*m_barcodeType));
}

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

QColor BarcodeQuickItem::foregroundColor() const
{
    return m_foregroundColor;
}

void BarcodeQuickItem::setForegroundColor(const QColor &color)
{
    if (color == m_foregroundColor)
        return;
    m_foregroundColor = color;
    Q_EMIT foregroundColorChanged();
    updateBarcode();
}

QColor BarcodeQuickItem::backgroundColor() const
{
    return m_backgroundColor;
}

void BarcodeQuickItem::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    Q_EMIT backgroundColorChanged();
    updateBarcode();
}

BarcodeQuickItem::Dimensions BarcodeQuickItem::dimensions() const
{
    return m_barcode ? Dimensions(m_barcode->dimensions()) : NoDimensions;
}

qreal BarcodeQuickItem::minimumHeight() const
{
    return m_barcode ? m_barcode->minimumSize().height() : 0;
}

qreal BarcodeQuickItem::minimumWidth() const
{
    return m_barcode ? m_barcode->minimumSize().width() : 0;
}

QString BarcodeQuickItem::errorString() const
{
    return m_errorString;
}

void BarcodeQuickItem::componentComplete()
{
    QQuickItem::componentComplete();
    updateBarcode();
}

void BarcodeQuickItem::paint(QPainter *painter)
{
    if (!m_barcode)
        return;
    const QSizeF minimum = m_barcode->minimumSize();
    const qreal w = std::max(minimum.width(), width());
    const qreal h = std::max(minimum.height(), height());
    const QImage image = m_barcode->toImage(QSizeF(w, h));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF target((w - image.width()) / 2, (h - image.height()) / 2, image.width(), image.height());
    painter->drawImage(target, image, QRectF(image.rect()));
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
    const QSizeF preferred = m_barcode->preferredSize(primaryScreenPixelRatio());
    setImplicitSize(preferred.width(), preferred.height());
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

void BarcodeQuickItem::setErrorString(const QString &errorString)
{
    if (errorString == m_errorString)
        return;
    m_errorString = errorString;
    Q_EMIT errorStringChanged();
}

} // namespace Zebrant
