#include "reedsolomon.h"

#include <algorithm>

namespace Zebrant {

namespace {

int degreeOf(int polynomial)
{
    int degree = -1;
    for (int p = polynomial; p > 0; p >>= 1)
        ++degree;
    return degree;
}

} // namespace

// Products are looked up as m_productTable[logA + logB], where the logarithm
// of 0 is the sentinel 2 · order: every sum that involves it lands in the
// zero third of the table, so the hot loops need neither a branch nor a modulo.
ReedSolomon::ReedSolomon(int primitivePolynomial, int checkWordCount)
    : m_checkWordCount(std::max(checkWordCount, 0))
    , m_symbolBits(std::clamp(degreeOf(primitivePolynomial), 0, 16))
{
    const int fieldSize = 1 << m_symbolBits;
    const int order = fieldSize - 1;
    m_logTable.assign(size_t(fieldSize), 0);
    m_expTable.assign(size_t(order), 0);
    int x = 1;
    for (int j = 0; j < order; ++j) {
        m_expTable[size_t(j)] = x;
        m_logTable[size_t(x)] = j;
        x <<= 1;
        if (x & fieldSize)
            x ^= primitivePolynomial;
    }
    m_zeroLog = 2 * order;
    m_productTable.assign(size_t(3 * order), 0);
    for (int j = 0; j < 2 * order; ++j)
        m_productTable[size_t(j)] = m_expTable[size_t(j % order)];

    // g(x) = (x + α^1)(x + α^2)…(x + α^n), one factor at a time.
    m_generator.assign(size_t(m_checkWordCount) + 1, 0);
    m_generator[0] = 1;
    if (order == 0)
        return;
    int *g = m_generator.data();
    for (int k = 1; k <= m_checkWordCount; ++k) {
        const int rootLog = k % order;
        g[k] = 1;
        for (int j = k - 1; j >= 1; --j)
            g[j] = m_productTable[size_t(logOf(g[j]) + rootLog)] ^ g[j - 1];
        g[0] = m_productTable[size_t(logOf(g[0]) + rootLog)];
    }
}

ReedSolomon::~ReedSolomon() = default;

std::vector<int> ReedSolomon::checkWords(const std::vector<int> &words) const
{
    const int n = m_checkWordCount;
    std::vector<int> remainder(size_t(n), 0);
    if (n == 0 || m_expTable.empty())
        return remainder;

    std::vector<int> generatorLog(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        generatorLog[size_t(j)] = logOf(m_generator[size_t(j)]);

    int *r = remainder.data();
    const int *logG = generatorLog.data();
    const int *product = m_productTable.data();
    const int mask = int(m_expTable.size());
    for (const int word : words) {
        const int feedback = r[n - 1] ^ (word & mask);
        if (feedback == 0) {
            std::copy_backward(r, r + n - 1, r + n);
            r[0] = 0;
            continue;
        }
        const int logF = m_logTable[size_t(feedback)];
        for (int j = n - 1; j >= 1; --j)
            r[j] = r[j - 1] ^ product[logF + logG[j]];
        r[0] = product[logF + logG[0]];
    }
    std::reverse(remainder.begin(), remainder.end());
    return remainder;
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
