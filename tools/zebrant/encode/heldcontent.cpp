/*
 * Works out what a symbol will really contain for given text or bytes, and records in words each
 * change made on the way. The two public overloads pick the steps by symbology: trimming, or a
 * reduction to bytes followed by a per-symbology filter. The helpers share one list of changes and
 * append to it in the order they run, so an empty list means the input is held as it came.
 */
#include "encode/heldcontent.h"

#include <QtCore/QByteArrayView>

namespace ZebrantTool {

namespace {

// The 43 data characters of Code 39.
constexpr QByteArrayView code39Characters("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
// Ten digits, 26 letters and 7 others; the literal's terminating null is not counted.
static_assert(code39Characters.size() == 43);

QString count(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// The Latin-1 bytes of text, as the 1-D generators and Aztec read it.
QByteArray latin1(const QString &text, QStringList *changes)
{
    qsizetype outside = 0;
    // Counts code points, so a character stored as a surrogate pair counts once.
    for (const char32_t codePoint : text.toUcs4())
        outside += codePoint > 0xff ? 1 : 0;
    if (outside)
        *changes << count(outside, "character outside Latin-1 became '?'", "characters outside Latin-1 became '?'");
    return text.toLatin1();
}

QByteArray code39(QByteArray bytes, QStringList *changes)
{
    qsizetype upperCased = 0;
    qsizetype dropped = 0;
    QByteArray held;
    held.reserve(bytes.size());
    // Upper-casing must come before the lookup, or lower-case letters would be dropped: "ab#1"
    // gives "AB1", with 2 upper-cased and 1 dropped.
    for (char byte : bytes) {
        if (byte >= 'a' && byte <= 'z') {
            byte = char(byte - 'a' + 'A');
            ++upperCased;
        }
        if (code39Characters.contains(byte))
            held += byte;
        else
            ++dropped;
    }
    if (upperCased)
        *changes << count(upperCased, "letter upper-cased", "letters upper-cased");
    if (dropped)
        *changes << count(dropped, "character Code 39 cannot carry dropped", "characters Code 39 cannot carry dropped");
    return held;
}

// Code 93 and Code 128 carry ASCII only and pass over the bytes above it.
QByteArray asciiOnly(const QByteArray &bytes, QStringList *changes)
{
    QByteArray held;
    held.reserve(bytes.size());
    for (const char byte : bytes) {
        // Where char is signed, bytes above 0x7f are negative and would pass this test without the
        // cast.
        if (uchar(byte) <= 0x7f)
            held += byte;
    }
    if (const qsizetype dropped = bytes.size() - held.size())
        *changes << count(dropped, "byte above ASCII dropped", "bytes above ASCII dropped");
    return held;
}

QString trimmed(const QString &text, QStringList *changes)
{
    const QString held = text.trimmed();
    if (held.size() != text.size())
        *changes << QStringLiteral("white space at the ends trimmed");
    return held;
}

// The 1-D symbologies and Aztec read bytes one per character.
QByteArray heldBytes(Zebrant::BarcodeType type, const QByteArray &bytes, QStringList *changes)
{
    switch (type) {
    case Zebrant::BarcodeType::Code39:
        return code39(bytes, changes);
    case Zebrant::BarcodeType::Code93:
    case Zebrant::BarcodeType::Code128:
        return asciiOnly(bytes, changes);
    default:
        return bytes;
    }
}

} // namespace

HeldContent heldContent(Zebrant::BarcodeType type, const QString &text)
{
    HeldContent held;
    switch (type) {
    case Zebrant::BarcodeType::QRCode:
    case Zebrant::BarcodeType::DataMatrix:
        held.text = trimmed(text, &held.changes);
        break;
    case Zebrant::BarcodeType::Aztec:
    case Zebrant::BarcodeType::Code39:
    case Zebrant::BarcodeType::Code93:
    case Zebrant::BarcodeType::Code128:
        // The conversion to Latin-1 runs first and the filter sees its result. For Code 39, "a€"
        // becomes "a?" and then "A", as '?' is not in its set, and three changes are listed.
        held.text = QString::fromLatin1(heldBytes(type, latin1(text, &held.changes), &held.changes));
        break;
    case Zebrant::BarcodeType::PDF417:
    case Zebrant::BarcodeType::EAN13:
    case Zebrant::BarcodeType::UPCA:
    case Zebrant::BarcodeType::UPCE:
    case Zebrant::BarcodeType::EAN8:
    case Zebrant::BarcodeType::ITF:
    case Zebrant::BarcodeType::Codabar:
        held.text = text;
        break;
    }
    return held;
}

HeldContent heldContent(Zebrant::BarcodeType type, const QByteArray &bytes)
{
    HeldContent held;
    if (type == Zebrant::BarcodeType::DataMatrix) {
        // Data Matrix carries text only: the bytes are read as UTF-8.
        const QString text = QString::fromUtf8(bytes);
        // An invalid sequence decodes to U+FFFD, which encodes back to other bytes, so the round
        // trip exposes it.
        if (text.toUtf8() != bytes)
            held.changes << QStringLiteral("bytes that are not UTF-8 became U+FFFD");
        held.text = trimmed(text, &held.changes);
        return held;
    }
    held.isBytes = true;
    // QR Code bytes come through untouched here, white space included, whereas its text is
    // trimmed.
    held.bytes = heldBytes(type, bytes, &held.changes);
    return held;
}

} // namespace ZebrantTool
