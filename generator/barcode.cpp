#include "barcode.h"

#include "abstractbarcodeprivate.h"
#include "aztecbarcode.h"
#include "code128barcode.h"
#include "code39barcode.h"
#include "code93barcode.h"
#include "datamatrixbarcode.h"
#include "pdf417barcode.h"
#include "qrcodebarcode.h"
#include "zxingonedbarcode.h"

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
        return std::make_unique<ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>>();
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

} // namespace

std::optional<Barcode> Barcode::create(BarcodeType type)
{
    std::unique_ptr<AbstractBarcodePrivate> generator = makeGenerator(type);
    if (!generator)
        return std::nullopt;
    generator->format = type;
    return Barcode(std::move(generator));
}

Barcode::Barcode(std::unique_ptr<AbstractBarcodePrivate> &&generator)
    : d(std::move(generator))
{
}

Barcode::Barcode(Barcode &&other) noexcept = default;

Barcode &Barcode::operator=(Barcode &&other) noexcept
{
    if (this != &other)
        d = std::move(other.d);
    return *this;
}

Barcode::~Barcode() = default;

// A moved-from Barcode holds no generator. Its queries answer like a barcode
// without a symbol (format() reports QRCode) and its setters do nothing.

BarcodeType Barcode::format() const
{
    return d ? d->format : BarcodeType::QRCode;
}

Barcode::Dimensions Barcode::dimensions() const
{
    return d ? d->dimensions : NoDimensions;
}

QString Barcode::data() const
{
    if (!d || d->data.typeId() != QMetaType::QString)
        return QString();
    return d->data.toString();
}

QByteArray Barcode::byteArrayData() const
{
    if (!d || d->data.typeId() != QMetaType::QByteArray)
        return QByteArray();
    return d->data.toByteArray();
}

void Barcode::setData(const QString &data)
{
    if (!d)
        return;
    d->data = QVariant(data);
    d->moduleImage = QImage();
}

void Barcode::setData(const QByteArray &data)
{
    if (!d)
        return;
    d->data = QVariant(data);
    d->moduleImage = QImage();
}

QColor Barcode::foregroundColor() const
{
    return d ? d->foreground : QColor();
}

void Barcode::setForegroundColor(const QColor &color)
{
    if (!d || d->foreground == color)
        return;
    d->foreground = color;
    d->moduleImage = QImage();
}

QColor Barcode::backgroundColor() const
{
    return d ? d->background : QColor();
}

void Barcode::setBackgroundColor(const QColor &color)
{
    if (!d || d->background == color)
        return;
    d->background = color;
    d->moduleImage = QImage();
}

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

QSizeF Barcode::minimumSize() const
{
    if (!d)
        return QSizeF(0, 0);
    d->recompute();
    return QSizeF(d->moduleImage.size());
}

QSizeF Barcode::preferredSize(qreal devicePixelRatio) const
{
    if (!d)
        return QSizeF(0, 0);
    d->recompute();
    return d->preferredSize(devicePixelRatio);
}

QString Barcode::errorString() const
{
    if (!d)
        return QStringLiteral("the barcode was moved from and holds no symbology");
    d->recompute();
    return d->m_errorString;
}

} // namespace Zebrant
