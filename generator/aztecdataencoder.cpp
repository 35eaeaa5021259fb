#include "aztecdataencoder.h"

#include "zebrantlogging.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Zebrant {

namespace {

constexpr AztecToken upper(int code) { return {quint8(code), AztecMode::Upper}; }
constexpr AztecToken lower(int code) { return {quint8(code), AztecMode::Lower}; }
constexpr AztecToken mixed(int code) { return {quint8(code), AztecMode::Mixed}; }
constexpr AztecToken punct(int code) { return {quint8(code), AztecMode::Punct}; }
constexpr AztecToken digit(int code) { return {quint8(code), AztecMode::Digit}; }
constexpr AztecToken binary(int code) { return {quint8(code), AztecMode::Binary}; }
constexpr AztecToken special(int number) { return {quint8(number), AztecMode::Special}; }

// Preferred mode and code of every ASCII byte (ISO/IEC 24778, character set by mode, read by
// byte value). Space, CR, comma and full stop exist in several modes and are
// resolved against their neighbours; NUL and 14 to 26 exist in no text mode.
constexpr std::array<AztecToken, 128> characterTable = {
    binary(0),  mixed(2),   mixed(3),   mixed(4),   mixed(5),   mixed(6),   mixed(7),   mixed(8),   // NUL, ^A-^G
    mixed(9),   mixed(10),  mixed(11),  mixed(12),  mixed(13),  special(1), binary(14), binary(15), // ^H-^L, CR, ^N ^O
    binary(16), binary(17), binary(18), binary(19), binary(20), binary(21), binary(22), binary(23), // ^P-^W
    binary(24), binary(25), binary(26), mixed(15),  mixed(16),  mixed(17),  mixed(18),  mixed(19),  // ^X-^Z, ESC, FS-US
    special(0), punct(6),   punct(7),   punct(8),   punct(9),   punct(10),  punct(11),  punct(12),  // SP ! " # $ % & '
    punct(13),  punct(14),  punct(15),  punct(16),  special(2), punct(18),  special(3), punct(20),  // ( ) * + , - . /
    digit(2),   digit(3),   digit(4),   digit(5),   digit(6),   digit(7),   digit(8),   digit(9),   // 0-7
    digit(10),  digit(11),  punct(21),  punct(22),  punct(23),  punct(24),  punct(25),  punct(26),  // 8 9 : ; < = > ?
    mixed(20),  upper(2),   upper(3),   upper(4),   upper(5),   upper(6),   upper(7),   upper(8),   // @ A-G
    upper(9),   upper(10),  upper(11),  upper(12),  upper(13),  upper(14),  upper(15),  upper(16),  // H-O
    upper(17),  upper(18),  upper(19),  upper(20),  upper(21),  upper(22),  upper(23),  upper(24),  // P-W
    upper(25),  upper(26),  upper(27),  punct(27),  mixed(21),  punct(28),  mixed(22),  mixed(23),  // X Y Z [ \ ] ^ _
    mixed(24),  lower(2),   lower(3),   lower(4),   lower(5),   lower(6),   lower(7),   lower(8),   // ` a-g
    lower(9),   lower(10),  lower(11),  lower(12),  lower(13),  lower(14),  lower(15),  lower(16),  // h-o
    lower(17),  lower(18),  lower(19),  lower(20),  lower(21),  lower(22),  lower(23),  lower(24),  // p-w
    lower(25),  lower(26),  lower(27),  punct(29),  mixed(25),  punct(30),  mixed(26),  mixed(27),  // x y z { | } ~ DEL
};
static_assert(characterTable.size() == 128, "one token per ASCII byte");

struct AztecPair
{
    char first;
    char second;
    AztecToken token;
};

// Two-character Punct codes (ISO/IEC 24778, character set, Punct codes 2 to 5), in
// the order they are compared.
constexpr std::array<AztecPair, 4> pairTable = {{
    {'\r', '\n', punct(2)}, // CR LF
    {'.', ' ', punct(3)},   // ". "
    {',', ' ', punct(4)},   // ", "
    {':', ' ', punct(5)},   // ": "
}};
static_assert(pairTable.size() == 4, "CR LF and the three punctuation-space pairs");

constexpr int textModeCount = 5; // Upper, Lower, Mixed, Punct, Digit

constexpr int modeIndex(AztecMode mode) { return int(mode) - int(AztecMode::Upper); }

// What a special character becomes in each mode that may be current: the
// mode's own code where it has one, else the code of the mode it is taken from.
constexpr AztecToken specialTable[4][textModeCount] = {
    //  in Upper   in Lower   in Mixed   in Punct   in Digit
    {upper(1), lower(1), mixed(1), upper(1), digit(1)},       // 0 space
    {punct(1), punct(1), mixed(14), punct(1), punct(1)},      // 1 carriage return
    {punct(17), punct(17), punct(17), punct(17), digit(12)},  // 2 comma
    {punct(19), punct(19), punct(19), punct(19), digit(13)},  // 3 full stop
};
static_assert(std::size(specialTable) == 4, "space, CR, comma and full stop");

struct AztecLatch
{
    quint8 code;
    AztecMode reached;
};

constexpr AztecLatch latch(int code, AztecMode reached) { return {quint8(code), reached}; }
constexpr AztecLatch noLatch = {0, AztecMode::NoMode};

// One latch step towards a target (ISO/IEC 24778, latch and shift codes). A target without a
// direct latch is reached through the intermediate mode the step names.
constexpr AztecLatch latchTable[textModeCount][6] = {
    // to Upper                     to Lower                        to Mixed                        to Punct                        to Digit                        to Binary
    {noLatch,                       latch(28, AztecMode::Lower),    latch(29, AztecMode::Mixed),    latch(29, AztecMode::Mixed),    latch(30, AztecMode::Digit),    latch(31, AztecMode::Binary)}, // from Upper: L/L M/L M/L D/L B/S
    {latch(30, AztecMode::Digit),   noLatch,                        latch(29, AztecMode::Mixed),    latch(29, AztecMode::Mixed),    latch(30, AztecMode::Digit),    latch(31, AztecMode::Binary)}, // from Lower: D/L M/L M/L D/L B/S
    {latch(29, AztecMode::Upper),   latch(28, AztecMode::Lower),    noLatch,                        latch(30, AztecMode::Punct),    latch(28, AztecMode::Lower),    latch(31, AztecMode::Binary)}, // from Mixed: U/L L/L P/L L/L B/S
    {latch(31, AztecMode::Upper),   latch(31, AztecMode::Upper),    latch(31, AztecMode::Upper),    noLatch,                        latch(31, AztecMode::Upper),    latch(31, AztecMode::Upper)},  // from Punct: U/L everywhere
    {latch(14, AztecMode::Upper),   latch(14, AztecMode::Upper),    latch(14, AztecMode::Upper),    latch(14, AztecMode::Upper),    noLatch,                        latch(14, AztecMode::Upper)},  // from Digit: U/L everywhere
};
static_assert(std::size(latchTable) == textModeCount, "one row per text mode");

// One-character shifts (ISO/IEC 24778, latch and shift codes): only to Upper and to Punct.
constexpr int noShift = -1;
constexpr int shiftTable[textModeCount][2] = {
    // to Upper  to Punct
    {noShift, 0},  // Upper: P/S
    {28, 0},       // Lower: U/S P/S
    {noShift, 0},  // Mixed: P/S
    {noShift, noShift}, // Punct: none
    {15, 0},       // Digit: U/S P/S
};
static_assert(std::size(shiftTable) == textModeCount, "one row per text mode");

int shiftCode(AztecMode from, AztecMode to)
{
    if (to == AztecMode::Upper)
        return shiftTable[modeIndex(from)][0];
    if (to == AztecMode::Punct)
        return shiftTable[modeIndex(from)][1];
    return noShift;
}

constexpr int codeWidth(AztecMode mode)
{
    switch (mode) {
    case AztecMode::Upper:
    case AztecMode::Lower:
    case AztecMode::Mixed:
    case AztecMode::Punct:
        return 5;
    case AztecMode::Digit:
        return 4;
    case AztecMode::Binary:
        return 8;
    case AztecMode::NoMode:
    case AztecMode::Special:
        break;
    }
    return 0;
}

// Binary-shift lengths: 1 to 31 in 5 bits, 32 to 2078 as 0 then n - 31 in 11 bits.
constexpr int shortBinaryLength = 31;
constexpr int longBinaryLengthBits = 11;
constexpr int longestBinaryBlock = shortBinaryLength + (1 << longBinaryLengthBits) - 1; // 2078
static_assert(longestBinaryBlock == 2078, "11-bit length field above the 5-bit one");

using TokenIterator = std::vector<AztecToken>::iterator;

AztecToken specialFor(AztecToken token, AztecMode mode)
{
    return specialTable[token.code][modeIndex(mode)];
}

bool isTextMode(AztecMode mode)
{
    return mode >= AztecMode::Upper && mode <= AztecMode::Digit;
}

// Codes are gathered into groups of 32 bits before they reach the bit
// vector: one append per group rather than one per code.
class CodeSink
{
public:
    explicit CodeSink(BitVector &bits)
        : m_bits(bits)
    {
    }

    // width is at most 16.
    void append(uint code, int width)
    {
        m_stream = (m_stream << width) | (code & ((1u << width) - 1));
        m_pending += width;
        if (m_pending >= groupBits) {
            m_pending -= groupBits;
            m_bits.appendBits(uint(m_stream >> m_pending), groupBits);
        }
    }

    // Hands over the bits of an unfinished group; call before the vector is read.
    void flush()
    {
        if (m_pending > 0)
            m_bits.appendBits(uint(m_stream) & ((1u << m_pending) - 1), m_pending);
        m_pending = 0;
    }

private:
    static constexpr int groupBits = 32;
    BitVector &m_bits;
    quint64 m_stream = 0;
    int m_pending = 0; // bits of the unfinished group at the bottom of m_stream
};

AztecMode stepTowards(AztecMode from, AztecMode to, CodeSink &bits, bool trace)
{
    if (from == to || !isTextMode(from))
        return from;
    const AztecLatch step = latchTable[modeIndex(from)][int(to) - int(AztecMode::Upper)];
    if (step.reached == AztecMode::NoMode)
        return from;
    bits.append(step.code, codeWidth(from));
    if (trace)
        qCDebug(lcZebrant) << "latch" << step.code << codeWidth(from);
    return step.reached;
}

void resolveSpecialRun(AztecMode mode, TokenIterator first, TokenIterator end, bool trace)
{
    while (first != end && first->mode == AztecMode::Special) {
        TokenIterator runEnd = first;
        while (runEnd != end && runEnd->mode == AztecMode::Special)
            ++runEnd;

        for (TokenIterator token = first; token != runEnd; ++token) {
            const AztecToken resolved = specialFor(*token, mode);
            if (resolved.mode == mode) {
                *token = resolved;
                if (trace)
                    qCDebug(lcZebrant) << "special resolved to current mode by forward search";
            }
        }

        if (runEnd != end && isTextMode(runEnd->mode)) {
            const AztecMode following = runEnd->mode;
            for (TokenIterator token = runEnd; token != first;) {
                --token;
                if (token->mode != AztecMode::Special)
                    break;
                const AztecToken resolved = specialFor(*token, following);
                if (resolved.mode != following)
                    break;
                *token = resolved;
                if (trace)
                    qCDebug(lcZebrant) << "special resolved by backward search";
            }
        }

        if (first->mode == AztecMode::Special)
            *first = specialFor(*first, mode);
        mode = first->mode;
        ++first;
    }
}

void writeCode(CodeSink &bits, uint code, int width, bool trace)
{
    bits.append(code, width);
    if (trace)
        qCDebug(lcZebrant) << code << width;
}

// Writes one binary-shift block starting at first (a Binary token) from the
// current mode; returns the token after the block.
TokenIterator writeBinaryBlock(AztecMode &current, TokenIterator first, TokenIterator end, CodeSink &bits,
                               bool trace)
{
    while (true) {
        const AztecMode reached = stepTowards(current, AztecMode::Binary, bits, trace);
        if (reached == AztecMode::Binary)
            break;
        current = reached;
    }

    // A longer run would not fit any symbol; splitting it keeps the length
    // field honest all the same.
    TokenIterator last = first;
    while (last != end && last->mode == AztecMode::Binary && last - first < longestBinaryBlock)
        ++last;
    const int length = int(last - first);
    if (trace)
        qCDebug(lcZebrant) << "binary length" << length;
    if (length > shortBinaryLength) {
        bits.append(0, 5);
        bits.append(uint(length - shortBinaryLength), longBinaryLengthBits);
    } else {
        bits.append(uint(length), 5);
    }
    for (TokenIterator token = first; token != last; ++token) {
        if (trace)
            qCDebug(lcZebrant) << "binary data" << token->code;
        bits.append(token->code, codeWidth(AztecMode::Binary));
    }
    return last;
}

// Decides between a one-character shift and a latch for token t, which is not
// in the current mode, by looking at the token after it.
void writeModeChange(AztecMode &current, TokenIterator t, TokenIterator end, CodeSink &bits, bool trace)
{
    bool shiftWanted = true;
    const TokenIterator u = std::next(t);
    if (u != end) {
        if (u->mode == AztecMode::Special)
            resolveSpecialRun(t->mode, u, end, trace);
        shiftWanted = u->mode == current;
    }
    if (trace)
        qCDebug(lcZebrant) << int(current) << int(t->mode) << shiftWanted << 1;

    const int shift = shiftWanted ? shiftCode(current, t->mode) : noShift;
    if (shift != noShift) {
        bits.append(uint(shift), codeWidth(current));
        if (trace)
            qCDebug(lcZebrant) << "shift" << shift << codeWidth(current);
    } else {
        while (current != t->mode)
            current = stepTowards(current, t->mode, bits, trace);
    }
    writeCode(bits, t->code, codeWidth(t->mode), trace);
}

} // namespace

std::vector<AztecToken> tokenizeAztecData(const QByteArray &input)
{
    std::vector<AztecToken> tokens;
    tokens.reserve(size_t(input.size()));
    const qsizetype size = input.size();
    for (qsizetype i = 0; i < size;) {
        const char byte = input.at(i);
        if (i + 1 < size) {
            const char next = input.at(i + 1);
            const auto pair = std::find_if(pairTable.begin(), pairTable.end(), [&](const AztecPair &p) {
                return p.first == byte && p.second == next;
            });
            if (pair != pairTable.end()) {
                tokens.push_back(pair->token);
                i += 2;
                continue;
            }
        }
        const uchar value = uchar(byte);
        tokens.push_back(value < characterTable.size() ? characterTable[value] : binary(value));
        ++i;
    }
    return tokens;
}

AztecMode latchStep(AztecMode from, AztecMode to, BitVector &bits)
{
    CodeSink sink(bits);
    const AztecMode reached = stepTowards(from, to, sink, lcZebrant().isDebugEnabled());
    sink.flush();
    return reached;
}

void resolveSpecials(AztecMode mode, TokenIterator first, TokenIterator end)
{
    resolveSpecialRun(mode, first, end, lcZebrant().isDebugEnabled());
}

BitVector encodeAztecData(const QByteArray &input)
{
    std::vector<AztecToken> tokens = tokenizeAztecData(input);
    BitVector bits;
    bits.reserveBits(int(tokens.size()) * 8 + 16);

    // Asked once: the category lookup would otherwise cost as much as the
    // codes it traces.
    const bool trace = lcZebrant().isDebugEnabled();
    CodeSink sink(bits);
    AztecMode current = AztecMode::Upper;
    const TokenIterator end = tokens.end();
    for (TokenIterator t = tokens.begin(); t != end;) {
        if (t->mode == AztecMode::Special)
            resolveSpecialRun(current, t, end, trace);
        if (t->mode == AztecMode::Binary) {
            t = writeBinaryBlock(current, t, end, sink, trace);
            continue;
        }
        if (t->mode == current)
            writeCode(sink, t->code, codeWidth(current), trace);
        else
            writeModeChange(current, t, end, sink, trace);
        ++t;
    }
    sink.flush();
    return bits;
}

} // namespace Zebrant
