#include "datamatrixbarcode.h"
#include "datamatrixplacement.h"

#include <dmtx.h>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace Zebrant {

namespace {

struct DmtxEncodeDeleter
{
    void operator()(DmtxEncode *encoder) const { dmtxEncodeDestroy(&encoder); }
};
using DmtxEncodePointer = std::unique_ptr<DmtxEncode, DmtxEncodeDeleter>;

// The largest square symbol, 144 × 144 modules, holds 1558 data codewords
// (ISO/IEC 16022, Table 7).
constexpr int largestSymbolCodewords = 1558;

// No encodation packs more than two characters a codeword (digit pairs), so
// a text of more than 3116 UTF-16 units fits no symbol; up to that libdmtx
// decides. The cap is counted before trimming and spares libdmtx the search
// through every symbol size for texts that cannot fit.
constexpr qsizetype maximumTextLength = 2 * largestSymbolCodewords;

// The symbol sizes libdmtx makes (ISO/IEC 16022, table 7), rows by columns,
// in the order of its DmtxSymbolSize enumeration.
struct SymbolSize
{
    int rows;
    int columns;
    int request;
};
constexpr SymbolSize symbolSizes[] = {
    {10, 10, DmtxSymbol10x10},     {12, 12, DmtxSymbol12x12},     {14, 14, DmtxSymbol14x14},
    {16, 16, DmtxSymbol16x16},     {18, 18, DmtxSymbol18x18},     {20, 20, DmtxSymbol20x20},
    {22, 22, DmtxSymbol22x22},     {24, 24, DmtxSymbol24x24},     {26, 26, DmtxSymbol26x26},
    {32, 32, DmtxSymbol32x32},     {36, 36, DmtxSymbol36x36},     {40, 40, DmtxSymbol40x40},
    {44, 44, DmtxSymbol44x44},     {48, 48, DmtxSymbol48x48},     {52, 52, DmtxSymbol52x52},
    {64, 64, DmtxSymbol64x64},     {72, 72, DmtxSymbol72x72},     {80, 80, DmtxSymbol80x80},
    {88, 88, DmtxSymbol88x88},     {96, 96, DmtxSymbol96x96},     {104, 104, DmtxSymbol104x104},
    {120, 120, DmtxSymbol120x120}, {132, 132, DmtxSymbol132x132}, {144, 144, DmtxSymbol144x144},
    {8, 18, DmtxSymbol8x18},       {8, 32, DmtxSymbol8x32},       {12, 26, DmtxSymbol12x26},
    {12, 36, DmtxSymbol12x36},     {16, 36, DmtxSymbol16x36},     {16, 48, DmtxSymbol16x48},
};
static_assert(std::size(symbolSizes) == 30, "24 square and 6 rectangular sizes");

// libdmtx writes FNC1 wherever this byte appears in its input; the GS1
// element string uses it as its separator, and it never is GS1 data.
constexpr int fnc1Byte = Gs1ElementString::groupSeparator;

constexpr int modulePixels = 1;
constexpr int quietZoneModules = 2;

// libdmtx's 32bppRGBX packing: red, green, blue, then a byte without colour.
constexpr int bytesPerPixel = 4;
constexpr int greenByte = 1;

std::optional<int> sizeRequest(const QSize &modules)
{
    if (modules.isEmpty())
        return DmtxSymbolSquareAuto;
    for (const SymbolSize &size : symbolSizes) {
        if (size.columns == modules.width() && size.rows == modules.height())
            return size.request;
    }
    return std::nullopt;
}

DmtxEncodePointer makeEncoder(int sizeRequest, bool gs1)
{
    DmtxEncodePointer encoder{dmtxEncodeCreate()};
    if (!encoder)
        return nullptr;
    dmtxEncodeSetProp(encoder.get(), DmtxPropSizeRequest, sizeRequest);
    if (gs1)
        dmtxEncodeSetProp(encoder.get(), DmtxPropFnc1, fnc1Byte);
    dmtxEncodeSetProp(encoder.get(), DmtxPropPixelPacking, DmtxPack32bppRGBX);
    dmtxEncodeSetProp(encoder.get(), DmtxPropModuleSize, modulePixels);
    dmtxEncodeSetProp(encoder.get(), DmtxPropMarginSize, quietZoneModules);
    return encoder;
}

// ISO/IEC 16022 (table 7) splits the codewords of the 144 × 144 symbol into
// ten Reed-Solomon blocks: eight of 156 data codewords and two of 155, each
// with 62 error correction codewords, 2178 in all. The blocks interleave over
// the whole sequence, block b taking positions b, b + 10, b + 20 and so on,
// so the error correction begins with the two shorter blocks: codeword k of
// block b is at 1558 + 10 k + (b + 2) mod 10. libdmtx 0.7.7 computes the
// right codewords but puts that one at 1558 + 10 k + b, a symbol only libdmtx
// reads; they are moved and placed again here.
constexpr int largestSymbolSide = 144;
constexpr int largestSymbolBlocks = 10;
constexpr int largestSymbolLongerBlocks = 8;
constexpr int largestSymbolBlockErrorCodewords = 62;
constexpr int largestSymbolRegionModules = 22; // 6 × 6 data regions of 22 × 22 modules
static_assert(8 * 156 + 2 * 155 == largestSymbolCodewords);

int standardErrorPosition(int block, int index)
{
    return largestSymbolCodewords + largestSymbolBlocks * index
            + (block + largestSymbolBlocks - largestSymbolLongerBlocks) % largestSymbolBlocks;
}

int libdmtxErrorPosition(int block, int index)
{
    return largestSymbolCodewords + largestSymbolBlocks * index + block;
}

std::vector<unsigned char> standardCodewordOrder(const DmtxMessage &message)
{
    std::vector<unsigned char> codewords(message.code, message.code + message.codeSize);
    for (int block = 0; block < largestSymbolBlocks; ++block) {
        for (int index = 0; index < largestSymbolBlockErrorCodewords; ++index)
            codewords[size_t(standardErrorPosition(block, index))] = message.code[libdmtxErrorPosition(block, index)];
    }
    return codewords;
}

// A mapping matrix module's place in the symbol: every data region sits in
// its own finder and timing pattern, one module on each side.
int symbolModule(int mappingModule)
{
    return mappingModule + 2 * (mappingModule / largestSymbolRegionModules) + 1;
}

void setModule(DmtxImage &pixels, int row, int column, bool dark)
{
    unsigned char *pixel = pixels.pxl + qsizetype(quietZoneModules + row) * pixels.rowSizeBytes
            + qsizetype(quietZoneModules + column) * bytesPerPixel;
    const unsigned char value = dark ? 0 : 255;
    pixel[0] = pixel[1] = pixel[2] = value;
}

void placeInStandardOrder(DmtxEncode &encoder)
{
    const std::vector<unsigned char> codewords = standardCodewordOrder(*encoder.message);
    const int mappingSide = largestSymbolSide - 2 * (largestSymbolSide / (largestSymbolRegionModules + 2));
    const QList<int> placement = dataMatrixPlacement(mappingSide, mappingSide);
    for (int row = 0; row < mappingSide; ++row) {
        for (int column = 0; column < mappingSide; ++column) {
            const int bit = placement[qsizetype(row) * mappingSide + column];
            const bool dark = bit >= 0 ? (codewords[size_t(bit / 8)] & (0x80 >> (bit % 8))) != 0
                                       : bit == DataMatrixModule::fixedDark;
            setModule(*encoder.image, symbolModule(row), symbolModule(column), dark);
        }
    }
}

bool isLargestSymbol(const DmtxEncode &encoder)
{
    return encoder.region.symbolRows == largestSymbolSide && encoder.region.symbolCols == largestSymbolSide
            && encoder.message && encoder.message->codeSize
            == size_t(largestSymbolCodewords + largestSymbolBlocks * largestSymbolBlockErrorCodewords);
}

bool hasDefaultColours(const QColor &foreground, const QColor &background)
{
    return foreground == QColor(Qt::black) && background == QColor(Qt::white);
}

// libdmtx paints dark modules 0, 0, 0 and everything else 255, 255, 255, so
// its buffer already is opaque black on opaque white.
QImage copyLibraryPixels(const DmtxImage &pixels)
{
    const QImage wrapped(pixels.pxl, pixels.width, pixels.height, pixels.rowSizeBytes,
                         QImage::Format_RGBX8888);
    return wrapped.convertToFormat(QImage::Format_ARGB32);
}

QImage recolour(const DmtxImage &pixels, QRgb dark, QRgb light)
{
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < pixels.height; ++y) {
        const unsigned char *in = pixels.pxl + qsizetype(y) * pixels.rowSizeBytes;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width; ++x)
            out[x] = in[x * bytesPerPixel + greenByte] == 0 ? dark : light;
    }
    return image;
}

// libdmtx encodes in ASCII encodation: two digits in a row share one
// codeword, any other byte below 0x80 takes one, a byte from 0x80 up takes
// two (Upper Shift and the byte).
qsizetype asciiCodewords(const QByteArray &bytes)
{
    const auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
    qsizetype codewords = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isDigit(bytes[i]) && i + 1 < bytes.size() && isDigit(bytes[i + 1])) {
            ++i;
            codewords += 1;
        } else {
            codewords += uchar(bytes[i]) >= 0x80 ? 2 : 1;
        }
    }
    return codewords;
}

QString failureReason(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return QStringLiteral("Data Matrix has nothing to encode once the surrounding white space is trimmed");
    const qsizetype codewords = asciiCodewords(utf8);
    if (codewords > largestSymbolCodewords)
        return QStringLiteral("Data Matrix: the text needs %1 codewords, more than the %2 of the largest symbol "
                              "(144 × 144 modules)")
                .arg(codewords)
                .arg(largestSymbolCodewords);
    return QStringLiteral("Data Matrix: libdmtx could not encode the text (%1 codewords)").arg(codewords);
}

} // namespace

DataMatrixBarcode::DataMatrixBarcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

bool DataMatrixBarcode::supportsDataMode(Barcode::DataMode mode) const
{
    return mode == Barcode::PlainData || mode == Barcode::Gs1Data;
}

QString DataMatrixBarcode::encodingFailure(const QByteArray &input) const
{
    if (options.symbolSize.isEmpty())
        return failureReason(input);
    return QStringLiteral("Data Matrix: the data do not fit a %1x%2 symbol")
            .arg(options.symbolSize.height())
            .arg(options.symbolSize.width());
}

// FNC1 first, then the element string with FNC1 as its separator.
std::optional<QByteArray> DataMatrixBarcode::encoderInput()
{
    if (options.dataMode == Barcode::Gs1Data) {
        const Gs1ElementString gs1 = parseGs1Data();
        if (!gs1.isValid())
            return std::nullopt;
        return char(fnc1Byte) + gs1.encoded();
    }
    // Bytes are read as UTF-8: Data Matrix here carries text only.
    const QString text = data.toString();
    if (text.size() > maximumTextLength) {
        setErrorString(QStringLiteral("Data Matrix takes at most %1 characters, got %2")
                               .arg(maximumTextLength)
                               .arg(text.size()));
        return std::nullopt;
    }
    return text.trimmed().toUtf8();
}

QImage DataMatrixBarcode::paintImage()
{
    const std::optional<int> request = sizeRequest(options.symbolSize);
    if (!request) {
        setErrorString(QStringLiteral("Data Matrix has no %1x%2 symbol (rows by columns)")
                               .arg(options.symbolSize.height())
                               .arg(options.symbolSize.width()));
        return QImage();
    }
    std::optional<QByteArray> input = encoderInput();
    if (!input)
        return QImage();

    // Two digits a codeword is the densest encodation: longer input (GS1
    // data, which the character limit leaves alone) fits no symbol.
    if (input->size() > 2 * largestSymbolCodewords) {
        setErrorString(encodingFailure(*input));
        return QImage();
    }

    const DmtxEncodePointer encoder = makeEncoder(*request, options.dataMode == Barcode::Gs1Data);
    if (!encoder)
        return QImage();
    if (dmtxEncodeDataMatrix(encoder.get(), int(input->size()), reinterpret_cast<unsigned char *>(input->data()))
        != DmtxPass) {
        setErrorString(encodingFailure(*input));
        return QImage();
    }

    if (isLargestSymbol(*encoder))
        placeInStandardOrder(*encoder);
    const DmtxImage &pixels = *encoder->image;
    if (hasDefaultColours(foreground, background))
        return copyLibraryPixels(pixels);
    return recolour(pixels, foreground.rgba(), background.rgba());
}

} // namespace Zebrant
