// toImage of a cached module image against the floor: allocating and filling
// an image of the same size and format.

#include <Zebrant/barcode.h>

#include <benchmark/benchmark.h>

#include <QtGui/QImage>

namespace {

struct RenderCase
{
    const char *name;
    Zebrant::BarcodeType type;
    const char *data;
    QSizeF size;
};

// The 1-D case is a Code 39 row scaled into 2000 × 200; the 2-D case a
// 29 × 29 QR Code (HELLO WORLD 2026 at level Q) into 1000 × 1000, or a Code 39
// row when QR Code is not built.
const RenderCase cases[] = {
    {"render/2d-29x29-to-1000x1000", Zebrant::BarcodeType::QRCode, "HELLO WORLD 2026", QSizeF(1000, 1000)},
    {"render/1d-row-to-2000x200", Zebrant::BarcodeType::Code39, "ZEBRANT-1D-ROW", QSizeF(2000, 200)},
};

void zebrantToImage(benchmark::State &state, RenderCase c)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(c.type);
    if (!barcode) {
        state.SkipWithError("not available");
        return;
    }
    barcode->setData(QString::fromLatin1(c.data));
    barcode->minimumSize(); // fill the cache: only scaling is measured
    for (auto _ : state) {
        QImage image = barcode->toImage(c.size);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width"] = barcode->toImage(c.size).width();
}

void floorFill(benchmark::State &state, RenderCase c)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(c.type);
    if (!barcode) {
        state.SkipWithError("not available");
        return;
    }
    barcode->setData(QString::fromLatin1(c.data));
    const QImage reference = barcode->toImage(c.size);
    for (auto _ : state) {
        QImage image(reference.size(), reference.format());
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const RenderCase &c : cases) {
        benchmark::RegisterBenchmark((std::string(c.name) + "/zebrant").c_str(), zebrantToImage, c);
        benchmark::RegisterBenchmark((std::string(c.name) + "/floor").c_str(), floorFill, c);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
