#include "aztecbarcode.h"

#include "aztecdataencoder.h"
#include "generatorhelpers.h"
#include "reedsolomon.h"
#include "zebrantlogging.h"

#include <QtGui/QPainter>

#include <array>
#include <cstdlib>

namespace Zebrant {

namespace {

constexpr int compactCanvasSize = 27;
constexpr int fullRangeCanvasSize = 151;
constexpr int maxCompactLayers = 4;
constexpr int maxFullRangeLayers = 32;

// Outer edge of the outer data layer on the canvas of the largest symbol of
// each kind (ISO/IEC 24778, Table 1, symbol sizes: margin = (canvas − size) / 2).
constexpr std::array<int, maxCompactLayers> compactMargins = {6, 4, 2, 0};
static_assert(compactMargins.size() == 4, "compact symbols have 1 to 4 layers");

// Full-range margins skip the reference-grid lines, so they do not always fall by 2.
constexpr std::array<int, maxFullRangeLayers> fullRangeMargins = {
    66, 64, 62, 60, 57, 55, 53, 51, // layers 1-8
    49, 47, 45, 42, 40, 38, 36, 34, // layers 9-16
    32, 30, 28, 25, 23, 21, 19, 17, // layers 17-24
    15, 13, 10, 8,  6,  4,  2,  0,  // layers 25-32
};
static_assert(fullRangeMargins.size() == 32, "full-range symbols have 1 to 32 layers");

struct CodewordField
{
    int largestLayerCount;
    int wordSize;
    int polynomial;
};

// Codeword sizes and their Galois fields (ISO/IEC 24778, Table 3 of the
// symbol layers), for compact and full-range symbols alike.
constexpr std::array<CodewordField, 4> codewordFields = {{
    {2, 6, 67},     // GF(64):   x^6 + x + 1
    {8, 8, 301},    // GF(256):  x^8 + x^5 + x^3 + x^2 + 1
    {22, 10, 1033}, // GF(1024): x^10 + x^3 + 1
    {32, 12, 4201}, // GF(4096): x^12 + x^6 + x^5 + x^3 + 1
}};
static_assert(codewordFields.size() == 4, "6-, 8-, 10- and 12-bit codewords");

constexpr int modeMessagePolynomial = 19; // GF(16): x^4 + x + 1
constexpr int modeWordBits = 4;

// The compact mode message counts data codewords in 6 bits, the full-range one in 11.
constexpr int compactCodewordCountBits = 6;
constexpr int maxCompactDataCodewords = 1 << compactCodewordCountBits; // 64
constexpr int fullRangeCodewordCountBits = 11;

// The fill rule leaves at least 23 % of the layers for stuffing and check words.
bool takes(const AztecSymbolSize &size, int dataBits)
{
    return 100LL * dataBits < 77LL * size.capacity();
}

std::optional<AztecSymbolSize> smallestFullRange(int dataBits)
{
    for (int layers = 1; layers <= maxFullRangeLayers; ++layers) {
        const AztecSymbolSize size{false, layers};
        if (takes(size, dataBits))
            return size;
    }
    return std::nullopt;
}

const CodewordField &fieldFor(int layers)
{
    for (const CodewordField &field : codewordFields) {
        if (layers <= field.largestLayerCount)
            return field;
    }
    return codewordFields.back();
}

// Writes straight into the pixels of the cut-out symbol, in canvas coordinates.
class ModuleWriter
{
public:
    ModuleWriter(QImage &image, int margin, QRgb dark)
        : m_pixels(reinterpret_cast<QRgb *>(image.bits()))
        , m_stride(int(image.bytesPerLine() / sizeof(QRgb)))
        , m_size(image.width())
        , m_margin(margin)
        , m_dark(dark)
    {
    }

    void setDark(int x, int y)
    {
        x -= m_margin;
        y -= m_margin;
        if (x >= 0 && y >= 0 && x < m_size && y < m_size)
            m_pixels[y * m_stride + x] = m_dark;
    }

private:
    QRgb *m_pixels;
    int m_stride;
    int m_size;
    int m_margin;
    QRgb m_dark;
};

constexpr int gridSpacing = 16;

bool onGridLine(int canvasCoordinate)
{
    return (canvasCoordinate - fullRangeCanvasSize / 2) % gridSpacing == 0;
}

void drawReferenceGrid(ModuleWriter &modules, int centre)
{
    constexpr int gridReach = 74;
    constexpr int coreReach = 7; // the bullseye core carries no grid
    for (int line = -64; line <= 64; line += gridSpacing) {
        for (int along = -gridReach; along <= gridReach; along += 2) {
            if (std::abs(line) <= coreReach && std::abs(along) <= coreReach)
                continue;
            modules.setDark(centre + line, centre + along);
            modules.setDark(centre + along, centre + line);
        }
    }
}

void drawRing(ModuleWriter &modules, int centre, int distance)
{
    if (distance == 0) {
        modules.setDark(centre, centre);
        return;
    }
    for (int t = -distance; t <= distance; ++t) {
        modules.setDark(centre + t, centre - distance);
        modules.setDark(centre + t, centre + distance);
        modules.setDark(centre - distance, centre + t);
        modules.setDark(centre + distance, centre + t);
    }
}

void drawBullseye(ModuleWriter &modules, int centre, bool compact)
{
    const int outerRing = compact ? 4 : 6;
    for (int distance = 0; distance <= outerRing; distance += 2)
        drawRing(modules, centre, distance);
}

int modeRingDistance(bool compact)
{
    return compact ? 5 : 7;
}

void drawOrientationMarks(ModuleWriter &modules, int centre, bool compact)
{
    const int r = modeRingDistance(compact);
    modules.setDark(centre - r, centre - r); // top left: three modules
    modules.setDark(centre - r + 1, centre - r);
    modules.setDark(centre - r, centre - r + 1);
    modules.setDark(centre + r, centre - r); // top right: two
    modules.setDark(centre + r, centre - r + 1);
    modules.setDark(centre + r, centre + r - 1); // bottom right: one
}

void drawModeMessage(ModuleWriter &modules, int centre, bool compact, const BitVector &message)
{
    const int r = modeRingDistance(compact);
    const int reach = compact ? 3 : 5;
    int bit = 0;
    for (int side = 0; side < 4; ++side) {
        for (int j = -reach; j <= reach; ++j) {
            if (!compact && j == 0)
                continue; // the grid line crosses the middle of each side
            if (bit < message.size() && message.bitAt(bit)) {
                switch (side) {
                case 0: modules.setDark(centre + j, centre - r); break;
                case 1: modules.setDark(centre + r, centre + j); break;
                case 2: modules.setDark(centre - j, centre + r); break;
                default: modules.setDark(centre - r, centre - j); break;
                }
            }
            ++bit;
        }
    }
}

// Side s of a layer is drawn as side 0 turned by −90° × s about the centre.
void setRotatedDark(ModuleWriter &modules, int centre, int side, int x, int y)
{
    const int dx = x - centre;
    const int dy = y - centre;
    switch (side) {
    case 0: modules.setDark(centre + dx, centre + dy); break;
    case 1: modules.setDark(centre + dy, centre - dx); break;
    case 2: modules.setDark(centre - dx, centre - dy); break;
    default: modules.setDark(centre - dy, centre + dx); break;
    }
}

void drawDataLayers(ModuleWriter &modules, const AztecSymbolSize &size, const BitVector &message)
{
    const int centre = size.canvasSize() / 2;
    std::array<int, fullRangeCanvasSize> rows{};
    int bit = 0;
    for (int layer = size.layers; layer >= 1 && bit < message.size(); --layer) {
        const int a = AztecSymbolSize{size.compact, layer}.canvasMargin();
        int e = 1;
        int rowCount = 0;
        if (size.compact) {
            rowCount = compactCanvasSize - 2 - 2 * a;
            for (int p = 0; p < rowCount; ++p)
                rows[size_t(p)] = a + p;
        } else {
            e = onGridLine(a + 1) ? 2 : 1;
            const int limit = (e == 1 ? 149 : 148) - a;
            for (int y = a; y < limit; ++y) {
                if (!onGridLine(y))
                    rows[size_t(rowCount++)] = y;
            }
        }
        for (int side = 0; side < 4; ++side) {
            for (int p = 0; p < rowCount && bit < message.size(); ++p) {
                if (message.bitAt(bit))
                    setRotatedDark(modules, centre, side, a, rows[size_t(p)]);
                if (bit + 1 < message.size() && message.bitAt(bit + 1))
                    setRotatedDark(modules, centre, side, a + e, rows[size_t(p)]);
                bit += 2;
            }
        }
    }
}

bool needsPainter(const QColor &colour)
{
    return !colour.isValid() || colour.alpha() != 255;
}

// The light pixel is the canvas filled with the background: an opaque RGB image.
QRgb lightPixel(const QColor &background)
{
    if (!needsPainter(background))
        return background.rgb();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(background);
    return pixel.pixel(0, 0);
}

// A dark module is the foreground as a painter draws it over the light pixel,
// so a translucent foreground is blended with the background.
QRgb darkPixel(const QColor &foreground, const QColor &background)
{
    if (!needsPainter(foreground))
        return foreground.rgb();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(background);
    QPainter painter(&pixel);
    painter.setPen(QPen(foreground));
    painter.drawPoint(0, 0);
    painter.end();
    return pixel.pixel(0, 0);
}

} // namespace

int AztecSymbolSize::capacity() const
{
    return ((compact ? 88 : 112) + 16 * layers) * layers;
}

int AztecSymbolSize::wordSize() const
{
    return fieldFor(layers).wordSize;
}

int AztecSymbolSize::polynomial() const
{
    return fieldFor(layers).polynomial;
}

int AztecSymbolSize::codewords() const
{
    return capacity() / wordSize();
}

int AztecSymbolSize::canvasMargin() const
{
    if (compact)
        return compactMargins[size_t(qBound(1, layers, maxCompactLayers) - 1)];
    return fullRangeMargins[size_t(qBound(1, layers, maxFullRangeLayers) - 1)];
}

int AztecSymbolSize::canvasSize() const
{
    return compact ? compactCanvasSize : fullRangeCanvasSize;
}

int AztecSymbolSize::moduleCount() const
{
    return canvasSize() - 2 * canvasMargin();
}

std::optional<AztecSymbolSize> chooseAztecSymbol(int dataBits)
{
    const std::optional<AztecSymbolSize> fullRange = smallestFullRange(dataBits);
    for (int layers = 1; layers <= maxCompactLayers; ++layers) {
        const AztecSymbolSize size{true, layers};
        if (takes(size, dataBits))
            return size;
    }
    return fullRange;
}

BitVector stuffCodewords(const BitVector &bits, int wordSize)
{
    if (wordSize < 2)
        return bits;
    BitVector stuffed;
    stuffed.reserveBits(bits.size() + bits.size() / (wordSize - 1) + wordSize);

    // A codeword whose first w − 1 bits are equal gets the opposite bit last,
    // so that no codeword is all 0 or all 1.
    const int head = wordSize - 1;
    const uint allOnes = (1u << head) - 1;
    int i = 0;
    while (bits.size() - i >= wordSize) {
        const uint value = bits.valueAt(i, head);
        stuffed.appendBits(value, head);
        if (value == 0) {
            stuffed.appendBit(true);
            i += head;
        } else if (value == allOnes) {
            stuffed.appendBit(false);
            i += head;
        } else {
            stuffed.appendBit(bits.bitAt(i + head));
            i += wordSize;
        }
    }
    for (; i < bits.size(); ++i)
        stuffed.appendBit(bits.bitAt(i));
    return stuffed;
}

void padLastCodeword(BitVector &bits, int wordSize)
{
    const int partial = wordSize > 0 ? bits.size() % wordSize : 0;
    if (partial == 0)
        return;
    const bool allSet = bits.valueAt(bits.size() - partial, partial) == (1u << partial) - 1;
    const int padding = wordSize - partial;
    bits.appendBits((1u << (padding - 1)) - 1, padding - 1);
    bits.appendBit(!allSet);
}

BitVector stuffBits(const BitVector &bits, int wordSize)
{
    BitVector stuffed = stuffCodewords(bits, wordSize);
    padLastCodeword(stuffed, wordSize);
    return stuffed;
}

BitVector aztecModeMessage(AztecSymbolSize size, int dataCodewords)
{
    BitVector message;
    if (size.compact) {
        message.appendBits(uint(size.layers - 1), 2);
        message.appendBits(uint(dataCodewords - 1), compactCodewordCountBits);
    } else {
        message.appendBits(uint(size.layers - 1), 5);
        message.appendBits(uint(dataCodewords - 1), fullRangeCodewordCountBits);
    }
    const ReedSolomon reedSolomon(modeMessagePolynomial, size.compact ? 5 : 6);
    message.appendVector(reedSolomon.encode(message));
    Q_ASSERT(message.size() == (size.compact ? 7 : 10) * modeWordBits);
    return message;
}

std::optional<AztecMessage> buildAztecMessage(const BitVector &data)
{
    std::optional<AztecSymbolSize> size = chooseAztecSymbol(data.size());
    if (!size)
        return std::nullopt;

    BitVector stuffed = stuffBits(data, size->wordSize());
    int dataCodewords = stuffed.size() / size->wordSize();
    if (size->compact && dataCodewords > maxCompactDataCodewords) {
        // Long runs of equal bits stuff beyond what the compact mode message
        // can count: take the smallest full-range symbol instead.
        const int wordSize = size->wordSize();
        size = smallestFullRange(data.size());
        if (!size)
            return std::nullopt;
        if (size->wordSize() != wordSize)
            stuffed = stuffBits(data, size->wordSize());
        dataCodewords = stuffed.size() / size->wordSize();
    }

    const int checkWords = size->codewords() - dataCodewords;
    if (checkWords < 1)
        return std::nullopt;
    const ReedSolomon reedSolomon(size->polynomial(), checkWords);
    const BitVector check = reedSolomon.encode(stuffed);

    AztecMessage message;
    message.size = *size;
    message.dataCodewords = dataCodewords;
    message.modeMessage = aztecModeMessage(*size, dataCodewords);
    BitVector &layers = message.dataMessage;
    layers.reserveBits(size->capacity());
    layers.appendBits(0, size->capacity() - stuffed.size() - check.size());
    layers.appendVector(stuffed);
    layers.appendVector(check);
    return message;
}

QImage drawAztecSymbol(const AztecMessage &message, QRgb dark, QRgb light)
{
    const AztecSymbolSize &size = message.size;
    const int modules = size.moduleCount();
    QImage image(modules, modules, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(light);

    ModuleWriter writer(image, size.canvasMargin(), dark);
    const int centre = size.canvasSize() / 2;
    if (!size.compact)
        drawReferenceGrid(writer, centre);
    drawBullseye(writer, centre, size.compact);
    drawOrientationMarks(writer, centre, size.compact);
    drawDataLayers(writer, size, message.dataMessage);
    drawModeMessage(writer, centre, size.compact, message.modeMessage);
    return image;
}

AztecBarcode::AztecBarcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

AztecBarcode::~AztecBarcode() = default;

QImage AztecBarcode::paintImage()
{
    const BitVector bits = encodeAztecData(toLatin1Bytes(data));
    const std::optional<AztecMessage> message = buildAztecMessage(bits);
    if (!message) {
        qCWarning(lcZebrant) << "data too large for Aztec code" << bits.size();
        return QImage();
    }
    return drawAztecSymbol(*message, darkPixel(foreground, background), lightPixel(background));
}

} // namespace Zebrant
