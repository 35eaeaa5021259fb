#include "readstrategies.h"

#include "symbolsearch.h"

#include <ZXing/ReadBarcode.h>

#include <QtCore/QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Zebrant {

namespace {

// The symbologies whose 1.4 detectors start from the middle of the picture
// and expect the symbol upright or nearly so.
constexpr ZXing::BarcodeFormats centredDetectorFormats =
    ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::MaxiCode;

// A picture whose darkest and lightest hundredths lie closer than this is
// stretched to the full range.
constexpr int lowContrastRange = 128;

// A picture narrower or lower than this is enlarged, to about enlargedSide.
constexpr int smallPictureSide = 64;
constexpr int enlargedSide = 192;

// The quiet zone given to a picture without one, as a share of its longer side.
constexpr int quietZoneDivisor = 10;
constexpr int minimumQuietZone = 8;

// The share of the picture's width and height each corner window of the
// off-centre read takes, in hundredths.
constexpr int cornerWindowPercent = 60;

bool hasNoFormatOf(const ZXing::DecodeHints &hints, ZXing::BarcodeFormats formats)
{
    return !hints.formats().empty() && (hints.formats() & formats).empty();
}

ZXing::DecodeHints restrictedTo(const ZXing::DecodeHints &hints, ZXing::BarcodeFormats formats)
{
    ZXing::DecodeHints restricted = hints;
    restricted.setFormats(hints.formats().empty() ? formats : hints.formats() & formats);
    return restricted;
}

// The reader itself: one symbol with its downscaled pyramid when one is asked for.
ZXing::Results readOnce(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    if (hints.maxNumberOfSymbols() == 1) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return {};
        ZXing::Results results;
        results.push_back(std::move(result));
        return results;
    }
    return ZXing::ReadBarcodes(view, hints);
}

template <typename Map>
void mapPositions(ZXing::Results &results, Map map)
{
    for (ZXing::Result &result : results) {
        ZXing::Position position = result.position();
        for (ZXing::PointI &corner : position)
            corner = map(corner);
        result.setPosition(position);
    }
}

uint8_t luminanceAt(const ZXing::ImageView &view, int x, int y)
{
    const uint8_t *pixel = view.data(x, y);
    const ZXing::ImageFormat format = view.format();
    if (format == ZXing::ImageFormat::Lum)
        return pixel[0];
    return ZXing::RGBToLum(pixel[ZXing::RedIndex(format)], pixel[ZXing::GreenIndex(format)],
                           pixel[ZXing::BlueIndex(format)]);
}

// A tightly packed luminance copy, scaled down by a whole factor (the mean of
// each factor × factor block) until it holds at most maxPixels.
struct ScaledCopy
{
    LuminanceCopy picture;
    int factor = 1;
};

ScaledCopy luminanceOf(const ZXing::ImageView &view, qint64 maxPixels = secondChancePixelLimit)
{
    const qint64 pixels = qint64(view.width()) * view.height();
    ScaledCopy copy;
    copy.factor = int(std::ceil(std::sqrt(double(pixels) / double(maxPixels))));
    copy.factor = qMax(1, copy.factor);
    const int f = copy.factor;
    LuminanceCopy &out = copy.picture;
    out.width = view.width() / f;
    out.height = view.height() / f;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < f; ++dy) {
                for (int dx = 0; dx < f; ++dx)
                    sum += luminanceAt(view, x * f + dx, y * f + dy);
            }
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = uint8_t(sum / (f * f));
        }
    }
    return copy;
}

ZXing::Results readScaled(const ScaledCopy &copy, const ZXing::DecodeHints &hints)
{
    ZXing::Results results = readOnce(copy.picture.view(), hints);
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

ZXing::Results readPlain(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    return readOnce(view, hints);
}

// Light modules on a dark ground, which zxing-cpp 1.4 does not try itself.
ZXing::Results readInverted(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    ScaledCopy copy = luminanceOf(view, qint64(view.width()) * view.height());
    for (uint8_t &pixel : copy.picture.pixels)
        pixel = uint8_t(255 - pixel);
    return readScaled(copy, hints);
}

// The centred detectors meet only the symbol nearest the middle: read each
// place of the picture that shows detail on its own.
ZXing::Results readDetailedRegions(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ScaledCopy copy = luminanceOf(view);
    ZXing::Results results;
    readRegionsOf(copy.picture, hints, results);
    if (copy.factor > 1)
        mapPositions(results, [f = copy.factor](ZXing::PointI p) { return f * p; });
    return results;
}

// The centred detectors again, from the middle of each corner of the picture:
// for a photo whose detail is all joined into one region.
ZXing::Results readCornerWindows(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ZXing::DecodeHints windowHints = restrictedTo(hints, centredDetectorFormats);
    const int width = view.width() * cornerWindowPercent / 100;
    const int height = view.height() * cornerWindowPercent / 100;
    if (width < smallPictureSide || height < smallPictureSide)
        return {};
    const ScaledCopy copy = luminanceOf(view);
    const ZXing::ImageView scaled = copy.picture.view();
    const int f = copy.factor;
    const std::array<QPoint, 4> corners = {QPoint(0, 0), QPoint(view.width() - width, 0),
                                           QPoint(0, view.height() - height),
                                           QPoint(view.width() - width, view.height() - height)};
    for (const QPoint &corner : corners) {
        ZXing::Results results =
            readOnce(scaled.cropped(corner.x() / f, corner.y() / f, width / f, height / f), windowHints);
        if (!results.empty()) {
            mapPositions(results, [corner, f](ZXing::PointI p) { return f * p + ZXing::PointI(corner.x(), corner.y()); });
            return results;
        }
    }
    return {};
}

ZXing::Results readWithOtherBinarizer(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    ZXing::DecodeHints otherHints = hints;
    otherHints.setBinarizer(hints.binarizer() == ZXing::Binarizer::LocalAverage ? ZXing::Binarizer::GlobalHistogram
                                                                                 : ZXing::Binarizer::LocalAverage);
    if (qint64(view.width()) * view.height() <= secondChancePixelLimit)
        return readOnce(view, otherHints);
    return readScaled(luminanceOf(view), otherHints);
}

// A dim or washed-out picture spread over the whole range of luminance.
ZXing::Results readContrastStretched(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    ScaledCopy copy = luminanceOf(view);
    const std::array<int, 256> histogram = histogramOf(copy.picture);
    const int low = percentile(histogram, copy.picture.pixels.size(), 1);
    const int high = percentile(histogram, copy.picture.pixels.size(), 99);
    if (high - low >= lowContrastRange || high <= low)
        return {};
    std::array<uint8_t, 256> stretched{};
    for (int level = 0; level < 256; ++level)
        stretched[size_t(level)] = uint8_t(std::clamp((level - low) * 255 / (high - low), 0, 255));
    for (uint8_t &pixel : copy.picture.pixels)
        pixel = stretched[pixel];
    return readScaled(copy, hints);
}

// The picture turned by 45 degrees about its centre, scaled to stay within the
// pixel limit: the centred detectors expect a symbol nearly upright.
ZXing::Results readRotated45(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    if (hasNoFormatOf(hints, centredDetectorFormats))
        return {};
    const ScaledCopy source = luminanceOf(view);
    const LuminanceCopy &in = source.picture;
    const double diagonal = double(in.width + in.height) / std::sqrt(2.0);
    const double scale = std::min(1.0, std::sqrt(double(secondChancePixelLimit)) / diagonal);
    LuminanceCopy out;
    out.width = out.height = qMax(1, int(diagonal * scale));
    out.pixels.assign(size_t(out.width) * size_t(out.height), lightGround(in));
    const double c = std::cos(M_PI / 4) / scale;
    const double inCentreX = in.width / 2.0;
    const double inCentreY = in.height / 2.0;
    const double outCentre = out.width / 2.0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const double dx = x + 0.5 - outCentre;
            const double dy = y + 0.5 - outCentre;
            const double sx = c * (dx + dy) + inCentreX - 0.5;
            const double sy = c * (dy - dx) + inCentreY - 0.5;
            if (sx < 0 || sy < 0 || sx >= in.width - 1 || sy >= in.height - 1)
                continue;
            const int x0 = int(sx);
            const int y0 = int(sy);
            const double fx = sx - x0;
            const double fy = sy - y0;
            const uint8_t *p = in.pixels.data() + size_t(y0) * size_t(in.width) + size_t(x0);
            const double top = p[0] + fx * (p[1] - p[0]);
            const double bottom = p[in.width] + fx * (p[in.width + 1] - p[in.width]);
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = uint8_t(top + fy * (bottom - top) + 0.5);
        }
    }
    ZXing::Results results = readOnce(out.view(), restrictedTo(hints, centredDetectorFormats));
    mapPositions(results, [&](ZXing::PointI p) {
        const double dx = p.x - outCentre;
        const double dy = p.y - outCentre;
        return ZXing::PointI(int(std::lround((c * (dx + dy) + inCentreX) * source.factor)),
                             int(std::lround((c * (dy - dx) + inCentreY) * source.factor)));
    });
    return results;
}

// A symbol cut out to its edges, given the light margin its detector looks for.
ZXing::Results readWithQuietZone(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    // A tenth on every side makes the picture up to 1.44 times as large.
    const ScaledCopy copy = luminanceOf(view, secondChancePixelLimit / 2);
    const int margin = qMax(minimumQuietZone, qMax(copy.picture.width, copy.picture.height) / quietZoneDivisor);
    const qint64 paddedPixels = qint64(copy.picture.width + 2 * margin) * (copy.picture.height + 2 * margin);
    if (paddedPixels > secondChancePixelLimit || !darkAtEdge(copy.picture))
        return {};
    const LuminanceCopy withMargin = padded(copy.picture, margin, lightGround(copy.picture));
    ZXing::Results results = readOnce(withMargin.view(), hints);
    mapPositions(results, [margin, f = copy.factor](ZXing::PointI p) {
        return f * (p - ZXing::PointI(margin, margin));
    });
    return results;
}

// A picture of a few dozen pixels, each made a block of pixels, with a quiet
// zone where it has none.
ZXing::Results readEnlarged(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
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
    ZXing::Results results = readOnce(read.view(), hints);
    mapPositions(results, [margin, factor](ZXing::PointI p) {
        return ZXing::PointI((p.x - margin) / factor, (p.y - margin) / factor);
    });
    return results;
}

} // namespace

/*
    The order is that of what the strategies found on real pictures, most
    first, with the cheaper one first where they found about as much.
*/
const std::vector<ReadStrategy> &readStrategies()
{
    static const std::vector<ReadStrategy> strategies = {
        {"plain", readPlain},
        {"inverted", readInverted},
        {"regions", readDetailedRegions},
        {"corners", readCornerWindows},
        {"binarizer", readWithOtherBinarizer},
        {"contrast", readContrastStretched},
        {"rotated45", readRotated45},
        {"quietzone", readWithQuietZone},
        {"enlarged", readEnlarged},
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

ZXing::Results readWithStrategy(const ReadStrategy &strategy, const ZXing::ImageView &view,
                                const ZXing::DecodeHints &hints)
{
    if (view.width() <= 0 || view.height() <= 0 || view.format() == ZXing::ImageFormat::None)
        return {};
    try {
        ZXing::Results results = strategy.read(view, hints);
        results.erase(std::remove_if(results.begin(), results.end(), [](const ZXing::Result &r) { return !r.isValid(); }),
                      results.end());
        return results;
    } catch (...) {
        // Allocation failures inside the reader: nothing was found.
        return {};
    }
}

ZXing::Result readWithSecondChances(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    for (const ReadStrategy &strategy : readStrategies()) {
        ZXing::Results results = readWithStrategy(strategy, view, hints);
        if (!results.empty())
            return std::move(results.front());
    }
    return {};
}

} // namespace Zebrant
