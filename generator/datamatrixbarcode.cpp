#include "datamatrixbarcode.h"

#include <dmtx.h>

#include <memory>

namespace Zebrant {

namespace {

struct DmtxEncodeDeleter
{
    void operator()(DmtxEncode *encoder) const { dmtxEncodeDestroy(&encoder); }
};
using DmtxEncodePointer = std::unique_ptr<DmtxEncode, DmtxEncodeDeleter>;

// The largest square symbol (144 × 144) holds 1558 data codewords, one per
// ASCII character and two per byte from 0x80 up, so a UTF-8 text of more
// than 1200 UTF-16 units fits only when it is mostly digits or ASCII. The
// cap is counted before trimming and spares libdmtx the search through every
// symbol size for texts that are too long.
constexpr qsizetype maximumTextLength = 1200;

// The largest square symbol, 144 × 144 modules, holds 1558 data codewords
// (ISO/IEC 16022, Table 7).
constexpr int largestSymbolCodewords = 1558;

constexpr int modulePixels = 1;
constexpr int quietZoneModules = 2;

// libdmtx's 32bppRGBX packing: red, green, blue, then a byte without colour.
constexpr int bytesPerPixel = 4;
constexpr int greenByte = 1;

DmtxEncodePointer makeEncoder()
{
    DmtxEncodePointer encoder{dmtxEncodeCreate()};
    if (!encoder)
        return nullptr;
    dmtxEncodeSetProp(encoder.get(), DmtxPropPixelPacking, DmtxPack32bppRGBX);
    dmtxEncodeSetProp(encoder.get(), DmtxPropModuleSize, modulePixels);
    dmtxEncodeSetProp(encoder.get(), DmtxPropMarginSize, quietZoneModules);
    return encoder;
}

bool hasDefaultColours(const QColor &foreground, const QColor &background)
{
    return foreground == QColor(Qt::black) && background == QColor(Qt::white);
}

// libdmtx paints dark modules 0, 0, 0 and everything else 255, 255, 255, so
// its buffer already is opaque black on opaque white.
QImage copyLibraryPixels(const DmtxImage &pixels)
{
    const QImage wrapped(pixels.pxl, pixels.width, pixels.height, pixels.rowSizeBytes,
                         QImage::Format_RGBX8888);
    return wrapped.convertToFormat(QImage::Format_ARGB32);
}

QImage recolour(const DmtxImage &pixels, QRgb dark, QRgb light)
{
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < pixels.height; ++y) {
        const unsigned char *in = pixels.pxl + qsizetype(y) * pixels.rowSizeBytes;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width; ++x)
            out[x] = in[x * bytesPerPixel + greenByte] == 0 ? dark : light;
    }
    return image;
}

// libdmtx encodes in ASCII encodation: two digits in a row share one
// codeword, any other byte below 0x80 takes one, a byte from 0x80 up takes
// two (Upper Shift and the byte).
qsizetype asciiCodewords(const QByteArray &bytes)
{
    const auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
    qsizetype codewords = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isDigit(bytes[i]) && i + 1 < bytes.size() && isDigit(bytes[i + 1])) {
            ++i;
            codewords += 1;
        } else {
            codewords += uchar(bytes[i]) >= 0x80 ? 2 : 1;
        }
    }
    return codewords;
}

QString failureReason(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return QStringLiteral("Data Matrix has nothing to encode once the surrounding white space is trimmed");
    const qsizetype codewords = asciiCodewords(utf8);
    if (codewords > largestSymbolCodewords)
        return QStringLiteral("Data Matrix: the text needs %1 codewords, more than the %2 of the largest symbol "
                              "(144 × 144 modules)")
                .arg(codewords)
                .arg(largestSymbolCodewords);
    return QStringLiteral("Data Matrix: libdmtx could not encode the text (%1 codewords)").arg(codewords);
}

} // namespace

DataMatrixBarcode::DataMatrixBarcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

QImage DataMatrixBarcode::paintImage()
{
    // Bytes are read as UTF-8: Data Matrix here carries text only.
    const QString text = data.toString();
    if (text.size() > maximumTextLength) {
        setErrorString(QStringLiteral("Data Matrix takes at most %1 characters, got %2")
                               .arg(maximumTextLength)
                               .arg(text.size()));
        return QImage();
    }

    const DmtxEncodePointer encoder = makeEncoder();
    if (!encoder)
        return QImage();
    QByteArray utf8 = text.trimmed().toUtf8();
    if (dmtxEncodeDataMatrix(encoder.get(), int(utf8.size()), reinterpret_cast<unsigned char *>(utf8.data()))
        != DmtxPass) {
        setErrorString(failureReason(utf8));
        return QImage();
    }

    const DmtxImage &pixels = *encoder->image;
    if (hasDefaultColours(foreground, background))
        return copyLibraryPixels(pixels);
    return recolour(pixels, foreground.rgba(), background.rgba());
}

} // namespace Zebrant
