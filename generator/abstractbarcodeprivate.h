#ifndef ZEBRANT_ABSTRACTBARCODEPRIVATE_H
#define ZEBRANT_ABSTRACTBARCODEPRIVATE_H

#include "barcode.h"
#include "gs1elementstring.h"

#include <QtCore/QVariant>

namespace Zebrant {

// The choices a caller may make beyond data and colours. Each generator
// reads the ones that apply to it and passes over the others.
struct SymbolOptions
{
    Barcode::DataMode dataMode = Barcode::PlainData;
    Barcode::ErrorCorrection minimumErrorCorrection = Barcode::AutomaticErrorCorrection;
    int errorCorrectionPercent = 0; // 0: the generator's own choice
    int symbolVersion = 0;          // 0: the smallest that holds the data
    QSize symbolSize;               // empty: the smallest that holds the data
    bool bearerBars = false;
    Barcode::QuietZones quietZones = Barcode::CompactQuietZones;
};

// Base of every generator. A generator draws its symbol once at one pixel per
// module (paintImage); the frame caches that module image and scales it.
class ZEBRANT_AUTOTEST_EXPORT AbstractBarcodePrivate
{
public:
    explicit AbstractBarcodePrivate(Barcode::Dimensions dimensions);
    virtual ~AbstractBarcodePrivate();

    AbstractBarcodePrivate(const AbstractBarcodePrivate &) = delete;
    AbstractBarcodePrivate &operator=(const AbstractBarcodePrivate &) = delete;

    virtual QImage paintImage() = 0;
    virtual QSizeF preferredSize(qreal devicePixelRatio) const;
    // Which data modes the generator can encode; plain data always.
    virtual bool supportsDataMode(Barcode::DataMode mode) const;
    // The characters the symbol holds, as printed beneath it. Empty when the
    // data gives no symbol.
    virtual QString humanReadableText();
    // Rows of the module image the bar height spans: all of them, but for
    // rows such as bearer bars that are drawn in addition to the bars.
    virtual int barRowCount() const;

    bool isEmpty() const;
    void invalidate();
    // The data read as a GS1 element string; on failure errorString() says why.
    Gs1ElementString parseGs1Data();
    void recompute();
    bool sizeTooSmall(const QSizeF &size) const;

    // Why the last attempt made no symbol; empty after a success.
    const QString &errorString() const { return m_errorString; }
    QString symbologyName() const;

    QVariant data;
    SymbolOptions options;
    QImage moduleImage;
    QColor foreground = Qt::black;
    QColor background = Qt::white;
    Barcode::Dimensions dimensions;
    BarcodeType format = BarcodeType::QRCode;
    qreal barHeight = 0;  // in modules; 0: the drawing decides

protected:
    // Generators call this before they return a null module image: name the
    // symbology, what in the data it cannot carry and the limit passed.
    void setErrorString(const QString &reason);

    // The human-readable text of a symbology that carries ASCII alone: bytes
    // above 0x7F are left out of the bars, so they are left out here too.
    QString asciiHumanReadableText();

private:
    friend class Barcode;
    QString m_errorString;
};

// The name a reader of an error message knows the symbology by ("EAN-13").
ZEBRANT_AUTOTEST_EXPORT QString symbologyName(BarcodeType type);

// The largest output the frame makes: 8192 × 8192 pixels, 256 MiB at 32 bits.
// Nothing larger is of use on a screen or a printed page, and requests such as
// 1e9 × 1e9 or infinity would otherwise ask for terabytes.
constexpr qint64 maximumImagePixels = qint64(8192) * 8192;

// Scales a module image by whole-number factors: every pixel becomes a block
// of xFactor × yFactor pixels of the same value, in the same image format.
ZEBRANT_AUTOTEST_EXPORT QImage scaleModuleImage(const QImage &moduleImage, int xFactor, int yFactor);

} // namespace Zebrant

#endif // ZEBRANT_ABSTRACTBARCODEPRIVATE_H
