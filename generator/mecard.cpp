#include "mecard.h"

#include <algorithm>

namespace Zebrant {

namespace {

// Keys are compared by UTF-16 code unit, case-sensitively: "N" < "TEL" < "n".
bool keyLess(const MeCardElement &element, QStringView key)
{
    return element.key < key;
}

std::vector<MeCardElement>::const_iterator findElement(const std::vector<MeCardElement> &elements,
                                                        QStringView key)
{
    const auto found = std::lower_bound(elements.cbegin(), elements.cend(), key, keyLess);
    if (found == elements.cend() || found->key != key)
        return elements.cend();
    return found;
}

void addValue(std::vector<MeCardElement> &elements, QStringView key, const QString &value)
{
    const auto position = std::lower_bound(elements.begin(), elements.end(), key, keyLess);
    if (position != elements.end() && position->key == key)
        position->values.append(value);
    else
        elements.insert(position, MeCardElement{key, QStringList{value}});
}

struct FieldValue
{
    QString value;
    qsizetype next = 0; // where the following field starts
};

// Reads the value that starts at `from`. The end of the text ends a value as
// a ';' would, so a final field without its ';' keeps all of its characters.
FieldValue readValue(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    const bool quoted = text.at(from) == u'"';
    FieldValue field;
    // Empty, not null: a null value would read like an absent key.
    field.value = QStringLiteral("");
    for (qsizetype i = quoted ? from + 1 : from; i < size; ++i) {
        const QChar c = text.at(i);
        const bool atEnd = i + 1 == size;
        if (quoted && c == u'"' && (atEnd || text.at(i + 1) == u';')) {
            field.next = std::min(i + 2, size);
            return field;
        }
        if (c == u';') {
            field.next = i + 1;
            return field;
        }
        // A '\' with nothing after it escapes nothing and stays in the value.
        if (c == u'\\' && !atEnd)
            ++i;
        field.value += text.at(i);
    }
    field.next = size;
    return field;
}

// Parses the fields of `rest` until one has no key or nothing after its ':'.
void readFields(QStringView rest, std::vector<MeCardElement> &elements)
{
    while (!rest.isEmpty()) {
        const qsizetype colon = rest.indexOf(u':');
        if (colon <= 0 || colon + 1 >= rest.size())
            return;
        const FieldValue field = readValue(rest, colon + 1);
        addValue(elements, rest.left(colon), field.value);
        rest = rest.mid(field.next);
    }
}

} // namespace

MeCard::MeCard()
    : d(std::make_unique<MeCardData>())
{
}

MeCard::MeCard(MeCard &&other) noexcept = default;

MeCard &MeCard::operator=(MeCard &&other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

MeCard::~MeCard() = default;

std::optional<MeCard> MeCard::parse(const QString &data)
{
    const qsizetype colon = data.indexOf(u':');
    if (colon <= 0 || colon + 1 >= data.size())
        return std::nullopt;

    MeCard card;
    // Every view is taken from the record's own shared copy, so the card stays
    // valid whatever the caller later does with its string.
    card.d->text = data;
    const QStringView text(card.d->text);
    card.d->header = text.left(colon);
    readFields(text.mid(colon + 1), card.d->elements);
    if (card.d->elements.empty())
        return std::nullopt;
    return card;
}

// A moved-from MeCard holds no record; it answers like an empty card.

QString MeCard::header() const
{
    return headerView().toString();
}

QStringView MeCard::headerView() const
{
    return d ? d->header : QStringView();
}

QString MeCard::value(QStringView key) const
{
    const QStringList found = values(key);
    return found.size() == 1 ? found.first() : QString();
}

QStringList MeCard::values(QStringView key) const
{
    if (!d)
        return {};
    const auto found = findElement(d->elements, key);
    return found == d->elements.cend() ? QStringList() : found->values;
}

QVariantMap MeCard::toVariantMap() const
{
    QVariantMap map;
    if (!d)
        return map;
    for (const MeCardElement &element : d->elements) {
        const QString key = element.key.toString();
        if (element.values.size() == 1)
            map.insert(key, element.values.first());
        else
            map.insert(key, element.values);
    }
    return map;
}

} // namespace Zebrant
