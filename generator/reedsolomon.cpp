#include "reedsolomon.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace Zebrant {

namespace {

constexpr int largestDegree = 16; // words are stored in 16 bits

int degreeOf(int polynomial)
{
    int degree = -1;
    for (int p = polynomial; p > 0; p >>= 1)
        ++degree;
    return degree;
}

} // namespace

// Products are looked up as product[log[a] + log[b]], where the logarithm of
// 0 is the sentinel 2 · order: every sum that involves it lands in the zero
// third of the table, so the hot loops need neither a branch nor a modulo.
struct ReedSolomon::Field
{
    explicit Field(int polynomial, int bits);

    int multiply(int a, int b) const { return product[size_t(log[size_t(a)] + log[size_t(b)])]; }
    int power(int exponent) const { return product[size_t(exponent % order)]; }

    // Multiplication by α (= x): the same arithmetic as the tables, word by word.
    // Without a branch, so that a loop over words can be vectorised.
    quint16 timesAlpha(quint16 a) const
    {
        const uint carry = (uint(a) >> (bits - 1)) & 1u;
        return quint16((uint(a) << 1) ^ (uint(polynomial) & (0u - carry)));
    }

    // g(x) = (x + α^1)(x + α^2)…(x + α^n) from the product of the first n − 1
    // factors (count n − 1 words + 1), one factor more.
    void multiplyByRoot(const quint16 *from, int n, quint16 *to) const;

    int polynomial;
    int bits;
    uint fieldSize;
    int order;
    bool primitive; // α generates the whole field, so logs and shifts agree
    std::vector<int> log;          // 2^m entries; log[0] is the sentinel
    std::vector<quint16> product;  // α^(i mod order) for i < 2 · order, then zeros
};

ReedSolomon::Field::Field(int polynomial, int bits)
    : polynomial(polynomial)
    , bits(bits)
    , fieldSize(1u << bits)
    , order(int(fieldSize) - 1)
{
    log.assign(fieldSize, 0);
    product.assign(size_t(3 * order), 0);
    // α is primitive when its powers first come back to 1 after order steps.
    int x = 1;
    int firstReturn = 0;
    for (int j = 0; j < order; ++j) {
        product[size_t(j)] = quint16(x);
        product[size_t(j + order)] = quint16(x);
        log[size_t(x)] = j;
        x <<= 1;
        if (uint(x) & fieldSize)
            x ^= polynomial;
        if (x == 1 && firstReturn == 0)
            firstReturn = j + 1;
    }
    primitive = firstReturn == order;
    log[0] = 2 * order;
}

void ReedSolomon::Field::multiplyByRoot(const quint16 *from, int n, quint16 *to) const
{
    const int rootLog = n % order;
    to[n] = 1;
    for (int j = n - 1; j >= 1; --j)
        to[j] = quint16(product[size_t(log[from[j]] + rootLog)] ^ from[j - 1]);
    to[0] = quint16(product[size_t(log[from[0]] + rootLog)]);
}

namespace {

using Field = ReedSolomon::Field;

// The generators of 0 to maxCount check words of one field, one after the
// other (n + 1 coefficients for n words, x^0 first). Built once, never written
// again.
class GeneratorCache
{
public:
    GeneratorCache(const Field &field, int maxCount)
        : m_maxCount(maxCount)
        , m_coefficients(size_t(offset(maxCount + 1)), 0)
    {
        m_coefficients[0] = 1;
        for (int n = 1; n <= maxCount; ++n)
            field.multiplyByRoot(generator(n - 1), n, m_coefficients.data() + offset(n));
    }

    int maxCount() const { return m_maxCount; }
    const quint16 *generator(int n) const { return m_coefficients.data() + offset(n); }

private:
    static size_t offset(int n) { return size_t(n) * size_t(n + 1) / 2; }

    int m_maxCount;
    std::vector<quint16> m_coefficients;
};

struct SharedField
{
    SharedField(int polynomial, int maxCount)
        : field(polynomial, degreeOf(polynomial))
        , generators(field, maxCount)
    {
    }

    const Field field;
    const GeneratorCache generators;
};

// The fields of Aztec Code with the most check words a symbol can ask of each.
// A symbol of L layers is chosen only for data the next smaller symbol refuses
// (at least 0.77 × its capacity C'), so at most K − ⌊0.77 · C' / w⌋ of its K
// codewords check: 26 of 6-bit, 89 of 8-bit, 295 of 10-bit and 454 of 12-bit
// words. The caches hold a margin above that; longer generators are built on
// from the longest cached one.
const SharedField *sharedField(int polynomial)
{
    switch (polynomial) {
    case 19: { // GF(16), mode messages: 5 or 6 check words
        static const SharedField field(19, 6);
        return &field;
    }
    case 67: { // GF(64): at most 48 codewords (full-range 2 layers, 288 bits)
        static const SharedField field(67, 48);
        return &field;
    }
    case 301: { // GF(256): at most 240 codewords (full-range 8 layers, 1920 bits)
        static const SharedField field(301, 240);
        return &field;
    }
    case 1033: { // GF(1024)
        static const SharedField field(1033, 320);
        return &field;
    }
    case 4201: { // GF(4096)
        static const SharedField field(4201, 480);
        return &field;
    }
    default:
        return nullptr;
    }
}

// Below this many data words the tables of tableCheckWords cost more than
// they save.
constexpr int tableThreshold = 32;

constexpr int lanes = 8; // rows are padded to whole blocks of this many words

} // namespace

ReedSolomon::ReedSolomon(int primitivePolynomial, int checkWordCount)
    : m_checkWordCount(std::max(checkWordCount, 0))
{
    const int degree = degreeOf(primitivePolynomial);
    // A degree above 16 has no 16-bit words; a degree of 0 has no field.
    m_symbolBits = degree > largestDegree ? 0 : std::max(degree, 0);
    const SharedField *shared = m_symbolBits > 0 ? sharedField(primitivePolynomial) : nullptr;
    if (shared) {
        m_field = &shared->field;
    } else if (m_symbolBits > 0) {
        m_ownField = std::make_unique<const Field>(primitivePolynomial, m_symbolBits);
        m_field = m_ownField.get();
    }

    const int cached = shared ? std::min(m_checkWordCount, shared->generators.maxCount()) : 0;
    if (shared && cached == m_checkWordCount) {
        m_generator = shared->generators.generator(cached);
        return;
    }
    // Without a field the generator stays 1 (and zeros).
    m_ownGenerator.assign(size_t(m_checkWordCount) + 1, 0);
    if (shared)
        std::copy_n(shared->generators.generator(cached), cached + 1, m_ownGenerator.begin());
    else
        m_ownGenerator[0] = 1;
    if (m_field) {
        std::vector<quint16> next(m_ownGenerator.size(), 0);
        for (int n = cached + 1; n <= m_checkWordCount; ++n) {
            m_field->multiplyByRoot(m_ownGenerator.data(), n, next.data());
            std::swap(m_ownGenerator, next);
        }
    }
    m_generator = m_ownGenerator.data();
}

ReedSolomon::~ReedSolomon() = default;

std::vector<int> ReedSolomon::generator() const
{
    return std::vector<int>(m_generator, m_generator + m_checkWordCount + 1);
}

std::vector<int> ReedSolomon::checkWords(const std::vector<int> &words) const
{
    std::vector<int> check(size_t(m_checkWordCount), 0);
    checkWords(words.data(), int(words.size()), check.data());
    return check;
}

void ReedSolomon::checkWords(const int *words, int count, int *check) const
{
    if (m_checkWordCount == 0)
        return;
    if (!m_field) {
        std::fill_n(check, m_checkWordCount, 0);
        return;
    }
    if (m_field->primitive && count >= tableThreshold)
        tableCheckWords(words, count, check);
    else
        lfsrCheckWords(words, count, check);
}

// The shift register, one multiplication by logarithms per register word.
void ReedSolomon::lfsrCheckWords(const int *words, int count, int *check) const
{
    const int n = m_checkWordCount;
    std::array<int, 64> smallLog;
    std::vector<int> largeLog;
    int *logG = smallLog.data();
    if (n > int(smallLog.size())) {
        largeLog.resize(size_t(n));
        logG = largeLog.data();
    }
    const Field &field = *m_field;
    for (int j = 0; j < n; ++j)
        logG[j] = field.log[m_generator[j]];

    // r[j] is the register word of x^j; check[] is written highest first.
    std::array<int, 64> smallRegister{};
    std::vector<int> largeRegister;
    int *r = smallRegister.data();
    if (n > int(smallRegister.size())) {
        largeRegister.assign(size_t(n), 0);
        r = largeRegister.data();
    }
    const quint16 *product = field.product.data();
    const int mask = field.order;
    for (int i = 0; i < count; ++i) {
        const int feedback = r[n - 1] ^ (words[i] & mask);
        if (feedback == 0) {
            std::copy_backward(r, r + n - 1, r + n);
            r[0] = 0;
            continue;
        }
        const int logF = field.log[size_t(feedback)];
        for (int j = n - 1; j >= 1; --j)
            r[j] = r[j - 1] ^ product[logF + logG[j]];
        r[0] = product[logF + logG[0]];
    }
    std::reverse_copy(r, r + n, check);
}

namespace {

// Eight words XORed as one: a vector register where the compiler has them.
#if defined(__GNUC__) || defined(__clang__)
typedef quint16 Block __attribute__((vector_size(lanes * sizeof(quint16))));
#else
struct Block
{
    quint16 word[lanes];
    Block &operator^=(const Block &other)
    {
        for (int l = 0; l < lanes; ++l)
            word[l] ^= other.word[l];
        return *this;
    }
};
#endif

Block loadBlock(const quint16 *words)
{
    Block block;
    std::memcpy(&block, words, sizeof(block));
    return block;
}

void storeBlock(quint16 *words, const Block &block)
{
    std::memcpy(words, &block, sizeof(block));
}

// A word f splits into digits of up to 6 bits; for every digit position q
// and digit value v the tables hold the row (v << q · digitBits) × the
// generator's lower coefficients, highest power first, padded with zeros to
// whole blocks. f × the generator is then the XOR of one row per digit.
struct DigitTables
{
    DigitTables(const ReedSolomon::Field &field, const quint16 *generator, int n);

    const quint16 *row(int q, uint f) const
    {
        const uint digit = (f >> (q * digitBits)) & (values - 1);
        return words.data() + (size_t(q) * values + digit) * size_t(rowLength);
    }

    int digits;
    int digitBits;
    uint values;    // rows per digit position
    int rowLength;  // n rounded up to whole blocks
    // Tables of the smaller fields fit the preallocation; only the rows of
    // digit 0 need zeros, every other row is written.
    QVarLengthArray<quint16, 2048> words;
};

DigitTables::DigitTables(const ReedSolomon::Field &field, const quint16 *generator, int n)
    : digits((field.bits + 5) / 6)
    , digitBits((field.bits + digits - 1) / digits)
    , values(1u << digitBits)
    , rowLength((n + lanes - 1) / lanes * lanes)
    , words(qsizetype(digits) * values * rowLength)
{
    // Multiplication is linear over the bits of f: each row is the XOR of rows
    // for single bits, and those are the generator times powers of α. The
    // padding stays zero: it lands on words still to be divided.
    QVarLengthArray<quint16, 512> bitRow(rowLength);
    std::fill(bitRow.begin(), bitRow.end(), quint16(0));
    for (int j = 0; j < n; ++j)
        bitRow[j] = generator[n - 1 - j];
    for (int q = 0; q < digits; ++q) {
        quint16 *group = words.data() + size_t(q) * values * size_t(rowLength);
        std::fill_n(group, rowLength, quint16(0));
        for (int b = 0; b < digitBits; ++b) {
            if (b > 0 || q > 0) {
                for (quint16 &word : bitRow)
                    word = field.timesAlpha(word);
            }
            const uint single = 1u << b;
            std::copy(bitRow.begin(), bitRow.end(), group + single * size_t(rowLength));
            const quint16 *high = group + single * size_t(rowLength);
            for (uint v = single + 1; v < 2 * single; ++v) {
                const quint16 *low = group + (v - single) * size_t(rowLength);
                quint16 *row = group + v * size_t(rowLength);
                for (int block = 0; block < rowLength; block += lanes)
                    storeBlock(row + block, loadBlock(low + block) ^ loadBlock(high + block));
            }
        }
    }
}

// message[i + 1 …] ^= f × the generator for every data word i in turn.
template<int Digits>
void divide(quint16 *message, int dataWords, const DigitTables &tables)
{
    const int rowLength = tables.rowLength;
    for (int i = 0; i < dataWords; ++i) {
        const uint f = message[i];
        if (f == 0)
            continue;
        const quint16 *rows[Digits];
        for (int q = 0; q < Digits; ++q)
            rows[q] = tables.row(q, f);
        quint16 *dst = message + i + 1;
        for (int block = 0; block < rowLength; block += lanes) {
            Block sum = loadBlock(dst + block);
            for (int q = 0; q < Digits; ++q)
                sum ^= loadBlock(rows[q] + block);
            storeBlock(dst + block, sum);
        }
    }
}

} // namespace

// Long division of the data, shifted up by n, by g(x), in place.
void ReedSolomon::tableCheckWords(const int *words, int count, int *check) const
{
    const Field &field = *m_field;
    const int n = m_checkWordCount;
    const int k = count;
    const DigitTables tables(field, m_generator, n);

    QVarLengthArray<quint16, 1024> message(k + 1 + tables.rowLength);
    std::fill(message.begin(), message.end(), quint16(0));
    const int mask = field.order;
    for (int i = 0; i < k; ++i)
        message[i] = quint16(words[i] & mask);

    switch (tables.digits) {
    case 1: divide<1>(message.data(), k, tables); break;
    case 2: divide<2>(message.data(), k, tables); break;
    default: divide<3>(message.data(), k, tables); break;
    }
    std::copy_n(message.begin() + k, n, check);
}

BitVector ReedSolomon::encode(const BitVector &words) const
{
    BitVector check;
    if (m_symbolBits == 0)
        return check;
    const int count = words.size() / m_symbolBits;
    std::vector<int> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = int(words.valueAt(i * m_symbolBits, m_symbolBits));

    check.reserveBits(m_checkWordCount * m_symbolBits);
    for (const int word : checkWords(values))
        check.appendBits(uint(word), m_symbolBits);
    return check;
}

} // namespace Zebrant
