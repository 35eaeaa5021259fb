#include "code128barcode.h"

#include "generatorhelpers.h"
#include "zebrantlogging.h"

#include <algorithm>
#include <iterator>

namespace Zebrant {

namespace {

using CodeSet = Code128Barcode::CodeSet;

constexpr int noSymbol = Code128Barcode::noSymbol;
constexpr int shiftValue = 98;
constexpr int codeCValue = 99;
constexpr int codeBValue = 100;
constexpr int codeAValue = 101;
constexpr int startAValue = 103;
constexpr int startBValue = 104;
constexpr int startCValue = 105;
constexpr int fnc1Value = 102;
constexpr int quietZoneModules = 10;

// The symbol character table of ISO/IEC 15417 (Code 128): the 11 modules of
// each symbol value, leftmost module in the most significant bit.
//  modules        value  set A   set B   set C   bar/space widths
constexpr quint16 patternTable[] = {
    0b11011001100, //   0  SP      SP      00      212222
    0b11001101100, //   1  !       !       01      222122
    0b11001100110, //   2  "       "       02      222221
    0b10010011000, //   3  #       #       03      121223
    0b10010001100, //   4  $       $       04      121322
    0b10001001100, //   5  %       %       05      131222
    0b10011001000, //   6  &       &       06      122213
    0b10011000100, //   7  '       '       07      122312
    0b10001100100, //   8  (       (       08      132212
    0b11001001000, //   9  )       )       09      221213
    0b11001000100, //  10  *       *       10      221312
    0b11000100100, //  11  +       +       11      231212
    0b10110011100, //  12  ,       ,       12      112232
    0b10011011100, //  13  -       -       13      122132
    0b10011001110, //  14  .       .       14      122231
    0b10111001100, //  15  /       /       15      113222
    0b10011101100, //  16  0       0       16      123122
    0b10011100110, //  17  1       1       17      123221
    0b11001110010, //  18  2       2       18      223211
    0b11001011100, //  19  3       3       19      221132
    0b11001001110, //  20  4       4       20      221231
    0b11011100100, //  21  5       5       21      213212
    0b11001110100, //  22  6       6       22      223112
    0b11101101110, //  23  7       7       23      312131
    0b11101001100, //  24  8       8       24      311222
    0b11100101100, //  25  9       9       25      321122
    0b11100100110, //  26  :       :       26      321221
    0b11101100100, //  27  ;       ;       27      312212
    0b11100110100, //  28  <       <       28      322112
    0b11100110010, //  29  =       =       29      322211
    0b11011011000, //  30  >       >       30      212123
    0b11011000110, //  31  ?       ?       31      212321
    0b11000110110, //  32  @       @       32      232121
    0b10100011000, //  33  A       A       33      111323
    0b10001011000, //  34  B       B       34      131123
    0b10001000110, //  35  C       C       35      131321
    0b10110001000, //  36  D       D       36      112313
    0b10001101000, //  37  E       E       37      132113
    0b10001100010, //  38  F       F       38      132311
    0b11010001000, //  39  G       G       39      211313
    0b11000101000, //  40  H       H       40      231113
    0b11000100010, //  41  I       I       41      231311
    0b10110111000, //  42  J       J       42      112133
    0b10110001110, //  43  K       K       43      112331
    0b10001101110, //  44  L       L       44      132131
    0b10111011000, //  45  M       M       45      113123
    0b10111000110, //  46  N       N       46      113321
    0b10001110110, //  47  O       O       47      133121
    0b11101110110, //  48  P       P       48      313121
    0b11010001110, //  49  Q       Q       49      211331
    0b11000101110, //  50  R       R       50      231131
    0b11011101000, //  51  S       S       51      213113
    0b11011100010, //  52  T       T       52      213311
    0b11011101110, //  53  U       U       53      213131
    0b11101011000, //  54  V       V       54      311123
    0b11101000110, //  55  W       W       55      311321
    0b11100010110, //  56  X       X       56      331121
    0b11101101000, //  57  Y       Y       57      312113
    0b11101100010, //  58  Z       Z       58      312311
    0b11100011010, //  59  [       [       59      332111
    0b11101111010, //  60  \       \       60      314111
    0b11001000010, //  61  ]       ]       61      221411
    0b11110001010, //  62  ^       ^       62      431111
    0b10100110000, //  63  _       _       63      111224
    0b10100001100, //  64  NUL     `       64      111422
    0b10010110000, //  65  SOH     a       65      121124
    0b10010000110, //  66  STX     b       66      121421
    0b10000101100, //  67  ETX     c       67      141122
    0b10000100110, //  68  EOT     d       68      141221
    0b10110010000, //  69  ENQ     e       69      112214
    0b10110000100, //  70  ACK     f       70      112412
    0b10011010000, //  71  BEL     g       71      122114
    0b10011000010, //  72  BS      h       72      122411
    0b10000110100, //  73  HT      i       73      142112
    0b10000110010, //  74  LF      j       74      142211
    0b11000010010, //  75  VT      k       75      241211
    0b11001010000, //  76  FF      l       76      221114
    0b11110111010, //  77  CR      m       77      413111
    0b11000010100, //  78  SO      n       78      241112
    0b10001111010, //  79  SI      o       79      134111
    0b10100111100, //  80  DLE     p       80      111242
    0b10010111100, //  81  DC1     q       81      121142
    0b10010011110, //  82  DC2     r       82      121241
    0b10111100100, //  83  DC3     s       83      114212
    0b10011110100, //  84  DC4     t       84      124112
    0b10011110010, //  85  NAK     u       85      124211
    0b11110100100, //  86  SYN     v       86      411212
    0b11110010100, //  87  ETB     w       87      421112
    0b11110010010, //  88  CAN     x       88      421211
    0b11011011110, //  89  EM      y       89      212141
    0b11011110110, //  90  SUB     z       90      214121
    0b11110110110, //  91  ESC     {       91      412121
    0b10101111000, //  92  FS      |       92      111143
    0b10100011110, //  93  GS      }       93      111341
    0b10001011110, //  94  RS      ~       94      131141
    0b10111101000, //  95  US      DEL     95      114113
    0b10111100010, //  96  FNC3    FNC3    96      114311
    0b11110101000, //  97  FNC2    FNC2    97      411113
    0b11110100010, //  98  Shift   Shift   98      411311
    0b10111011110, //  99  Code C  Code C  99      113141
    0b10111101110, // 100  FNC4    Code B  Code B  114131
    0b11101011110, // 101  Code A  FNC4    Code A  311141
    0b11110101110, // 102  FNC1    FNC1    FNC1    411131
    0b11010000100, // 103  Start A Start A Start A 211412
    0b11010010000, // 104  Start B Start B Start B 211214
    0b11010011100, // 105  Start C Start C Start C 211232
};
static_assert(std::size(patternTable) == 106, "symbol values 0 to 105");

// The stop pattern (widths 2331112) already ends with the two-module termination bar.
constexpr uint stopPattern = 0b1100011101011;
constexpr int patternModules = 11;
constexpr int stopModules = 13;

// Widest symbol a byte can cost: a Shift or Code symbol and its character.
constexpr int worstModulesPerByte = 2 * patternModules;
// Fixed part of the row: start, check, stop and both quiet zones.
constexpr int fixedModules = 2 * patternModules + stopModules + 2 * quietZoneModules;

bool isDigit(uchar byte)
{
    return byte >= '0' && byte <= '9';
}

// Length of the run of bytes from position on that satisfy carried(). end
// holds where the run measured last ended: when position lies inside that
// run (positions only grow), its end is still the end.
template<typename Predicate>
int runLength(const QByteArray &bytes, int position, Predicate carried, int &end)
{
    if (end < position) {
        end = position;
        while (end < bytes.size() && carried(uchar(bytes.at(end))))
            ++end;
    }
    return end - position;
}

bool carriedBySetA(uchar byte) { return byte <= 0x5F; }
bool carriedBySetB(uchar byte) { return byte >= 0x20; }


bool worthSwitchingToSetC(const QByteArray &bytes, int position, int digits)
{
    const int length = int(bytes.size());
    return digits >= 6
        || (position == 0 && digits >= 4)
        || (digits >= 4 && position + digits == length)
        || (digits == 2 && length == 2);
}

int characterValue(const QByteArray &bytes, int position, CodeSet codeSet)
{
    const uchar byte = uchar(bytes.at(position));
    switch (codeSet) {
    case CodeSet::C:
        return 10 * (byte - '0') + (uchar(bytes.at(position + 1)) - '0');
    case CodeSet::A:
        return byte < 0x20 ? byte + 64 : byte - 32;
    case CodeSet::B:
    case CodeSet::None:
        break;
    }
    return byte - 32;
}

// Appends symbols to the module vector and keeps the weighted checksum. The
// sum is 64 bits wide: maximumDataLength() bytes give at most 2 × 3.05 million
// weighted symbols of value <= 105, so the sum stays below
// 105 × (2 × 3.05 million)² / 2 ≈ 2.0e15 < 2^64. An int would overflow after
// a few thousand bytes.
class SymbolWriter
{
public:
    // Room for the symbols of a typical text: start, one per byte, check.
    explicit SymbolWriter(int bytes)
    {
        m_symbol.values.reserve(bytes + 3);
        m_symbol.modules.reserveBits((bytes + 3) * patternModules + stopModules);
    }

    void appendStart(int value)
    {
        append(value);
        m_sum = quint64(value);
        qCDebug(lcZebrant) << "start symbol:" << value << patternTable[value];
    }

    void appendOperation(int value)
    {
        appendWeighted(value);
        qCDebug(lcZebrant) << "op symbol:" << value << patternTable[value];
    }

    void appendData(int value)
    {
        appendWeighted(value);
        qCDebug(lcZebrant) << "data symbol:" << value << patternTable[value];
    }

    Code128Barcode::Symbol finish()
    {
        const int check = int(m_sum % 103);
        qCDebug(lcZebrant) << "checksum:" << m_sum << patternTable[check];
        append(check);
        m_symbol.modules.appendBits(stopPattern, stopModules);
        return std::move(m_symbol);
    }

private:
    void append(int value)
    {
        m_symbol.values.append(value);
        m_symbol.modules.appendBits(patternTable[value], patternModules);
    }

    void appendWeighted(int value)
    {
        append(value);
        m_sum += m_weight * quint64(value);
        ++m_weight;
    }

    Code128Barcode::Symbol m_symbol;
    quint64 m_sum = 0;
    quint64 m_weight = 1;
};

} // namespace

Code128Barcode::Code128Barcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

Code128Barcode::CodeSetDecision Code128Barcode::decideCodeSet(const QByteArray &bytes, int position,
                                                              CodeSet inForce)
{
    RunCache runs;
    return decideCodeSet(bytes, position, inForce, runs);
}

Code128Barcode::CodeSetDecision Code128Barcode::decideCodeSet(const QByteArray &bytes, int position,
                                                              CodeSet inForce, RunCache &runs)
{
    const uchar byte = uchar(bytes.at(position));
    const int digits = runLength(bytes, position, isDigit, runs.digitsEnd);

    if (inForce == CodeSet::C && digits >= 2)
        return {noSymbol, CodeSet::C};
    if (worthSwitchingToSetC(bytes, position, digits))
        return {inForce == CodeSet::None ? startCValue : codeCValue, CodeSet::C};
    if (inForce == CodeSet::A && carriedBySetA(byte))
        return {noSymbol, CodeSet::A};
    if (inForce == CodeSet::B && carriedBySetB(byte))
        return {noSymbol, CodeSet::B};

    // What follows decides between a Shift for one character and a switch.
    const int runA = runLength(bytes, position + 1, carriedBySetA, runs.setAEnd);
    const int runB = runLength(bytes, position + 1, carriedBySetB, runs.setBEnd);

    switch (inForce) {
    case CodeSet::A:
        return {runB < runA ? shiftValue : codeBValue, CodeSet::B};
    case CodeSet::B:
        if (runA > runB)
            return {codeAValue, CodeSet::A};
        return {shiftValue, CodeSet::A};
    case CodeSet::C:
    case CodeSet::None:
        break;
    }

    const bool starting = inForce == CodeSet::None;
    const CodeSetDecision toA{starting ? startAValue : codeAValue, CodeSet::A};
    const CodeSetDecision toB{starting ? startBValue : codeBValue, CodeSet::B};
    if (byte < 0x20)
        return toA;
    if (byte > 0x5F)
        return toB;
    // Ties favour set B, which carries lower case as well.
    return runA <= runB ? toB : toA;
}

Code128Barcode::Symbol Code128Barcode::encode(const QByteArray &bytes, Function separators)
{
    if (bytes.isEmpty())
        return {};

    const int length = int(bytes.size());
    SymbolWriter writer(length);
    RunCache runs;
    const CodeSetDecision start = decideCodeSet(bytes, 0, CodeSet::None, runs);
    writer.appendStart(start.symbol);
    CodeSet inForce = start.codeSet;
    const bool gs1 = separators == Function::Fnc1;
    if (gs1)
        writer.appendOperation(fnc1Value);

    for (int position = 0; position < length;) {
        // FNC1 exists in every code set: it never needs a switch.
        if (gs1 && bytes.at(position) == Gs1ElementString::groupSeparator) {
            writer.appendOperation(fnc1Value);
            ++position;
            continue;
        }
        if (!isAsciiByte(bytes.at(position))) {
            ++position;
            continue;
        }
        const CodeSetDecision decision = decideCodeSet(bytes, position, inForce, runs);
        if (decision.symbol != noSymbol)
            writer.appendOperation(decision.symbol);
        writer.appendData(characterValue(bytes, position, decision.codeSet));
        if (decision.symbol != shiftValue)
            inForce = decision.codeSet;
        position += inForce == CodeSet::C ? 2 : 1;
    }
    return writer.finish();
}

uint Code128Barcode::patternFor(int value)
{
    if (value < 0 || value >= int(std::size(patternTable)))
        return 0;
    return patternTable[value];
}

// The row must fit the widest image the frame makes (a wider one could never
// be drawn): fixed part + 22 modules per byte <= 8192 · 8192.
int Code128Barcode::maximumDataLength()
{
    return int((maximumImagePixels - fixedModules) / worstModulesPerByte);
}

bool Code128Barcode::supportsDataMode(Barcode::DataMode mode) const
{
    return mode == Barcode::PlainData || mode == Barcode::Gs1Data;
}

QString Code128Barcode::humanReadableText()
{
    if (options.dataMode == Barcode::Gs1Data)
        return AbstractBarcodePrivate::humanReadableText();
    return asciiHumanReadableText();
}

QImage Code128Barcode::paintImage()
{
    QByteArray bytes;
    Function separators = Function::None;
    if (options.dataMode == Barcode::Gs1Data) {
        const Gs1ElementString gs1 = parseGs1Data();
        if (!gs1.isValid())
            return QImage();
        bytes = gs1.encoded();
        separators = Function::Fnc1;
    } else {
        bytes = toLatin1Bytes(data);
    }
    if (bytes.size() > maximumDataLength()) {
        setErrorString(QStringLiteral("Code 128 takes at most %1 bytes, got %2")
                               .arg(maximumDataLength())
                               .arg(bytes.size()));
        return QImage();
    }
    if (std::none_of(bytes.cbegin(), bytes.cend(), isAsciiByte)) {
        setErrorString(nothingToCarry(symbologyName(), QStringLiteral("ASCII")));
        return QImage();
    }

    const BitVector modules = encode(bytes, separators).modules;
    QImage image(modules.size() + 2 * quietZoneModules, 1, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(background);
    // Bars are always opaque; only the background keeps its alpha.
    const QRgb bar = foreground.rgb();
    QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(0)) + quietZoneModules;
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.bitAt(i))
            row[i] = bar;
    }
    return image;
}

} // namespace Zebrant
