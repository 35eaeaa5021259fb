#ifndef ZEBRANT_FUZZ_FUZZINPUT_H
#define ZEBRANT_FUZZ_FUZZINPUT_H

// Reading a fuzz input field by field; bytes missing at the end read as zero.

#include <QtCore/QByteArray>
#include <QtCore/QSize>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ZebrantFuzz {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }

    uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Big-endian; the reads are sequenced, operands of | would not be.
    uint16_t word()
    {
        const uint16_t high = byte();
        return uint16_t(high << 8 | byte());
    }
    uint32_t quad()
    {
        const uint32_t high = word();
        return high << 16 | word();
    }
    QByteArray rest()
    {
        const size_t from = std::min(m_position, m_size);
        m_position = m_size;
        return QByteArray(reinterpret_cast<const char *>(m_data + from), qsizetype(m_size - from));
    }
    void skipTo(size_t position) { m_position = std::max(m_position, position); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

// Picture sides that break naive arithmetic: empty, single, odd around the
// alignments of rows and chroma planes, and the very wide or tall 100000.
constexpr int specialSides[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100000};

// One side of a picture: a selector byte and a 16-bit value.
//   selector below 160: the value modulo 640
//   160 to 239: one of the special sides
//   240 and above: the value itself, up to 65535
inline int pictureSide(Input &in)
{
    const uint8_t selector = in.byte();
    const uint16_t value = in.word();
    if (selector < 160)
        return value % 640;
    if (selector < 240)
        return specialSides[(selector - 160) % std::size(specialSides)];
    return value;
}

// Reading a picture costs time in proportion to its pixels; a side this long
// keeps its length and the other side shrinks to fit the budget.
constexpr qint64 maximumFuzzPixels = qint64(1) << 20;

// The large shapes: tall, wide and large pictures up to 16 megapixels, which
// at 16 bytes a pixel is Qt's allocation limit for images it reads (256 MB),
// and with a side of 100000 reaches the pictures the scanner reads scaled
// down. The scanner bounds the cost of reading any of them, so each ends well
// within the fuzzer's timeout; at this size a read that stalls does not.
constexpr qint64 maximumLargeFuzzPixels = qint64(1) << 24;

inline QSize pictureSize(Input &in, qint64 maximumPixels = maximumFuzzPixels)
{
    int width = pictureSide(in);
    int height = pictureSide(in);
    if (qint64(width) * height > maximumPixels) {
        if (width >= height)
            height = int(std::max<qint64>(1, maximumPixels / width));
        else
            width = int(std::max<qint64>(1, maximumPixels / height));
    }
    return QSize(width, height);
}

// `size` bytes of `pattern` repeated from `phase` on, so that a pattern of
// one row's length paints every row alike; zero bytes when it is empty.
inline void fillRepeated(uint8_t *to, qsizetype size, const QByteArray &pattern, qsizetype &phase)
{
    if (pattern.isEmpty()) {
        std::fill(to, to + size, uint8_t(0));
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        to[i] = uint8_t(pattern.at(phase));
        phase = phase + 1 == pattern.size() ? 0 : phase + 1;
    }
}

// A tile of rows, each `rowBytes` bytes taken in turn from `bytes` (zero
// where they run out), that paints a picture of any size from a few input
// bytes: two rows of one byte make horizontal stripes, one row of two bytes
// vertical ones, two rows of two a checkerboard.
class Tile
{
public:
    Tile(const QByteArray &bytes, int rowBytes, int rows) : m_rowBytes(rowBytes), m_rows(rows)
    {
        m_bytes = bytes.left(qsizetype(rowBytes) * rows);
        m_bytes.append(QByteArray(qsizetype(rowBytes) * rows - m_bytes.size(), '\0'));
    }

    // Fills `size` bytes of picture row y with the tile's row y, repeated.
    void fillRow(uint8_t *to, qsizetype size, int y) const
    {
        if (size <= 0)
            return;
        const char *row = m_bytes.constData() + qsizetype(y % m_rows) * m_rowBytes;
        qsizetype filled = std::min<qsizetype>(size, m_rowBytes);
        std::copy(row, row + filled, to);
        while (filled < size) {
            const qsizetype step = std::min(filled, size - filled);
            std::copy(to, to + step, to + filled);
            filled += step;
        }
    }

private:
    QByteArray m_bytes;
    int m_rowBytes;
    int m_rows;
};

} // namespace ZebrantFuzz

#endif // ZEBRANT_FUZZ_FUZZINPUT_H
