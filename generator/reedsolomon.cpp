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

ReedSolomon::ReedSolomon(int primitivePolynomial, int checkWordCount)
    : m_checkWordCount(std::max(checkWordCount, 0))
    , m_symbolBits(std::max(degreeOf(primitivePolynomial), 0))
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

    // g(x) = (x + α^1)(x + α^2)…(x + α^n), one factor at a time.
    m_generator.assign(size_t(m_checkWordCount) + 1, 0);
    m_generator[0] = 1;
    for (int k = 1; k <= m_checkWordCount && order > 0; ++k) {
        const int root = m_expTable[size_t(k % order)];
        m_generator[size_t(k)] = 1;
        for (int j = k - 1; j >= 1; --j)
            m_generator[size_t(j)] = multiply(m_generator[size_t(j)], root) ^ m_generator[size_t(j - 1)];
        m_generator[0] = multiply(m_generator[0], root);
    }
}

ReedSolomon::~ReedSolomon() = default;

int ReedSolomon::multiply(int a, int b) const
{
    if (a == 0 || b == 0)
        return 0;
    const int order = int(m_expTable.size());
    return m_expTable[size_t((m_logTable[size_t(a)] + m_logTable[size_t(b)]) % order)];
}

std::vector<int> ReedSolomon::checkWords(const std::vector<int> &words) const
{
    const int n = m_checkWordCount;
    std::vector<int> remainder(size_t(n), 0);
    if (n == 0 || m_expTable.empty())
        return remainder;

    // The register multiplies by the generator coefficients all the time:
    // keep their logarithms (-1 for a zero coefficient).
    const int order = int(m_expTable.size());
    std::vector<int> generatorLog(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        generatorLog[size_t(j)] = m_generator[size_t(j)] ? m_logTable[size_t(m_generator[size_t(j)])] : -1;
    const auto times = [&](int logF, int j) {
        const int logG = generatorLog[size_t(j)];
        if (logG < 0)
            return 0;
        const int sum = logF + logG;
        return m_expTable[size_t(sum >= order ? sum - order : sum)];
    };

    int *r = remainder.data();
    const int mask = order;
    for (const int word : words) {
        const int feedback = r[n - 1] ^ (word & mask);
        if (feedback == 0) {
            for (int j = n - 1; j >= 1; --j)
                r[j] = r[j - 1];
            r[0] = 0;
            continue;
        }
        const int logF = m_logTable[size_t(feedback)];
        for (int j = n - 1; j >= 1; --j)
            r[j] = r[j - 1] ^ times(logF, j);
        r[0] = times(logF, 0);
    }
    return std::vector<int>(remainder.rbegin(), remainder.rend());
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
