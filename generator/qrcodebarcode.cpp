#include "qrcodebarcode.h"

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The bytes handed to libqrencode, and whether they go as text (split into
// segments, at the highest level that holds them) or as one 8-bit segment.
struct QRPayload
{
    QByteArray bytes;
    bool asText = true;
};

QRPayload payloadOf(const QVariant &data)
{
    if (data.typeId() == QMetaType::QString) {
        // A U+0000 in the text would end the zero-terminated string early.
        const QByteArray utf8 = data.toString().trimmed().toUtf8();
        return {utf8, !utf8.contains('\0')};
    }
    const QByteArray bytes = data.toByteArray();
    return {bytes, QRCodeBarcode::isTextLike(bytes)};
}

QRcodePointer encode(const QRPayload &payload)
{
    return payload.asText ? encodeText(payload.bytes) : encodeRawBytes(payload.bytes);
}

bool isAlphanumeric(char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') 
            || (byte != '\0' && std::strchr(" $%*+-./:", byte));
}

// Version 40 at level L holds 2956 data codewords, 23648 bits. A segment
// spends 4 bits on its mode and 14 (numeric), 13 (alphanumeric) or 16 (8-bit)
// on its length, so one segment takes
//   numeric:      (23648 - 18) / 10 · 3 = 7089 digits (3 per 10 bits),
//   alphanumeric: (23648 - 17) / 11 · 2 = 4296 characters (2 per 11 bits),
//   8-bit:        (23648 - 20) / 8      = 2953 bytes.
constexpr int maximumDigits = (23648 - 18) / 10 * 3;
constexpr int maximumAlphanumerics = (23648 - 17) / 11 * 2;
constexpr int maximumBytes = (23648 - 20) / 8;
static_assert(maximumDigits == 7089 && maximumAlphanumerics == 4296 && maximumBytes == 2953);

// Text made of one kind of character is one segment; mixed text is split
// into several, each with its own header, and so holds about as much as the
// limit of its bytes.
QString tooLongReason(const QByteArray &bytes)
{
    const auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
    if (std::all_of(bytes.begin(), bytes.end(), isDigit))
        return QStringLiteral("%1 digits do not fit the largest QR Code symbol at level L (%2 digits at most)")
                .arg(bytes.size())
                .arg(maximumDigits);
    if (std::all_of(bytes.begin(), bytes.end(), isAlphanumeric))
        return QStringLiteral("%1 characters do not fit the largest QR Code symbol at level L (%2 upper-case "
                              "letters, digits, spaces and $%*+-./: at most)")
                .arg(bytes.size())
                .arg(maximumAlphanumerics);
    return QStringLiteral("%1 bytes do not fit the largest QR Code symbol at level L (%2 bytes at most)")
            .arg(bytes.size())
            .arg(maximumBytes);
}

QString failureReason(const QRPayload &payload, int error)
{
    if (payload.bytes.isEmpty())
        return QStringLiteral("QR Code has nothing to encode once the surrounding white space is trimmed");
    if (error == ERANGE)
        return tooLongReason(payload.bytes);
    return QStringLiteral("QR Code: libqrencode could not encode the data (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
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
    const QRPayload payload = payloadOf(data);
    errno = 0;
    const QRcodePointer code = encode(payload);
    if (!code) {
        setErrorString(failureReason(payload, errno));
        return QImage();
    }
    return toModuleImage(*code, foreground.rgba(), background.rgba());
}

} // namespace Zebrant
