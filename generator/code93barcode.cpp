#include "code93barcode.h"

#include "generatorhelpers.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace Zebrant {

namespace {

// The symbol character set of AIM USS Code 93, in its order: each ID's bar
// pattern as nine modules, '1' dark.
//  modules      ID  character  bar/space widths
constexpr const char *patternTable[] = {
    "100010100", //  0  0          131112
    "101001000", //  1  1          111213
    "101000100", //  2  2          111312
    "101000010", //  3  3          111411
    "100101000", //  4  4          121113
    "100100100", //  5  5          121212
    "100100010", //  6  6          121311
    "101010000", //  7  7          111114
    "100010010", //  8  8          131211
    "100001010", //  9  9          141111
    "110101000", // 10  A          211113
    "110100100", // 11  B          211212
    "110100010", // 12  C          211311
    "110010100", // 13  D          221112
    "110010010", // 14  E          221211
    "110001010", // 15  F          231111
    "101101000", // 16  G          112113
    "101100100", // 17  H          112212
    "101100010", // 18  I          112311
    "100110100", // 19  J          122112
    "100011010", // 20  K          132111
    "101011000", // 21  L          111123
    "101001100", // 22  M          111222
    "101000110", // 23  N          111321
    "100101100", // 24  O          121122
    "100010110", // 25  P          131121
    "110110100", // 26  Q          212112
    "110110010", // 27  R          212211
    "110101100", // 28  S          211122
    "110100110", // 29  T          211221
    "110010110", // 30  U          221121
    "110011010", // 31  V          222111
    "101101100", // 32  W          112122
    "101100110", // 33  X          112221
    "100110110", // 34  Y          122121
    "100111010", // 35  Z          123111
    "100101110", // 36  -          121131
    "111010100", // 37  .          311112
    "111010010", // 38  space      311211
    "111001010", // 39  $          321111
    "101101110", // 40  /          112131
    "101110110", // 41  +          113121
    "110101110", // 42  %          211131
    "100100110", // 43  ($)        121221
    "111011010", // 44  (%)        312111
    "111010110", // 45  (/)        311121
    "100110010", // 46  (+)        122211
    "101011110", // 47  start/stop 111141
};
static_assert(std::size(patternTable) == 48, "43 data characters, 4 shifts, start/stop");

// The data characters in ID order, IDs 0 to 42.
constexpr std::string_view dataCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
static_assert(dataCharacters.size() == 43, "IDs 0 to 42");

constexpr int quietZoneModules = 10;

constexpr int noShift = -1;
constexpr int shiftDollar = 43;
constexpr int shiftPercent = 44;
constexpr int shiftSlash = 45;
constexpr int shiftPlus = 46;

struct FullAsciiEntry
{
    int shift; // shift ID sent first, or noShift
    char character; // data character
};

// The full ASCII table of AIM USS Code 93: the data character, with its shift
// where one is needed, for every byte 0 to 127.
// {shift,        character}   byte      printed as
constexpr FullAsciiEntry fullAsciiTable[] = {
    {shiftPercent, 'U'}, //   0 NUL  (%)U
    {shiftDollar,  'A'}, //   1 SOH  ($)A
    {shiftDollar,  'B'}, //   2 STX  ($)B
    {shiftDollar,  'C'}, //   3 ETX  ($)C
    {shiftDollar,  'D'}, //   4 EOT  ($)D
    {shiftDollar,  'E'}, //   5 ENQ  ($)E
    {shiftDollar,  'F'}, //   6 ACK  ($)F
    {shiftDollar,  'G'}, //   7 BEL  ($)G
    {shiftDollar,  'H'}, //   8 BS   ($)H
    {shiftDollar,  'I'}, //   9 HT   ($)I
    {shiftDollar,  'J'}, //  10 LF   ($)J
    {shiftDollar,  'K'}, //  11 VT   ($)K
    {shiftDollar,  'L'}, //  12 FF   ($)L
    {shiftDollar,  'M'}, //  13 CR   ($)M
    {shiftDollar,  'N'}, //  14 SO   ($)N
    {shiftDollar,  'O'}, //  15 SI   ($)O
    {shiftDollar,  'P'}, //  16 DLE  ($)P
    {shiftDollar,  'Q'}, //  17 DC1  ($)Q
    {shiftDollar,  'R'}, //  18 DC2  ($)R
    {shiftDollar,  'S'}, //  19 DC3  ($)S
    {shiftDollar,  'T'}, //  20 DC4  ($)T
    {shiftDollar,  'U'}, //  21 NAK  ($)U
    {shiftDollar,  'V'}, //  22 SYN  ($)V
    {shiftDollar,  'W'}, //  23 ETB  ($)W
    {shiftDollar,  'X'}, //  24 CAN  ($)X
    {shiftDollar,  'Y'}, //  25 EM   ($)Y
    {shiftDollar,  'Z'}, //  26 SUB  ($)Z
    {shiftPercent, 'A'}, //  27 ESC  (%)A
    {shiftPercent, 'B'}, //  28 FS   (%)B
    {shiftPercent, 'C'}, //  29 GS   (%)C
    {shiftPercent, 'D'}, //  30 RS   (%)D
    {shiftPercent, 'E'}, //  31 US   (%)E
    {noShift,      ' '}, //  32 SP   SP
    {shiftSlash,   'A'}, //  33 !    (/)A
    {shiftSlash,   'B'}, //  34 "    (/)B
    {shiftSlash,   'C'}, //  35 #    (/)C
    {noShift,      '$'}, //  36 $    $
    {noShift,      '%'}, //  37 %    %
    {shiftSlash,   'F'}, //  38 &    (/)F
    {shiftSlash,   'G'}, //  39 '    (/)G
    {shiftSlash,   'H'}, //  40 (    (/)H
    {shiftSlash,   'I'}, //  41 )    (/)I
    {shiftSlash,   'J'}, //  42 *    (/)J
    {noShift,      '+'}, //  43 +    +
    {shiftSlash,   'L'}, //  44 ,    (/)L
    {noShift,      '-'}, //  45 -    -
    {noShift,      '.'}, //  46 .    .
    {noShift,      '/'}, //  47 /    /
    {noShift,      '0'}, //  48 0    0
    {noShift,      '1'}, //  49 1    1
    {noShift,      '2'}, //  50 2    2
    {noShift,      '3'}, //  51 3    3
    {noShift,      '4'}, //  52 4    4
    {noShift,      '5'}, //  53 5    5
    {noShift,      '6'}, //  54 6    6
    {noShift,      '7'}, //  55 7    7
    {noShift,      '8'}, //  56 8    8
    {noShift,      '9'}, //  57 9    9
    {shiftSlash,   'Z'}, //  58 :    (/)Z
    {shiftPercent, 'F'}, //  59 ;    (%)F
    {shiftPercent, 'G'}, //  60 <    (%)G
    {shiftPercent, 'H'}, //  61 =    (%)H
    {shiftPercent, 'I'}, //  62 >    (%)I
    {shiftPercent, 'J'}, //  63 ?    (%)J
    {shiftPercent, 'V'}, //  64 @    (%)V
    {noShift,      'A'}, //  65 A    A
    {noShift,      'B'}, //  66 B    B
    {noShift,      'C'}, //  67 C    C
    {noShift,      'D'}, //  68 D    D
    {noShift,      'E'}, //  69 E    E
    {noShift,      'F'}, //  70 F    F
    {noShift,      'G'}, //  71 G    G
    {noShift,      'H'}, //  72 H    H
    {noShift,      'I'}, //  73 I    I
    {noShift,      'J'}, //  74 J    J
    {noShift,      'K'}, //  75 K    K
    {noShift,      'L'}, //  76 L    L
    {noShift,      'M'}, //  77 M    M
    {noShift,      'N'}, //  78 N    N
    {noShift,      'O'}, //  79 O    O
    {noShift,      'P'}, //  80 P    P
    {noShift,      'Q'}, //  81 Q    Q
    {noShift,      'R'}, //  82 R    R
    {noShift,      'S'}, //  83 S    S
    {noShift,      'T'}, //  84 T    T
    {noShift,      'U'}, //  85 U    U
    {noShift,      'V'}, //  86 V    V
    {noShift,      'W'}, //  87 W    W
    {noShift,      'X'}, //  88 X    X
    {noShift,      'Y'}, //  89 Y    Y
    {noShift,      'Z'}, //  90 Z    Z
    {shiftPercent, 'K'}, //  91 [    (%)K
    {shiftPercent, 'L'}, //  92 BSL  (%)L
    {shiftPercent, 'M'}, //  93 ]    (%)M
    {shiftPercent, 'N'}, //  94 ^    (%)N
    {shiftPercent, 'O'}, //  95 _    (%)O
    {shiftPercent, 'W'}, //  96 `    (%)W
    {shiftPlus,    'A'}, //  97 a    (+)A
    {shiftPlus,    'B'}, //  98 b    (+)B
    {shiftPlus,    'C'}, //  99 c    (+)C
    {shiftPlus,    'D'}, // 100 d    (+)D
    {shiftPlus,    'E'}, // 101 e    (+)E
    {shiftPlus,    'F'}, // 102 f    (+)F
    {shiftPlus,    'G'}, // 103 g    (+)G
    {shiftPlus,    'H'}, // 104 h    (+)H
    {shiftPlus,    'I'}, // 105 i    (+)I
    {shiftPlus,    'J'}, // 106 j    (+)J
    {shiftPlus,    'K'}, // 107 k    (+)K
    {shiftPlus,    'L'}, // 108 l    (+)L
    {shiftPlus,    'M'}, // 109 m    (+)M
    {shiftPlus,    'N'}, // 110 n    (+)N
    {shiftPlus,    'O'}, // 111 o    (+)O
    {shiftPlus,    'P'}, // 112 p    (+)P
    {shiftPlus,    'Q'}, // 113 q    (+)Q
    {shiftPlus,    'R'}, // 114 r    (+)R
    {shiftPlus,    'S'}, // 115 s    (+)S
    {shiftPlus,    'T'}, // 116 t    (+)T
    {shiftPlus,    'U'}, // 117 u    (+)U
    {shiftPlus,    'V'}, // 118 v    (+)V
    {shiftPlus,    'W'}, // 119 w    (+)W
    {shiftPlus,    'X'}, // 120 x    (+)X
    {shiftPlus,    'Y'}, // 121 y    (+)Y
    {shiftPlus,    'Z'}, // 122 z    (+)Z
    {shiftPercent, 'P'}, // 123 {    (%)P
    {shiftPercent, 'Q'}, // 124 |    (%)Q
    {shiftPercent, 'R'}, // 125 }    (%)R
    {shiftPercent, 'S'}, // 126 ~    (%)S
    {shiftPercent, 'T'}, // 127 DEL  (%)T
};
static_assert(std::size(fullAsciiTable) == 128, "bytes 0 to 127");

constexpr int idOf(char character)
{
    const std::size_t index = dataCharacters.find(character);
    return index == std::string_view::npos ? -1 : int(index);
}

constexpr bool everyEntryIsEncodable()
{
    for (const FullAsciiEntry &entry : fullAsciiTable) {
        if (idOf(entry.character) < 0)
            return false;
    }
    return true;
}
static_assert(everyEntryIsEncodable(), "every full-ASCII entry names a data character");

constexpr int moduleCount = 9; // modules per pattern

// Every ID's pattern as nine bits, leftmost module in the most significant.
constexpr std::array<quint16, std::size(patternTable)> moduleTable = [] {
    std::array<quint16, std::size(patternTable)> modules{};
    for (std::size_t id = 0; id < modules.size(); ++id) {
        const std::array<bool, 9> dark = readPattern(patternTable[id]);
        for (const bool module : dark)
            modules[id] = quint16((modules[id] << 1) | (module ? 1 : 0));
    }
    return modules;
}();
static_assert(moduleTable[10] == 0b110101000, "A: 110101000");

// Weights run 1 to maxWeight from the last ID leftwards, then restart at 1.
// The sum is reduced as it grows, so long data cannot overflow it.
template<typename IDs>
int checkCharacter(const IDs &ids, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        sum = (sum + weight * int(*id)) % 47;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

// Data IDs, then C and K.
template<typename IDs>
void appendSymbolIDs(IDs &ids, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        const uchar value = uchar(byte);
        if (!isAsciiByte(byte))
            continue; // no Code 93 form above ASCII
        const FullAsciiEntry &entry = fullAsciiTable[value];
        if (entry.shift != noShift)
            ids.append(entry.shift);
        ids.append(idOf(entry.character));
    }
    ids.append(checkCharacter(ids, 20));
    ids.append(checkCharacter(ids, 15));
}

QRgb *writeModules(QRgb *pixel, uint modules, QRgb dark, QRgb light)
{
    const QRgb difference = dark ^ light;
    for (int m = moduleCount - 1; m >= 0; --m)
        *pixel++ = light ^ (difference & (0u - ((modules >> m) & 1u)));
    return pixel;
}

} // namespace

Code93Barcode::Code93Barcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

QList<bool> Code93Barcode::sequenceForID(int id)
{
    if (id < 0 || id >= int(std::size(patternTable))) {
        qWarning("Code93Barcode::sequenceForID called with unknown ID");
        return {};
    }
    const auto dark = readPattern(patternTable[id]);
    return QList<bool>(dark.cbegin(), dark.cend());
}

QList<int> Code93Barcode::symbolIDs(const QByteArray &bytes)
{
    QList<int> ids;
    ids.reserve(2 * bytes.size() + 2);
    appendSymbolIDs(ids, bytes);
    return ids;
}

// The row must fit the widest image the frame makes (a wider one could never
// be drawn). n IDs (data, C, K) give 9 × (n + 2) + 1 + 20 pixels, and a byte
// costs at most two IDs: 9 × (2 × bytes + 4) + 21 <= 8192 · 8192.
int Code93Barcode::maximumDataLength()
{
    return int((maximumImagePixels - 57) / 18);
}

QImage Code93Barcode::paintImage()
{
    const QByteArray bytes = toLatin1Bytes(data);
    if (bytes.size() > maximumDataLength()) {
        setErrorString(QStringLiteral("Code 93 takes at most %1 bytes, got %2")
                               .arg(maximumDataLength())
                               .arg(bytes.size()));
        return QImage();
    }
    if (std::none_of(bytes.cbegin(), bytes.cend(), isAsciiByte)) {
        setErrorString(nothingToCarry(symbologyName(), QStringLiteral("ASCII")));
        return QImage();
    }

    QVarLengthArray<quint8, 256> ids; // IDs are below 48
    ids.reserve(2 * bytes.size() + 2);
    appendSymbolIDs(ids, bytes);

    // Start, every ID, stop, the termination bar, both quiet zones.
    const int width = moduleCount * int(ids.size() + 2) + 1 + 2 * quietZoneModules;
    QImage image(width, 1, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const QRgb dark = foreground.rgba();
    const QRgb light = background.rgba();
    QRgb *pixel = reinterpret_cast<QRgb *>(image.scanLine(0));
    pixel = std::fill_n(pixel, quietZoneModules, light);
    pixel = writeModules(pixel, moduleTable[startStopID], dark, light);
    for (const quint8 id : ids)
        pixel = writeModules(pixel, moduleTable[id], dark, light);
    pixel = writeModules(pixel, moduleTable[startStopID], dark, light);
    *pixel++ = dark; // termination bar
    std::fill_n(pixel, quietZoneModules, light);
    return image;
}

QString Code93Barcode::humanReadableText()
{
    return asciiHumanReadableText();
}

} // namespace Zebrant
