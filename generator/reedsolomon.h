#ifndef ZEBRANT_REEDSOLOMON_H
#define ZEBRANT_REEDSOLOMON_H

#include "bitvector.h"

#include <Zebrant/zebrant_export.h>

#include <vector>

namespace Zebrant {

// Systematic Reed-Solomon encoder over GF(2^m), generator roots α^1 … α^n with
// α = 2. m is the degree of the primitive polynomial.
class ZEBRANT_AUTOTEST_EXPORT ReedSolomon
{
public:
    ReedSolomon(int primitivePolynomial, int checkWordCount);
    ~ReedSolomon();

    ReedSolomon(const ReedSolomon &) = delete;
    ReedSolomon &operator=(const ReedSolomon &) = delete;

    // Reads words.size() / m words of m bits; returns the n check words.
    BitVector encode(const BitVector &words) const;

    // The check words of plain word values (first word = highest power).
    std::vector<int> checkWords(const std::vector<int> &words) const;

    int symbolBits() const { return m_symbolBits; }
    int checkWordCount() const { return m_checkWordCount; }
    const std::vector<int> &generator() const { return m_generator; }

private:
    int logOf(int value) const { return value ? m_logTable[size_t(value)] : m_zeroLog; }

    std::vector<int> m_logTable;
    std::vector<int> m_expTable;
    std::vector<int> m_generator;
    int m_checkWordCount = 0;
    int m_symbolBits = 0;
    std::vector<int> m_productTable; // α^i for i < 2 · order, then zeros
    int m_zeroLog = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_REEDSOLOMON_H
