#include "gs1elementstring.h"

#include "gtin.h"

#include <QtCore/QStringView>

#include <algorithm>
#include <iterator>
#include <optional>

namespace Zebrant {

namespace {

enum class Content : quint8 {
    Digits,     // N: 0 to 9
    Characters, // X: the GS1 AI encodable character set 82
    Date,       // N6 as YYMMDD; DD may be 00 for "end of month"
};

struct ApplicationIdentifier
{
    const char16_t *prefix; // the identifier, or its first three digits for the four-digit ones
    int length;             // digits of the identifier
    Content content;
    int minimumLength;      // of the value
    int maximumLength;
    bool checkDigit;        // the value ends in a GS1 modulo-10 check digit
};

// The identifiers checked, after the GS1 standard, section 3.2
// (format column: N18 is 18 digits, X..20 up to 20 characters).
constexpr ApplicationIdentifier identifiers[] = {
    {u"00", 2, Content::Digits, 18, 18, true},      // SSCC
    {u"01", 2, Content::Digits, 14, 14, true},      // GTIN
    {u"02", 2, Content::Digits, 14, 14, true},      // GTIN of contained trade items
    {u"10", 2, Content::Characters, 1, 20, false},  // batch or lot number
    {u"11", 2, Content::Date, 6, 6, false},         // production date
    {u"12", 2, Content::Date, 6, 6, false},         // due date
    {u"13", 2, Content::Date, 6, 6, false},         // packaging date
    {u"15", 2, Content::Date, 6, 6, false},         // best before date
    {u"16", 2, Content::Date, 6, 6, false},         // sell by date
    {u"17", 2, Content::Date, 6, 6, false},         // expiration date
    {u"20", 2, Content::Digits, 2, 2, false},       // internal product variant
    {u"21", 2, Content::Characters, 1, 20, false},  // serial number
    {u"22", 2, Content::Characters, 1, 20, false},  // consumer product variant
    {u"240", 3, Content::Characters, 1, 30, false}, // additional product identification
    {u"241", 3, Content::Characters, 1, 30, false}, // customer part number
    {u"250", 3, Content::Characters, 1, 30, false}, // secondary serial number
    {u"251", 3, Content::Characters, 1, 30, false}, // reference to source entity
    {u"30", 2, Content::Digits, 1, 8, false},       // variable count
    {u"310", 4, Content::Digits, 6, 6, false},      // net weight, kg (last digit: decimals)
    {u"311", 4, Content::Digits, 6, 6, false},      // length, m
    {u"312", 4, Content::Digits, 6, 6, false},      // width, m
    {u"313", 4, Content::Digits, 6, 6, false},      // depth, m
    {u"314", 4, Content::Digits, 6, 6, false},      // area, m²
    {u"315", 4, Content::Digits, 6, 6, false},      // net volume, l
    {u"316", 4, Content::Digits, 6, 6, false},      // net volume, m³
    {u"330", 4, Content::Digits, 6, 6, false},      // logistic weight, kg
    {u"37", 2, Content::Digits, 1, 8, false},       // count of trade items
    {u"400", 3, Content::Characters, 1, 30, false}, // customer's purchase order number
    {u"401", 3, Content::Characters, 1, 30, false}, // GINC
    {u"402", 3, Content::Digits, 17, 17, true},     // GSIN
    {u"410", 3, Content::Digits, 13, 13, true},     // ship to GLN
    {u"411", 3, Content::Digits, 13, 13, true},     // bill to GLN
    {u"412", 3, Content::Digits, 13, 13, true},     // purchased from GLN
    {u"413", 3, Content::Digits, 13, 13, true},     // ship for GLN
    {u"414", 3, Content::Digits, 13, 13, true},     // GLN of a physical location
    {u"415", 3, Content::Digits, 13, 13, true},     // GLN of the invoicing party
    {u"420", 3, Content::Characters, 1, 20, false}, // ship to postal code
    {u"422", 3, Content::Digits, 3, 3, false},      // country of origin
    {u"90", 2, Content::Characters, 1, 30, false},  // mutually agreed information
    {u"91", 2, Content::Characters, 1, 90, false},  // company internal information, 91 to 99
    {u"92", 2, Content::Characters, 1, 90, false},
    {u"93", 2, Content::Characters, 1, 90, false},
    {u"94", 2, Content::Characters, 1, 90, false},
    {u"95", 2, Content::Characters, 1, 90, false},
    {u"96", 2, Content::Characters, 1, 90, false},
    {u"97", 2, Content::Characters, 1, 90, false},
    {u"98", 2, Content::Characters, 1, 90, false},
    {u"99", 2, Content::Characters, 1, 90, false},
};
static_assert(std::size(identifiers) == 48, "one row per identifier or identifier family");

// The two-digit starts of the identifiers whose element strings have a
// predefined length and so need no separator (GS1 standard,
// figure 7.8.5-2). Every other value ends in FNC1 unless it ends the data.
constexpr QStringView predefinedLengthStarts[] = {
    u"00", u"01", u"02", u"03", u"04", u"11", u"12", u"13", u"14", u"15", u"16",
    u"17", u"18", u"19", u"20", u"31", u"32", u"33", u"34", u"35", u"36", u"41",
};
static_assert(std::size(predefinedLengthStarts) == 22, "the rows of figure 7.8.5-2");

// The GS1 AI encodable character set 82 (figure 7.11-1), besides letters and digits.
constexpr QStringView characterSet82Symbols = u"!\"%&'()*+,-./:;<=>?_";

// Symbology identifiers a scanner puts before GS1 data: GS1-128, GS1 Data
// Matrix, GS1 QR Code, GS1 DataBar and GS1 Aztec (ISO/IEC 15424).
constexpr QStringView gs1SymbologyIdentifiers[] = {u"]C1", u"]d2", u"]Q3", u"]e0", u"]z1"};

bool isCharacterSet82(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || characterSet82Symbols.contains(c);
}

const ApplicationIdentifier *findIdentifier(QStringView ai)
{
    for (const ApplicationIdentifier &identifier : identifiers) {
        const QStringView prefix(identifier.prefix);
        if (ai.size() == identifier.length && ai.startsWith(prefix))
            return &identifier;
    }
    return nullptr;
}

// The identifier the raw data begins with at position, if it is known.
const ApplicationIdentifier *identifierAt(QStringView data, qsizetype position)
{
    for (const ApplicationIdentifier &identifier : identifiers) {
        if (position + identifier.length <= data.size()
            && data.sliced(position).startsWith(QStringView(identifier.prefix))
            && isAsciiDigits(data.sliced(position, identifier.length)))
            return &identifier;
    }
    return nullptr;
}

bool hasPredefinedLength(QStringView ai)
{
    return std::any_of(std::begin(predefinedLengthStarts), std::end(predefinedLengthStarts),
                       [ai](QStringView start) { return ai.startsWith(start); });
}

int daysInMonth(int year, int month)
{
    constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static_assert(std::size(days) == 12, "one per month");
    // Two-digit years: every fourth one is a leap year from 2000 to 2099.
    if (month == 2 && year % 4 != 0)
        return 28;
    return days[month - 1];
}

bool isDate(QStringView value)
{
    const int year = value.first(2).toInt();
    const int month = value.sliced(2, 2).toInt();
    const int day = value.sliced(4, 2).toInt();
    return month >= 1 && month <= 12 && day <= daysInMonth(year, month);
}

QString valueError(const ApplicationIdentifier &identifier, const Gs1Element &element)
{
    const QString where = QStringLiteral("AI (%1)").arg(element.ai);
    const QStringView value(element.value);
    if (value.isEmpty())
        return QStringLiteral("%1 has no data").arg(where);
    if (identifier.minimumLength == identifier.maximumLength && value.size() != identifier.minimumLength)
        return QStringLiteral("%1 takes %2 %3; %4 given")
                .arg(where)
                .arg(identifier.minimumLength)
                .arg(identifier.content == Content::Characters ? QStringLiteral("characters") : QStringLiteral("digits"))
                .arg(value.size());
    if (value.size() > identifier.maximumLength)
        return QStringLiteral("%1 takes at most %2 characters; %3 given")
                .arg(where)
                .arg(identifier.maximumLength)
                .arg(value.size());
    if (identifier.content != Content::Characters && !isAsciiDigits(value))
        return QStringLiteral("%1 takes digits only").arg(where);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (!isCharacterSet82(value.at(i)))
            return QStringLiteral("%1: character %2 is not in the GS1 character set").arg(where).arg(i + 1);
    }
    if (identifier.content == Content::Date && !isDate(value))
        return QStringLiteral("%1: %2 is not a date (YYMMDD)").arg(where, value);
    if (identifier.checkDigit) {
        const int expected = gs1CheckDigit(value.first(value.size() - 1));
        if (value.back() != QChar(u'0' + expected))
            return QStringLiteral("%1: %2").arg(where, checkDigitMismatch(value.back(), expected));
    }
    return QString();
}

Gs1ElementString failed(const QString &error)
{
    Gs1ElementString result;
    result.error = error;
    return result;
}

bool isOpening(QChar c)
{
    return c == u'(' || c == u'[';
}

Gs1ElementString parseBracketed(QStringView input)
{
    Gs1ElementString result;
    qsizetype position = 0;
    while (position < input.size()) {
        const QChar opening = input.at(position);
        if (!isOpening(opening))
            return failed(QStringLiteral("AI expected in parentheses at character %1").arg(position + 1));
        const QChar closing = opening == u'(' ? u')' : u']';
        const qsizetype end = input.indexOf(closing, position + 1);
        if (end < 0)
            return failed(QStringLiteral("AI at character %1 has no closing %2").arg(position + 1).arg(closing));
        const QStringView ai = input.sliced(position + 1, end - position - 1);
        if (ai.size() < 2 || ai.size() > 4 || !isAsciiDigits(ai))
            return failed(QStringLiteral("AI (%1) is not 2 to 4 digits").arg(ai));
        qsizetype next = end + 1;
        while (next < input.size() && !isOpening(input.at(next)))
            ++next;
        result.elements.append({ai.toString(), input.sliced(end + 1, next - end - 1).toString()});
        position = next;
    }
    return result;
}

Gs1ElementString parseRaw(QStringView input)
{
    Gs1ElementString result;
    qsizetype position = 0;
    while (position < input.size()) {
        const ApplicationIdentifier *identifier = identifierAt(input, position);
        if (!identifier)
            return failed(QStringLiteral("no known AI at character %1").arg(position + 1));
        const qsizetype start = position + identifier->length;
        qsizetype end = start;
        if (identifier->minimumLength == identifier->maximumLength) {
            end = std::min(input.size(), start + identifier->minimumLength);
        } else {
            end = input.indexOf(QChar(u'\x1d'), start);
            if (end < 0)
                end = input.size();
        }
        result.elements.append({input.sliced(position, identifier->length).toString(),
                                input.sliced(start, end - start).toString()});
        position = end;
        // A separator after a fixed-length value is redundant but harmless.
        if (position < input.size() && input.at(position) == QChar(u'\x1d'))
            ++position;
    }
    return result;
}

std::optional<QStringView> withoutSymbologyIdentifier(QStringView input)
{
    for (const QStringView identifier : gs1SymbologyIdentifiers) {
        if (input.startsWith(identifier))
            return input.sliced(identifier.size());
    }
    return std::nullopt;
}

} // namespace

Gs1ElementString Gs1ElementString::parse(const QString &input)
{
    if (input.isEmpty())
        return failed(QStringLiteral("no GS1 data"));
    Gs1ElementString result;
    if (isOpening(input.front())) {
        result = parseBracketed(input);
    } else if (const std::optional<QStringView> raw = withoutSymbologyIdentifier(input)) {
        result = parseRaw(*raw);
    } else {
        return failed(QStringLiteral("GS1 data begins with an AI in parentheses, such as (01), "
                                     "or with a symbology identifier such as ]C1"));
    }
    if (!result.error.isEmpty())
        return result;
    if (result.elements.isEmpty())
        return failed(QStringLiteral("no GS1 data"));
    for (const Gs1Element &element : std::as_const(result.elements)) {
        const ApplicationIdentifier *identifier = findIdentifier(element.ai);
        if (!identifier)
            return failed(QStringLiteral("AI (%1) is not supported").arg(element.ai));
        const QString error = valueError(*identifier, element);
        if (!error.isEmpty())
            return failed(error);
    }
    return result;
}

QByteArray Gs1ElementString::encoded(char separator) const
{
    QByteArray bytes;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Gs1Element &element = elements.at(i);
        bytes += element.ai.toLatin1() + element.value.toLatin1();
        if (i + 1 < elements.size() && !hasPredefinedLength(element.ai))
            bytes += separator;
    }
    return bytes;
}

QString Gs1ElementString::humanReadable() const
{
    QString text;
    for (const Gs1Element &element : elements)
        text += u'(' + element.ai + u')' + element.value;
    return text;
}

} // namespace Zebrant
