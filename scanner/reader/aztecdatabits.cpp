#include "aztecdatabits.h"

#include <QtCore/QtGlobal>

#include <string>
#include <utility>

namespace Zebrant {

namespace {

enum class AztecMode { Upper, Lower, Mixed, Punct, Digit, Binary };

// What a code does in a mode: give bytes, shift for one code or latch to
// another mode, or (Punct 0) announce a flag.
struct AztecCode
{
    enum Kind : unsigned char { Bytes, Shift, Latch, Flag } kind;
    unsigned char value; // bytes given, or the mode shifted or latched to
};

constexpr AztecCode one{AztecCode::Bytes, 1};
constexpr AztecCode two{AztecCode::Bytes, 2};
constexpr AztecCode shiftTo(AztecMode mode) { return {AztecCode::Shift, static_cast<unsigned char>(mode)}; }
constexpr AztecCode latchTo(AztecMode mode) { return {AztecCode::Latch, static_cast<unsigned char>(mode)}; }

// The codes of the five character modes; those not listed give one byte.
constexpr AztecCode upperCode(unsigned code)
{
    switch (code) {
    case 0: return shiftTo(AztecMode::Punct);
    case 28: return latchTo(AztecMode::Lower);
    case 29: return latchTo(AztecMode::Mixed);
    case 30: return latchTo(AztecMode::Digit);
    case 31: return shiftTo(AztecMode::Binary);
    default: return one;
    }
}

constexpr AztecCode lowerCode(unsigned code)
{
    return code == 28 ? shiftTo(AztecMode::Upper) : upperCode(code);
}

constexpr AztecCode mixedCode(unsigned code)
{
    switch (code) {
    case 29: return latchTo(AztecMode::Upper);
    case 30: return latchTo(AztecMode::Punct);
    default: return upperCode(code);
    }
}

constexpr AztecCode punctCode(unsigned code)
{
    if (code == 0)
        return {AztecCode::Flag, 0};
    if (code >= 2 && code <= 5) // CR LF, ". ", ", " and ": "
        return two;
    return code == 31 ? latchTo(AztecMode::Upper) : one;
}

constexpr AztecCode digitCode(unsigned code)
{
    switch (code) {
    case 0: return shiftTo(AztecMode::Punct);
    case 14: return latchTo(AztecMode::Upper);
    case 15: return shiftTo(AztecMode::Upper);
    default: return one;
    }
}

AztecCode codeOf(AztecMode mode, unsigned code)
{
    switch (mode) {
    case AztecMode::Upper: return upperCode(code);
    case AztecMode::Lower: return lowerCode(code);
    case AztecMode::Mixed: return mixedCode(code);
    case AztecMode::Punct: return punctCode(code);
    default: return digitCode(code);
    }
}

class BitReader
{
public:
    BitReader(const unsigned char *bits, size_t count) : m_bits(bits), m_count(count) {}

    bool has(size_t n) const { return m_count - m_at >= n; }
    size_t left() const { return m_count - m_at; }
    void skip(size_t n) { m_at += n; }

    unsigned read(unsigned n)
    {
        unsigned value = 0;
        for (unsigned i = 0; i < n; ++i, ++m_at)
            value = (value << 1) | ((m_bits[m_at / 8] >> (7 - m_at % 8)) & 1u);
        return value;
    }

private:
    const unsigned char *m_bits;
    size_t m_count;
    size_t m_at = 0;
};

// The byte count of a Binary Shift after its code, or nothing when its length
// field is cut off by the end.
std::optional<size_t> binaryShiftLength(BitReader &reader)
{
    if (!reader.has(5))
        return std::nullopt;
    const unsigned shortLength = reader.read(5);
    if (shortLength != 0)
        return shortLength;
    if (!reader.has(11))
        return std::nullopt;
    return size_t(reader.read(11)) + 31;
}

#if ZXING_VERSION_MAJOR < 2

// The result of the text convenience constructor, which is all a result can
// be made from outside the reader, with the content the symbol holds.
ReaderResult withBytes(const ReaderResult &result, size_t count)
{
    const ZXing::ByteArray &bytes = result.bytes();
    const std::string identifier = result.symbologyIdentifier();
    const ZXing::SymbologyIdentifier symbology{identifier.size() == 3 ? identifier[1] : 'z',
                                               identifier.size() == 3 ? identifier[2] : '0'};
    ReaderResult trimmed(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(count)), 0, 0, 0,
                         result.format(), symbology, {}, {}, result.readerInit());
    trimmed.setPosition(result.position());
    return trimmed;
}

#endif

} // namespace

std::optional<AztecOverrun> aztecOverrun(const unsigned char *bits, size_t numBits)
{
    BitReader reader(bits, numBits);
    AztecMode latched = AztecMode::Upper;
    AztecMode current = AztecMode::Upper;
    size_t bytes = 0;
    for (;;) {
        if (current == AztecMode::Binary) {
            const std::optional<size_t> length = binaryShiftLength(reader);
            if (!length || !reader.has(*length * 8))
                return AztecOverrun{bytes, length};
            reader.skip(*length * 8);
            bytes += *length;
            current = latched;
            continue;
        }
        const unsigned size = current == AztecMode::Digit ? 4 : 5;
        if (!reader.has(size))
            return std::nullopt;
        const AztecCode code = codeOf(current, reader.read(size));
        switch (code.kind) {
        case AztecCode::Bytes:
            bytes += code.value;
            current = latched;
            break;
        case AztecCode::Flag: {
            if (!reader.has(3))
                return std::nullopt;
            // FNC1 (0) is a group separator but at the start; an ECI (1 to 6
            // digits) changes how bytes are counted, 7 is reserved.
            if (reader.read(3) != 0)
                return std::nullopt;
            bytes += bytes == 0 ? 0 : 1;
            current = latched;
            break;
        }
        case AztecCode::Shift:
        case AztecCode::Latch:
            latched = current;
            current = static_cast<AztecMode>(code.value);
            if (code.kind == AztecCode::Latch)
                latched = current;
            break;
        }
    }
}

ReaderResult withinItsDataBits(ReaderResult result)
{
#if ZXING_VERSION_MAJOR < 2
    if (!result.isValid() || result.format() != ZXing::BarcodeFormat::Aztec)
        return result;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const ZXing::ByteArray &bits = result.rawBytes();
    const int numBits = result.numBits();
    QT_WARNING_POP
    if (numBits <= 0 || size_t(numBits) > bits.size() * 8)
        return result;
    const std::optional<AztecOverrun> overrun = aztecOverrun(bits.data(), size_t(numBits));
    if (!overrun)
        return result;
    const size_t given = result.bytes().size();
    // Padding of ones reads as a Binary Shift whose length the symbol cuts
    // off, or as one the reader declines to follow: it stopped where the
    // data ends, and the result is the symbol's.
    if (given == overrun->bytesBefore)
        return result;
    if (overrun->claimedBytes && !result.hasECI() && given == overrun->bytesBefore + *overrun->claimedBytes)
        return withBytes(result, overrun->bytesBefore);
    return ReaderResult();
#else
    // zxing-cpp 2 stops at the end of the data bits itself.
    return result;
#endif
}

ReaderResults withinTheirDataBits(ReaderResults results)
{
    ReaderResults kept;
    kept.reserve(results.size());
    for (ReaderResult &result : results) {
        ReaderResult within = withinItsDataBits(std::move(result));
        if (within.isValid())
            kept.push_back(std::move(within));
    }
    return kept;
}

} // namespace Zebrant
