#include "gs1elementstring.h"

#include "gtin.h"

#include <QtCore/QStringView>
#include <QtCore/QUrl>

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

// The four-digit identifiers of the table are measures whose last digit
// places the decimal point, 0 to 5 (GS1 standard, section 3.6): 3106 to
// 3109 name no identifier.
constexpr QChar largestDecimalPosition = u'5';

bool isIdentifierOf(const ApplicationIdentifier &identifier, QStringView ai)
{
    if (ai.size() != identifier.length || !ai.startsWith(QStringView(identifier.prefix)))
        return false;
    return identifier.length < 4 || ai.back() <= largestDecimalPosition;
}

const ApplicationIdentifier *findIdentifier(QStringView ai)
{
    for (const ApplicationIdentifier &identifier : identifiers) {
        if (isIdentifierOf(identifier, ai))
            return &identifier;
    }
    return nullptr;
}

// The identifier the raw data begins with at position, if it is known.
const ApplicationIdentifier *identifierAt(QStringView data, qsizetype position)
{
    for (const ApplicationIdentifier &identifier : identifiers) {
        if (position + identifier.length <= data.size()
            && isAsciiDigits(data.sliced(position, identifier.length))
            && isIdentifierOf(identifier, data.sliced(position, identifier.length)))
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

Gs1ElementString checked(const Gs1ElementString &result)
{
    if (result.elements.isEmpty())
        return failed(QStringLiteral("no GS1 data"));
    for (const Gs1Element &element : result.elements) {
        const ApplicationIdentifier *identifier = findIdentifier(element.ai);
        if (!identifier)
            return failed(QStringLiteral("AI (%1) is not supported").arg(element.ai));
        const QString error = valueError(*identifier, element);
        if (!error.isEmpty())
            return failed(error);
    }
    return result;
}

struct DigitalLinkKey
{
    const char16_t *ai;
    const char16_t *qualifiers[3]; // in the order of the URI path, nullptr after the last
};

// The primary keys of the identifiers checked here and their key
// qualifiers, in path order (GS1 Digital Link URI syntax, section 4, the
// table of primary keys); keys whose qualifiers this table lacks (414 with
// 254, 415 with 8020) stand alone.
constexpr DigitalLinkKey digitalLinkKeys[] = {
    {u"00", {nullptr}},                // SSCC
    {u"01", {u"22", u"10", u"21"}},    // GTIN: consumer product variant, batch or lot, serial
    {u"401", {nullptr}},               // GINC
    {u"402", {nullptr}},               // GSIN
    {u"414", {nullptr}},               // GLN of a physical location
    {u"415", {nullptr}},               // GLN of the invoicing party
};
static_assert(std::size(digitalLinkKeys) == 6, "one row per primary key of the identifier table");

constexpr QStringView defaultResolver = u"https://id.gs1.org";

const DigitalLinkKey *digitalLinkKey(QStringView ai)
{
    for (const DigitalLinkKey &key : digitalLinkKeys) {
        if (ai == QStringView(key.ai))
            return &key;
    }
    return nullptr;
}

// Position of ai among the key's qualifiers, or -1.
int qualifierIndex(const DigitalLinkKey &key, QStringView ai)
{
    for (int i = 0; i < int(std::size(key.qualifiers)) && key.qualifiers[i]; ++i) {
        if (ai == QStringView(key.qualifiers[i]))
            return i;
    }
    return -1;
}

// Everything but the unreserved characters of RFC 3986 (letters, digits,
// - . _ ~) is percent-encoded, as the Digital Link syntax asks of values.
QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool startsWithWebScheme(QStringView text)
{
    return text.startsWith(u"http:", Qt::CaseInsensitive) || text.startsWith(u"https:", Qt::CaseInsensitive);
}

// Where a '%' starts no %XX escape: its position from 0, or -1.
qsizetype badPercentEncoding(QStringView text)
{
    const auto isHex = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return i;
    }
    return -1;
}

// A "." or ".." segment, which a client resolves away before it asks.
std::optional<QString> dotSegment(const QUrl &url)
{
    for (const QString &segment : url.path(QUrl::FullyDecoded).split(u'/')) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return segment;
    }
    return std::nullopt;
}

std::optional<QString> resolverBase(const QString &domain, QString *error)
{
    QString address = domain.trimmed().isEmpty() ? defaultResolver.toString() : domain.trimmed();
    // "https:/example.com" is a scheme with a bad authority, not a host
    // named https.
    if (!address.contains(QLatin1String("://")) && !startsWithWebScheme(address))
        address.prepend(QLatin1String("https://"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        *error = QStringLiteral("'%1' is not an http or https address for a Digital Link (such as %2)")
                         .arg(domain, defaultResolver);
        return std::nullopt;
    }
    if (url.port() == 0) {
        *error = QStringLiteral("'%1' names port 0, which no resolver listens on").arg(domain);
        return std::nullopt;
    }
    if (const std::optional<QString> dots = dotSegment(url)) {
        *error = QStringLiteral("'%1' holds the path segment '%2', which clients resolve away").arg(domain, *dots);
        return std::nullopt;
    }
    QString base = url.toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// Short GTINs (8, 12 or 13 digits) stand for their 14-digit form in a URI.
QString gtin14(const QString &value)
{
    if (value.size() == 8 || value.size() == 12 || value.size() == 13)
        return QString(14 - value.size(), u'0') + value;
    return value;
}

struct KeyPath
{
    QList<Gs1Element> elements;  // the primary key, then its qualifiers
    qsizetype start = 0;         // the key's segment; the resolver's own come before
};

// The primary key and its qualifiers from the path, which they end: the
// first segment that starts a valid key path wins.
std::optional<KeyPath> pathElements(const QStringList &segments)
{
    for (qsizetype start = 0; start + 1 < segments.size(); ++start) {
        const DigitalLinkKey *key = digitalLinkKey(segments.at(start));
        if (!key || (segments.size() - start) % 2 != 0)
            continue;
        QList<Gs1Element> elements{{segments.at(start), segments.at(start + 1)}};
        if (elements.front().ai == QLatin1String("01"))
            elements.front().value = gtin14(elements.front().value);
        int lastQualifier = -1;
        bool ordered = true;
        for (qsizetype i = start + 2; i < segments.size() && ordered; i += 2) {
            const int index = qualifierIndex(*key, segments.at(i));
            ordered = index > lastQualifier;
            lastQualifier = index;
            elements.append({segments.at(i), segments.at(i + 1)});
        }
        if (ordered)
            return KeyPath{elements, start};
    }
    return std::nullopt;
}

// The rules of a Digital Link's data, the same both ways: no AI twice and
// exactly one primary key. The key's index, or nothing and *error says why.
std::optional<qsizetype> primaryKeyIndex(const QList<Gs1Element> &elements, QString *error)
{
    std::optional<qsizetype> primary;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Gs1Element &element = elements.at(i);
        for (qsizetype j = 0; j < i; ++j) {
            if (elements.at(j).ai == element.ai) {
                *error = QStringLiteral("AI (%1) is given twice").arg(element.ai);
                return std::nullopt;
            }
        }
        if (!digitalLinkKey(element.ai))
            continue;
        if (primary) {
            *error = QStringLiteral("a Digital Link has one primary key; (%1) and (%2) given")
                             .arg(elements.at(*primary).ai, element.ai);
            return std::nullopt;
        }
        primary = i;
    }
    if (!primary)
        *error = QStringLiteral("a Digital Link needs a primary key: (01) GTIN, (00) SSCC, (401) GINC, "
                                "(402) GSIN, (414) or (415) GLN");
    return primary;
}

bool isAiKey(QStringView key)
{
    return key.size() >= 2 && key.size() <= 4 && isAsciiDigits(key);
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
    return checked(result);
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

QString Gs1ElementString::digitalLink(const QString &domain, QString *error) const
{
    const std::optional<QString> base = resolverBase(domain, error);
    if (!base)
        return QString();
    const std::optional<qsizetype> primaryIndex = primaryKeyIndex(elements, error);
    if (!primaryIndex)
        return QString();
    const Gs1Element *primary = &elements.at(*primaryIndex);
    const DigitalLinkKey *key = digitalLinkKey(primary->ai);
    QString uri = *base + u'/' + primary->ai + u'/' + percentEncoded(primary->value);
    for (int q = 0; q < int(std::size(key->qualifiers)) && key->qualifiers[q]; ++q) {
        for (const Gs1Element &element : elements) {
            if (element.ai == QStringView(key->qualifiers[q]))
                uri += u'/' + element.ai + u'/' + percentEncoded(element.value);
        }
    }
    QChar joiner = u'?';
    for (const Gs1Element &element : elements) {
        if (&element == primary || qualifierIndex(*key, element.ai) >= 0)
            continue;
        uri += joiner + element.ai + u'=' + percentEncoded(element.value);
        joiner = u'&';
    }
    error->clear();
    return uri;
}

Gs1ElementString Gs1ElementString::fromDigitalLink(const QString &uri, bool *keyInPath)
{
    if (keyInPath)
        *keyInPath = false;
    if (!startsWithWebScheme(uri))
        return failed(QStringLiteral("not an http or https address"));
    // A '%' that starts no escape is told apart from an address that is
    // none, once the path shows whether it is a Digital Link.
    const qsizetype badPercent = badPercentEncoding(uri);
    const QUrl url(uri, badPercent >= 0 ? QUrl::TolerantMode : QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return failed(QStringLiteral("not an http or https address"));
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    const std::optional<KeyPath> path = pathElements(segments);
    if (!path)
        return failed(QStringLiteral("no GS1 primary key in the path"));
    if (keyInPath)
        *keyInPath = true;
    if (badPercent >= 0)
        return failed(QStringLiteral("bad percent-encoding at character %1: '%2' is no %XX escape")
                              .arg(badPercent + 1)
                              .arg(uri.mid(badPercent, 3)));
    // A key among the resolver's segments is a second primary key.
    for (qsizetype i = 0; i + 1 < path->start; ++i) {
        if (digitalLinkKey(segments.at(i)))
            return failed(QStringLiteral("a Digital Link has one primary key; (%1) and (%2) given")
                                  .arg(segments.at(i), path->elements.front().ai));
    }
    Gs1ElementString result;
    result.elements = path->elements;
    const DigitalLinkKey *key = digitalLinkKey(result.elements.front().ai);
    const QStringList parameters = url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts);
    for (const QString &parameter : parameters) {
        const qsizetype equals = parameter.indexOf(u'=');
        const QString ai = parameter.left(equals);
        // Other parameters belong to the resolver, not to the GS1 data.
        if (equals < 0 || !isAiKey(ai))
            continue;
        result.elements.append({ai, QUrl::fromPercentEncoding(parameter.mid(equals + 1).toLatin1())});
    }
    QString error;
    if (!primaryKeyIndex(result.elements, &error))
        return failed(error);
    for (qsizetype i = path->elements.size(); i < result.elements.size(); ++i) {
        if (qualifierIndex(*key, result.elements.at(i).ai) >= 0)
            return failed(QStringLiteral("AI (%1) qualifies the key (%2): it belongs in the path, not the query")
                                  .arg(result.elements.at(i).ai, key->ai));
    }
    return checked(result);
}

} // namespace Zebrant
