#include "symbolsearch.h"

#include "readbudget.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <queue>

namespace Zebrant {

namespace {

// Neighbouring pixels this far apart in luminance make a cell count as detail.
constexpr int detailContrast = 48;

// Small enough that a Data Matrix of 10 × 10 modules at one pixel per module
// spans more than one cell.
constexpr int regionCellSize = 8;

// The symbologies whose zxing-cpp 1.4 reader finds at most one symbol per
// read, and only the one its detector meets from the middle of the picture out.
constexpr ZXing::BarcodeFormats singleSymbolFormats =
    ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::MaxiCode;

ZXing::Position translated(const ZXing::Position &position, int dx, int dy)
{
    ZXing::Position moved = position;
    for (ZXing::PointI &corner : moved)
        corner += ZXing::PointI(dx, dy);
    return moved;
}

uint8_t groundAround(const LuminanceCopy &picture, const QRect &box)
{
    std::array<uint8_t, 4> corners = {
        picture.pixels[size_t(box.top()) * size_t(picture.width) + size_t(box.left())],
        picture.pixels[size_t(box.top()) * size_t(picture.width) + size_t(box.right())],
        picture.pixels[size_t(box.bottom()) * size_t(picture.width) + size_t(box.left())],
        picture.pixels[size_t(box.bottom()) * size_t(picture.width) + size_t(box.right())],
    };
    std::sort(corners.begin(), corners.end());
    // The middle two, so that one corner reaching into something else does not count.
    return uint8_t((corners[1] + corners[2] + 1) / 2);
}

// The cells of the picture holding detail, row by row: a cell holds detail
// where a pixel of it and its right neighbour differ clearly. The rows of a
// row of cells are gathered pixel by pixel first, a loop the compiler does
// many pixels at a time, and each cell is looked at once.
std::vector<uint8_t> detailedCells(const LuminanceCopy &picture, int cellSize, int columns, int rows)
{
    std::vector<uint8_t> detailed(size_t(columns) * size_t(rows), 0);
    const int pairs = picture.width - 1;
    std::vector<uint8_t> contrasted(size_t(qMax(0, pairs)));
    for (int cellRow = 0; cellRow < rows; ++cellRow) {
        std::fill(contrasted.begin(), contrasted.end(), 0);
        for (int y = cellRow * cellSize; y < qMin(picture.height, (cellRow + 1) * cellSize); ++y) {
            const uint8_t *row = picture.pixels.data() + size_t(y) * size_t(picture.width);
            for (int x = 0; x < pairs; ++x) {
                const uint8_t a = row[x];
                const uint8_t b = row[x + 1];
                contrasted[size_t(x)] |= uint8_t(uint8_t(a > b ? a - b : b - a) >= detailContrast);
            }
        }
        uint8_t *cells = detailed.data() + size_t(cellRow) * size_t(columns);
        for (int column = 0; column < columns; ++column) {
            const auto from = contrasted.begin() + qMin(pairs, column * cellSize);
            const auto to = contrasted.begin() + qMin(pairs, (column + 1) * cellSize);
            cells[column] = std::accumulate(from, to, uint8_t(0), std::bit_or<uint8_t>());
        }
    }
    return detailed;
}

// Every cell within one cell of a detailed one: joins detail less than a cell apart.
std::vector<bool> grown(const std::vector<uint8_t> &cells, int columns, int rows)
{
    std::vector<bool> result(cells.size(), false);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!cells[size_t(row) * size_t(columns) + size_t(column)])
                continue;
            for (int y = qMax(0, row - 1); y <= qMin(rows - 1, row + 1); ++y) {
                for (int x = qMax(0, column - 1); x <= qMin(columns - 1, column + 1); ++x)
                    result[size_t(y) * size_t(columns) + size_t(x)] = true;
            }
        }
    }
    return result;
}

} // namespace

QRect boundsOf(const ZXing::Position &position)
{
    const auto [minX, maxX] = std::minmax({position[0].x, position[1].x, position[2].x, position[3].x});
    const auto [minY, maxY] = std::minmax({position[0].y, position[1].y, position[2].y, position[3].y});
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

namespace {

// A linear symbol may be read on bands of rows with unreadable rows between
// them, each band reported on its own, in real pictures up to an eighth of
// the symbol's length apart. Bands less than a quarter of that length apart
// are taken for one symbol, as the reader itself merges the rows it reads.
QRect reachOf(const ReaderResult &result)
{
    const QRect bounds = boundsOf(result.position());
    if ((ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes) & result.format()).empty())
        return bounds;
    const int reach = qMax(bounds.width(), bounds.height()) / 8;
    return bounds.adjusted(-reach, -reach, reach, reach);
}

} // namespace

// Not ReaderResult's own operator==, which asserts on linear symbols that
// were read on more than one line.
bool isSameSymbol(const ReaderResult &a, const ReaderResult &b)
{
    return a.format() == b.format() && a.bytes() == b.bytes() && reachOf(a).intersects(reachOf(b));
}

size_t appendNewSymbols(ReaderResults &results, ReaderResults &&found, size_t limit)
{
    const size_t before = results.size();
    for (ReaderResult &result : found) {
        if (results.size() >= limit)
            break;
        const auto same = [&result](const ReaderResult &known) { return isSameSymbol(known, result); };
        if (result.isValid() && std::none_of(results.cbegin(), results.cend(), same))
            results.push_back(std::move(result));
    }
    return results.size() - before;
}

void paintOver(LuminanceCopy &picture, const ZXing::Position &position)
{
    const QRect symbol = boundsOf(position);
    const int margin = qMax(2, qMax(symbol.width(), symbol.height()) / 16);
    const QRect box = symbol.adjusted(-margin, -margin, margin, margin) & QRect(0, 0, picture.width, picture.height);
    if (box.isEmpty())
        return;
    const uint8_t ground = groundAround(picture, box);
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::fill_n(picture.pixels.begin() + qsizetype(y) * picture.width + box.left(), box.width(), ground);
}

QList<QRect> detailedRegions(const LuminanceCopy &picture, int cellSize)
{
    if (picture.width <= 0 || picture.height <= 0 || cellSize <= 0)
        return {};
    const int columns = (picture.width + cellSize - 1) / cellSize;
    const int rows = (picture.height + cellSize - 1) / cellSize;
    std::vector<bool> unvisited = grown(detailedCells(picture, cellSize, columns, rows), columns, rows);
    const QRect whole(0, 0, picture.width, picture.height);
    QList<QRect> regions;
    for (int start = 0; start < columns * rows; ++start) {
        if (!unvisited[size_t(start)])
            continue;
        // One region: the cells joined to this one, side by side.
        int left = start % columns, right = left, top = start / columns, bottom = top;
        std::queue<int> pending;
        pending.push(start);
        unvisited[size_t(start)] = false;
        while (!pending.empty()) {
            const int cell = pending.front();
            pending.pop();
            const int column = cell % columns;
            const int row = cell / columns;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            const std::array<std::pair<int, int>, 4> neighbours = {
                {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}}};
            for (const auto &[x, y] : neighbours) {
                const int neighbour = y * columns + x;
                if (x >= 0 && x < columns && y >= 0 && y < rows && unvisited[size_t(neighbour)]) {
                    unvisited[size_t(neighbour)] = false;
                    pending.push(neighbour);
                }
            }
        }
        regions << (QRect(left * cellSize, top * cellSize, (right - left + 1) * cellSize, (bottom - top + 1) * cellSize)
                    & whole);
    }
    return regions;
}

size_t readRegionsOf(const LuminanceCopy &picture, const ReaderOptions &hints, ReaderResults &results)
{
    const ZXing::BarcodeFormats formats = hints.formats().empty() ? singleSymbolFormats
                                                                  : hints.formats() & singleSymbolFormats;
    if (formats.empty())
        return 0;
    ReaderOptions regionHints = hints;
    regionHints.setFormats(formats);
    const size_t limit = hints.maxNumberOfSymbols();
    const QRect whole(0, 0, picture.width, picture.height);
    size_t appended = 0;
    for (const QRect &region : detailedRegions(picture, regionCellSize)) {
        if (region == whole || results.size() >= limit)
            continue;
        ReaderResults found = readBarcodesWithinBudget(
            picture.view().cropped(region.left(), region.top(), region.width(), region.height()), regionHints);
        for (ReaderResult &result : found)
            result.setPosition(translated(result.position(), region.left(), region.top()));
        appended += appendNewSymbols(results, std::move(found), limit);
    }
    return appended;
}

void readUntilNothingNew(LuminanceCopy &picture, const ReaderOptions &hints, ReaderResults &results,
                         bool readAsItIs)
{
    const size_t limit = hints.maxNumberOfSymbols();
    size_t painted = 0;
    while (results.size() < limit) {
        if (painted < results.size())
            readAsItIs = false;
        for (; painted < results.size(); ++painted)
            paintOver(picture, results[painted].position());
        if (!readAsItIs) {
            readAsItIs = true;
            if (appendNewSymbols(results, readBarcodesWithinBudget(picture.view(), hints), limit) > 0)
                continue;
        }
        if (readRegionsOf(picture, hints, results) == 0)
            return;
    }
}

} // namespace Zebrant
