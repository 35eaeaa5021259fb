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

/*!
    \struct Zebrant::MeCardElement mecard.h <Zebrant/mecard.h>
    \brief One key of a MECARD text and every value given for it.

    Part of MeCardData, the record behind MeCard.
*/

/*!
    \var Zebrant::MeCardElement::key
    The key as written in the text (case kept, not trimmed), a view into the
    string given to MeCard::parse().
*/

/*!
    \var Zebrant::MeCardElement::values
    The values of the key in the order they appear in the text; never empty.
*/

/*!
    \struct Zebrant::MeCardData mecard.h <Zebrant/mecard.h>
    \brief The parsed contents of a MeCard: its header and its keys.

    Applications reach these through MeCard's functions; the record is public
    only because MeCard holds it.
*/

/*!
    \var Zebrant::MeCardData::text
    Not used by the parser; it keeps no copy of the parsed string.
*/

/*!
    \var Zebrant::MeCardData::header
    The header word, a view into the string given to MeCard::parse().
*/

/*!
    \var Zebrant::MeCardData::elements
    The keys with their values, sorted by key (UTF-16 code units, case
    sensitive), each key once.
*/

/*!
    \class Zebrant::MeCard mecard.h <Zebrant/mecard.h>
    \brief A contact text in the MECARD format, split into its header and its
    keys with their values.

    \code
    const QString text = QStringLiteral("MECARD:N:Doe,John;TEL:+15551234;EMAIL:john@example.org;;");
    if (const std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(text))
        qDebug() << card->header() << card->value(u"N") << card->values(u"TEL");
    \endcode

    The header and the keys are views into the string given to parse(): that
    string must stay alive and unchanged while the MeCard is queried. Keys are
    matched exactly and case-sensitively. A value may be quoted ("...") and a
    backslash takes the next character literally.

    MeCard is move-only and used by one thread at a time; parse() keeps no state
    and may be called from any thread.
*/

/*!
    Makes an empty MeCard: no header and no keys. parse() is the way to a
    filled one.
*/
MeCard::MeCard()
    : d(std::make_unique<MeCardData>())
{
}

/*!
    Takes the record of \a other, which holds none afterwards.
*/
MeCard::MeCard(MeCard &&other) noexcept = default;

/*!
    Exchanges the records of this MeCard and \a other and returns a reference
    to this one.
*/
MeCard &MeCard::operator=(MeCard &&other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

/*!
    Destroys the MeCard and its record.
*/
MeCard::~MeCard() = default;

/*!
    Parses \a data, a header word, a colon, then fields "key:value;" and a
    closing ";".

    Returns an empty \c std::optional when the text has no header (no ':' or an
    empty header) or no field. Parsing stops at the first field without a key
    or a ':'; the fields before it are kept. The header word is not checked, so
    any text of this shape is accepted. Nothing is logged and nothing throws.

    \a data must outlive the returned MeCard: the header and the keys point into
    it.
*/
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

/*!
    Returns a copy of the header word ("MECARD" in a MECARD text).
*/
QString MeCard::header() const
{
    return headerView().toString();
}

/*!
    Returns the header word as a view into the parsed string.
*/
QStringView MeCard::headerView() const
{
    return d ? d->header : QStringView();
}

/*!
    Returns the value of \a key when the text gives exactly one; a null string
    when the key is absent or has two or more values (use values() then).
*/
QString MeCard::value(QStringView key) const
{
    const QStringList found = values(key);
    return found.size() == 1 ? found.first() : QString();
}

/*!
    Returns every value of \a key in the order they appear; an empty list when
    the key is absent.
*/
QStringList MeCard::values(QStringView key) const
{
    if (!d)
        return {};
    const auto found = findElement(d->elements, key);
    return found == d->elements.cend() ? QStringList() : found->values;
}

/*!
    Returns one entry per key: a QString when the key has one value, a
    QStringList when it has more. Convenient for QML.
*/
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
