#include "symboloutline.h"

#include "tiltedsymbol.h"

#include <ZXing/Point.h>

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zebrant {

namespace {

// Samples taken along a line across the bars. Every line is sampled at the
// same points across the bars, so that even fewer samples than modules
// compare alike; few enough for a frame of video.
constexpr int maximumSamples = 160;
// Lines looked at while the bars go on, in pixels: bars do not stop and
// start again within a few pixels.
constexpr int stride = 8;
// A line shows the same bars when this share of its samples agree.
constexpr double agreementNeeded = 0.8;
// A line with less contrast than this share of the read line's shows none.
constexpr double contrastNeeded = 0.4;
// The direction of the bars is taken from this many pixels either side of
// the reader's line; a line within this of straight across them is kept.
constexpr double barsSampleHalfWidth = 4;
constexpr double alreadyAcrossDegrees = 1;

using ZXing::PointF;

ZXing::PointI cornerAt(PointF p)
{
    return ZXing::PointI(int(std::lround(p.x)), int(std::lround(p.y)));
}

bool isLinear(ZXing::BarcodeFormat format)
{
    return (ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes) & format) == format;
}

// The luminance along the line from a to b, or nothing where it leaves the view.
bool sampleLine(const ZXing::ImageView &view, PointF a, PointF b, std::vector<int> &samples)
{
    const int count = int(samples.size());
    for (int i = 0; i < count; ++i) {
        const PointF p = a + (double(i) / (count - 1)) * (b - a);
        const int x = int(std::lround(p.x));
        const int y = int(std::lround(p.y));
        if (x < 0 || y < 0 || x >= view.width() || y >= view.height())
            return false;
        samples[size_t(i)] = luminanceAt(view, x, y);
    }
    return true;
}

struct Bars
{
    std::vector<bool> dark;
    int contrast = 0;
};

Bars barsOf(const std::vector<int> &samples)
{
    const auto [lightest, darkest] = std::minmax_element(samples.cbegin(), samples.cend());
    const int threshold = (*lightest + *darkest) / 2;
    Bars bars;
    bars.contrast = *darkest - *lightest;
    bars.dark.reserve(samples.size());
    for (int sample : samples)
        bars.dark.push_back(sample < threshold);
    return bars;
}

// A tilted or bent symbol's bars drift sideways from line to line: the
// line is compared, shifted by a few samples either way, with the last line
// that showed them.
constexpr int largestDrift = 3;
constexpr double agreementWithReadLine = 0.7;

double agreement(const Bars &before, const Bars &line, int shift)
{
    const int count = int(before.dark.size());
    int compared = 0;
    int agreeing = 0;
    for (int i = qMax(0, -shift); i < count && i + shift < count; ++i) {
        ++compared;
        agreeing += before.dark[size_t(i)] == line.dark[size_t(i + shift)];
    }
    return compared > 0 ? double(agreeing) / compared : 0;
}

// The smallest shifts first: bars seldom drift.
bool agreesWithin(const Bars &before, const Bars &line, int drift, double needed)
{
    if (agreement(before, line, 0) >= needed)
        return true;
    for (int shift = 1; shift <= drift; ++shift) {
        if (agreement(before, line, shift) >= needed || agreement(before, line, -shift) >= needed)
            return true;
    }
    return false;
}

// Close to the line before it, and still like the line the reader read, as
// far as the drift over that distance allows: text under the bars, whose
// lines are alike among themselves, is not.
bool showsSameBars(const Bars &read, const Bars &before, const Bars &line, int distance)
{
    if (line.contrast < contrastNeeded * read.contrast)
        return false;
    return agreesWithin(before, line, largestDrift, agreementNeeded)
        && agreesWithin(read, line, largestDrift + distance / 16, agreementWithReadLine);
}

// How far from the line from a to b, in pixels along the direction, the
// picture shows the bars the line crosses: in strides while it does, then
// pixel by pixel past the last line that did.
int barsReach(const ZXing::ImageView &view, PointF a, PointF b, PointF direction, const Bars &read, int limit)
{
    std::vector<int> samples(read.dark.size());
    Bars last = read;
    const auto showsBars = [&](int distance) {
        const PointF offset = double(distance) * direction;
        if (!sampleLine(view, a + offset, b + offset, samples))
            return false;
        Bars line = barsOf(samples);
        if (!showsSameBars(read, last, line, distance))
            return false;
        last = std::move(line);
        return true;
    };
    int reach = 0;
    while (reach + stride <= limit && showsBars(reach + stride))
        reach += stride;
    while (reach + 1 <= limit && showsBars(reach + 1))
        ++reach;
    return reach;
}

// The reader's lines, from the symbol's first bar to its last, turned about
// their middle to run straight across the bars: a row of the picture crosses
// slanted bars at a slant, and between the first and the last bar the line
// across them is shorter by the cosine of the slant.
ZXing::Position acrossTheBars(const ZXing::Position &position, PointF across)
{
    const PointF topLeft(position[0]);
    const PointF topRight(position[1]);
    const PointF bottomRight(position[2]);
    const PointF bottomLeft(position[3]);
    const PointF line = 0.5 * (topRight + bottomRight) - 0.5 * (topLeft + bottomLeft);
    if (ZXing::dot(across, line) < 0)
        across = -1 * across;
    const PointF centre = 0.25 * (topLeft + topRight + bottomRight + bottomLeft);
    const PointF half = 0.5 * ZXing::dot(line, across) * across;
    // The reader's own height, along the bars.
    const PointF up(across.y, -across.x);
    const double height = ZXing::dot(0.5 * ((topLeft - bottomLeft) + (topRight - bottomRight)), up);
    const PointF lift = 0.5 * std::max(0.0, height) * up;
    return ZXing::Position(cornerAt(centre - half + lift), cornerAt(centre + half + lift),
                           cornerAt(centre + half - lift), cornerAt(centre - half - lift));
}

// The reader's lines widened, up and down, for as long as the picture shows
// the bars they cross.
ZXing::Position widened(const ZXing::ImageView &view, const ZXing::Position &position)
{
    // The reader's top line runs from corner 0 to 1, its bottom line from 3 to 2.
    const PointF topLeft(position[0]);
    const PointF topRight(position[1]);
    const PointF bottomRight(position[2]);
    const PointF bottomLeft(position[3]);
    const PointF along = 0.5 * ((topRight - topLeft) + (bottomRight - bottomLeft));
    const double length = ZXing::length(along);
    if (length < 2)
        return position;
    // Perpendicular to the bars' line, towards the top line.
    const PointF up(along.y / length, -along.x / length);

    std::vector<int> samples(size_t(qBound(2, int(length) + 1, maximumSamples)));
    const PointF middleLeft = 0.5 * (topLeft + bottomLeft);
    const PointF middleRight = 0.5 * (topRight + bottomRight);
    if (!sampleLine(view, middleLeft, middleRight, samples))
        return position;
    const Bars read = barsOf(samples);
    if (read.contrast == 0)
        return position;
    // Bars are seldom taller than the symbol is long.
    const int limit = int(length);
    const int above = barsReach(view, topLeft, topRight, up, read, limit);
    const int below = barsReach(view, bottomLeft, bottomRight, -up, read, limit);
    return ZXing::Position(cornerAt(topLeft + double(above) * up), cornerAt(topRight + double(above) * up),
                           cornerAt(bottomRight - double(below) * up), cornerAt(bottomLeft - double(below) * up));
}

bool isAcross(PointF across, const ZXing::Position &position)
{
    const PointF line = PointF(position[1] - position[0]) + PointF(position[2] - position[3]);
    const double length = ZXing::length(line);
    return length == 0 || std::abs(ZXing::dot(across, line)) / length > std::cos(alreadyAcrossDegrees * M_PI / 180);
}

} // namespace

// The bars' direction is guessed from the edges near the reader's line, the
// symbol outlined along it, and the direction refined over the whole height
// of the bars for the outline that counts.
ZXing::Position symbolOutline(const ZXing::ImageView &view, const ReaderResult &result)
{
    const ZXing::Position position = result.position();
    if (!isLinear(result.format()) || view.width() <= 0 || view.height() <= 0)
        return position;
    const PointF middleLeft = 0.5 * (PointF(position[0]) + PointF(position[3]));
    const PointF middleRight = 0.5 * (PointF(position[1]) + PointF(position[2]));
    const PointF guess = barsAcross(view, middleLeft, middleRight, barsSampleHalfWidth);
    if (ZXing::length(guess) == 0 || isAcross(guess, position))
        return widened(view, position);
    const ZXing::Position first = widened(view, acrossTheBars(position, guess));
    const PointF centre = 0.25 * (PointF(first[0]) + PointF(first[1]) + PointF(first[2]) + PointF(first[3]));
    const double length = ZXing::length(PointF(first[1] - first[0]));
    const double height = ZXing::length(PointF(first[3] - first[0]));
    const PointF across = refinedAcross(view, centre, guess, length, height);
    if (isAcross(across, position))
        return widened(view, position);
    return widened(view, acrossTheBars(position, across));
}

} // namespace Zebrant
