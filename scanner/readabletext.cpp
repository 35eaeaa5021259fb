/*
 * Turns the content of a scanned symbol into text that can be shown to people. Text content passes
 * through unchanged, while bytes are written either as GS1 element strings with bracketed
 * identifiers or, when they do not parse as such, as printable ASCII with escapes. Content of
 * another type gives an empty string.
 */
#include "readabletext.h"

#include "reader/gs1structure.h"

#include <QtCore/QStringView>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Zebrant {

namespace {

// ISO/IEC 15424 identifiers of symbols that carry GS1 element strings:
// GS1-128, GS1 DataMatrix, GS1 QR Code, DataBar, GS1 Aztec and GS1 DotCode.
constexpr QStringView gs1Identifiers[] = {u"]C1", u"]d2", u"]Q3", u"]e0", u"]z1", u"]J1"};

bool carriesGs1Data(Format::BarcodeFormat format, const QString &symbologyIdentifier)
{
    if (format == Format::DataBar || format == Format::DataBarExpanded)
        return true;
    return std::any_of(std::begin(gs1Identifiers), std::end(gs1Identifiers),
                       [&symbologyIdentifier](QStringView identifier) { return symbologyIdentifier == identifier; });
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The reader gives GS1 data as the identifiers and values in a row, a group
// separator after each value that has no predefined length. Empty when the
// bytes are not such a row.
QString gs1ElementString(const QByteArray &bytes)
{
    // Built up one element per round: the bytes 10AB, a group separator and 21X become
    // (10)AB(21)X. A malformed element discards the whole text, so the caller never shows a partly
    // parsed row.
    QString text;
    qsizetype position = 0;
    while (position < bytes.size()) {
        if (position + 2 > bytes.size() || !isDigit(bytes.at(position)) || !isDigit(bytes.at(position + 1)))
            return QString();
        const std::string_view identifier(bytes.constData() + position, 2);
        // The first two digits determine how long the whole identifier is, so the remaining digits
        // are checked only after this lookup.
        const qsizetype digits = identifierLength(identifier);
        if (position + digits > bytes.size())
            return QString();
        for (qsizetype i = position; i < position + digits; ++i) {
            if (!isDigit(bytes.at(i)))
                return QString();
        }
        qsizetype end = bytes.indexOf(gs1GroupSeparator, position + digits);
        if (end < 0)
            end = bytes.size();
        // A predefined length ends the value without a separator. In 200110AB, identifier 20 takes
        // two digits, so end is 4 and the next element starts at 10. A separator or the end of the
        // data that comes sooner still wins.
        if (const int dataLength = predefinedDataLength(identifier))
            end = std::min(end, position + digits + dataLength);
        if (end == position + digits)
            return QString();
        text += u'(' + QString::fromLatin1(bytes.mid(position, digits)) + u')'
              + escapedBytes(bytes.mid(position + digits, end - position - digits));
        position = end;
        // Steps over the separator, also after a value of predefined length, so that the next
        // round starts on an identifier.
        if (position < bytes.size() && bytes.at(position) == gs1GroupSeparator)
            ++position;
    }
    return text;
}

} // namespace

QString escapedBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast, byte 0xe9 could widen to ffffffe9 instead of
        // giving \xe9.
        const uchar c = uchar(byte);
        // Doubling the backslash keeps a literal \x1d in the data distinct from an escaped byte
        // 0x1d.
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c >= 0x20 && c < 0x7f)
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString readableText(const QVariant &content, Format::BarcodeFormat format, const QString &symbologyIdentifier)
{
    if (content.metaType() == QMetaType::fromType<QString>())
        return content.toString();
    if (content.metaType() != QMetaType::fromType<QByteArray>())
        return QString();
    const QByteArray bytes = content.toByteArray();
    if (carriesGs1Data(format, symbologyIdentifier)) {
        // An empty result means the bytes did not parse, and they are then escaped as ordinary
        // data.
        const QString elements = gs1ElementString(bytes);
        if (!elements.isEmpty())
            return elements;
    }
    return escapedBytes(bytes);
}

} // namespace Zebrant
