#ifndef ZEBRANT_BITVECTOR_H
#define ZEBRANT_BITVECTOR_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>

#include <array>

namespace Zebrant {

namespace BitOrder {

constexpr quint8 reversedByte(uint byte)
{
    uint reversed = 0;
    for (int b = 0; b < 8; ++b)
        reversed |= ((byte >> b) & 1u) << (7 - b);
    return quint8(reversed);
}

constexpr std::array<quint8, 256> makeReversedBytes()
{
    std::array<quint8, 256> table{};
    for (uint byte = 0; byte < 256; ++byte)
        table[byte] = reversedByte(byte);
    return table;
}

// Every byte with its bits in the opposite order: storage bytes hold the
// first bit lowest, values hold it highest.
inline constexpr std::array<quint8, 256> reversedBytes = makeReversedBytes();
static_assert(reversedBytes[0x01] == 0x80 && reversedBytes[0x0C] == 0x30, "bit reversal");

} // namespace BitOrder

// A growable sequence of bits. Bit i lives in storage byte i / 8 at bit
// position i % 8, so the first bit of each byte is its least significant bit.
class ZEBRANT_AUTOTEST_EXPORT BitVector
{
public:
    BitVector() = default;

    void appendBit(bool bit);
    void appendBits(uint value, int count);
    void appendVector(const BitVector &other);

    int size() const { return m_size; }
    int bitAt(int index) const { return (quint8(m_bytes.at(index / 8)) >> (index % 8)) & 1; }
    uint valueAt(int position, int count) const;
    void reserveBits(int count);

    // The storage bytes, size / 8 rounded up of them.
    QByteArray bytes() const { return m_bytes.first(storageBytes(m_size)); }
    // The same without a copy; bytes past them are not to be read.
    const uchar *constData() const { return reinterpret_cast<const uchar *>(m_bytes.constData()); }
    static qsizetype storageBytes(int bits) { return (qsizetype(bits) + 7) / 8; }

private:
    // Makes room for the given number of bits and returns the storage.
    uchar *growTo(int bits)
    {
        const qsizetype needed = storageBytes(bits);
        if (needed > m_bytes.size())
            grow(needed);
        return reinterpret_cast<uchar *>(m_bytes.data());
    }
    void grow(qsizetype bytes);

    // Storage grows ahead of the size in steps; bytes past the last bit are
    // always zero.
    QByteArray m_bytes;
    int m_size = 0;
};

// Reads a bit vector front to back in values of up to 16 bits, first bit
// highest, a byte of storage at a time rather than a bit.
class BitReader
{
public:
    explicit BitReader(const BitVector &bits)
        : m_bytes(bits.constData())
        , m_byteCount(BitVector::storageBytes(bits.size()))
    {
    }

    // The next count bits (1 to 16) without consuming them; bits past the
    // end read as 0.
    uint peek(int count)
    {
        while (m_pending < count) {
            const uint byte = m_next < m_byteCount ? BitOrder::reversedBytes[m_bytes[m_next]] : 0u;
            ++m_next;
            m_stream = (m_stream << 8) | byte;
            m_pending += 8;
        }
        return uint(m_stream >> (m_pending - count)) & ((1u << count) - 1);
    }

    // Consumes count bits, no more than the last peek looked at.
    void skip(int count) { m_pending -= count; }

private:
    const uchar *m_bytes;
    qsizetype m_byteCount;
    qsizetype m_next = 0;
    quint64 m_stream = 0;
    int m_pending = 0; // unread bits at the bottom of m_stream
};

} // namespace Zebrant

#endif // ZEBRANT_BITVECTOR_H
