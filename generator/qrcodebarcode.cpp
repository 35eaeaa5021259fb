#include "qrcodebarcode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace Zebrant {

namespace {

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using QRcodePointer = std::unique_ptr<QRcode, QRcodeDeleter>;

struct QRinputDeleter
{
    void operator()(QRinput *input) const { QRinput_free(input); }
};
using QRinputPointer = std::unique_ptr<QRinput, QRinputDeleter>;

constexpr int quietZoneModules = 4;
constexpr int automaticVersion = 0;
constexpr int caseSensitive = 1;

// The highest level that still holds the data wins.
constexpr QRecLevel textLevels[] = {QR_ECLEVEL_Q, QR_ECLEVEL_M, QR_ECLEVEL_L};

bool isTextLikeByte(uchar byte)
{
    return (byte >= 0x09 && byte <= 0x0d) || (byte >= 0x20 && byte <= 0x7e) || byte >= 0x80;
}

// Zero-terminated, so the bytes must hold no zero byte. The mode hint lets
// libqrencode split the string into numeric, alphanumeric and 8-bit segments.
QRcodePointer encodeText(const QByteArray &bytes)
{
    for (const QRecLevel level : textLevels) {
        if (QRcodePointer code{QRcode_encodeString(bytes.constData(), automaticVersion, level, QR_MODE_8,
                                                   caseSensitive)})
            return code;
    }
    return nullptr;
}

// One 8-bit segment holding every byte, at level L.
QRcodePointer encodeRawBytes(const QByteArray &bytes)
{
    const QRinputPointer input{QRinput_new()};
    if (!input)
        return nullptr;
    // A failed append would leave an empty input, which still gives a symbol.
    if (QRinput_append(input.get(), QR_MODE_8, int(bytes.size()),
                       reinterpret_cast<const unsigned char *>(bytes.constData())) != 0)
        return nullptr;
    return QRcodePointer{QRcode_encodeInput(input.get())};
}

QRcodePointer encode(const QVariant &data)
{
    if (data.typeId() == QMetaType::QString) {
        // A U+0000 in the text would end the zero-terminated string early.
        const QByteArray utf8 = data.toString().trimmed().toUtf8();
        return utf8.contains('\0') ? encodeRawBytes(utf8) : encodeText(utf8);
    }
    const QByteArray bytes = data.toByteArray();
    return QRCodeBarcode::isTextLike(bytes) ? encodeText(bytes) : encodeRawBytes(bytes);
}

QImage toModuleImage(const QRcode &code, QRgb dark, QRgb light)
{
    const int n = code.width;
    const int side = n + 2 * quietZoneModules;
    QImage image(side, side, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(light);
    for (int r = 0; r < n; ++r) {
        const unsigned char *modules = code.data + qsizetype(r) * n;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(r + quietZoneModules)) + quietZoneModules;
        for (int c = 0; c < n; ++c) {
            // Bit 0 is the module's colour; the others say what libqrencode placed there.
            if (modules[c] & 1)
                line[c] = dark;
        }
    }
    return image;
}

} // namespace

bool QRCodeBarcode::isTextLike(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return isTextLikeByte(uchar(byte)); });
}

QRCodeBarcode::QRCodeBarcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

QImage QRCodeBarcode::paintImage()
{
    const QRcodePointer code = encode(data);
    if (!code)
        return QImage();
    return toModuleImage(*code, foreground.rgba(), background.rgba());
}

} // namespace Zebrant
