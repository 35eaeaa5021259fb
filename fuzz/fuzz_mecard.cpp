// Fuzzes MeCard::parse and every query of the card it returns.
//
// The input is read twice: as UTF-8 (the usual way a MECARD text arrives) and
// as raw UTF-16 code units, so that lone surrogates and other code units no
// UTF-8 decoder produces reach the parser as well. Besides the sanitizers, the
// target checks what must hold for every card: each key found in the map
// answers values() with at least one value and value() consistently with it.

#include "fuzzcheck.h"

#include <Zebrant/mecard.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

void checkKey(const Zebrant::MeCard &card, const QString &key, const QVariant &mapped)
{
    const QStringList values = card.values(key);
    ZEBRANT_FUZZ_CHECK(!values.isEmpty());
    if (values.size() == 1) {
        ZEBRANT_FUZZ_CHECK(card.value(key) == values.first());
        ZEBRANT_FUZZ_CHECK(mapped.toString() == values.first());
    } else {
        ZEBRANT_FUZZ_CHECK(card.value(key).isNull());
        ZEBRANT_FUZZ_CHECK(mapped.toStringList() == values);
    }
}

void checkCard(const Zebrant::MeCard &card, const QString &text)
{
    const QString header = card.header();
    ZEBRANT_FUZZ_CHECK(!header.isEmpty());
    ZEBRANT_FUZZ_CHECK(header == card.headerView());
    ZEBRANT_FUZZ_CHECK(text.startsWith(header + u':'));

    const QVariantMap map = card.toVariantMap();
    ZEBRANT_FUZZ_CHECK(!map.isEmpty());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        checkKey(card, it.key(), it.value());

    // Lookups of keys that may be absent: the empty key, the header, a prefix.
    ZEBRANT_FUZZ_CHECK(card.values(QString()).isEmpty());
    ZEBRANT_FUZZ_CHECK(card.value(QString()).isNull());
    card.values(header);
    card.value(text.left(text.size() / 2));
}

void parseAndQuery(const QString &input)
{
    // The text given to parse is gone before the card is queried: the card
    // must not keep views into the caller's string.
    std::optional<Zebrant::MeCard> card = Zebrant::MeCard::parse(QString(input.constData(), input.size()));
    if (!card)
        return;
    checkCard(*card, input);

    Zebrant::MeCard moved(std::move(*card));
    checkCard(moved, input);
    Zebrant::MeCard other;
    other = std::move(moved);
    checkCard(other, input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    parseAndQuery(QString::fromUtf8(chars, qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    parseAndQuery(units);
    return 0;
}
