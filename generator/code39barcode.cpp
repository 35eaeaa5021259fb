#include "code39barcode.h"

#include "generatorhelpers.h"

#include <QtCore/QChar>

#include <limits>
#include <vector>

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
constexpr int quietZoneModules = 10;
constexpr const char *startStopPattern = "010010100";

const char *patternFor(uint codePoint)
{
    for (int i = 0; i < dataCharacterCount; ++i) {
        if (uint(uchar(code39Table[i].character)) == codePoint)
            return code39Table[i].pattern;
    }
    return nullptr;
}

void appendPattern(std::vector<bool> &elements, const char *pattern)
{
    const auto wide = readPattern(pattern);
    elements.insert(elements.end(), wide.begin(), wide.end());
}

} // namespace

Code39Barcode::Code39Barcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

QImage Code39Barcode::paintImage()
{
    const QByteArray bytes = toLatin1Bytes(data);

    // One entry per element (true = wide); even places are bars.
    std::vector<bool> elements;
    elements.reserve(size_t(bytes.size() + 2) * 10);
    appendPattern(elements, startStopPattern);
    elements.push_back(false);
    for (const char byte : bytes) {
        const uint upper = QChar::toUpper(uint(uchar(byte)));
        if (const char *pattern = patternFor(upper)) {
            appendPattern(elements, pattern);
            elements.push_back(false);
        }
    }
    appendPattern(elements, startStopPattern);

    const QRgb bar = foreground.rgba();
    const QRgb space = background.rgba();
    std::vector<QRgb> row(quietZoneModules, space);
    for (size_t i = 0; i < elements.size(); ++i) {
        const QRgb colour = i % 2 == 0 ? bar : space;
        row.insert(row.end(), elements[i] ? 2 : 1, colour);
    }
    row.insert(row.end(), quietZoneModules, space);

    // Only some hundred million characters make a row wider than an int
    // counts; no image can hold it.
    if (row.size() > size_t(std::numeric_limits<int>::max()))
        return QImage();
    QImage image(int(row.size()), 1, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    std::copy(row.begin(), row.end(), reinterpret_cast<QRgb *>(image.scanLine(0)));
    return image;
}

} // namespace Zebrant
