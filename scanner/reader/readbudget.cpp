#include "readbudget.h"

#include "readercomparison.h"
#include "symbolsearch.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Why the budget has two parts.
//
// Most of the 1.4 reader's work grows with the pixels it reads, about 15 ns a
// pixel at worst on the pictures we measured (bench_readbudget), so a plain
// pixel limit bounds it. Its Data Matrix detector is the exception: from the
// middle of the picture it walks out in four directions and traces every edge
// it crosses for as long as the edge goes on. A picture of fine stripes or a
// fine checkerboard makes it cross an edge at every step and follow each one
// across the picture, so its work grows with the pixels times the longest
// side: 65535 × 512 stripes kept one read busy for about 45 s, a 4000 × 3000
// one-pixel checkerboard for 3.4 s. So Data Matrix alone is read from a copy
// scaled down to a bound on that product, set where a 4000 × 3000 photo is
// still read whole as it always was; the other symbologies are read at full
// size up to the pixel limit, which keeps long linear symbols in wide
// pictures. Scaling a photo down loses only Data Matrix symbols whose modules
// become too small to read, and a picture that large with modules that small
// is rare; tiling it instead would keep them but multiply the reads.

namespace Zebrant {

namespace {

// The view's luminance scaled by scale (below 1): each pixel of the copy is
// the mean of the block of pixels it covers.
LuminanceCopy scaledLuminance(const ZXing::ImageView &view, double scale)
{
    LuminanceCopy copy;
    copy.width = std::clamp(int(view.width() * scale), 1, view.width());
    copy.height = std::clamp(int(view.height() * scale), 1, view.height());
    copy.pixels.resize(size_t(copy.width) * size_t(copy.height));
    std::vector<int> columnOf(size_t(view.width()));
    std::vector<uint32_t> columnsIn(size_t(copy.width), 0);
    for (int x = 0; x < view.width(); ++x) {
        columnOf[size_t(x)] = int(qint64(x) * copy.width / view.width());
        ++columnsIn[size_t(columnOf[size_t(x)])];
    }
    std::vector<uint8_t> row(size_t(view.width()));
    std::vector<uint64_t> sums(size_t(copy.width));
    int y = 0;
    for (int outRow = 0; outRow < copy.height; ++outRow) {
        std::fill(sums.begin(), sums.end(), 0);
        const int end = int(qint64(outRow + 1) * view.height() / copy.height);
        const uint64_t rows = uint64_t(end - y);
        for (; y < end; ++y) {
            luminanceRow(view, y, row.data());
            for (size_t x = 0; x < row.size(); ++x)
                sums[size_t(columnOf[x])] += row[x];
        }
        uint8_t *out = copy.pixels.data() + size_t(outRow) * size_t(copy.width);
        for (size_t column = 0; column < sums.size(); ++column) {
            const uint64_t count = rows * columnsIn[column];
            out[column] = uint8_t((sums[column] + count / 2) / count);
        }
    }
    return copy;
}

void scalePositions(ReaderResults &results, const LuminanceCopy &copy, const ZXing::ImageView &view)
{
    const double sx = double(view.width()) / copy.width;
    const double sy = double(view.height()) / copy.height;
    for (ReaderResult &result : results) {
        ZXing::Position position = result.position();
        for (ZXing::PointI &corner : position)
            corner = ZXing::PointI(int(std::lround(corner.x * sx)), int(std::lround(corner.y * sy)));
        result.setPosition(position);
    }
}

ZXing::BarcodeFormats wantedFormats(const ReaderOptions &hints)
{
    return hints.formats().empty() ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::Any) : hints.formats();
}

ZXing::BarcodeFormats withoutDataMatrix(ZXing::BarcodeFormats formats)
{
    ZXing::BarcodeFormats rest;
    for (const ZXing::BarcodeFormat format : formats) {
        if (format != ZXing::BarcodeFormat::DataMatrix)
            rest |= format;
    }
    return rest;
}

template <typename Read>
ReaderResults readScaledCopy(const ZXing::ImageView &view, const ReaderOptions &hints, double scale, Read read)
{
    const LuminanceCopy copy = scaledLuminance(view, scale);
    ReaderResults results = read(copy.view(), hints);
    scalePositions(results, copy, view);
    return results;
}

// read (returning at most limit ReaderResults) on the view within the
// budget: the picture scaled down to the pixel limit first, then Data Matrix
// on its own, from a copy scaled further, where the detector's work would
// pass its bound.
template <typename Read>
ReaderResults readWithin(const ZXing::ImageView &view, const ReaderOptions &hints, size_t limit, Read read)
{
    const double scale = readScale(view.width(), view.height());
    if (scale < 1.0) {
        return readScaledCopy(view, hints, scale,
                              [limit, &read](const ZXing::ImageView &copy, const ReaderOptions &h) {
                                  return readWithin(copy, h, limit, read);
                              });
    }
    const ZXing::BarcodeFormats formats = wantedFormats(hints);
    const double matrixScale = dataMatrixScale(view.width(), view.height());
    if (matrixScale >= 1.0 || !formats.testFlag(ZXing::BarcodeFormat::DataMatrix))
        return read(view, hints);

    ReaderResults results;
    const ZXing::BarcodeFormats others = withoutDataMatrix(formats);
    if (!others.empty())
        results = read(view, ReaderOptions(hints).setFormats(others));
    if (results.size() >= limit)
        return results;
    ReaderResults matrices = readScaledCopy(
        view, ReaderOptions(hints).setFormats(ZXing::BarcodeFormat::DataMatrix), matrixScale, read);
    for (ReaderResult &matrix : matrices) {
        if (results.size() >= limit)
            break;
        results.push_back(std::move(matrix));
    }
    return results;
}

ReaderResults plausibleOnly(ReaderResults &&results)
{
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [](const ReaderResult &result) { return !isPlausible(result); }),
                  results.end());
    return std::move(results);
}

// The first symbol the reader finds, unless it is a doubtful one: then the
// first plausible one of all it finds, so that a real code beside a doubtful
// one is still what the read gives.
ReaderResults readOne(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    ReaderResults results;
    ReaderResult result = readBarcodeGuarded(view, hints);
    if (!result.isValid())
        return results;
    if (isPlausible(result)) {
        results.push_back(std::move(result));
        return results;
    }
    results = plausibleOnly(readBarcodesGuarded(view, ReaderOptions(hints).setMaxNumberOfSymbols(0xff)));
    results.resize(std::min<size_t>(results.size(), 1));
    return results;
}

ReaderResults readAll(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    return plausibleOnly(readBarcodesGuarded(view, hints));
}

} // namespace

double readScale(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0;
    const double pixels = double(width) * double(height);
    const double byPixels = std::sqrt(double(readPixelLimit) / pixels);
    const double bySide = double(readSideLimit) / double(std::max(width, height));
    return std::min({1.0, byPixels, bySide});
}

double dataMatrixScale(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0;
    // The work goes with the cube of the scale.
    const double work = double(width) * double(height) * double(std::max(width, height));
    return std::min(1.0, std::cbrt(dataMatrixWorkLimit / work));
}

ReaderResult readBarcodeWithinBudget(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    ReaderResults results = readWithin(view, hints, 1, readOne);
    if (!results.empty())
        return std::move(results.front());
    // What the reader reports when it finds nothing, as ZXing::ReadBarcode does.
    return ReaderResult();
}

ReaderResults readBarcodesWithinBudget(const ZXing::ImageView &view, const ReaderOptions &hints)
{
    return readWithin(view, hints, hints.maxNumberOfSymbols(), readAll);
}

} // namespace Zebrant
