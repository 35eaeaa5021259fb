// How long ImageScanner::scan and scanAll take on the pictures that cost the
// zxing-cpp 1.4 reader the most: fine stripes and checkerboards, tall, wide
// and large, beside an ordinary photo. Nothing is found in the patterns, so
// scan tries every second chance as well; the time is that of a whole call.
// There is no reference: the direct reader takes minutes on some of these.
// Beside them: how soon a scan with a deadline returns after it, and what
// reading a 48-megapixel phone photo within the default budget costs.

#include <Zebrant/imagescanner.h>

#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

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

// A scan of a picture without a code, stopped by a deadline: the time past
// the deadline is how soon a stopped scan returns.
void scanUntilDeadline(benchmark::State &state, const BudgetCase *c)
{
    const QImage image = c->make();
    const int deadlineMs = int(state.range(0));
    for (auto _ : state) {
        const Zebrant::ScanCancellation stop{QDeadlineTimer(deadlineMs)};
        Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image, {}, Zebrant::ImageScanner::Thorough, stop);
        benchmark::DoNotOptimize(result);
    }
}

// 8000 x 6000, a phone's 48 megapixels, in colour with a QR Code.
QString phonePhoto(const QTemporaryDir &dir)
{
    QImage photo(8000, 6000, QImage::Format_Indexed8);
    photo.setColorTable({qRgb(255, 255, 255), qRgb(20, 20, 60), qRgb(200, 230, 255)});
    photo.fill(2);
    const ZXing::BitMatrix modules =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(L"48 MEGAPIXELS", 0, 0);
    constexpr int module = 30;
    for (int y = 0; y < modules.height() * module; ++y) {
        for (int x = 0; x < modules.width() * module; ++x)
            photo.setPixel(3000 + x, 2000 + y, modules.get(x / module, y / module) ? 1 : 0);
    }
    const QString path = dir.filePath(QStringLiteral("photo48.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(photo) ? path : QString();
}

void readPhoto(benchmark::State &state, const QString *path)
{
    for (auto _ : state) {
        QImage image = Zebrant::ImageScanner::readImageFile(*path);
        benchmark::DoNotOptimize(image);
    }
}

void scanPhotoFile(benchmark::State &state, const QString *path)
{
    for (auto _ : state) {
        QList<Zebrant::ScanResult> results = Zebrant::ImageScanner::scanFile(*path);
        if (results.isEmpty())
            state.SkipWithError("the photo's code was not found");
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
    // Chequered 4000 x 3000 takes 8 s without a deadline.
    benchmark::RegisterBenchmark("readbudget/chequered-4000x3000/scan-deadline/zebrant", scanUntilDeadline,
                                 &cases[4])
            ->Arg(1)
            ->Arg(500)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    const QTemporaryDir dir;
    const QString photo = phonePhoto(dir);
    benchmark::RegisterBenchmark("readbudget/photo-8000x6000-jpeg/readImageFile/zebrant", readPhoto, &photo)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readbudget/photo-8000x6000-jpeg/scanFile/zebrant", scanPhotoFile, &photo)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
