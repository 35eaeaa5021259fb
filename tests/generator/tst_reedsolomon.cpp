/*
 * Tests the Reed-Solomon encoder in two ways: against known check words, and against the property
 * that defines the code, namely that data followed by check words, read as a polynomial, is zero
 * at every root of the generator. The second check uses its own slow field arithmetic, so a
 * mistake in the encoder's arithmetic cannot cancel itself out. The encoder works on bit vectors,
 * so the helpers pack words into bits and unpack them again, with the word width taken from the
 * field polynomial.
 */
#include "reedsolomon.h"

#include <QtTest/QtTest>

#include <random>

using Zebrant::BitVector;
using Zebrant::ReedSolomon;

namespace {

// Words must be below 2^bits to come back unchanged from bitsToWords() with the same width.
BitVector wordsToBits(const std::vector<int> &words, int bits)
{
    BitVector vector;
    for (const int word : words)
        vector.appendBits(uint(word), bits);
    return vector;
}

std::vector<int> bitsToWords(const BitVector &vector, int bits)
{
    std::vector<int> words;
    // A tail shorter than one word is dropped without notice, which is why checkWords() compares
    // the bit count separately.
    for (int i = 0; i + bits <= vector.size(); i += bits)
        words.push_back(int(vector.valueAt(i, bits)));
    return words;
}

// Field arithmetic written out independently of the encoder's tables.
int fieldMultiply(int a, int b, int polynomial, int bits)
{
    int product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        b >>= 1;
        a <<= 1;
        // Shifting may push a to 2^bits or above. The polynomial has that same top bit set, so the
        // XOR clears it and brings a back into the field. With polynomial 19 and 4 bits, 8 times 2
        // becomes 16, and 16 ^ 19 = 3.
        if (a & (1 << bits))
            a ^= polynomial;
    }
    return product;
}

int fieldPower(int exponent, int polynomial, int bits)
{
    // Exponent 0 gives 1. In the field of polynomial 19 the powers of 2 run 1, 2, 4, 8, 3.
    int value = 1;
    for (int i = 0; i < exponent; ++i)
        value = fieldMultiply(value, 2, polynomial, bits);
    return value;
}

// Horner evaluation with the first word as the highest power.
int evaluate(const std::vector<int> &codeword, int x, int polynomial, int bits)
{
    // Addition in these fields is XOR. The words {1, 2} at x = 2 give 1, then 1 * 2 ^ 2 = 0, so 2
    // is a root.
    int value = 0;
    for (const int word : codeword)
        value = fieldMultiply(value, x, polynomial, bits) ^ word;
    return value;
}

} // namespace

// Qt Test keeps table cells by meta type, so addColumn() and QFETCH need this declaration for the
// vector, ahead of their first use.
Q_DECLARE_METATYPE(std::vector<int>)

class tst_ReedSolomon : public QObject
{
    Q_OBJECT

private slots:
    void checkWords_data();
    void checkWords();
    void codewordHasTheGeneratorRoots_data();
    void codewordHasTheGeneratorRoots();
    void symbolBitsFollowThePolynomial_data();
    void symbolBitsFollowThePolynomial();
};

void tst_ReedSolomon::checkWords_data()
{
    QTest::addColumn<int>("polynomial");
    QTest::addColumn<int>("bits");
    QTest::addColumn<std::vector<int>>("data");
    QTest::addColumn<std::vector<int>>("check");

    QTest::newRow("letter A, compact 1 layer")
        << 67 << 6 << std::vector<int>{5}
        << std::vector<int>{47, 42, 10, 28, 22, 8, 25, 52, 33, 44, 17, 18, 11, 56, 18, 53};
    QTest::newRow("HELLO WORLD, compact 1 layer")
        << 67 << 6 << std::vector<int>{18, 25, 43, 24, 1, 56, 33, 13, 41, 31}
        << std::vector<int>{55, 45, 54, 55, 46, 21, 43};
    QTest::newRow("mode message of HELLO WORLD")
        << 19 << 4 << std::vector<int>{0, 9} << std::vector<int>{12, 2, 3, 1, 9};
    // The data bits 0101 0011 split into 01, one less than 2 layers, and 010011 = 19, one less
    // than 20 codewords.
    QTest::newRow("mode message, compact 2 layers 20 codewords")
        << 19 << 4 << std::vector<int>{5, 3} << std::vector<int>{2, 5, 6, 1, 2};
    QTest::newRow("all-zero data give zero check words")
        << 301 << 8 << std::vector<int>{0, 0, 0} << std::vector<int>{0, 0, 0, 0};
}

void tst_ReedSolomon::checkWords()
{
    QFETCH(int, polynomial);
    QFETCH(int, bits);
    QFETCH(std::vector<int>, data);
    QFETCH(std::vector<int>, check);

    const ReedSolomon reedSolomon(polynomial, int(check.size()));
    QCOMPARE(reedSolomon.symbolBits(), bits);
    const BitVector encoded = reedSolomon.encode(wordsToBits(data, bits));
    // encode() returns the check words without the data: 16 check words of 6 bits make 96 bits in
    // the first row.
    QCOMPARE(encoded.size(), int(check.size()) * bits);
    QCOMPARE(bitsToWords(encoded, bits), check);
}

void tst_ReedSolomon::codewordHasTheGeneratorRoots_data()
{
    QTest::addColumn<int>("polynomial");
    QTest::addColumn<int>("dataWords");
    QTest::addColumn<int>("checkWords");

    // Data and check words together stay within the code length of 2^bits - 1: here 4 + 6 = 10 of
    // at most 15.
    QTest::newRow("GF(16)") << 19 << 4 << 6;
    QTest::newRow("GF(64)") << 67 << 20 << 20;
    QTest::newRow("GF(256)") << 301 << 60 << 16;
    QTest::newRow("GF(1024)") << 1033 << 200 << 30;
    QTest::newRow("GF(4096)") << 4201 << 300 << 40;
}

void tst_ReedSolomon::codewordHasTheGeneratorRoots()
{
    QFETCH(int, polynomial);
    QFETCH(int, dataWords);
    QFETCH(int, checkWords);

    const ReedSolomon reedSolomon(polynomial, checkWords);
    const int bits = reedSolomon.symbolBits();
    // A fixed seed and the standardised mt19937 sequence give the same data on every run, so a
    // failure can be repeated.
    std::mt19937 random(static_cast<uint>(polynomial));
    std::vector<int> codeword(static_cast<size_t>(dataWords));
    for (int &word : codeword)
        word = int(random() % (1u << bits));
    const std::vector<int> check = bitsToWords(reedSolomon.encode(wordsToBits(codeword, bits)), bits);
    QCOMPARE(int(check.size()), checkWords);
    // The check words go last because evaluate() takes the first word as the highest power; in any
    // other order the roots would not hold.
    codeword.insert(codeword.end(), check.begin(), check.end());

    // The generator's coefficients end with the highest power, and that one is 1.
    QCOMPARE(reedSolomon.generator().back(), 1);
    // The roots are 2^1 up to 2^checkWords; the sequence does not start at 2^0.
    for (int root = 1; root <= checkWords; ++root)
        QCOMPARE(evaluate(codeword, fieldPower(root, polynomial, bits), polynomial, bits), 0);
}

void tst_ReedSolomon::symbolBitsFollowThePolynomial_data()
{
    QTest::addColumn<int>("polynomial");
    QTest::addColumn<int>("bits");

    // The binary digits of the number are the coefficients: 19 is 10011, so x^4 + x + 1. The
    // position of the top bit gives the symbol width.
    QTest::newRow("x^4 + x + 1") << 19 << 4;
    QTest::newRow("x^6 + x + 1") << 67 << 6;
    QTest::newRow("x^8 + x^5 + x^3 + x^2 + 1") << 301 << 8;
    QTest::newRow("x^10 + x^3 + 1") << 1033 << 10;
    QTest::newRow("x^12 + x^6 + x^5 + x^3 + 1") << 4201 << 12;
}

void tst_ReedSolomon::symbolBitsFollowThePolynomial()
{
    QFETCH(int, polynomial);
    QFETCH(int, bits);

    const ReedSolomon reedSolomon(polynomial, 3);
    QCOMPARE(reedSolomon.symbolBits(), bits);
    QCOMPARE(reedSolomon.checkWordCount(), 3);
    // Three roots make a polynomial of degree 3, which has 4 coefficients.
    QCOMPARE(int(reedSolomon.generator().size()), 4);
}

QTEST_APPLESS_MAIN(tst_ReedSolomon)

#include "tst_reedsolomon.moc"
