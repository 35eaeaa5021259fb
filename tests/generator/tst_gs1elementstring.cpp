/*
 * Exercises Gs1ElementString::parse() with tables of input strings. QtTest calls each function
 * whose name ends in _data first, then runs the test of the same name once per row, and QFETCH
 * reads the row's columns. Accepted input is checked through encoded(), the form with AIs and
 * separators run together, and through humanReadable(), the form with parentheses. Refused input
 * is checked for the exact error text, so a change of wording in the parser needs the same change
 * here.
 */
#include "gs1elementstring.h"

#include <QtTest/QtTest>

using Zebrant::Gs1ElementString;

namespace {

// The element string with its group separators shown as '|'.
QString shown(const QByteArray &encoded)
{
    // Latin-1 turns every byte into one character of the same value, so a 0x1d byte arrives as
    // U+001D and can be replaced.
    QString text = QString::fromLatin1(encoded);
    text.replace(QChar(u'\x1d'), u'|');
    return text;
}

// The reverse of shown(), for rows that give already encoded data. A placeholder also avoids a
// trap of C++ literals: a hex escape takes all hex digits after it, so "\x1d17" would not mean a
// separator followed by 17.
QString raw(const char *text)
{
    QString data = QString::fromLatin1(text);
    data.replace(u'|', QChar(u'\x1d'));
    return data;
}

} // namespace

class tst_Gs1ElementString : public QObject
{
    Q_OBJECT

private slots:
    void parsesValidData_data();
    void parsesValidData();
    void refusesInvalidData_data();
    void refusesInvalidData();
};

void tst_Gs1ElementString::parsesValidData_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("humanReadable");

    // No separator is expected at all: 01 ends after 14 digits, 17 after 6, and the batch, whose
    // length varies, comes last and ends with the data.
    QTest::newRow("GTIN, date and batch: separator only after the batch's neighbour")
            << "(01)09501101530003(17)261231(10)AB-123" << "01095011015300031726123110AB-123"
            << "(01)09501101530003(17)261231(10)AB-123";
    // A batch may have up to 20 characters, so without the separator the 17261231 after AB-123
    // would read as more of the batch.
    QTest::newRow("batch before expiry needs a separator") << "(10)AB-123(17)261231" << "10AB-123|17261231"
                                                           << "(10)AB-123(17)261231";
    // Brackets are accepted on input only; humanReadable() gives parentheses whichever form was
    // typed.
    QTest::newRow("zint's square brackets") << "[01]09501101530003[21]12345" << "01095011015300032112345"
                                            << "(01)09501101530003(21)12345";
    QTest::newRow("SSCC") << "(00)106141411234567897" << "00106141411234567897" << "(00)106141411234567897";
    QTest::newRow("GTIN of contained items and count") << "(02)09501101530003(37)12"
                                                       << "02095011015300033712" << "(02)09501101530003(37)12";
    QTest::newRow("count 30 then serial") << "(30)1234(21)XYZ" << "301234|21XYZ" << "(30)1234(21)XYZ";
    QTest::newRow("day 00 means end of month") << "(15)261100" << "15261100" << "(15)261100";
    QTest::newRow("29 February of a leap year") << "(11)280229" << "11280229" << "(11)280229";
    // The value of 3103 has six digits and needs no separator, so 13 follows directly: 3103,
    // 000450, 13, 260101.
    QTest::newRow("four-digit AI net weight") << "(3103)000450(13)260101" << "310300045013260101"
                                              << "(3103)000450(13)260101";
    QTest::newRow("fixed length outside the predefined table still separated")
            << "(422)276(10)A1" << "422276|10A1" << "(422)276(10)A1";
    QTest::newRow("GS1 character set symbols") << "(21)!\"%&'*+,-./:;<=>?_z" << "21!\"%&'*+,-./:;<=>?_z"
                                               << "(21)!\"%&'*+,-./:;<=>?_z";
    // Raw input has no parentheses to mark the AIs. The parser drops ]C1, reads 10, takes 12345 up
    // to the separator and finds 17 after it.
    QTest::newRow("raw ]C1 with separator") << raw("]C11012345|17261231") << "1012345|17261231"
                                            << "(10)12345(17)261231";
    QTest::newRow("raw ]d2 fixed fields need no separator") << raw("]d2010950110153000317261231")
                                                            << "010950110153000317261231"
                                                            << "(01)09501101530003(17)261231";
    // The result is normalised: the separator after the 14 digits of 01 is accepted but does not
    // come back in encoded().
    QTest::newRow("raw ]Q3 redundant separator after a fixed field")
            << raw("]Q30109501101530003|10AB") << "010950110153000310AB" << "(01)09501101530003(10)AB";
}

void tst_Gs1ElementString::parsesValidData()
{
    QFETCH(QString, input);
    QFETCH(QString, encoded);
    QFETCH(QString, humanReadable);

    const Gs1ElementString parsed = Gs1ElementString::parse(input);
    // Compared before isValid() so that a failing row prints the parser's message instead of a
    // bare false.
    QCOMPARE(parsed.error, QString());
    QVERIFY(parsed.isValid());
    QCOMPARE(shown(parsed.encoded()), encoded);
    QCOMPARE(parsed.humanReadable(), humanReadable);
}

void tst_Gs1ElementString::refusesInvalidData_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << "" << "no GS1 data";
    QTest::newRow("no AI") << "0109501101530003"
                           << "GS1 data begins with an AI in parentheses, such as (01), or with a symbology "
                              "identifier such as ]C1";
    // Worked check digit: the first 13 digits 0950110153000 are weighted 3, 1, 3 and so on from
    // the left. That gives 3 x 11 + 14 = 47, and 3 is missing to the next multiple of ten.
    QTest::newRow("GTIN check digit") << "(01)09501101530008" << "AI (01): check digit 8 is wrong, expected 3";
    QTest::newRow("GTIN 13 digits") << "(01)0950110153000" << "AI (01) takes 14 digits; 13 given";
    QTest::newRow("GTIN 15 digits") << "(01)095011015300030" << "AI (01) takes 14 digits; 15 given";
    QTest::newRow("GTIN letter") << "(01)0950110153000A" << "AI (01) takes digits only";
    // The same rule over 17 digits: 3 x 40 + 23 = 143, so the check digit is 7.
    QTest::newRow("SSCC check digit") << "(00)106141411234567890" << "AI (00): check digit 0 is wrong, expected 7";
    QTest::newRow("month 13") << "(17)261301" << "AI (17): 261301 is not a date (YYMMDD)";
    QTest::newRow("31 April") << "(11)260431" << "AI (11): 260431 is not a date (YYMMDD)";
    // Together with the 280229 row above this pins the leap year rule: 2028 has a 29 February,
    // 2027 has none.
    QTest::newRow("29 February of a common year") << "(15)270229" << "AI (15): 270229 is not a date (YYMMDD)";
    QTest::newRow("date of five digits") << "(17)26123" << "AI (17) takes 6 digits; 5 given";
    QTest::newRow("batch of 21 characters") << "(10)" + QString(21, u'A')
                                            << "AI (10) takes at most 20 characters; 21 given";
    // Characters are counted from 1 within the value, not within the whole input: A, B, then the
    // space as the third.
    QTest::newRow("serial with a space") << "(21)AB 12" << "AI (21): character 3 is not in the GS1 character set";
    QTest::newRow("count of 9 digits") << "(30)123456789" << "AI (30) takes at most 8 characters; 9 given";
    QTest::newRow("count with a letter") << "(37)12A" << "AI (37) takes digits only";
    QTest::newRow("empty value") << "(10)(17)261231" << "AI (10) has no data";
    QTest::newRow("unknown AI") << "(23)123" << "AI (23) is not supported";
    QTest::newRow("net weight with six decimals") << "(3106)000450" << "AI (3106) is not supported";
    QTest::newRow("net weight with nine decimals") << "(3109)000450" << "AI (3109) is not supported";
    // The position is counted after the symbology identifier, so character 1 is the 3 that follows
    // ]C1.
    QTest::newRow("raw net weight with nine decimals") << "]C13109000450" << "no known AI at character 1";
    QTest::newRow("AI of one digit") << "(1)123" << "AI (1) is not 2 to 4 digits";
    QTest::newRow("AI not closed") << "(01" << "AI at character 1 has no closing )";
    // Everything up to the next parenthesis belongs to the value, so the stray x makes 15
    // characters. Length is checked before content, hence the complaint about the count and not
    // about a letter.
    QTest::newRow("text before the first AI") << "(01)09501101530003x(10)1" << "AI (01) takes 14 digits; 15 given";
    QTest::newRow("raw unknown AI") << raw("]C12312") << "no known AI at character 1";
    QTest::newRow("raw only the identifier") << "]C1" << "no GS1 data";
}

void tst_Gs1ElementString::refusesInvalidData()
{
    QFETCH(QString, input);
    QFETCH(QString, error);

    const Gs1ElementString parsed = Gs1ElementString::parse(input);
    QVERIFY(!parsed.isValid());
    QCOMPARE(parsed.error, error);
}

QTEST_MAIN(tst_Gs1ElementString)
#include "tst_gs1elementstring.moc"
