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
    // The same into check[0 … checkWordCount()), without allocating for
    // short data.
    void checkWords(const int *words, int count, int *check) const;

    int symbolBits() const { return m_symbolBits; }
    int checkWordCount() const { return m_checkWordCount; }
    // Coefficient of x^j at index j.
    std::vector<int> generator() const;

    struct Field;

private:
    void lfsrCheckWords(const int *words, int count, int *check) const;
    void tableCheckWords(const int *words, int count, int *check) const;

    // The field's tables: shared, immutable ones for the fields of Aztec
    // Code, or tables of this object's own for any other polynomial.
    const Field *m_field = nullptr;
    std::unique_ptr<const Field> m_ownField;
    // Generator coefficients, x^0 first: in the shared cache, or in
    // m_ownGenerator when the cache does not hold them.
    const quint16 *m_generator = nullptr;
    std::vector<quint16> m_ownGenerator;
    int m_checkWordCount = 0;
    int m_symbolBits = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_REEDSOLOMON_H
