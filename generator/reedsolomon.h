#ifndef ZEBRANT_REEDSOLOMON_H
#define ZEBRANT_REEDSOLOMON_H

#include "bitvector.h"

#include <Zebrant/zebrant_export.h>

#include <memory>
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

    struct Field;

private:
    std::vector<int> lfsrCheckWords(const std::vector<int> &words) const;
    std::vector<int> tableCheckWords(const std::vector<int> &words) const;

    // The field's tables: shared, immutable ones for the fields of Aztec
    // Code, or tables of this object's own for any other polynomial.
    const Field *m_field = nullptr;
    std::unique_ptr<const Field> m_ownField;
    std::vector<int> m_generator; // coefficient of x^j at index j
    int m_checkWordCount = 0;
    int m_symbolBits = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_REEDSOLOMON_H
