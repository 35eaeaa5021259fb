#ifndef ZEBRANT_BITVECTOR_H
#define ZEBRANT_BITVECTOR_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>

namespace Zebrant {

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

private:
    static qsizetype storageBytes(int bits) { return (qsizetype(bits) + 7) / 8; }
    uchar *growTo(int bits);

    // Storage grows ahead of the size in steps; bytes past the last bit are
    // always zero.
    QByteArray m_bytes;
    int m_size = 0;
};

} // namespace Zebrant

#endif // ZEBRANT_BITVECTOR_H
