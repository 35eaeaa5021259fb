#include "readstrategies.h"

#include "reader/readbudget.h"
#include "reader/symbolsearch.h"
#include "tiltedsymbol.h"



#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace Zebrant {

namespace {

// The symbologies whose 1.4 detectors start from the middle of the picture
// and expect the symbol upright or nearly so.
constexpr ZXing::BarcodeFormats centredDetectorFormats =
    ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::MaxiCode;

constexpr ZXing::BarcodeFormats linear = ZXing::BarcodeFormat::LinearCodes;

constexpr ZXing::BarcodeFormats errorCorrectedFormats = centredDetectorFormats | ZXing::BarcodeFormat::QRCode
    | ZXing::BarcodeFormat::PDF417;

// The symbologies of bars, which the reader reads along rows.
constexpr ZXing::BarcodeFormats barredFormats = linear | ZXing::BarcodeFormat::PDF417;

// The tilted places of bars read, the largest first: a picture seldom shows
// more, and each costs a read of its place.
constexpr size_t maxTiltedRegions = 3;

// A picture narrower or lower than this is enlarged, to about enlargedSide.
constexpr int smallPictureSide = 64;
constexpr int enlargedSide = 192;

// Each of the several turned reads gets half the pixels of another second
// chance: a symbol that needs turning is a large part of the picture.
constexpr int turnedPixelLimit = secondChancePixelLimit / 2;

// The quiet zone given to a picture without one, as a share of its longer side.
constexpr int quietZoneDivisor = 10;
constexpr int minimumQuietZone = 8;

bool hasNoFormatOf(const ReaderOptions &hints, ZXing::BarcodeFormats formats)
{
    return !hints.formats().empty() && (hints.formats() & formats).empty();
}

ReaderOptions restrictedTo(const ReaderOptions &hints, ZXing::BarcodeFormats formats)
{
    ReaderOptions restricted = hints;
    restricted.setFormats(hints.formats().empty() ? formats : hints.formats() & formats);
    return restricted;
}

// The reader itself. Where one symbol is wanted, it is asked for the first it
// finds: asked for exactly one, zxing-cpp 1.4 builds its downscaled pyramid up
// front, which costs a fifth more on a 1920 × 1080 picture that it reads at
// full size. The downscaled layers are a strategy of their own instead.
ReaderResults readOnce(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hints.maxNumberOfSymbols() == 1) {
        ReaderOptions first = hints;
        first.setMaxNumberOfSymbols(0xff);
        ReaderResult result = readBarcodeWithinBudget(view, first);
        if (!result.isValid())
            return {};
        ReaderResults results;
        results.push_back(std::move(result));
        return results;
    }
    return readBarcodesWithinBudget(view, hints);
}

template <typename Map>
void mapPositions(ReaderResults &results, Map map)
{
    for (ReaderResult &result : results) {
        ZXing::Position position = result.position();
        for (ZXing::PointI &corner : position)
            corner = map(corner);
        result.setPosition(position);
    }
}

} // namespace

namespace {

// The mean of each factor × factor block of the view, one output row at a
// time. The factors that large frames and photos take are compiled apart, so
// that the sums unroll and the division becomes a multiplication.
template <int Factor>
void averageBlocks(const ZXing::ImageView &view, int factor, LuminanceCopy &out)
{
    const int f = Factor > 0 ? Factor : factor;
    std::vector<uint8_t> row(size_t(view.width()));
    std::vector<int> sums(size_t(out.width));
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < f; ++dy) {
            const uint8_t *in = luminanceRowOf(view, y * f + dy, row.data());
            for (int x = 0; x < out.width; ++x) {
                int sum = 0;
                for (int dx = 0; dx < f; ++dx)
                    sum += in[x * f + dx];
                sums[size_t(x)] += sum;
            }
        }
        uint8_t *target = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x)
            target[x] = uint8_t(sums[size_t(x)] / (f * f));
    }
}

} // namespace

ScaledCopy luminanceScaledBy(const ZXing::ImageView &view, int factor)
{
    ScaledCopy copy;
    copy.factor = qMax(1, factor);
    const int f = copy.factor;
    LuminanceCopy &out = copy.picture;
    out.width = view.width() / f;
    out.height = view.height() / f;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    switch (f) {
    case 1:
        for (int y = 0; y < out.height; ++y)
            luminanceRow(view, y, out.pixels.data() + size_t(y) * size_t(out.width));
        break;
    case 2:
        averageBlocks<2>(view, f, out);
        break;
    case 3:
        averageBlocks<3>(view, f, out);
        break;
    case 4:
        averageBlocks<4>(view, f, out);
        break;
    default:
        averageBlocks<0>(view, f, out);
        break;
    }
    return copy;
}

ScaledCopy luminanceOf(const ZXing::ImageView &view, qint64 maxPixels)
{
    const qint64 pixels = qint64(view.width()) * view.height();
    return luminanceScaledBy(view, int(std::ceil(std::sqrt(double(pixels) / double(maxPixels)))));
}

namespace {

ReaderResults readScaled(const ScaledCopy &copy, const ReaderOptions &hints)
{
    ReaderResults results = readOnce(copy.picture.view(), hints);
    if (copy.factor > 1)
        mapPositions(results, [f = copy.factor](ZXing::PointI p) { return f * p; });
    return results;
}

std::array<int, 256> histogramOf(const LuminanceCopy &picture)
{
    std::array<int, 256> histogram{};
    for (uint8_t pixel : picture.pixels)
        ++histogram[pixel];
    return histogram;
}

// The luminance below which the given hundredths of the pixels lie.
int percentile(const std::array<int, 256> &histogram, size_t total, int hundredths)
{
    const size_t wanted = total * size_t(hundredths) / 100;
    size_t seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += size_t(histogram[size_t(level)]);
        if (seen > wanted)
            return level;
    }
    return 255;
}

// The light ground a dark symbol lies on, as far as the picture shows it.
uint8_t lightGround(const LuminanceCopy &picture)
{
    return uint8_t(percentile(histogramOf(picture), picture.pixels.size(), 95));
}

// Whether a dark pixel touches the picture's edge: a symbol cut out without its quiet zone.
bool darkAtEdge(const LuminanceCopy &picture)
{
    const std::array<int, 256> histogram = histogramOf(picture);
    const int dark = (percentile(histogram, picture.pixels.size(), 5) + percentile(histogram, picture.pixels.size(), 95))
        / 2;
    const auto at = [&picture](int x, int y) { return int(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]); };
    for (int x = 0; x < picture.width; ++x) {
        if (at(x, 0) < dark || at(x, picture.height - 1) < dark)
            return true;
    }
    for (int y = 0; y < picture.height; ++y) {
        if (at(0, y) < dark || at(picture.width - 1, y) < dark)
            return true;
    }
    return false;
}

LuminanceCopy padded(const LuminanceCopy &picture, int margin, uint8_t ground)
{
    LuminanceCopy out;
    out.width = picture.width + 2 * margin;
    out.height = picture.height + 2 * margin;
    out.pixels.assign(size_t(out.width) * size_t(out.height), ground);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(out.pixels.data() + size_t(y + margin) * size_t(out.width) + size_t(margin),
                    picture.pixels.data() + size_t(y) * size_t(picture.width), size_t(picture.width));
    }
    return out;
}

ReaderResults readPlain(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    return readOnce(view, hints);
}

// The layers of the reader's downscaled pyramid below the picture itself, as
// zxing-cpp 1.4 builds them: each a downscale factor smaller than the one
// before, while the one before is longer than the downscale threshold.
ReaderResults readDownscaled(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const int factor = hints.downscaleFactor();
    const int threshold = hints.downscaleThreshold();
    if (!hints.tryDownscale() || factor < 2 || threshold <= 0)
        return {};
    ScaledCopy layer;
    layer.factor = 1;
    ZXing::ImageView above = view;
    while (qMax(above.width(), above.height()) > threshold && qMin(above.width(), above.height()) >= factor) {
        const int total = layer.factor * factor;
        layer = luminanceScaledBy(above, factor);
        layer.factor = total;
        ReaderResults results = readScaled(layer, hints);
        if (!results.empty())
            return results;
        above = layer.picture.view();
    }
    return {};
}

// Light modules on a dark ground, which zxing-cpp 1.4 does not try itself.
ReaderResults readInverted(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    ScaledCopy copy = luminanceOf(view, qint64(view.width()) * view.height());
    for (uint8_t &pixel : copy.picture.pixels)
        pixel = uint8_t(255 - pixel);
    return readScaled(copy, hints);
}

// The centred detectors meet only the symbol nearest the middle: read each
// place of the picture that shows detail on its own.
ReaderResults readDetailedRegions(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ScaledCopy copy = luminanceOf(view);
    ReaderResults results;
    readRegionsOf(copy.picture, hints, results);
    if (copy.factor > 1)
        mapPositions(results, [f = copy.factor](ZXing::PointI p) { return f * p; });
    return results;
}

ReaderOptions withOtherBinarizer(const ReaderOptions &hints)
{
    ReaderOptions otherHints = hints;
    otherHints.setBinarizer(hints.binarizer() == ZXing::Binarizer::LocalAverage ? ZXing::Binarizer::GlobalHistogram
                                                                                 : ZXing::Binarizer::LocalAverage);
    return otherHints;
}

ReaderResults readWithOtherBinarizer(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const ReaderOptions otherHints = withOtherBinarizer(hints);
    if (qint64(view.width()) * view.height() <= secondChancePixelLimit)
        return readOnce(view, otherHints);
    return readScaled(luminanceOf(view), otherHints);
}

// Weights of bilinear sampling in 256ths: integer arithmetic keeps the
// resampling of a second chance a small part of its read.
constexpr int fractionOne = 256;

uint8_t interpolated(const uint8_t *row0, const uint8_t *row1, int x0, int x1, int fx, int fy)
{
    const int top = row0[x0] * (fractionOne - fx) + row0[x1] * fx;
    const int bottom = row1[x0] * (fractionOne - fx) + row1[x1] * fx;
    return uint8_t((top * (fractionOne - fy) + bottom * fy + fractionOne * fractionOne / 2) / (fractionOne * fractionOne));
}

int fractionOf(double value, int whole)
{
    return qBound(0, int(std::lround((value - whole) * fractionOne)), fractionOne);
}

// The picture turned by degrees about its centre, scaled by at most
// enlargement and to stay within the pixel limit, read for the centred
// detectors, which expect a symbol nearly upright.
ReaderResults readTurnedBy(const ZXing::ImageView &view, const ReaderOptions &hints, double degrees,
                           double enlargement)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ScaledCopy source = luminanceOf(view, turnedPixelLimit);
    const LuminanceCopy &in = source.picture;
    const double cosine = std::cos(degrees * M_PI / 180);
    const double sine = std::sin(degrees * M_PI / 180);
    const double turnedWidth = in.width * std::abs(cosine) + in.height * std::abs(sine);
    const double turnedHeight = in.width * std::abs(sine) + in.height * std::abs(cosine);
    const double scale = std::min(enlargement, std::sqrt(double(turnedPixelLimit) / (turnedWidth * turnedHeight)));
    LuminanceCopy out;
    out.width = qMax(1, int(turnedWidth * scale));
    out.height = qMax(1, int(turnedHeight * scale));
    out.pixels.assign(size_t(out.width) * size_t(out.height), lightGround(in));
    // From a point of the turned picture to the point of the picture it shows.
    const double inCentreX = in.width / 2.0;
    const double inCentreY = in.height / 2.0;
    const double outCentreX = out.width / 2.0;
    const double outCentreY = out.height / 2.0;
    const auto source_ = [=](double x, double y) {
        const double dx = (x - outCentreX) / scale;
        const double dy = (y - outCentreY) / scale;
        return std::pair<double, double>(cosine * dx + sine * dy + inCentreX, cosine * dy - sine * dx + inCentreY);
    };
    // The source point moves by a fixed step along a row of the turned
    // picture: followed in 65536ths of a pixel.
    constexpr double fixedOne = 65536;
    const int stepX = int(std::lround(cosine / scale * fixedOne));
    const int stepY = int(std::lround(-sine / scale * fixedOne));
    const qint64 limitX = qint64(in.width - 1) * qint64(fixedOne);
    const qint64 limitY = qint64(in.height - 1) * qint64(fixedOne);
    for (int y = 0; y < out.height; ++y) {
        const auto [rowX, rowY] = source_(0.5, y + 0.5);
        qint64 sx = std::llround((rowX - 0.5) * fixedOne);
        qint64 sy = std::llround((rowY - 0.5) * fixedOne);
        uint8_t *target = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x, sx += stepX, sy += stepY) {
            if (sx < 0 || sy < 0 || sx >= limitX || sy >= limitY)
                continue;
            const int x0 = int(sx >> 16);
            const int y0 = int(sy >> 16);
            const uint8_t *row0 = in.pixels.data() + size_t(y0) * size_t(in.width);
            target[x] = interpolated(row0, row0 + in.width, x0, x0 + 1, int(sx & 0xffff) >> 8, int(sy & 0xffff) >> 8);
        }
    }
    ReaderResults results = readOnce(out.view(), restrictedTo(hints, centredDetectorFormats));
    mapPositions(results, [&](ZXing::PointI p) {
        const auto [x, y] = source_(p.x, p.y);
        return ZXing::PointI(int(std::lround(x * source.factor)), int(std::lround(y * source.factor)));
    });
    return results;
}

ReaderResults readTurned(const ZXing::ImageView &view, const ReaderOptions &hints, double degrees)
{
    return readTurnedBy(view, hints, degrees, 1.0);
}

// A quarter of the pixels, each the mean of four, or fewer within the limit.
ScaledCopy halvedCopy(const ZXing::ImageView &view)
{
    return luminanceOf(view, qMin(qint64(view.width()) * view.height() / 4, qint64(secondChancePixelLimit)));
}

// Half the size, each pixel the mean of four: blur and noise fade, and the
// modules of a large symbol come nearer the size the detectors expect.
ReaderResults readHalved(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (qMin(view.width(), view.height()) < 2 * smallPictureSide)
        return {};
    return readScaled(halvedCopy(view), hints);
}

ReaderResults readHalvedWithOtherBinarizer(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (qMin(view.width(), view.height()) < 2 * smallPictureSide)
        return {};
    return readScaled(halvedCopy(view), withOtherBinarizer(hints));
}

// Half as large again, sampled between the pixels: a symbol whose modules
// are two or three pixels wide, blurred or not aligned with the pixels, gets
// clearer edges for the binarizer. Only for the symbologies with error
// correction: linear symbols read this way were misread in real pictures.
ReaderResults readEnlargedBy(const ZXing::ImageView &view, const ReaderOptions &hints, int numerator,
                              int denominator)
{
    const qint64 pixels = qint64(view.width()) * view.height();
    if (pixels * numerator * numerator > qint64(secondChancePixelLimit) * denominator * denominator)
        return {};
    const ScaledCopy copy = luminanceOf(view, pixels);
    const LuminanceCopy &in = copy.picture;
    LuminanceCopy out;
    out.width = in.width * numerator / denominator;
    out.height = in.height * numerator / denominator;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    // Where each column samples: the same for every row.
    struct Sample
    {
        int x0, x1, fraction;
    };
    std::vector<Sample> columns(size_t(out.width));
    for (int x = 0; x < out.width; ++x) {
        const double sx = std::clamp((x + 0.5) * denominator / numerator - 0.5, 0.0, double(in.width - 1));
        const int x0 = qMin(int(sx), in.width - 2 < 0 ? 0 : in.width - 2);
        columns[size_t(x)] = {x0, qMin(x0 + 1, in.width - 1), fractionOf(sx, x0)};
    }
    for (int y = 0; y < out.height; ++y) {
        const double sy = std::clamp((y + 0.5) * denominator / numerator - 0.5, 0.0, double(in.height - 1));
        const int y0 = qMin(int(sy), in.height - 2 < 0 ? 0 : in.height - 2);
        const int y1 = qMin(y0 + 1, in.height - 1);
        const int fy = fractionOf(sy, y0);
        const uint8_t *row0 = in.pixels.data() + size_t(y0) * size_t(in.width);
        const uint8_t *row1 = in.pixels.data() + size_t(y1) * size_t(in.width);
        uint8_t *target = out.pixels.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x) {
            const Sample &c = columns[size_t(x)];
            target[x] = interpolated(row0, row1, c.x0, c.x1, c.fraction, fy);
        }
    }
    ReaderResults results = readOnce(out.view(), hints);
    mapPositions(results, [numerator, denominator](ZXing::PointI p) {
        return ZXing::PointI(p.x * denominator / numerator, p.y * denominator / numerator);
    });
    return results;
}

ReaderResults readEnlargedByHalf(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, errorCorrectedFormats))
        return {};
    return readEnlargedBy(view, restrictedTo(hints, errorCorrectedFormats), 3, 2);
}

// The same for linear symbols, which have no error correction: what is read
// enlarged by half counts only when the picture enlarged by a quarter shows it too.
ReaderResults readLinearEnlargedByHalf(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, linear))
        return {};
    ReaderResults results = readEnlargedBy(view, restrictedTo(hints, linear), 3, 2);
    if (results.empty())
        return {};
    ReaderOptions confirmHints = hints;
    confirmHints.setFormats(results.front().format());
    const ReaderResults confirmed = readEnlargedBy(view, confirmHints, 5, 4);
    if (confirmed.empty() || confirmed.front().bytes() != results.front().bytes())
        return {};
    return results;
}

// The places of detail a small 2-D symbol makes: squarish, at least as
// large as one of two-pixel modules, and no larger than one whose modules the
// detectors meet without help.
constexpr int smallSymbolCell = 8;
constexpr int smallSymbolMinSide = 48;
constexpr int smallSymbolMaxSide = 200;
constexpr int smallSymbolMaxAspect = 2;
// The light margin a place is read with, as a share of its longer side.
constexpr int smallSymbolMarginDivisor = 4;
// A square symbol's edges run along its two sides: their gradients agree on
// a direction modulo a quarter turn at least this much (the share of the
// gradients' weight), where text and texture point every way.
constexpr double squareEdgeAgreement = 0.3;
// The detectors read a symbol this near upright as it is.
constexpr double uprightDegrees = 5;
// Small modules are sampled at twice their size, where the detectors meet them.
constexpr double smallSymbolEnlargement = 2;

bool mayHoldSmallSymbol(const QRect &region)
{
    const int longer = qMax(region.width(), region.height());
    const int shorter = qMin(region.width(), region.height());
    return shorter >= smallSymbolMinSide && longer <= smallSymbolMaxSide && shorter * smallSymbolMaxAspect >= longer;
}

// The turn, within a quarter either way, that brings the sides of a square
// symbol in the picture upright, or nothing where its edges do not agree.
std::optional<double> squareSymbolDegrees(const LuminanceCopy &picture)
{
    // Each gradient's direction taken four times over, weighted by its
    // strength: the four directions of a square's edges add up, others cancel.
    double sumCos = 0, sumSin = 0, weight = 0;
    const auto at = [&picture](int x, int y) { return int(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]); };
    for (int y = 1; y + 1 < picture.height; ++y) {
        for (int x = 1; x + 1 < picture.width; ++x) {
            const double gx = at(x + 1, y) - at(x - 1, y);
            const double gy = at(x, y + 1) - at(x, y - 1);
            const double square = gx * gx + gy * gy;
            if (square == 0)
                continue;
            // (gx + i gy)^4 / |g|^2
            const double re2 = gx * gx - gy * gy;
            const double im2 = 2 * gx * gy;
            sumCos += (re2 * re2 - im2 * im2) / square;
            sumSin += 2 * re2 * im2 / square;
            weight += square;
        }
    }
    if (weight == 0 || std::hypot(sumCos, sumSin) < squareEdgeAgreement * weight)
        return std::nullopt;
    return std::atan2(sumSin, sumCos) / 4 * 180 / M_PI;
}

// Data Matrix and Aztec symbols that zxing-cpp 1.4's detectors miss: they
// expect a symbol within a few degrees of upright, and modules of more than
// two pixels once blurred. Each small place of detail whose edges run along
// a square's sides is read turned upright and enlarged twice; such places
// are few in a picture, and each read is of a few times its small size.
ReaderResults readSmallSymbolsUpright(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ScaledCopy copy = luminanceOf(view);
    const ReaderOptions symbolHints = restrictedTo(hints, centredDetectorFormats);
    const QRect whole(0, 0, copy.picture.width, copy.picture.height);
    ReaderResults results;
    for (const QRect &detail : detailedRegions(copy.picture, smallSymbolCell)) {
        if (!mayHoldSmallSymbol(detail))
            continue;
        // The detectors look for light around the symbol.
        const int margin = qMax(detail.width(), detail.height()) / smallSymbolMarginDivisor;
        const QRect region = detail.adjusted(-margin, -margin, margin, margin) & whole;
        const ZXing::ImageView place =
            copy.picture.view().cropped(region.left(), region.top(), region.width(), region.height());
        const std::optional<double> degrees = squareSymbolDegrees(luminanceOf(place, qint64(region.width()) * region.height()).picture);
        if (!degrees)
            continue;
        ReaderResults read = readTurnedBy(place, symbolHints, -*degrees, smallSymbolEnlargement);
        mapPositions(read, [&region, f = copy.factor](ZXing::PointI p) {
            return f * (p + ZXing::PointI(region.left(), region.top()));
        });
        appendNewSymbols(results, std::move(read), hints.maxNumberOfSymbols());
        if (results.size() >= size_t(hints.maxNumberOfSymbols()))
            break;
    }
    return results;
}

// The point of a picture of width × height that a point of the picture turned
// by quarter × 90 degrees clockwise shows.
ZXing::PointI beforeQuarterTurn(ZXing::PointI p, int quarter, int width, int height)
{
    switch (quarter) {
    case 1:
        return {p.y, height - 1 - p.x};
    case 2:
        return {width - 1 - p.x, height - 1 - p.y};
    case 3:
        return {width - 1 - p.y, p.x};
    default:
        return p;
    }
}

// The picture turned by a quarter, a half and three quarters, for the 2-D
// symbologies: the MaxiCode reader of zxing-cpp 1.4 reads upright symbols only,
// and the others find some symbols at one of the four turns alone.
ReaderResults readQuarterTurned(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, errorCorrectedFormats))
        return {};
    const ReaderOptions turnedHints = restrictedTo(hints, errorCorrectedFormats);
    const ScaledCopy copy = luminanceOf(view, turnedPixelLimit);
    const LuminanceCopy &in = copy.picture;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        LuminanceCopy out;
        out.width = quarter == 2 ? in.width : in.height;
        out.height = quarter == 2 ? in.height : in.width;
        out.pixels.resize(in.pixels.size());
        for (int y = 0; y < out.height; ++y) {
            // Along a row of the turned picture the source moves by a fixed step.
            const ZXing::PointI first = beforeQuarterTurn({0, y}, quarter, in.width, in.height);
            const ZXing::PointI second = beforeQuarterTurn({1, y}, quarter, in.width, in.height);
            const ptrdiff_t step = ptrdiff_t(second.y - first.y) * in.width + (second.x - first.x);
            const ptrdiff_t start = ptrdiff_t(first.y) * in.width + first.x;
            uint8_t *target = out.pixels.data() + size_t(y) * size_t(out.width);
            for (int x = 0; x < out.width; ++x)
                target[x] = in.pixels[size_t(start + x * step)];
        }
        ReaderResults results = readOnce(out.view(), turnedHints);
        if (!results.empty()) {
            mapPositions(results, [&](ZXing::PointI p) {
                return copy.factor * beforeQuarterTurn(p, quarter, in.width, in.height);
            });
            return results;
        }
    }
    return {};
}

// A linear symbol cut out to its edges, given the light margin its guard
// patterns need. The 2-D detectors need none: reading for them too doubled
// the cost for one symbol in the real pictures.
ReaderResults readWithQuietZone(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, linear))
        return {};
    // A tenth on every side makes the picture up to 1.44 times as large.
    const ScaledCopy copy = luminanceOf(view, secondChancePixelLimit / 2);
    const int margin = qMax(minimumQuietZone, qMax(copy.picture.width, copy.picture.height) / quietZoneDivisor);
    const qint64 paddedPixels = qint64(copy.picture.width + 2 * margin) * (copy.picture.height + 2 * margin);
    if (paddedPixels > secondChancePixelLimit || !darkAtEdge(copy.picture))
        return {};
    const LuminanceCopy withMargin = padded(copy.picture, margin, lightGround(copy.picture));
    ReaderResults results = readOnce(withMargin.view(), restrictedTo(hints, linear));
    mapPositions(results, [margin, f = copy.factor](ZXing::PointI p) {
        return f * (p - ZXing::PointI(margin, margin));
    });
    return results;
}

// Linear and stacked symbols at a slant: each place where bars lie tilted,
// cut out and turned upright, as the reader's rows expect them. Reading the
// turned places alone costs a small part of a read of a picture that needs
// turning whole, and a picture without bars has no place to read.
ReaderResults readTilted(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    if (hasNoFormatOf(hints, barredFormats))
        return {};
    ReaderOptions uprightHints = restrictedTo(hints, barredFormats);
    // Upright is the one way the symbol lies now.
    uprightHints.setTryRotate(false);
    ReaderResults results;
    for (const BarredRegion &region : tiltedBarredRegions(view, maxTiltedRegions)) {
        const UprightCopy upright = uprightCopy(view, region, turnedPixelLimit);
        if (upright.picture.pixels.empty())
            continue;
        ReaderResults found = readOnce(upright.picture.view(), uprightHints);
        // The turn blurs narrow bars, which the local-average binarizer
        // then splits or joins; the place is small, so the other one may try too.
        if (found.empty())
            found = readOnce(upright.picture.view(), withOtherBinarizer(uprightHints));
        mapPositions(found, [&upright](ZXing::PointI p) {
            const ZXing::PointF at = upright.toView(ZXing::PointF(p.x + 0.5, p.y + 0.5));
            return ZXing::PointI(int(std::floor(at.x)), int(std::floor(at.y)));
        });
        appendNewSymbols(results, std::move(found), hints.maxNumberOfSymbols());
        if (results.size() >= size_t(hints.maxNumberOfSymbols()))
            break;
    }
    return results;
}

// A picture of a few dozen pixels, each made a block of pixels, with a quiet
// zone where it has none.
ReaderResults readEnlarged(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    const int side = qMin(view.width(), view.height());
    if (side >= smallPictureSide)
        return {};
    const int factor = (enlargedSide + side - 1) / side;
    if (qint64(view.width()) * factor * qint64(view.height()) * factor > secondChancePixelLimit)
        return {};
    const ScaledCopy copy = luminanceOf(view);
    LuminanceCopy big;
    big.width = view.width() * factor;
    big.height = view.height() * factor;
    big.pixels.resize(size_t(big.width) * size_t(big.height));
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x)
            big.pixels[size_t(y) * size_t(big.width) + size_t(x)] =
                copy.picture.pixels[size_t(y / factor) * size_t(copy.picture.width) + size_t(x / factor)];
    }
    const int margin = darkAtEdge(copy.picture) ? 4 * factor : 0;
    const LuminanceCopy read = margin > 0 ? padded(big, margin, lightGround(copy.picture)) : big;
    ReaderResults results = readOnce(read.view(), hints);
    mapPositions(results, [margin, factor](ZXing::PointI p) {
        return ZXing::PointI((p.x - margin) / factor, (p.y - margin) / factor);
    });
    return results;
}

} // namespace

/*
    The order a still image takes them in is stillImagePasses()'s
    (stillimageread.cpp); the video scanner takes them in this order.
*/
const std::vector<ReadStrategy> &readStrategies()
{
    static const std::vector<ReadStrategy> strategies = {
        {"plain", readPlain, true},
        {"downscaled", readDownscaled, true, !readerReadsDownscaledLayers},
        // zxing-cpp 2 inverts too, but misses some light symbols that this finds.
        {"inverted", readInverted, true},
        {"regions", readDetailedRegions, true},
        {"binarizer", readWithOtherBinarizer, true},
        {"halved", readHalved, true},
        {"halvedbinarizer", readHalvedWithOtherBinarizer},
        {"turned10", [](const ZXing::ImageView &v, const ReaderOptions &h) { return readTurned(v, h, 10); }},
        {"turned-10", [](const ZXing::ImageView &v, const ReaderOptions &h) { return readTurned(v, h, -10); }},
        {"turned20", [](const ZXing::ImageView &v, const ReaderOptions &h) { return readTurned(v, h, 20); }},
        {"turned-20", [](const ZXing::ImageView &v, const ReaderOptions &h) { return readTurned(v, h, -20); }},
        {"enlarged150", readEnlargedByHalf},
        {"linearenlarged150", readLinearEnlargedByHalf},
        {"quarterturns", readQuarterTurned},
        {"quietzone", readWithQuietZone},
        {"enlarged", readEnlarged},
        {"tilted", readTilted, true, true, true},
        {"smallupright", readSmallSymbolsUpright, false, !readerReadsSmallBlurredSymbols},
    };
    return strategies;
}

const ReadStrategy *findReadStrategy(const char *name)
{
    const std::vector<ReadStrategy> &strategies = readStrategies();
    const auto found = std::find_if(strategies.cbegin(), strategies.cend(),
                                    [name](const ReadStrategy &s) { return std::strcmp(s.name, name) == 0; });
    return found == strategies.cend() ? nullptr : &*found;
}

ReaderResults readWithStrategy(const ReadStrategy &strategy, const ZXing::ImageView &view,
                                const ReaderOptions &hints)
{
    if (view.width() <= 0 || view.height() <= 0 || view.format() == ZXing::ImageFormat::None)
        return {};
    try {
        ReaderResults results = strategy.read(view, hints);
        results.erase(std::remove_if(results.begin(), results.end(), [](const ReaderResult &r) { return !r.isValid(); }),
                      results.end());
        return results;
    } catch (...) {
        // Allocation failures inside the reader: nothing was found.
        return {};
    }
}

} // namespace Zebrant
