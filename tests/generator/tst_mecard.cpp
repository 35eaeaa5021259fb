/*
 * Checks how MeCard splits a text into a header and keyed values, how it answers lookups, and who
 * owns the characters afterwards. parse() returns an optional that is empty when not even one
 * field can be read. The lookups value(), values() and toVariantMap() are three views of the same
 * record and differ in how they treat repeated and missing keys. The later tests move cards and
 * destroy or overwrite the source string, to show that a card stays readable without it.
 */
#include <Zebrant/mecard.h>

#include <QtTest/QtTest>

#include <utility>

using Zebrant::MeCard;

// The expected elements of a card, in key order: each key with its values.
using Elements = QList<std::pair<QString, QStringList>>;

namespace {

// Keeps the order of the list. The result is compared with the keys of a QVariantMap, which are
// sorted, so the rows must list their keys in sorted order.
QStringList keysOf(const Elements &elements)
{
    QStringList keys;
    for (const auto &element : elements)
        keys.append(element.first);
    return keys;
}

// A string on the heap that the test can destroy or overwrite; literals would
// point at static data and hide a card that reads the caller's characters.
QString heapString(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class tst_MeCard : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void defaultCardIsEmpty();
    void value_data();
    void value();
    void values_data();
    void values();
    void toVariantMap();
    void moveConstructionTakesTheRecord();
    void moveAssignmentSwapsTheRecords();
    void cardOutlivesItsString();
    void cardIgnoresChangesToItsString();
    void cardParsedFromTemporary();
};

void tst_MeCard::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("header");
    QTest::addColumn<Elements>("elements");

    // Adds a row for text that must parse. The strings go through fromUtf8() so that rows with
    // umlauts or emoji arrive intact.
    const auto card = [](const char *name, const char *text, const char *header, const Elements &elements) {
        QTest::newRow(name) << QString::fromUtf8(text) << true << QString::fromUtf8(header) << elements;
    };
    // Header and elements stay empty, because parse() returns before it looks at them when no card
    // is expected.
    const auto rejected = [](const char *name, const char *text) {
        QTest::newRow(name) << QString::fromUtf8(text) << false << QString() << Elements();
    };

    // The header runs to the first colon; each field is then a key, a colon and a value up to ';'.
    // The comma is part of the value, so N gives "Doe,John" as one string.
    card("name and phone", "MECARD:N:Doe,John;TEL:5551234;;", "MECARD",
         {{"N", {"Doe,John"}}, {"TEL", {"5551234"}}});
    card("keys sorted whatever their order in the text", "MECARD:TEL:1;N:Doe;EMAIL:a@b.example;;", "MECARD",
         {{"EMAIL", {"a@b.example"}}, {"N", {"Doe"}}, {"TEL", {"1"}}});
    card("repeated key keeps its values in text order", "MECARD:TEL:2;N:Doe;TEL:1;TEL:3;;", "MECARD",
         {{"N", {"Doe"}}, {"TEL", {"2", "1", "3"}}});
    // Keys are ordered by character code: 'N' is 0x4E and 'n' is 0x6E, so n comes after TEL
    // although it stands first in the text.
    card("keys are case-sensitive, upper case sorts first", "MECARD:n:lower;TEL:1;N:upper;;", "MECARD",
         {{"N", {"upper"}}, {"TEL", {"1"}}, {"n", {"lower"}}});
    card("backslash escapes ; : , quote and itself", R"(MECARD:N:a\;b\:c\,d\"e\\f;;)", "MECARD",
         {{"N", {R"(a;b:c,d"e\f)"}}});
    card("colons in a value are ordinary", "MECARD:URL:http://example.org:8080/;;", "MECARD",
         {{"URL", {"http://example.org:8080/"}}});
    card("quoted value loses its quotes", R"(MECARD:N:"Doe, John";TEL:1;;)", "MECARD",
         {{"N", {"Doe, John"}}, {"TEL", {"1"}}});
    card("escape inside quotes", R"(MECARD:N:"a\"b";;)", "MECARD", {{"N", {R"(a"b)"}}});
    // A quote closes the value only right before ';' or at the end of the text. The second quote
    // is followed by b and is kept, the third is followed by ';' and closes: a"b.
    card("quote inside quotes not before ; is kept", R"(MECARD:N:"a"b";;)", "MECARD", {{"N", {R"(a"b)"}}});
    card("quote after the start is ordinary", R"(MECARD:N:a"b";;)", "MECARD", {{"N", {R"(a"b")"}}});
    // Quoting does not protect a ';', only a backslash does. The value ends after a without its
    // opening quote, and the rest, b", has no colon and so ends the parsing.
    card("; inside quotes still ends the value", R"(MECARD:N:"a;b";;)", "MECARD", {{"N", {"a"}}});
    card("empty value is an empty string", "MECARD:N:;TEL:1;;", "MECARD", {{"N", {""}}, {"TEL", {"1"}}});
    card("empty quoted value", R"(MECARD:N:"";;)", "MECARD", {{"N", {""}}});
    card("blanks around keys and values are kept", "MECARD: N : Doe ;TEL:1 ;;", "MECARD",
         {{" N ", {" Doe "}}, {"TEL", {"1 "}}});
    card("header word is not examined", "any header:NOTE:x;;", "any header", {{"NOTE", {"x"}}});
    card("non-ASCII text", "MECARD:N:Müller 😀;;", "MECARD", {{"N", {"Müller 😀"}}});
    card("single field without the final ;", "MECARD:N:Doe;", "MECARD", {{"N", {"Doe"}}});

    // A final field without its ';' ends at the end of the text, all characters kept.
    card("last field without ; keeps its last character", "MECARD:N:Doe;TEL:5551234", "MECARD",
         {{"N", {"Doe"}}, {"TEL", {"5551234"}}});
    card("one-character last value without ; is stored", "MECARD:N:Doe;X:1", "MECARD",
         {{"N", {"Doe"}}, {"X", {"1"}}});
    card("only field has a one-character value", "MECARD:N:A", "MECARD", {{"N", {"A"}}});
    card("one-character last value before ;", "MECARD:N:A;", "MECARD", {{"N", {"A"}}});
    // An empty value closed by ';' is stored as an empty string, unlike "N:" with nothing after
    // the colon, which is rejected further down.
    card("last field is only a ;", "MECARD:N:;", "MECARD", {{"N", {""}}});
    card("last quoted value without ;", R"(MECARD:N:"Doe")", "MECARD", {{"N", {"Doe"}}});
    // The escaped ';' belongs to the value and does not end it, so this field is closed by the end
    // of the text.
    card("last value ends in an escape", R"(MECARD:N:a\;)", "MECARD", {{"N", {"a;"}}});
    // A backslash with no character after it has nothing to escape and stands for itself.
    card("trailing lone backslash is kept", R"(MECARD:N:a\)", "MECARD", {{"N", {R"(a\)"}}});

    // Malformed fields end the parsing; what was read before them stays.
    card("field without a key stops parsing", "MECARD:N:Doe;:x;TEL:1;;", "MECARD", {{"N", {"Doe"}}});
    card("field without a colon stops parsing", "MECARD:N:Doe;junk;", "MECARD", {{"N", {"Doe"}}});
    // The N field read earlier is enough for a card. The same fault in the first field, as in
    // "MECARD:N:", rejects the whole text.
    card("field with nothing after its colon stops parsing", "MECARD:N:Doe;TEL:", "MECARD", {{"N", {"Doe"}}});

    // These rows mark the minimum for a card: a header that is not empty, a colon, and a first
    // field with a key and something after its colon.
    rejected("empty text", "");
    rejected("no colon", "MECARD");
    rejected("starts with a colon", ":N:Doe;;");
    rejected("only colon is the last character", "MECARD:");
    rejected("header followed only by ;", "MECARD:;");
    rejected("first field has no key", "MECARD::Doe;;");
    rejected("first field has nothing after its colon", "MECARD:N:");
    rejected("no colon after the header", "MECARD:N;;");
}

void tst_MeCard::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(QString, header);
    QFETCH(Elements, elements);

    const std::optional<MeCard> card = MeCard::parse(text);
    QCOMPARE(card.has_value(), parsed);
    if (!card)
        return;
    QCOMPARE(card->header(), header);
    QCOMPARE(card->headerView(), QStringView(header));
    // Comparing the whole key list also catches surplus keys, which the loop over the expected
    // elements below would not notice.
    QCOMPARE(card->toVariantMap().keys(), keysOf(elements));
    for (const auto &[key, values] : elements)
        QCOMPARE(card->values(key), values);
}

void tst_MeCard::defaultCardIsEmpty()
{
    const MeCard card;
    QVERIFY(card.header().isEmpty());
    QVERIFY(card.headerView().isEmpty());
    // Null, not merely empty: an absent key must be distinguishable from a key with an empty
    // value.
    QVERIFY(card.value(u"N").isNull());
    QVERIFY(card.values(u"N").isEmpty());
    QVERIFY(card.toVariantMap().isEmpty());
}

// value() answers only for a key that occurs exactly once. In the card used here N and NOTE occur
// once and TEL twice, so TEL gives a null string just like the absent EMAIL.
void tst_MeCard::value_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("single value") << "N" << "Doe";
    QTest::newRow("empty single value is empty, not null") << "NOTE" << "";
    QTest::newRow("two values give a null string") << "TEL" << QString();
    QTest::newRow("absent key gives a null string") << "EMAIL" << QString();
    QTest::newRow("lookup is case-sensitive") << "n" << QString();
    QTest::newRow("lookup does not trim") << "N " << QString();
    QTest::newRow("prefix of a key is not the key") << "TE" << QString();
    QTest::newRow("empty key") << "" << QString();
}

void tst_MeCard::value()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    const std::optional<MeCard> card = MeCard::parse(QStringLiteral("MECARD:N:Doe;TEL:1;NOTE:;TEL:2;;"));
    QVERIFY(card);
    QCOMPARE(card->value(key), value);
    // Qt treats a null and an empty QString as equal, so the comparison above cannot tell NOTE
    // from an absent key; this one can.
    QCOMPARE(card->value(key).isNull(), value.isNull());
}

// A repeated key gives all its values here, where value() gives none. An absent key gives an empty
// list, while an empty value gives a list with one empty string.
void tst_MeCard::values_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("single value") << "N" << QStringList{"Doe"};
    QTest::newRow("repeated key in text order") << "TEL" << QStringList{"1", "2"};
    QTest::newRow("empty value") << "NOTE" << QStringList{""};
    QTest::newRow("absent key") << "EMAIL" << QStringList();
    QTest::newRow("lookup is case-sensitive") << "tel" << QStringList();
}

void tst_MeCard::values()
{
    QFETCH(QString, key);
    QFETCH(QStringList, values);

    const std::optional<MeCard> card = MeCard::parse(QStringLiteral("MECARD:N:Doe;TEL:1;NOTE:;TEL:2;;"));
    QVERIFY(card);
    QCOMPARE(card->values(key), values);
}

void tst_MeCard::toVariantMap()
{
    const std::optional<MeCard> card = MeCard::parse(QStringLiteral("MECARD:TEL:1;N:Doe;TEL:2;NOTE:;;"));
    QVERIFY(card);
    const QVariantMap map = card->toVariantMap();

    QCOMPARE(map.keys(), (QStringList{"N", "NOTE", "TEL"}));
    // The type is checked separately because a QVariant holding a list of one string also converts
    // to that string, so toString() alone would accept the wrong type.
    QCOMPARE(map.value("N").typeId(), QMetaType::QString);
    QCOMPARE(map.value("N").toString(), "Doe");
    QCOMPARE(map.value("NOTE").typeId(), QMetaType::QString);
    QCOMPARE(map.value("NOTE").toString(), "");
    QCOMPARE(map.value("TEL").typeId(), QMetaType::QStringList);
    QCOMPARE(map.value("TEL").toStringList(), (QStringList{"1", "2"}));
}

void tst_MeCard::moveConstructionTakesTheRecord()
{
    std::optional<MeCard> parsed = MeCard::parse(heapString("MECARD:N:Doe;TEL:1;;"));
    QVERIFY(parsed);
    // Kept to compare addresses after the move: the same data pointer shows that the characters
    // were handed over and not copied.
    const QStringView headerBefore = parsed->headerView();

    MeCard moved(std::move(*parsed));
    // Destroys the moved-from card, so everything read from here on must belong to the new one.
    parsed.reset();
    QCOMPARE(moved.header(), "MECARD");
    QCOMPARE(moved.headerView().data(), headerBefore.data());
    QCOMPARE(moved.value(u"N"), "Doe");
    QCOMPARE(moved.toVariantMap().keys(), (QStringList{"N", "TEL"}));

    MeCard source(std::move(moved));
    // The moved-from card holds no record and answers like an empty one.
    QVERIFY(moved.header().isEmpty());
    QVERIFY(moved.headerView().isEmpty());
    QVERIFY(moved.value(u"N").isNull());
    QVERIFY(moved.values(u"N").isEmpty());
    QVERIFY(moved.toVariantMap().isEmpty());
    QCOMPARE(source.value(u"TEL"), "1");
}

void tst_MeCard::moveAssignmentSwapsTheRecords()
{
    // The two cards share neither header nor key, so each check below shows which record a card
    // holds.
    std::optional<MeCard> first = MeCard::parse(heapString("FIRST:A:1;;"));
    std::optional<MeCard> second = MeCard::parse(heapString("SECOND:B:2;;"));
    QVERIFY(first);
    QVERIFY(second);

    *first = std::move(*second);
    // Assigning between two existing cards exchanges their records. The source therefore stays a
    // full card and keeps the target's old record, instead of becoming empty as after move
    // construction.
    QCOMPARE(first->header(), "SECOND");
    QCOMPARE(first->value(u"B"), "2");
    QVERIFY(first->value(u"A").isNull());
    QCOMPARE(second->header(), "FIRST");
    QCOMPARE(second->value(u"A"), "1");

    // Assigning a card to an empty optional moves it in; its views stay valid.
    std::optional<MeCard> target;
    target = std::move(first);
    // Moving from an optional leaves it holding a moved-from card. Resetting it destroys that card
    // before the target is read.
    first.reset();
    QCOMPARE(target->header(), "SECOND");
    QCOMPARE(target->toVariantMap().keys(), QStringList{"B"});
}

void tst_MeCard::cardOutlivesItsString()
{
    // Declared outside the inner block so that it is still alive after the string it was parsed
    // from has been destroyed.
    std::optional<MeCard> card;
    {
        const QString text = heapString("MECARD:N:Doe;TEL:1;TEL:2;;");
        card = MeCard::parse(text);
    }
    QVERIFY(card);
    QCOMPARE(card->header(), "MECARD");
    QCOMPARE(card->headerView(), QStringView(u"MECARD"));
    QCOMPARE(card->value(u"N"), "Doe");
    QCOMPARE(card->values(u"TEL"), (QStringList{"1", "2"}));
    QCOMPARE(card->toVariantMap().keys(), (QStringList{"N", "TEL"}));
}

void tst_MeCard::cardIgnoresChangesToItsString()
{
    QString text = heapString("MECARD:N:Doe;TEL:1;;");
    const std::optional<MeCard> card = MeCard::parse(text);
    QVERIFY(card);

    // Overwriting in place would reach the card's characters if it only
    // pointed into the caller's string.
    text.fill(u'x');
    QCOMPARE(card->headerView(), QStringView(u"MECARD"));
    QCOMPARE(card->toVariantMap().keys(), (QStringList{"N", "TEL"}));
    QCOMPARE(card->value(u"TEL"), "1");

    // Replaces the caller's string altogether, after the overwriting above, so the card must still
    // hold its own characters.
    text = heapString("OTHER:Z:9;;");
    text.squeeze();
    QCOMPARE(card->header(), "MECARD");
    QCOMPARE(card->value(u"N"), "Doe");
}

void tst_MeCard::cardParsedFromTemporary()
{
    // The temporary string is gone at the end of this statement, before the first check reads the
    // card.
    const std::optional<MeCard> card = MeCard::parse(heapString("BIZCARD:N:Roe;ORG:Acme;;"));
    QVERIFY(card);
    QCOMPARE(card->headerView(), QStringView(u"BIZCARD"));
    QCOMPARE(card->value(u"ORG"), "Acme");
    QCOMPARE(card->toVariantMap().keys(), (QStringList{"N", "ORG"}));
}

// Creates no application object; parsing and looking up strings needs neither an event loop nor a
// GUI.
QTEST_APPLESS_MAIN(tst_MeCard)
#include "tst_mecard.moc"
