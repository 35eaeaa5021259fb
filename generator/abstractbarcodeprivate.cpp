/*
 * Holds the state and steps that barcode generators share: it draws a symbol once at one pixel per
 * module, keeps that image, and enlarges it by whole factors. recompute() is the gate: it checks
 * data and mode, calls the generator's paintImage() and leaves either a module image or an error
 * string. The human-readable texts run it first and are empty when it yields no image. After a
 * change to data, options or colours, invalidate() must be called, since a cached image is
 * otherwise kept.
 */
#include "abstractbarcodeprivate.h"
#include "generatorhelpers.h"

#include <QtCore/QtMath>

#include <algorithm>
#include <cstring>

namespace Zebrant {

AbstractBarcodePrivate::AbstractBarcodePrivate(Barcode::Dimensions dimensions)
    : dimensions(dimensions)
{
}

AbstractBarcodePrivate::~AbstractBarcodePrivate() = default;

// Reads the cached image without drawing it, so recompute() has to come first. With a null image
// the result is 0 × 0 for two dimensions and 0 × 50 for one.
QSizeF AbstractBarcodePrivate::preferredSize(qreal devicePixelRatio) const
{
    const qreal w = moduleImage.width();
    const qreal h = moduleImage.height();
    // A ratio that is not a number fails every comparison and so counts as
    // a high-density screen.
    const bool lowDensity = devicePixelRatio < 2;
    switch (dimensions) {
    case Barcode::TwoDimensions: {
        // A symbol 21 modules wide asks for 84 at ratio 1 and 42 at ratio 2, which is 84 device
        // pixels in both cases.
        const qreal factor = lowDensity ? 4 : 2;
        return QSizeF(w * factor, h * factor);
    }
    case Barcode::OneDimension: {
        const qreal factor = lowDensity ? 2 : 1;
        // The bar height covers only barRowCount() rows, so the total grows by h over that count.
        // With 60 rows of which 50 are bars, barHeight 30 and factor 2, the height is 30 · 2 · 60
        // / 50 = 72. The lower bound of 1 keeps an override that returns 0 from dividing by zero.
        if (barHeight > 0 && h > 0)
            return QSizeF(w * factor, std::ceil(barHeight * factor * h / std::max(1, barRowCount())));
        return QSizeF(w * factor, std::max<qreal>(h, 50));
    }
    default:
        return QSizeF();
    }
}

int AbstractBarcodePrivate::barRowCount() const
{
    return moduleImage.height();
}

bool AbstractBarcodePrivate::supportsDataMode(Barcode::DataMode mode) const
{
    // recompute() turns down other modes before paintImage() runs, so a generator that encodes GS1
    // data has to override this.
    return mode == Barcode::PlainData;
}

QString AbstractBarcodePrivate::humanReadableText()
{
    recompute();
    if (moduleImage.isNull())
        return QString();
    if (options.dataMode == Barcode::Gs1Data)
        return Gs1ElementString::parse(data.typeId() == QMetaType::QString ? data.toString()
                                                                          : QString::fromLatin1(data.toByteArray()))
                .humanReadable();
    if (data.typeId() == QMetaType::QString)
        return data.toString();
    return QString::fromLatin1(data.toByteArray());
}

QString AbstractBarcodePrivate::asciiHumanReadableText()
{
    recompute();
    if (moduleImage.isNull())
        return QString();
    QByteArray bytes = toLatin1Bytes(data);
    // The cast matters where char is signed: 0xE9 would be negative there and stay in. The bytes
    // 41 E9 31 become "A1".
    bytes.removeIf([](char byte) { return uchar(byte) > 0x7F; });
    return QString::fromLatin1(bytes);
}

Gs1ElementString AbstractBarcodePrivate::parseGs1Data()
{
    const Gs1ElementString parsed = Gs1ElementString::parse(
            data.typeId() == QMetaType::QString ? data.toString() : QString::fromLatin1(data.toByteArray()));
    // The invalid result is still returned, so the caller has to test it and return a null image.
    // The reason set here then reaches the user in place of the out-of-memory message in
    // recompute().
    if (!parsed.isValid())
        setErrorString(QStringLiteral("%1 (GS1): %2").arg(symbologyName(), parsed.error));
    return parsed;
}

void AbstractBarcodePrivate::invalidate()
{
    // The error string stays as it was until the next recompute().
    moduleImage = QImage();
}

bool AbstractBarcodePrivate::isEmpty() const
{
    switch (data.typeId()) {
    case QMetaType::QByteArray:
        return data.toByteArray().isEmpty();
    case QMetaType::QString:
        return data.toString().isEmpty();
    default:
        // A variant of another type counts as empty, even if it could be converted to text.
        return true;
    }
}

// Every generator names its own failures; the frame names the ones that
// happen before or beside the generator.
void AbstractBarcodePrivate::recompute()
{
    // A failed attempt leaves the image null, so the next call tries again.
    if (!moduleImage.isNull())
        return;
    if (isEmpty()) {
        m_errorString = QStringLiteral("%1 has no data to encode").arg(symbologyName());
        return;
    }
    // Cleared before drawing, because an empty string after a null image is what selects the
    // memory message below.
    m_errorString.clear();
    if (!supportsDataMode(options.dataMode)) {
        m_errorString = QStringLiteral("%1 cannot carry GS1 data; Code 128 and Data Matrix can").arg(symbologyName());
        return;
    }
    moduleImage = paintImage();
    if (moduleImage.isNull() && m_errorString.isEmpty())
        m_errorString = QStringLiteral("%1: there is not enough memory for the symbol").arg(symbologyName());
}

QString AbstractBarcodePrivate::symbologyName() const
{
    return Zebrant::symbologyName(format);
}

void AbstractBarcodePrivate::setErrorString(const QString &reason)
{
    m_errorString = reason;
}

QString symbologyName(BarcodeType type)
{
    switch (type) {
    case BarcodeType::QRCode:
        return QStringLiteral("QR Code");
    case BarcodeType::DataMatrix:
        return QStringLiteral("Data Matrix");
    case BarcodeType::Aztec:
        return QStringLiteral("Aztec");
    case BarcodeType::Code39:
        return QStringLiteral("Code 39");
    case BarcodeType::Code93:
        return QStringLiteral("Code 93");
    case BarcodeType::Code128:
        return QStringLiteral("Code 128");
    case BarcodeType::PDF417:
        return QStringLiteral("PDF417");
    case BarcodeType::EAN13:
        return QStringLiteral("EAN-13");
    case BarcodeType::UPCA:
        return QStringLiteral("UPC-A");
    case BarcodeType::UPCE:
        return QStringLiteral("UPC-E");
    case BarcodeType::EAN8:
        return QStringLiteral("EAN-8");
    case BarcodeType::ITF:
        return QStringLiteral("ITF");
    case BarcodeType::Codabar:
        return QStringLiteral("Codabar");
    }
    // Reached only by a value outside the cases above, such as an integer cast to the type.
    return QStringLiteral("barcode type %1").arg(int(type));
}

// A coordinate that is not a number fails every comparison: it holds no
// symbol, like one that is too small.
bool AbstractBarcodePrivate::sizeTooSmall(const QSizeF &size) const
{
    // With a null module image both limits are 0, so even 0 × 0 passes.
    return !(size.width() >= moduleImage.width()) || !(size.height() >= moduleImage.height());
}

QImage scaleModuleImage(const QImage &moduleImage, int xFactor, int yFactor)
{
    if (moduleImage.isNull() || xFactor < 1 || yFactor < 1)
        return QImage();
    const int w = moduleImage.width();
    const int h = moduleImage.height();
    // Checked before anything is allocated; both products fit in 64 bits
    // because every factor fits in an int.
    const qint64 width = qint64(w) * xFactor;
    const qint64 height = qint64(h) * yFactor;
    // Dividing avoids width · height, which could overflow 64 bits. Width is at least 1 here, as a
    // non-null image has a column and xFactor is positive. At width 8192 the height may reach
    // 8192. Passing also means both sides fit an int.
    if (width > maximumImagePixels || height > maximumImagePixels / width)
        return QImage();

    // 32-bit formats are replicated pixel by pixel; any other format is
    // brought to ARGB32 first so that the same loop serves.
    const QImage source = moduleImage.depth() == 32
            ? moduleImage
            : moduleImage.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(int(width), int(height), source.format());
    if (scaled.isNull())
        return QImage();

    const qsizetype rowBytes = qsizetype(scaled.width()) * 4;
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        // scaled shares its pixels with no other image, so the later scanLine() calls do not
        // detach it and this pointer stays valid.
        auto *first = reinterpret_cast<quint32 *>(scaled.scanLine(y * yFactor));
        quint32 *out = first;
        for (int x = 0; x < w; ++x) {
            out = std::fill_n(out, xFactor, in[x]);
        }
        // The remaining rows of this module row are copies of the first.
        for (int r = 1; r < yFactor; ++r)
            std::memcpy(scaled.scanLine(y * yFactor + r), first, size_t(rowBytes));
    }
    if (source.format() != moduleImage.format())
        return scaled.convertToFormat(moduleImage.format());
    return scaled;
}

} // namespace Zebrant
