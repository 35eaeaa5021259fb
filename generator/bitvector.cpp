#include "bitvector.h"

namespace Zebrant {

void BitVector::appendBit(bool bit)
{
    if (m_size % 8 == 0)
        m_bytes.append('\0');
    if (bit)
        m_bytes.data()[m_bytes.size() - 1] |= char(1 << (m_size % 8));
    ++m_size;
}

void BitVector::appendBits(uint value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        appendBit((value >> i) & 1);
}

void BitVector::appendVector(const BitVector &other)
{
    reserveBits(m_size + other.m_size);
    for (int i = 0; i < other.m_size; ++i)
        appendBit(other.bitAt(i));
}

uint BitVector::valueAt(int position, int count) const
{
    uint value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | uint(bitAt(position + i));
    return value;
}

void BitVector::reserveBits(int count)
{
    m_bytes.reserve(count / 8 + 1);
}

} // namespace Zebrant
