#include "aztecbarcode.h"

#include "aztecdataencoder.h"
#include "generatorhelpers.h"
#include "reedsolomon.h"
#include "zebrantlogging.h"

#include <QtCore/QVarLengthArray>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Zebrant {

namespace {

constexpr int compactCanvasSize = 27;
constexpr int fullRangeCanvasSize = 151;
constexpr int maxCompactLayers = 4;
constexpr int maxFullRangeLayers = 32;

// Outer edge of the outer data layer on the canvas of the largest symbol of
// each kind (ISO/IEC 24778, symbol sizes by layer count: margin = (canvas − size) / 2).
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

// Codeword sizes and their Galois fields by layer count (ISO/IEC 24778,
// codeword size table), for compact and full-range symbols alike.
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

// The fill rule leaves at least eccPercent of the layers for stuffing and
// check words, 23 % unless the caller asks otherwise. The largest symbol,
// full-range 32 layers, holds (112 + 16 · 32) · 32 = 19968 bits and so takes
// at most 15375 data bits at 23 % (0.77 · 19968 = 15375.36).
bool takes(const AztecSymbolSize &size, int dataBits, int eccPercent)
{
    return 100LL * dataBits < (100LL - eccPercent) * size.capacity();
}

// The bound of takes() for the largest symbol, from the arithmetic above.
constexpr int largestSymbolDataBits = 15375;
static_assert(100LL * largestSymbolDataBits < 77LL * 19968 && 100LL * (largestSymbolDataBits + 1) >= 77LL * 19968);
constexpr int largestSymbolModules = 151; // ISO/IEC 24778, Table 1: 32 layers

// Every byte costs 2.5 bits at least (two punctuation characters share one
// 5-bit code), so data of more than 19968 / 2.5 = 7987 bytes fits no symbol
// at any share of error correction, and its bits need not be counted.
constexpr int largestSymbolCapacity = (112 + 16 * 32) * 32;
static_assert(largestSymbolCapacity == 19968);

qint64 leastBitsOf(const QByteArray &bytes)
{
    return (5 * qint64(bytes.size()) + 1) / 2;
}

QString tooManyBitsReason(const QString &bits, int eccPercent)
{
    if (eccPercent == defaultAztecEccPercent)
        return QStringLiteral("Aztec: the data encode to %1 bits, more than the %2 the largest symbol "
                              "(32 layers, %3 × %3 modules) takes")
                .arg(bits)
                .arg(largestSymbolDataBits)
                .arg(largestSymbolModules);
    return QStringLiteral("Aztec: the data encode to %1 bits, too many for the largest symbol at %2 % error "
                          "correction")
            .arg(bits)
            .arg(eccPercent);
}

QString tooLargeReason(int dataBits)
{
    if (dataBits <= largestSymbolDataBits)
        return QStringLiteral("Aztec: the data encode to %1 bits, which bit stuffing makes too many for the "
                              "largest symbol (32 layers, %2 × %2 modules)")
                .arg(dataBits)
                .arg(largestSymbolModules);
    return tooManyBitsReason(QString::number(dataBits), defaultAztecEccPercent);
}

std::optional<AztecSymbolSize> smallestFullRange(int dataBits, int eccPercent)
{
    for (int layers = 1; layers <= maxFullRangeLayers; ++layers) {
        const AztecSymbolSize size{false, layers};
        if (takes(size, dataBits, eccPercent))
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

// The pixels of the cut-out symbol, one per module, addressed in canvas
// coordinates. The symbol is drawn straight into the image, which starts
// light: no module buffer, no second pass over the pixels.
class ModuleWriter
{
public:
    ModuleWriter(QImage &image, int margin, QRgb dark, QRgb light)
        : m_pixels(reinterpret_cast<QRgb *>(image.bits()))
        , m_size(image.width())
        , m_stride(image.bytesPerLine() / qsizetype(sizeof(QRgb)))
        , m_margin(margin)
        , m_colours{light, dark}
    {
        if (m_stride == m_size) {
            std::fill_n(m_pixels, qsizetype(m_size) * m_size, light);
            return;
        }
        for (int y = 0; y < m_size; ++y)
            std::fill_n(m_pixels + y * m_stride, m_size, light);
    }

    // The finder, the orientation marks and the mode message reach 7 modules
    // from the centre at most, and the smallest symbols reach 7 (compact) and
    // 9 (full range): they need no bounds check.
    void setDark(int x, int y)
    {
        Q_ASSERT(x >= m_margin && y >= m_margin && x < m_margin + m_size && y < m_margin + m_size);
        m_pixels[offsetOf(x, y)] = m_colours[1];
    }

    // For points known to lie on the symbol.
    void setDarkAt(qsizetype offset) { m_pixels[offset] = m_colours[1]; }
    // The pixel of a module bit, 1 = dark.
    QRgb colour(uint bit) const { return m_colours[bit]; }
    QRgb *pixels() { return m_pixels; }
    qsizetype offsetOf(int x, int y) const { return qsizetype(y - m_margin) * m_stride + (x - m_margin); }
    qsizetype stride() const { return m_stride; }
    // How far from the centre the symbol reaches in each direction.
    int reach(int centre) const { return centre - m_margin; }

private:
    QRgb *m_pixels;
    int m_size;
    qsizetype m_stride;
    int m_margin;
    QRgb m_colours[2];
};

constexpr int gridSpacing = 16;

bool onGridLine(int canvasCoordinate)
{
    return (canvasCoordinate - fullRangeCanvasSize / 2) % gridSpacing == 0;
}

// Only the part of the grid that lies on the symbol is drawn.
void drawReferenceGrid(ModuleWriter &modules, int centre)
{
    constexpr int gridReach = 74;
    constexpr int coreReach = 7; // the bullseye core carries no grid
    const int reach = std::min(gridReach, modules.reach(centre));
    const int lineReach = reach / gridSpacing * gridSpacing;
    for (int line = -lineReach; line <= lineReach; line += gridSpacing) {
        // The dots lie on even distances from the centre.
        const int alongReach = reach / 2 * 2;
        for (int along = -alongReach; along <= alongReach; along += 2) {
            if (std::abs(line) <= coreReach && std::abs(along) <= coreReach)
                continue;
            modules.setDarkAt(modules.offsetOf(centre + line, centre + along));
            modules.setDarkAt(modules.offsetOf(centre + along, centre + line));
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

// Side s of a layer is drawn as side 0 turned by −90° × s about the centre:
// the point (centre + dx, centre + dy) of side 0 lands dx · along + dy · down
// pixels from the centre.
struct SideAxes
{
    qsizetype along;
    qsizetype down;
};

SideAxes sideAxes(int side, qsizetype stride)
{
    switch (side) {
    case 0: return {1, stride};
    case 1: return {-stride, 1};
    case 2: return {-1, -stride};
    default: return {stride, -1};
    }
}

// The data message M as one byte per pair of bits, the first bit in bit 1.
// Capacities ((88 or 112) + 16 · L) · L and codeword sizes are even, so the
// leading zero bits (capacity mod word size) and every codeword hold whole pairs.
using MessagePairs = QVarLengthArray<quint8, 1024>; // compact 4 layers: 304 pairs, full range 6: 624

template<int WordSize>
quint8 *expandWords(const int *word, const int *end, quint8 *out)
{
    for (; word != end; ++word) {
        const uint bits = uint(*word);
        for (int shift = WordSize - 2; shift >= 0; shift -= 2)
            *out++ = quint8((bits >> shift) & 3u);
    }
    return out;
}

void expandMessage(const AztecMessage &message, MessagePairs &pairs)
{
    const int wordSize = message.size.wordSize();
    const qsizetype leadingPairs = message.size.capacity() % wordSize / 2;
    const qsizetype wordCount = qsizetype(message.codewords.size());
    pairs.resize(leadingPairs + wordCount * (wordSize / 2));
    quint8 *out = std::fill_n(pairs.data(), leadingPairs, quint8(0));
    const int *word = message.codewords.data();
    const int *end = word + wordCount;
    switch (wordSize) {
    case 6: expandWords<6>(word, end, out); break;
    case 8: expandWords<8>(word, end, out); break;
    case 10: expandWords<10>(word, end, out); break;
    default: expandWords<12>(word, end, out); break;
    }
}

void drawDataLayers(ModuleWriter &modules, const AztecMessage &message)
{
    const AztecSymbolSize &size = message.size;
    MessagePairs pairs;
    expandMessage(message, pairs);
    const quint8 *pair = pairs.constData();
    qsizetype pairsLeft = pairs.size();
    const int centre = size.canvasSize() / 2;
    const qsizetype centreOffset = modules.offsetOf(centre, centre);
    QRgb *const pixels = modules.pixels();
    const QRgb colours[2] = {modules.colour(0), modules.colour(1)}; // local: the stores cannot reach them
    std::array<int, fullRangeCanvasSize> rows; // filled per layer before it is read
    for (int layer = size.layers; layer >= 1 && pairsLeft > 0; --layer) {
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
        for (int side = 0; side < 4 && pairsLeft > 0; ++side) {
            const SideAxes axes = sideAxes(side, modules.stride());
            const qsizetype outer = centreOffset + (a - centre) * axes.along;
            const qsizetype inner = outer + e * axes.along;
            const int positions = int(std::min<qsizetype>(rowCount, pairsLeft));
            // Data modules lie on no other pattern: a 0 bit may be written.
            for (int p = 0; p < positions; ++p) {
                const qsizetype down = (rows[size_t(p)] - centre) * axes.down;
                const uint bits = pair[p];
                pixels[outer + down] = colours[bits >> 1];
                pixels[inner + down] = colours[bits & 1];
            }
            pair += positions;
            pairsLeft -= positions;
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

std::optional<AztecSymbolSize> chooseAztecSymbol(int dataBits, int eccPercent)
{
    if (eccPercent < minimumAztecEccPercent || eccPercent > maximumAztecEccPercent)
        return std::nullopt;
    const std::optional<AztecSymbolSize> fullRange = smallestFullRange(dataBits, eccPercent);
    for (int layers = 1; layers <= maxCompactLayers; ++layers) {
        const AztecSymbolSize size{true, layers};
        if (takes(size, dataBits, eccPercent))
            return size;
    }
    return fullRange;
}

AztecCodewords stuffCodewords(const BitVector &bits, int wordSize)
{
    AztecCodewords stuffed;
    if (wordSize < 2 || wordSize > 16)
        return stuffed;
    const int size = bits.size();
    stuffed.words.reserve(size_t(size / (wordSize - 1) + 1));

    // A codeword whose first w − 1 bits are equal gets the opposite bit last,
    // so that no codeword is all 0 or all 1.
    const int head = wordSize - 1;
    const uint headOnes = (1u << head) - 1;
    BitReader reader(bits);
    int i = 0;
    while (size - i >= wordSize) {
        const uint value = reader.peek(head);
        if (value == 0) {
            stuffed.words.push_back(1);
            reader.skip(head);
            i += head;
        } else if (value == headOnes) {
            stuffed.words.push_back(int(headOnes << 1));
            reader.skip(head);
            i += head;
        } else {
            stuffed.words.push_back(int(reader.peek(wordSize)));
            reader.skip(wordSize);
            i += wordSize;
        }
    }

    // The padded last codeword is never all 1: a partial codeword of ones
    // ends in 0.
    const int partial = size - i;
    if (partial > 0) {
        const uint value = reader.peek(partial);
        const int padding = wordSize - partial;
        uint word = (value << padding) | ((1u << padding) - 1);
        if (value == (1u << partial) - 1)
            word &= ~1u;
        stuffed.words.push_back(int(word));
        stuffed.paddingBits = padding;
    }
    return stuffed;
}

BitVector stuffBits(const BitVector &bits, int wordSize)
{
    const AztecCodewords stuffed = stuffCodewords(bits, wordSize);
    BitVector packed;
    packed.reserveBits(int(stuffed.words.size()) * wordSize);
    for (const int word : stuffed.words)
        packed.appendBits(uint(word), wordSize);
    return packed;
}

BitVector aztecModeMessage(AztecSymbolSize size, int dataCodewords)
{
    BitVector message;
    message.reserveBits(10 * modeWordBits);
    if (size.compact) {
        message.appendBits(uint(size.layers - 1), 2);
        message.appendBits(uint(dataCodewords - 1), compactCodewordCountBits);
    } else {
        message.appendBits(uint(size.layers - 1), 5);
        message.appendBits(uint(dataCodewords - 1), fullRangeCodewordCountBits);
    }
    const ReedSolomon reedSolomon(modeMessagePolynomial, size.compact ? 5 : 6);
    std::array<int, 4> words{};
    const int wordCount = message.size() / modeWordBits;
    for (int i = 0; i < wordCount; ++i)
        words[size_t(i)] = int(message.valueAt(i * modeWordBits, modeWordBits));
    std::array<int, 6> check{};
    reedSolomon.checkWords(words.data(), wordCount, check.data());
    for (int i = 0; i < reedSolomon.checkWordCount(); ++i)
        message.appendBits(uint(check[size_t(i)]), modeWordBits);
    Q_ASSERT(message.size() == (size.compact ? 7 : 10) * modeWordBits);
    return message;
}

std::optional<AztecMessage> buildAztecMessage(const BitVector &data, int eccPercent)
{
    std::optional<AztecSymbolSize> size = chooseAztecSymbol(data.size(), eccPercent);
    if (!size)
        return std::nullopt;

    AztecCodewords stuffed = stuffCodewords(data, size->wordSize());
    if (size->compact && int(stuffed.words.size()) > maxCompactDataCodewords) {
        // Long runs of equal bits stuff beyond what the compact mode message
        // can count: take the smallest full-range symbol instead.
        const int wordSize = size->wordSize();
        size = smallestFullRange(data.size(), eccPercent);
        if (!size)
            return std::nullopt;
        if (size->wordSize() != wordSize)
            stuffed = stuffCodewords(data, size->wordSize());
    }

    const int dataCodewords = int(stuffed.words.size());
    const int checkWords = size->codewords() - dataCodewords;
    if (checkWords < 1)
        return std::nullopt;
    const ReedSolomon reedSolomon(size->polynomial(), checkWords);

    AztecMessage message;
    message.size = *size;
    message.dataCodewords = dataCodewords;
    message.modeMessage = aztecModeMessage(*size, dataCodewords);
    message.codewords = std::move(stuffed.words);
    message.codewords.resize(size_t(dataCodewords + checkWords));
    reedSolomon.checkWords(message.codewords.data(), dataCodewords, message.codewords.data() + dataCodewords);
    return message;
}

BitVector AztecMessage::dataMessage() const
{
    BitVector bits;
    const int wordSize = size.wordSize();
    bits.reserveBits(size.capacity());
    bits.appendBits(0, size.capacity() % wordSize);
    for (const int word : codewords)
        bits.appendBits(uint(word), wordSize);
    return bits;
}

QImage drawAztecSymbol(const AztecMessage &message, QRgb dark, QRgb light)
{
    const AztecSymbolSize &size = message.size;
    const int modules = size.moduleCount();
    QImage image(modules, modules, QImage::Format_RGB32);
    if (image.isNull())
        return image;

    ModuleWriter writer(image, size.canvasMargin(), dark, light);
    const int centre = size.canvasSize() / 2;
    if (!size.compact)
        drawReferenceGrid(writer, centre);
    drawBullseye(writer, centre, size.compact);
    drawOrientationMarks(writer, centre, size.compact);
    drawDataLayers(writer, message);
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
    const int eccPercent = options.errorCorrectionPercent == 0 ? defaultAztecEccPercent
                                                                  : options.errorCorrectionPercent;
    if (eccPercent < minimumAztecEccPercent || eccPercent > maximumAztecEccPercent) {
        setErrorString(QStringLiteral("Aztec error correction takes %1 to %2 percent, got %3")
                               .arg(minimumAztecEccPercent)
                               .arg(maximumAztecEccPercent)
                               .arg(eccPercent));
        return QImage();
    }
    const QByteArray bytes = toLatin1Bytes(data);
    if (const qint64 leastBits = leastBitsOf(bytes); leastBits > largestSymbolCapacity) {
        qCWarning(lcZebrant) << "data too large for Aztec code" << leastBits;
        setErrorString(tooManyBitsReason(QStringLiteral("at least %1").arg(leastBits), eccPercent));
        return QImage();
    }
    const BitVector bits = encodeAztecData(bytes);
    const std::optional<AztecMessage> message = buildAztecMessage(bits, eccPercent);
    if (!message) {
        qCWarning(lcZebrant) << "data too large for Aztec code" << bits.size();
        setErrorString(eccPercent == defaultAztecEccPercent ? tooLargeReason(bits.size())
                                                            : tooManyBitsReason(QString::number(bits.size()),
                                                                                eccPercent));
        return QImage();
    }
    return drawAztecSymbol(*message, darkPixel(foreground, background), lightPixel(background));
}

} // namespace Zebrant
