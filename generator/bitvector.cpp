#include "bitvector.h"

#include <algorithm>

namespace Zebrant {

namespace {

// The bits of value in the opposite order: bit 0 becomes bit 31.
constexpr quint32 reversed(quint32 value)
{
    value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
    value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
    value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
    value = ((value >> 8) & 0x00FF00FFu) | ((value & 0x00FF00FFu) << 8);
    return (value >> 16) | (value << 16);
}
static_assert(reversed(0x00000001u) == 0x80000000u && reversed(0x0000000Cu) == 0x30000000u,
              "bit reversal");

constexpr int wordBits = 32;

} // namespace

void BitVector::grow(qsizetype needed)
{
    m_bytes.resize(std::max({needed, m_bytes.capacity(), 2 * m_bytes.size() + 8}), '\0');
}

void BitVector::appendBit(bool bit)
{
    uchar *storage = growTo(m_size + 1);
    if (bit)
        storage[m_size / 8] |= uchar(1 << (m_size % 8));
    ++m_size;
}

// Storage is filled from the least significant bit of each byte, and the
// value's most significant bit comes first: the reversed value, shifted to the
// free bits of the last byte, is ORed in a byte at a time.
void BitVector::appendBits(uint value, int count)
{
    if (count < 1)
        return;
    if (count > wordBits) {
        // Bits above the 32 of a uint are zero.
        appendBits(0, count - wordBits);
        count = wordBits;
    }
    // Most codes are a byte or shorter: one table look-up reverses them.
    const quint32 reversedValue = count <= 8 ? quint32(BitOrder::reversedBytes[value & 0xFFu]) >> (8 - count)
                                             : reversed(quint32(value)) >> (wordBits - count);
    quint64 stream = quint64(reversedValue) << (m_size % 8);
    const qsizetype first = m_size / 8;
    uchar *storage = growTo(m_size + count);
    m_size += count;
    const qsizetype end = storageBytes(m_size);
    for (qsizetype i = first; i < end; ++i, stream >>= 8)
        storage[i] |= uchar(stream);
}

void BitVector::appendVector(const BitVector &other)
{
    if (other.m_size == 0)
        return;
    const int shift = m_size % 8;
    const qsizetype first = m_size / 8;
    if (&other == this) {
        const BitVector copy = other;
        appendVector(copy);
        return;
    }
    const qsizetype sourceBytes = storageBytes(other.m_size);
    const uchar *source = reinterpret_cast<const uchar *>(other.m_bytes.constData());
    uchar *storage = growTo(m_size + other.m_size + 8);
    m_size += other.m_size;
    if (shift == 0) {
        std::copy(source, source + sourceBytes, storage + first);
        return;
    }
    // Bits past the end of the other vector are zero, so whole bytes can be
    // shifted in; room for the spill of the last one was made above.
    for (qsizetype i = 0; i < sourceBytes; ++i) {
        const uint shifted = uint(source[i]) << shift;
        storage[first + i] |= uchar(shifted);
        storage[first + i + 1] |= uchar(shifted >> 8);
    }
}

uint BitVector::valueAt(int position, int count) const
{
    if (count < 1)
        return 0;
    if (count > wordBits) {
        // Only the last 32 bits survive in a uint.
        position += count - wordBits;
        count = wordBits;
    }
    // Gather the bytes that hold the bits, least significant first; no byte
    // past the storage is read.
    const uchar *storage = reinterpret_cast<const uchar *>(m_bytes.constData());
    const qsizetype first = position / 8;
    const qsizetype last = std::min<qsizetype>((qsizetype(position) + count - 1) / 8, m_bytes.size() - 1);
    quint64 stream = 0;
    for (qsizetype i = last; i >= first; --i)
        stream = (stream << 8) | storage[i];
    stream >>= position % 8;
    const quint32 bits = quint32(stream) & (count == wordBits ? ~0u : (1u << count) - 1);
    return reversed(bits) >> (wordBits - count);
}

void BitVector::reserveBits(int count)
{
    m_bytes.reserve(count / 8 + 1);
}

} // namespace Zebrant
