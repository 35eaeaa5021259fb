#include "code39barcode.h"

#include "generatorhelpers.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Zebrant {

namespace {

struct Code39Character
{
    char character;
    const char *pattern; // bar, space, bar, ... bar; '1' = wide, '0' = narrow
};

// Code 39 symbol character table (ISO/IEC 16388, Table 1).
constexpr Code39Character code39Table[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"},
    {'E', "100011000"}, {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"},
    {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"},
    {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
    {'*', "010010100"}, // start/stop only
};
static_assert(std::size(code39Table) == 44, "43 data characters and the start/stop character");

constexpr int dataCharacterCount = 43;
constexpr int startStopIndex = 43;
constexpr int quietZoneModules = 10;
constexpr int characterModules = 12; // three wide elements of 2 modules, six narrow of 1
constexpr int gapModules = 1;        // the narrow space after every character but the stop

// A character's modules, leftmost in the most significant of characterModules
// bits: wide elements 2 modules, narrow 1; even places bars, odd places spaces.
constexpr uint modulesOf(const char *pattern)
{
    const std::array<bool, 9> wide = readPattern(pattern);
    uint modules = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const uint bar = i % 2 == 0 ? 1 : 0;
        modules = (modules << 1) | bar;
        if (wide[i])
            modules = (modules << 1) | bar;
    }
    return modules;
}
static_assert(modulesOf("100001001") == 0b110101001011u, "A: bar modules 110101001011");
static_assert(modulesOf("010010100") == 0b100101101101u, "*: bar modules 100101101101");

constexpr std::array<quint16, std::size(code39Table)> moduleTable = [] {
    std::array<quint16, std::size(code39Table)> modules{};
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i] = quint16(modulesOf(code39Table[i].pattern));
    return modules;
}();

// The row must fit the widest image the frame makes (a wider one could never
// be drawn): 45 + 13 · n <= 8192 · 8192.
constexpr qsizetype maximumCharacters = (maximumImagePixels - 45) / 13;
static_assert(maximumCharacters == 5162216);

constexpr qint8 notEncodable = -1;

// Table index by byte value. The data are upper-cased with QChar::toUpper
// first; of the Latin-1 code points only a to z reach one of the 43
// characters that way, so they share the index of their capital letter.
constexpr std::array<qint8, 256> indexTable = [] {
    std::array<qint8, 256> index{};
    for (qint8 &entry : index)
        entry = notEncodable;
    for (int i = 0; i < dataCharacterCount; ++i) {
        const uchar character = uchar(code39Table[i].character);
        index[character] = qint8(i);
        if (character >= 'A' && character <= 'Z')
            index[character - 'A' + 'a'] = qint8(i);
    }
    return index;
}();

// Writes count modules, most significant bit first.
QRgb *writeModules(QRgb *pixel, uint modules, int count, QRgb bar, QRgb space)
{
    const QRgb difference = bar ^ space;
    for (int m = count - 1; m >= 0; --m)
        *pixel++ = space ^ (difference & (0u - ((modules >> m) & 1u)));
    return pixel;
}

} // namespace

Code39Barcode::Code39Barcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

// 45 + 13 · n pixels for n encoded characters: both quiet zones, the start
// character and its gap, 13 modules per character with its gap, the stop.
QImage Code39Barcode::paintImage()
{
    const QByteArray bytes = toLatin1Bytes(data);
    qsizetype encoded = 0;
    for (const char byte : bytes)
        encoded += indexTable[uchar(byte)] != notEncodable ? 1 : 0;
    if (encoded == 0) {
        setErrorString(nothingToCarry(symbologyName(), QStringLiteral("0-9, A-Z, space and - . $ / + %")));
        return QImage();
    }
    const qsizetype width = 2 * quietZoneModules + (encoded + 1) * (characterModules + gapModules) + characterModules;
    if (width > maximumImagePixels) {
        setErrorString(
                QStringLiteral("Code 39 takes at most %1 characters, got %2").arg(maximumCharacters).arg(encoded));
        return QImage();
    }

    QImage image(int(width), 1, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const QRgb bar = foreground.rgba();
    const QRgb space = background.rgba();
    QRgb *pixel = reinterpret_cast<QRgb *>(image.scanLine(0));
    pixel = std::fill_n(pixel, quietZoneModules, space);
    pixel = writeModules(pixel, uint(moduleTable[startStopIndex]) << 1, characterModules + gapModules, bar, space);
    for (const char byte : bytes) {
        const qint8 index = indexTable[uchar(byte)];
        if (index != notEncodable)
            pixel = writeModules(pixel, uint(moduleTable[size_t(index)]) << 1, characterModules + gapModules, bar,
                                 space);
    }
    pixel = writeModules(pixel, moduleTable[startStopIndex], characterModules, bar, space);
    std::fill_n(pixel, quietZoneModules, space);
    return image;
}

// What the bars hold: lower case as capitals, the characters left out of
// the symbol left out here too.
QString Code39Barcode::humanReadableText()
{
    recompute();
    if (moduleImage.isNull())
        return QString();
    QString text;
    for (const char byte : toLatin1Bytes(data)) {
        const qint8 index = indexTable[uchar(byte)];
        if (index != notEncodable)
            text.append(QLatin1Char(code39Table[size_t(index)].character));
    }
    return text;
}

} // namespace Zebrant
