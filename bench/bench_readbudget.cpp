// How long ImageScanner::scan and scanAll take on the pictures that cost the
// zxing-cpp 1.4 reader the most: fine stripes and checkerboards, tall, wide
// and large, beside an ordinary photo. Nothing is found in the patterns, so
// scan tries every second chance as well; the time is that of a whole call.
// There is no reference: the direct reader takes minutes on some of these.

#include <Zebrant/imagescanner.h>

#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <cstring>
#include <functional>
#include <string>

namespace {

enum class Pattern { Rows, Columns, Chequered };

QImage patterned(int width, int height, Pattern pattern)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int phase = pattern == Pattern::Rows ? y : pattern == Pattern::Columns ? x : x + y;
            row[x] = phase % 2 ? 0 : 255;
        }
    }
    return picture;
}

// A 4000 × 3000 photo-sized ground with a Data Matrix of 3-pixel modules in
// its middle: the largest picture read whole.
QImage photo()
{
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::DataMatrix)
                                         .setMargin(0)
                                         .encode(L"ZEBRANT PHOTO 0042", 0, 0);
    QImage picture(4000, 3000, QImage::Format_Grayscale8);
    picture.fill(235);
    constexpr int module = 3;
    const int left = 2000 - modules.width() * module / 2;
    const int top = 1500 - modules.height() * module / 2;
    for (int y = 0; y < modules.height() * module; ++y) {
        uchar *row = picture.scanLine(top + y);
        for (int x = 0; x < modules.width() * module; ++x)
            row[left + x] = modules.get(x / module, y / module) ? 20 : 255;
    }
    return picture;
}

struct BudgetCase
{
    const char *name;
    std::function<QImage()> make;
};

const BudgetCase cases[] = {
    {"rows-65535x512", [] { return patterned(65535, 512, Pattern::Rows); }},
    {"columns-512x65535", [] { return patterned(512, 65535, Pattern::Columns); }},
    {"rows-16384x2048", [] { return patterned(16384, 2048, Pattern::Rows); }},
    {"rows-100000x640", [] { return patterned(100000, 640, Pattern::Rows); }},
    {"chequered-4000x3000", [] { return patterned(4000, 3000, Pattern::Chequered); }},
    {"chequered-8192x8192", [] { return patterned(8192, 8192, Pattern::Chequered); }},
    {"chequered-16384x16384", [] { return patterned(16384, 16384, Pattern::Chequered); }},
    {"photo-4000x3000-datamatrix", photo},
};

void scanOnce(benchmark::State &state, const BudgetCase *c)
{
    const QImage image = c->make();
    for (auto _ : state) {
        Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image);
        benchmark::DoNotOptimize(result);
    }
}

void scanAllOnce(benchmark::State &state, const BudgetCase *c)
{
    const QImage image = c->make();
    for (auto _ : state) {
        QList<Zebrant::ScanResult> results = Zebrant::ImageScanner::scanAll(image);
        benchmark::DoNotOptimize(results);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // A call takes seconds: one iteration a repetition is enough to see it.
    for (const BudgetCase &c : cases) {
        const std::string prefix = std::string("readbudget/") + c.name;
        benchmark::RegisterBenchmark((prefix + "/scan/zebrant").c_str(), scanOnce, &c)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "/scanAll/zebrant").c_str(), scanAllOnce, &c)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
