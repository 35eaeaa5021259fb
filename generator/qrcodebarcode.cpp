#include "qrcodebarcode.h"

#include <qrencode.h>

#include <QtCore/QList>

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
constexpr int maximumVersion = 40;
constexpr int caseSensitive = 1;

using Levels = QList<QRecLevel>;

// Text tries Q, then M, then L: the highest level that holds the data wins.
const Levels textLevels = {QR_ECLEVEL_Q, QR_ECLEVEL_M, QR_ECLEVEL_L};
// Raw bytes take level L unless the caller asks for more.
const Levels rawLevels = {QR_ECLEVEL_L};

// The caller's minimum cuts the list of higher levels short. H is tried
// only when asked for.
Levels levelsToTry(Barcode::ErrorCorrection minimum, const Levels &automatic)
{
    switch (minimum) {
    case Barcode::ErrorCorrectionH:
        return {QR_ECLEVEL_H};
    case Barcode::ErrorCorrectionQ:
        return {QR_ECLEVEL_Q};
    case Barcode::ErrorCorrectionM:
        return {QR_ECLEVEL_Q, QR_ECLEVEL_M};
    case Barcode::ErrorCorrectionL:
        return textLevels;
    case Barcode::AutomaticErrorCorrection:
        break;
    }
    return automatic;
}

bool isTextLikeByte(uchar byte)
{
    return (byte >= 0x09 && byte <= 0x0d) || (byte >= 0x20 && byte <= 0x7e) || byte >= 0x80;
}

// libqrencode takes a version as the smallest one to use; a fixed version
// is kept only when the data fits it.
bool hasVersion(const QRcodePointer &code, int version)
{
    return code && (version == automaticVersion || code->version == version);
}

template <typename Encode>
QRcodePointer encodeAtLevels(const Levels &levels, int version, Encode &&encode)
{
    for (const QRecLevel level : levels) {
        if (QRcodePointer code = encode(level); hasVersion(code, version))
            return code;
    }
    return nullptr;
}

// Zero-terminated, so the bytes must hold no zero byte. The mode hint lets
// libqrencode split the string into numeric, alphanumeric and 8-bit segments.
QRcodePointer encodeText(const QByteArray &bytes, const Levels &levels, int version)
{
    return encodeAtLevels(levels, version, [&](QRecLevel level) {
        return QRcodePointer{QRcode_encodeString(bytes.constData(), version, level, QR_MODE_8, caseSensitive)};
    });
}

bool appendSegment(QRinput *input, QRencodeMode mode, const QByteArray &bytes)
{
    return QRinput_append(input, mode, int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()))
            == 0;
}

// One 8-bit segment holding every byte.
QRcodePointer encodeRawBytes(const QByteArray &bytes, const Levels &levels, int version)
{
    return encodeAtLevels(levels, version, [&](QRecLevel level) -> QRcodePointer {
        const QRinputPointer input{QRinput_new2(version, level)};
        // A failed append would leave an empty input, which still gives a symbol.
        if (!input || !appendSegment(input.get(), QR_MODE_8, bytes))
            return nullptr;
        return QRcodePointer{QRcode_encodeInput(input.get())};
    });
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

QRcodePointer encode(const QRPayload &payload, const SymbolOptions &options)
{
    const Barcode::ErrorCorrection minimum = options.minimumErrorCorrection;
    if (payload.asText)
        return encodeText(payload.bytes, levelsToTry(minimum, textLevels), options.symbolVersion);
    return encodeRawBytes(payload.bytes, levelsToTry(minimum, rawLevels), options.symbolVersion);
}

QString levelName(Barcode::ErrorCorrection level)
{
    constexpr char names[] = "LLMQH";
    static_assert(sizeof(names) == 6, "automatic, then L to H");
    return QString(QLatin1Char(names[level]));
}

// A fixed version or a minimum level narrows what fits; the other failures
// are those of the automatic choice.
QString failureReason(const QRPayload &payload, int error, const SymbolOptions &options)
{
    if (!payload.bytes.isEmpty() && options.symbolVersion != automaticVersion && (error == 0 || error == ERANGE))
        return QStringLiteral("QR Code: the data do not fit version %1 at level %2 or above")
                .arg(options.symbolVersion)
                .arg(levelName(options.minimumErrorCorrection));
    if (!payload.bytes.isEmpty() && error == ERANGE && options.minimumErrorCorrection > Barcode::ErrorCorrectionL)
        return QStringLiteral("QR Code: %1 bytes do not fit the largest symbol at level %2 or above")
                .arg(payload.bytes.size())
                .arg(levelName(options.minimumErrorCorrection));
    return failureReason(payload, error);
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

// GS1 QR Code needs the FNC1-first mode indicator, which libqrencode 4.1
// never writes: QRinput_setFNC1First makes every encode fail with EINVAL,
// and an FNC1-first entry appended by hand is left out of the bit stream.
// A symbol without the indicator would read as plain text, so GS1 data
// gives no QR Code symbol at all.
bool QRCodeBarcode::supportsDataMode(Barcode::DataMode mode) const
{
    return mode == Barcode::PlainData;
}

QImage QRCodeBarcode::paintImage()
{
    const int version = options.symbolVersion;
    if (version < automaticVersion || version > maximumVersion) {
        setErrorString(QStringLiteral("QR Code version %1 does not exist; versions are 1 to 40").arg(version));
        return QImage();
    }
    const QRPayload payload = payloadOf(data);
    // No symbol holds more than the largest's digits: longer data is refused
    // here, before libqrencode spends seconds and gigabytes finding that out.
    if (payload.bytes.size() > maximumDigits) {
        setErrorString(failureReason(payload, ERANGE, options));
        return QImage();
    }
    errno = 0;
    const QRcodePointer code = encode(payload, options);
    if (!code) {
        setErrorString(failureReason(payload, errno, options));
        return QImage();
    }
    return toModuleImage(*code, foreground.rgba(), background.rgba());
}

} // namespace Zebrant
