#include "tiltedsymbol.h"

#include "readstrategies.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace Zebrant {

namespace {

using ZXing::PointF;

// The pixels the search for barred patches looks at; larger pictures are
// scaled down to them first, which keeps bars of two pixels and more.
constexpr qint64 searchPixelLimit = 1'100'000;
// A patch's side in pixels of the searched copy. The gradients of each
// patch are taken at every second pixel of every second row: enough to tell
// bars from text at a quarter of the work.
constexpr int patchSide = 16;
constexpr int columnStep = 2;
constexpr int rowStep = 2;
constexpr int samplesPerPatch = (patchSide / columnStep) * (patchSide / rowStep);
// A barred patch: strong edges (a mean squared gradient of this) that agree
// on their direction (coherence, 1 for perfectly parallel edges, 0 for edges
// in every direction). Noise, text and soft shading fall short of one or the other.
constexpr int barredEnergy = 400;
constexpr double barredCoherence = 0.6;
// Patches join a region when their directions are this close to the
// region's first patch, at most this many patches apart (bars with wide
// spaces leave patches without edges between them).
constexpr double joinDegrees = 10;
constexpr int joinReach = 2;
// Fewer barred patches than this are a detail of the picture, or show their
// direction too roughly: a small symbol turned by a misjudged angle misread
// in a real picture.
constexpr int minimumPatches = 16;
// A straight edge (of a sheet, a shelf) makes a line of barred patches one
// or two patches across: bars make a place several patches long across them.
constexpr int minimumPatchesAcross = 3;
// Bars fill most of their place with barred patches; the strokes of text
// that happen to agree are scattered over theirs.
constexpr double minimumFill = 0.4;
// Near an axis the reader's own rows and columns cross the bars well enough.
constexpr double minimumTiltDegrees = 2;

constexpr double degree = M_PI / 180;

struct Patch
{
    bool barred = false;
    double twiceCos = 0; // the edges' direction, doubled so that opposite gradients agree
    double twiceSin = 0;
};

// The structure tensor of each patch: sums of the squared gradients.
// Luminance rows as the search reads them: the view's own where it is
// luminance already, else a copy.
struct LuminancePlane
{
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
};

// The samples start a pixel in, so that their neighbours lie within the plane
// for columns = (width - 1) / patchSide and rows = (height - 1) / patchSide.
std::vector<Patch> patchesOf(const LuminancePlane &plane, int columns, int rows)
{
    std::vector<Patch> patches(size_t(columns) * size_t(rows));
    const size_t count = size_t(columns);
    std::vector<int> xx(count), yy(count), xy(count);
    const ptrdiff_t w = plane.stride;
    for (int row = 0; row < rows; ++row) {
        std::fill(xx.begin(), xx.end(), 0);
        std::fill(yy.begin(), yy.end(), 0);
        std::fill(xy.begin(), xy.end(), 0);
        for (int dy = 1; dy < patchSide; dy += rowStep) {
            const uint8_t *line = plane.pixels + ptrdiff_t(row * patchSide + dy) * w;
            for (int column = 0; column < columns; ++column) {
                int sxx = 0, syy = 0, sxy = 0;
                const uint8_t *at = line + column * patchSide + 1;
                for (int dx = 0; dx < patchSide; dx += columnStep, at += columnStep) {
                    const int gx = int(at[1]) - int(at[-1]);
                    const int gy = int(at[w]) - int(at[-w]);
                    sxx += gx * gx;
                    syy += gy * gy;
                    sxy += gx * gy;
                }
                xx[size_t(column)] += sxx;
                yy[size_t(column)] += syy;
                xy[size_t(column)] += sxy;
            }
        }
        for (int column = 0; column < columns; ++column) {
            const double a = xx[size_t(column)], b = yy[size_t(column)], c = xy[size_t(column)];
            const double energy = a + b;
            Patch &patch = patches[size_t(row) * size_t(columns) + size_t(column)];
            if (energy < double(barredEnergy) * samplesPerPatch)
                continue;
            const double spread = std::hypot(a - b, 2 * c);
            if (spread < barredCoherence * energy)
                continue;
            patch.barred = true;
            patch.twiceCos = (a - b) / spread;
            patch.twiceSin = 2 * c / spread;
        }
    }
    return patches;
}

struct PatchGroup
{
    std::vector<int> members; // indices of the patches
    double twiceCos = 0;
    double twiceSin = 0;
};

// Barred patches that lie near each other and run the same way.
std::vector<PatchGroup> groupsOf(std::vector<Patch> &patches, int columns, int rows)
{
    const double joinCos = std::cos(2 * joinDegrees * degree);
    std::vector<bool> taken(patches.size(), false);
    std::vector<PatchGroup> groups;
    for (size_t seed = 0; seed < patches.size(); ++seed) {
        if (!patches[seed].barred || taken[seed])
            continue;
        PatchGroup group;
        const Patch &first = patches[seed];
        taken[seed] = true;
        group.members.push_back(int(seed));
        for (size_t next = 0; next < group.members.size(); ++next) {
            const int at = group.members[next];
            const int column = at % columns;
            const int row = at / columns;
            for (int y = qMax(0, row - joinReach); y <= qMin(rows - 1, row + joinReach); ++y) {
                for (int x = qMax(0, column - joinReach); x <= qMin(columns - 1, column + joinReach); ++x) {
                    const size_t index = size_t(y) * size_t(columns) + size_t(x);
                    const Patch &patch = patches[index];
                    if (taken[index] || !patch.barred
                        || patch.twiceCos * first.twiceCos + patch.twiceSin * first.twiceSin < joinCos)
                        continue;
                    taken[index] = true;
                    group.members.push_back(int(index));
                }
            }
        }
        if (int(group.members.size()) < minimumPatches)
            continue;
        for (int member : group.members) {
            group.twiceCos += patches[size_t(member)].twiceCos;
            group.twiceSin += patches[size_t(member)].twiceSin;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

bool isTilted(PointF across, double minimumDegrees = minimumTiltDegrees)
{
    const double fromAxis = std::fmod(std::abs(std::atan2(across.y, across.x)) / degree, 90.0);
    return fromAxis > minimumDegrees && fromAxis < 90 - minimumDegrees;
}

BarredRegion regionOf(const PatchGroup &group, int columns, double scale)
{
    const double angle = 0.5 * std::atan2(group.twiceSin, group.twiceCos);
    BarredRegion region;
    region.across = PointF(std::cos(angle), std::sin(angle));
    const PointF along(-region.across.y, region.across.x);
    double minimumU = 1e300, maximumU = -1e300, minimumV = 1e300, maximumV = -1e300;
    for (int member : group.members) {
        const PointF centre((member % columns + 0.5) * patchSide * scale, (member / columns + 0.5) * patchSide * scale);
        const double u = ZXing::dot(centre, region.across);
        const double v = ZXing::dot(centre, along);
        minimumU = std::min(minimumU, u);
        maximumU = std::max(maximumU, u);
        minimumV = std::min(minimumV, v);
        maximumV = std::max(maximumV, v);
    }
    // The centres of the outer patches lie half a patch inside the bars' ends.
    region.length = maximumU - minimumU + patchSide * scale;
    region.height = maximumV - minimumV + patchSide * scale;
    region.centre = 0.5 * (minimumU + maximumU) * region.across + 0.5 * (minimumV + maximumV) * along;
    region.patches = int(group.members.size());
    return region;
}

// The view's luminance in the rectangle, clipped to the view, each pixel the
// mean of a factor × factor block: a large place turned upright at a smaller
// scale is read from as many pixels as it is sampled at, not all of the view's.
struct LuminanceWindow
{
    LuminanceCopy picture;
    int left = 0;
    int top = 0;
    int factor = 1;

    // The window's pixel coordinates (pixel centres at whole numbers) of a point of the view.
    PointF fromView(PointF p) const
    {
        return PointF((p.x - left) / factor - 0.5, (p.y - top) / factor - 0.5);
    }
};

LuminanceWindow windowOf(const ZXing::ImageView &view, int left, int top, int right, int bottom, int factor)
{
    LuminanceWindow window;
    window.left = qBound(0, left, view.width() - 1);
    window.top = qBound(0, top, view.height() - 1);
    const int r = qBound(window.left, right, view.width() - 1);
    const int b = qBound(window.top, bottom, view.height() - 1);
    const int f = qMax(1, qMin(factor, qMin(r - window.left + 1, b - window.top + 1)));
    window.factor = f;
    LuminanceCopy &copy = window.picture;
    copy.width = (r - window.left + 1) / f;
    copy.height = (b - window.top + 1) / f;
    copy.pixels.resize(size_t(copy.width) * size_t(copy.height));
    std::vector<uint8_t> row(size_t(view.width()));
    std::vector<int> sums(size_t(copy.width));
    for (int y = 0; y < copy.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < f; ++dy) {
            luminanceRow(view, window.top + y * f + dy, row.data());
            const uint8_t *in = row.data() + window.left;
            for (int x = 0; x < copy.width; ++x) {
                for (int dx = 0; dx < f; ++dx)
                    sums[size_t(x)] += in[x * f + dx];
            }
        }
        uint8_t *out = copy.pixels.data() + size_t(y) * size_t(copy.width);
        for (int x = 0; x < copy.width; ++x)
            out[x] = uint8_t(sums[size_t(x)] / (f * f));
    }
    return window;
}

// The light ground the window's bars lie on: the luminance that a twentieth
// of its pixels are lighter than.
uint8_t groundOf(const LuminanceCopy &picture)
{
    std::array<size_t, 256> histogram{};
    for (const uint8_t pixel : picture.pixels)
        ++histogram[pixel];
    const size_t wanted = picture.pixels.size() * 95 / 100;
    size_t seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[size_t(level)];
        if (seen > wanted)
            return uint8_t(level);
    }
    return 255;
}

// Bilinear; outside the window, which holds all of the view there is under
// the place, the ground: edge pixels drawn out would make bars of their own.
uint8_t sampled(const LuminanceCopy &picture, double x, double y, uint8_t ground)
{
    if (x < -0.5 || y < -0.5 || x > picture.width - 0.5 || y > picture.height - 0.5)
        return ground;
    x = std::clamp(x, 0.0, double(picture.width - 1));
    y = std::clamp(y, 0.0, double(picture.height - 1));
    const int x0 = qMin(int(x), picture.width - 2 < 0 ? 0 : picture.width - 2);
    const int y0 = qMin(int(y), picture.height - 2 < 0 ? 0 : picture.height - 2);
    const int x1 = qMin(x0 + 1, picture.width - 1);
    const int y1 = qMin(y0 + 1, picture.height - 1);
    const double fx = x - x0, fy = y - y0;
    const uint8_t *row0 = picture.pixels.data() + size_t(y0) * size_t(picture.width);
    const uint8_t *row1 = picture.pixels.data() + size_t(y1) * size_t(picture.width);
    const double top = row0[x0] * (1 - fx) + row0[x1] * fx;
    const double bottom = row1[x0] * (1 - fx) + row1[x1] * fx;
    return uint8_t(std::lround(top * (1 - fy) + bottom * fy));
}

// The luminance at a point between pixel centres, or -1 outside the view.
int luminanceBetween(const ZXing::ImageView &view, PointF p)
{
    const double x = p.x - 0.5, y = p.y - 0.5;
    if (x < 0 || y < 0 || x >= view.width() - 1 || y >= view.height() - 1)
        return -1;
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const double top = luminanceAt(view, x0, y0) * (1 - fx) + luminanceAt(view, x0 + 1, y0) * fx;
    const double bottom = luminanceAt(view, x0, y0 + 1) * (1 - fx) + luminanceAt(view, x0 + 1, y0 + 1) * fx;
    return int(std::lround(top * (1 - fy) + bottom * fy));
}

// How far gradients lean a slanted edge's direction towards the diagonals,
// and how far past its guess the refinement looks the other way.
constexpr double maximumLean = 6 * degree;
constexpr double overshoot = 1 * degree;

// Pairs of points compared in the refinement: enough to see a shift of a
// fraction of a pixel over a bar's height.
constexpr int refinementPairs = 384;
// Bars shorter than this show too little of their direction to refine it.
constexpr double shortestRefinedBars = 12;
constexpr double pairDistanceShare = 0.6;

// A line of pixels a fixed distance apart along the bars.
struct PointPairs
{
    std::vector<PointF> first;
    std::vector<int> luminance;
    double distance = 0;
};

// The first points spread evenly (by a fixed sequence) over the place, low
// enough that their partners stay within the bars.
PointPairs pairsWithin(const ZXing::ImageView &view, PointF centre, PointF across, double length, double height)
{
    PointPairs pairs;
    pairs.distance = pairDistanceShare * height;
    const PointF along(-across.y, across.x);
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2 - 1; // from -1 to 1
    };
    for (int i = 0; i < refinementPairs; ++i) {
        const double u = next() * 0.45 * length;
        const double v = next() * 0.5 * (height - pairs.distance) - 0.5 * pairs.distance;
        const PointF p = centre + u * across + v * along;
        const int luminance = luminanceBetween(view, p);
        if (luminance < 0)
            continue;
        pairs.first.push_back(p);
        pairs.luminance.push_back(luminance);
    }
    return pairs;
}

// How unlike the pairs are with their partners taken along the bars of that direction.
double unlikeness(const ZXing::ImageView &view, const PointPairs &pairs, double angle)
{
    const PointF along(-std::sin(angle), std::cos(angle));
    const PointF step = pairs.distance * along;
    long total = 0, compared = 0;
    for (size_t i = 0; i < pairs.first.size(); ++i) {
        const int partner = luminanceBetween(view, pairs.first[i] + step);
        if (partner < 0)
            continue;
        total += std::abs(partner - pairs.luminance[i]);
        ++compared;
    }
    return compared > 0 ? double(total) / double(compared) : 1e300;
}

// The angle within range either side of around, by steps, whose pairs are most alike.
double likestAngle(const ZXing::ImageView &view, const PointPairs &pairs, double around, double from, double to,
                   double step)
{
    double best = around;
    double bestUnlikeness = unlikeness(view, pairs, around);
    for (double offset = from; offset <= to + 1e-9; offset += step) {
        const double unlike = unlikeness(view, pairs, around + offset);
        if (unlike < bestUnlikeness) {
            bestUnlikeness = unlike;
            best = around + offset;
        }
    }
    return best;
}

// A linear symbol needs a quiet zone of about ten modules at both ends: a
// share of its length, at least a few patches of the search.
constexpr double quietZoneShare = 0.12;
constexpr double minimumQuietZone = 40;
constexpr double sideMargin = 16;
// Turned upright, bars two or three pixels wide are blurred by the turn: a
// place is sampled half as large again, within the pixels it may take.
constexpr double uprightEnlargement = 1.0;

} // namespace

PointF barsAcross(const ZXing::ImageView &view, PointF a, PointF b, double halfWidth)
{
    const PointF line = b - a;
    const double length = ZXing::length(line);
    if (length < 2 || view.width() < 3 || view.height() < 3)
        return {};
    const PointF normal(-line.y / length, line.x / length);
    constexpr int alongSamples = 96;
    constexpr int acrossSamples = 5;
    double xx = 0, yy = 0, xy = 0;
    for (int i = 0; i < alongSamples; ++i) {
        for (int j = 0; j < acrossSamples; ++j) {
            const double offset = halfWidth * (2.0 * j / (acrossSamples - 1) - 1);
            const PointF p = a + (double(i) + 0.5) / alongSamples * line + offset * normal;
            const int x = int(std::lround(p.x));
            const int y = int(std::lround(p.y));
            if (x < 1 || y < 1 || x >= view.width() - 1 || y >= view.height() - 1)
                continue;
            const double gx = double(luminanceAt(view, x + 1, y)) - luminanceAt(view, x - 1, y);
            const double gy = double(luminanceAt(view, x, y + 1)) - luminanceAt(view, x, y - 1);
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
        }
    }
    const double energy = xx + yy;
    const double spread = std::hypot(xx - yy, 2 * xy);
    if (energy <= 0 || spread < barredCoherence * energy)
        return {};
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    PointF across(std::cos(angle), std::sin(angle));
    // Pointing the way the line runs.
    if (ZXing::dot(across, line) < 0)
        across = -1 * across;
    return across;
}

PointF refinedAcross(const ZXing::ImageView &view, PointF centre, PointF across, double length, double height)
{
    if (height < shortestRefinedBars || length < 2 || ZXing::length(across) == 0)
        return across;
    const PointPairs pairs = pairsWithin(view, centre, across, length, height);
    if (pairs.first.empty())
        return across;
    const double guess = std::atan2(across.y, across.x);
    // Gradients lean away from the axes, never towards them: the bars'
    // direction lies between the guess and the nearer axis, or a little past
    // the guess.
    const double quarter = M_PI / 2;
    const double fromAxis = guess - quarter * std::round(guess / quarter);
    const double towardsAxis = fromAxis > 0 ? -1 : 1;
    const double reach = std::min(maximumLean, std::abs(fromAxis));
    const double low = std::min(towardsAxis * reach, -towardsAxis * overshoot);
    const double high = std::max(towardsAxis * reach, -towardsAxis * overshoot);
    const double coarse = likestAngle(view, pairs, guess, low, high, 1 * degree);
    const double fine = likestAngle(view, pairs, coarse, -0.5 * degree, 0.5 * degree, 0.1 * degree);
    return PointF(std::cos(fine), std::sin(fine));
}

std::vector<BarredRegion> tiltedBarredRegions(const ZXing::ImageView &view, size_t maxRegions)
{
    if (view.width() < 2 * patchSide || view.height() < 2 * patchSide || maxRegions == 0)
        return {};
    const bool readInPlace = view.format() == ZXing::ImageFormat::Lum && view.pixStride() == 1
        && qint64(view.width()) * view.height() <= searchPixelLimit;
    ScaledCopy copy;
    LuminancePlane plane{view.data(0, 0), view.width(), view.height(), view.rowStride()};
    if (!readInPlace) {
        copy = luminanceOf(view, searchPixelLimit);
        plane = {copy.picture.pixels.data(), copy.picture.width, copy.picture.height, copy.picture.width};
    }
    const int columns = (plane.width - 1) / patchSide;
    const int rows = (plane.height - 1) / patchSide;
    if (columns < 1 || rows < 1)
        return {};
    std::vector<Patch> patches = patchesOf(plane, columns, rows);
    std::vector<PatchGroup> groups = groupsOf(patches, columns, rows);
    std::sort(groups.begin(), groups.end(),
              [](const PatchGroup &a, const PatchGroup &b) { return a.members.size() > b.members.size(); });
    std::vector<BarredRegion> regions;
    for (const PatchGroup &group : groups) {
        if (regions.size() >= maxRegions)
            break;
        BarredRegion region = regionOf(group, columns, copy.factor);
        // Gradients lean away from the axes, never towards them: a place
        // upright at a first guess is left before its direction is refined.
        const double patchArea = double(patchSide * copy.factor) * double(patchSide * copy.factor);
        if (region.length < minimumPatchesAcross * patchSide * copy.factor
            || region.patches < minimumFill * region.length * region.height / patchArea
            || !isTilted(region.across, 0.5 * minimumTiltDegrees))
            continue;
        region.across = refinedAcross(view, region.centre, region.across, region.length, region.height);
        if (isTilted(region.across))
            regions.push_back(region);
    }
    return regions;
}

UprightCopy uprightCopy(const ZXing::ImageView &view, const BarredRegion &region, qint64 maxPixels)
{
    UprightCopy upright;
    const double margin = std::max(minimumQuietZone, quietZoneShare * region.length);
    const double width = region.length + 2 * margin;
    const double height = region.height + 2 * sideMargin;
    if (width < 1 || height < 1 || view.width() <= 0 || view.height() <= 0)
        return upright;
    const double scale = std::min(uprightEnlargement, std::sqrt(double(maxPixels) / (width * height)));
    const PointF along(-region.across.y, region.across.x);
    upright.stepX = (1 / scale) * region.across;
    upright.stepY = (1 / scale) * along;
    upright.origin = region.centre - 0.5 * width * region.across - 0.5 * height * along;
    LuminanceCopy &out = upright.picture;
    out.width = qMax(1, int(width * scale));
    out.height = qMax(1, int(height * scale));

    // The view's pixels under the turned rectangle.
    const PointF corners[] = {upright.origin, upright.toView(PointF(out.width, 0)),
                              upright.toView(PointF(out.width, out.height)), upright.toView(PointF(0, out.height))};
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const PointF &corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const LuminanceWindow window =
        windowOf(view, int(std::floor(left)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1,
                 int(std::ceil(bottom)) + 1, int(1 / scale));
    const PointF step = (1.0 / window.factor) * upright.stepX;
    const uint8_t ground = groundOf(window.picture);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        uint8_t *target = out.pixels.data() + size_t(y) * size_t(out.width);
        PointF p = window.fromView(upright.toView(PointF(0.5, y + 0.5)));
        for (int x = 0; x < out.width; ++x, p = p + step)
            target[x] = sampled(window.picture, p.x, p.y, ground);
    }
    return upright;
}

} // namespace Zebrant
