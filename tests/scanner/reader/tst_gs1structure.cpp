/*
 * Checks which byte strings count as well-formed GS1 element strings. Each row pairs a string with
 * the verdict expected of isWellFormedElementString, covering lengths, check digits, character
 * sets, separators and identifiers.
 */
#include "reader/gs1structure.h"

#include <QtTest/QtTest>

using namespace Zebrant;

class tst_Gs1Structure : public QObject
{
    Q_OBJECT

private slots:
    void wellFormed_data();
    void wellFormed();
};

void tst_Gs1Structure::wellFormed_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<bool>("wellFormed");

    // The check digit brings the weighted sum to a multiple of ten. With weights 3 and 1 in turn,
    // 0950110153000 sums to 47, so 3 is right, and the 4 below is wrong.
    QTest::newRow("GTIN") << QByteArray("0109501101530003") << true;
    QTest::newRow("GTIN, wrong check digit") << QByteArray("0109501101530004") << false;
    QTest::newRow("GTIN cut short") << QByteArray("010950110153000") << false;
    QTest::newRow("GTIN and lot") << QByteArray("010950110153000310AB12") << true;
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, \x1d
    // would swallow the 17270131.
    QTest::newRow("lot, then expiry after a separator") << QByteArray("10LOT7\x1d" "17270131") << true;
    QTest::newRow("lot with a space") << QByteArray("101098 1234") << true;
    QTest::newRow("net weight, four-digit identifier") << QByteArray("01095011015300033103001750") << true;
    QTest::newRow("price with a currency in letters") << QByteArray("01900123456789083932040EUR") << true;
    QTest::newRow("expiry with letters") << QByteArray("0109501101530003172701AB") << false;
    QTest::newRow("an unassigned identifier") << QByteArray("0509501101530003") << false;
    QTest::newRow("measure identifier cut short") << QByteArray("31\x1d" "70-DE5\x1d" "2") << false;
    QTest::newRow("empty data before a separator") << QByteArray("10\x1d" "21X") << false;
    QTest::newRow("control character in data") << QByteArray("10AB\x01") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void tst_Gs1Structure::wellFormed()
{
    QFETCH(QByteArray, elements);
    QFETCH(bool, wellFormed);
    QCOMPARE(isWellFormedElementString(std::string_view(elements.constData(), size_t(elements.size()))), wellFormed);
}

QTEST_APPLESS_MAIN(tst_Gs1Structure)
#include "tst_gs1structure.moc"
