/*
 * Checks a growable sequence of bits against expected sizes, stored bytes and values read back.
 * Bits fill each byte from its lowest bit upwards, while appendBits and valueAt take the first bit
 * of a group as its most significant, and the rows pin down both orders. A slot ending in _data
 * fills the table from which Qt Test runs the slot of the same name once per row. Each test builds
 * its own vector, so no state passes between rows.
 */
#include "bitvector.h"

#include <QtTest/QtTest>

using Zebrant::BitVector;

class tst_BitVector : public QObject
{
    Q_OBJECT

private slots:
    void newVectorIsEmpty();
    void appendBit_data();
    void appendBit();
    void appendBits_data();
    void appendBits();
    void appendVector();
    void valueAt_data();
    void valueAt();
};

void tst_BitVector::newVectorIsEmpty()
{
    const BitVector bits;
    QCOMPARE(bits.size(), 0);
    QVERIFY(bits.bytes().isEmpty());
}

void tst_BitVector::appendBit_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QByteArray>("storage");

    // The first bit has weight 1 and the third weight 4, so 101 is stored as 1 + 4 = 0x05. The
    // explicit lengths matter for the rows with zero bytes, where a length taken from the C string
    // would stop at the zero.
    QTest::newRow("1 0 1 fills the low bits first") << "101" << QByteArray("\x05", 1);
    QTest::newRow("a single zero still takes a byte") << "0" << QByteArray("\x00", 1);
    QTest::newRow("eight bits fill exactly one byte") << "11111111" << QByteArray("\xff", 1);
    QTest::newRow("the ninth bit opens a second byte") << "000000001" << QByteArray("\x00\x01", 2);
    QTest::newRow("msb of the first byte is bit 7") << "00000001" << QByteArray("\x80", 1);
}

void tst_BitVector::appendBit()
{
    QFETCH(QString, bits);
    QFETCH(QByteArray, storage);

    BitVector vector;
    for (const QChar bit : bits)
        vector.appendBit(bit == u'1');
    QCOMPARE(vector.size(), bits.size());
    QCOMPARE(vector.bytes(), storage);
    for (int i = 0; i < bits.size(); ++i)
        QCOMPARE(vector.bitAt(i), bits.at(i) == u'1' ? 1 : 0);
}

void tst_BitVector::appendBits_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("bits");

    QTest::newRow("6 in 3 bits, most significant first") << 6u << 3 << "110";
    QTest::newRow("leading zeros are kept") << 1u << 5 << "00001";
    QTest::newRow("only the low bits are taken") << 0xffu << 2 << "11";
    QTest::newRow("zero count appends nothing") << 7u << 0 << "";
    QTest::newRow("negative count appends nothing") << 7u << -3 << "";
    QTest::newRow("full 32 bits") << 0x80000001u << 32 << "10000000000000000000000000000001";
}

void tst_BitVector::appendBits()
{
    QFETCH(uint, value);
    QFETCH(int, count);
    QFETCH(QString, bits);

    BitVector vector;
    vector.appendBits(value, count);
    QString read;
    for (int i = 0; i < vector.size(); ++i)
        read += vector.bitAt(i) ? u'1' : u'0';
    QCOMPARE(read, bits);
}

void tst_BitVector::appendVector()
{
    BitVector first;
    first.appendBits(0b101, 3);
    BitVector second;
    second.appendBits(0b0011001, 7);
    // The seven appended bits land at positions 3 to 9 and so cross from the first byte into the
    // second.
    first.appendVector(second);
    QCOMPARE(first.size(), 10);
    QCOMPARE(first.valueAt(0, 10), 0b1010011001u);
    QCOMPARE(second.size(), 7);
}

void tst_BitVector::valueAt_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("value");

    // The vector holds 110 01011 1 (appendBits(6, 3), appendBits(11, 5), appendBit(1)).
    QTest::newRow("first three bits") << 0 << 3 << 6u;
    // Bits 3 to 8 are 01011 followed by 1, that is 010111 = 23. Bit 8 is the first one in the
    // second byte.
    QTest::newRow("across the byte boundary") << 3 << 6 << 0b010111u;
    QTest::newRow("single bit") << 1 << 1 << 1u;
    QTest::newRow("zero count reads 0") << 2 << 0 << 0u;
    QTest::newRow("negative count reads 0") << 2 << -1 << 0u;
}

void tst_BitVector::valueAt()
{
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(uint, value);

    BitVector vector;
    vector.appendBits(6, 3);
    vector.appendBits(11, 5);
    vector.appendBit(true);
    QCOMPARE(vector.valueAt(position, count), value);
}

QTEST_APPLESS_MAIN(tst_BitVector)
#include "tst_bitvector.moc"
