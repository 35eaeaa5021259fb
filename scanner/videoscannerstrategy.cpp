#include "videoscannerstrategy.h"

#include "symbolsearch.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <utility>

namespace Zebrant {

namespace {

// The reader throws only when it cannot allocate or is handed a picture
// beyond its limits: nothing is found then.
ZXing::Results readSafely(const ZXing::ImageView &view, const ZXing::DecodeHints &hints)
{
    if (view.width() <= 0 || view.height() <= 0 || view.format() == ZXing::ImageFormat::None)
        return {};
    try {
        return ZXing::ReadBarcodes(view, hints);
    } catch (...) {
        return {};
    }
}

// Calls take(x, luminance) for every pixel of row y.
template <typename Take>
void forEachLuminance(const ZXing::ImageView &view, int y, Take take)
{
    const ZXing::ImageFormat format = view.format();
    const uint8_t *pixel = view.data(0, y);
    const int step = view.pixStride();
    if (format == ZXing::ImageFormat::Lum) {
        for (int x = 0; x < view.width(); ++x, pixel += step)
            take(x, pixel[0]);
        return;
    }
    const int red = ZXing::RedIndex(format);
    const int green = ZXing::GreenIndex(format);
    const int blue = ZXing::BlueIndex(format);
    for (int x = 0; x < view.width(); ++x, pixel += step)
        take(x, ZXing::RGBToLum(pixel[red], pixel[green], pixel[blue]));
}

void transformPositions(ZXing::Results &results, int scale, int dx, int dy)
{
    for (ZXing::Result &result : results) {
        ZXing::Position position = result.position();
        for (ZXing::PointI &corner : position)
            corner = ZXing::PointI(corner.x * scale + dx, corner.y * scale + dy);
        result.setPosition(position);
    }
}

class PlainStrategy : public VideoScannerStrategy
{
public:
    QByteArray name() const override { return QByteArrayLiteral("plain"); }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        return readSafely(view, hints);
    }
};

class InvertedStrategy : public VideoScannerStrategy
{
public:
    QByteArray name() const override { return QByteArrayLiteral("inverted"); }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        m_pixels.resize(size_t(view.width()) * size_t(view.height()));
        for (int y = 0; y < view.height(); ++y) {
            uint8_t *row = m_pixels.data() + size_t(y) * size_t(view.width());
            forEachLuminance(view, y, [row](int x, uint8_t luminance) { row[x] = uint8_t(255 - luminance); });
        }
        return readSafely(ZXing::ImageView(m_pixels.data(), view.width(), view.height(), ZXing::ImageFormat::Lum),
                          hints);
    }

private:
    std::vector<uint8_t> m_pixels;
};

class DownscaledStrategy : public VideoScannerStrategy
{
public:
    QByteArray name() const override { return QByteArrayLiteral("downscaled"); }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        const int width = view.width() / 2;
        const int height = view.height() / 2;
        if (width <= 0 || height <= 0)
            return {};
        // Each pixel the mean of a square of four; the sums of a row pair
        // gather in sums before they are halved twice.
        m_pixels.resize(size_t(width) * size_t(height));
        m_sums.assign(size_t(width), 0);
        for (int y = 0; y < 2 * height; ++y) {
            forEachLuminance(view, y, [this, width](int x, uint8_t luminance) {
                if (x / 2 < width)
                    m_sums[size_t(x / 2)] += luminance;
            });
            if (y % 2 == 0)
                continue;
            uint8_t *row = m_pixels.data() + size_t(y / 2) * size_t(width);
            for (int x = 0; x < width; ++x)
                row[x] = uint8_t((m_sums[size_t(x)] + 2) / 4);
            std::fill(m_sums.begin(), m_sums.end(), 0);
        }
        ZXing::Results found =
            readSafely(ZXing::ImageView(m_pixels.data(), width, height, ZXing::ImageFormat::Lum), hints);
        transformPositions(found, 2, 0, 0);
        return found;
    }

private:
    std::vector<uint8_t> m_pixels;
    std::vector<unsigned> m_sums;
};

class RegionStrategy : public VideoScannerStrategy
{
public:
    explicit RegionStrategy(const QRectF &region)
        : m_region(region)
    {
    }
    QByteArray name() const override
    {
        return QByteArrayLiteral("region ") + QByteArray::number(m_region.x()) + ','
            + QByteArray::number(m_region.y()) + ' ' + QByteArray::number(m_region.width()) + 'x'
            + QByteArray::number(m_region.height());
    }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        const int left = int(m_region.left() * view.width());
        const int top = int(m_region.top() * view.height());
        const int width = qMin(int(m_region.width() * view.width()), view.width() - left);
        const int height = qMin(int(m_region.height() * view.height()), view.height() - top);
        if (left < 0 || top < 0 || width <= 0 || height <= 0)
            return {};
        ZXing::Results found = readSafely(view.cropped(left, top, width, height), hints);
        transformPositions(found, 1, left, top);
        return found;
    }

private:
    QRectF m_region;
};

class DetailedRegionsStrategy : public VideoScannerStrategy
{
public:
    QByteArray name() const override { return QByteArrayLiteral("detailed regions"); }
    ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) override
    {
        constexpr ZXing::BarcodeFormats centredFormats =
            ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::MaxiCode;
        const ZXing::BarcodeFormats formats =
            hints.formats().empty() ? centredFormats : hints.formats() & centredFormats;
        if (formats.empty() || view.width() <= 0 || view.height() <= 0)
            return {};
        m_picture.width = view.width();
        m_picture.height = view.height();
        m_picture.pixels.resize(size_t(view.width()) * size_t(view.height()));
        for (int y = 0; y < view.height(); ++y) {
            uint8_t *row = m_picture.pixels.data() + size_t(y) * size_t(view.width());
            forEachLuminance(view, y, [row](int x, uint8_t luminance) { row[x] = luminance; });
        }
        ZXing::DecodeHints regionHints = hints;
        regionHints.setFormats(formats);
        const QRect whole(0, 0, view.width(), view.height());
        ZXing::Results results;
        for (const QRect &region : detailedRegions(m_picture, regionCellSize)) {
            if (region == whole)
                continue;
            ZXing::Results found = readSafely(
                m_picture.view().cropped(region.left(), region.top(), region.width(), region.height()), regionHints);
            transformPositions(found, 1, region.left(), region.top());
            appendNewSymbols(results, std::move(found), hints.maxNumberOfSymbols());
        }
        return results;
    }

private:
    // Small enough that a Data Matrix of 10 × 10 modules at two pixels per
    // module spans more than one cell.
    static constexpr int regionCellSize = 8;
    LuminanceCopy m_picture;
};

} // namespace

VideoScannerStrategy::~VideoScannerStrategy() = default;

std::unique_ptr<VideoScannerStrategy> plainStrategy()
{
    return std::make_unique<PlainStrategy>();
}

std::unique_ptr<VideoScannerStrategy> invertedStrategy()
{
    return std::make_unique<InvertedStrategy>();
}

std::unique_ptr<VideoScannerStrategy> downscaledStrategy()
{
    return std::make_unique<DownscaledStrategy>();
}

std::unique_ptr<VideoScannerStrategy> regionStrategy(const QRectF &region)
{
    return std::make_unique<RegionStrategy>(region);
}

std::unique_ptr<VideoScannerStrategy> detailedRegionsStrategy()
{
    return std::make_unique<DetailedRegionsStrategy>();
}

// Every other frame is read plain, so that an ordinary code is found within
// two frames; the second chances take the frames between. The regions overlap
// by a fifth of the frame, so that a symbol on the line between two lies
// whole in one of them.
VideoScannerStrategies defaultVideoScannerStrategies()
{
    constexpr qreal side = 0.6;
    constexpr qreal far = 1.0 - side;
    VideoScannerStrategies secondChances;
    secondChances.push_back(invertedStrategy());
    secondChances.push_back(detailedRegionsStrategy());
    secondChances.push_back(downscaledStrategy());
    secondChances.push_back(regionStrategy(QRectF(0, 0, side, side)));
    secondChances.push_back(regionStrategy(QRectF(far, 0, side, side)));
    secondChances.push_back(regionStrategy(QRectF(0, far, side, side)));
    secondChances.push_back(regionStrategy(QRectF(far, far, side, side)));
    VideoScannerStrategies strategies;
    for (std::unique_ptr<VideoScannerStrategy> &secondChance : secondChances) {
        strategies.push_back(plainStrategy());
        strategies.push_back(std::move(secondChance));
    }
    return strategies;
}

} // namespace Zebrant
