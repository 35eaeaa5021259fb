#include "readabletext.h"

#include <QtCore/QStringView>

#include <algorithm>
#include <iterator>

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

struct IdentifierLength
{
    char first;
    char second;
    int digits;
};

// How many digits an application identifier has, by its first two (GS1
// General Specifications, the AI table): so that the element string of any
// identifier, known to this library or not, can be set in brackets.
constexpr IdentifierLength identifierLengths[] = {
    {'2', '3', 3}, {'2', '4', 3}, {'2', '5', 3}, {'3', '1', 4}, {'3', '2', 4}, {'3', '3', 4},
    {'3', '4', 4}, {'3', '5', 4}, {'3', '6', 4}, {'3', '9', 4}, {'4', '0', 3}, {'4', '1', 3},
    {'4', '2', 3}, {'4', '3', 4}, {'7', '0', 4}, {'7', '1', 3}, {'7', '2', 4}, {'8', '0', 4},
    {'8', '1', 4}, {'8', '2', 4},
};

struct PredefinedLength
{
    char first;
    char second;
    int characters; // of identifier and value together
};

// Element strings of a predefined length, which need no separator after
// them (GS1 General Specifications, figure 7.8.5-2).
constexpr PredefinedLength predefinedLengths[] = {
    {'0', '0', 20}, {'0', '1', 16}, {'0', '2', 16}, {'0', '3', 16}, {'0', '4', 18}, {'1', '1', 8},
    {'1', '2', 8},  {'1', '3', 8},  {'1', '4', 8},  {'1', '5', 8},  {'1', '6', 8},  {'1', '7', 8},
    {'1', '8', 8},  {'1', '9', 8},  {'2', '0', 4},  {'3', '1', 10}, {'3', '2', 10}, {'3', '3', 10},
    {'3', '4', 10}, {'3', '5', 10}, {'3', '6', 10}, {'4', '1', 16},
};

template<typename Row, size_t size>
const Row *rowFor(const Row (&table)[size], char first, char second)
{
    for (const Row &row : table) {
        if (row.first == first && row.second == second)
            return &row;
    }
    return nullptr;
}

constexpr char groupSeparator = '\x1d';

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The reader gives GS1 data as the identifiers and values in a row, a group
// separator after each value that has no predefined length. Empty when the
// bytes are not such a row.
QString gs1ElementString(const QByteArray &bytes)
{
    QString text;
    qsizetype position = 0;
    while (position < bytes.size()) {
        if (position + 2 > bytes.size() || !isDigit(bytes.at(position)) || !isDigit(bytes.at(position + 1)))
            return QString();
        const char first = bytes.at(position);
        const char second = bytes.at(position + 1);
        const IdentifierLength *identifier = rowFor(identifierLengths, first, second);
        const qsizetype digits = identifier ? identifier->digits : 2;
        if (position + digits > bytes.size())
            return QString();
        for (qsizetype i = position; i < position + digits; ++i) {
            if (!isDigit(bytes.at(i)))
                return QString();
        }
        qsizetype end = bytes.indexOf(groupSeparator, position + digits);
        if (end < 0)
            end = bytes.size();
        if (const PredefinedLength *predefined = rowFor(predefinedLengths, first, second))
            end = std::min(end, position + predefined->characters);
        if (end == position + digits)
            return QString();
        text += u'(' + QString::fromLatin1(bytes.mid(position, digits)) + u')'
              + escapedBytes(bytes.mid(position + digits, end - position - digits));
        position = end;
        if (position < bytes.size() && bytes.at(position) == groupSeparator)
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
        const uchar c = uchar(byte);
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
        const QString elements = gs1ElementString(bytes);
        if (!elements.isEmpty())
            return elements;
    }
    return escapedBytes(bytes);
}

} // namespace Zebrant
