// ImageScanner::scan against a direct ZXing::ReadBarcode on the same pixels.
// Formats the reader takes as they are (RGB32, Grayscale8) are handed over in
// place by both; for a format it does not take (Indexed8) the direct read
// pays for the same conversion to 8-bit grayscale that the scanner makes.
// Every picture holds a code, so the scanner's retry with inverted
// luminance, which only runs when nothing was found, is not part of the time.

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include "zxingadapter.h"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>

namespace {

struct ScanCase
{
    const char *name;
    QSize size;
    QImage::Format format;
    bool inPlace;
};

const ScanCase cases[] = {
    {"640x480/rgb32", QSize(640, 480), QImage::Format_RGB32, true},
    {"640x480/grayscale8", QSize(640, 480), QImage::Format_Grayscale8, true},
    {"640x480/indexed8-converted", QSize(640, 480), QImage::Format_Indexed8, false},
    {"1920x1080/rgb32", QSize(1920, 1080), QImage::Format_RGB32, true},
    {"1920x1080/grayscale8", QSize(1920, 1080), QImage::Format_Grayscale8, true},
    {"1920x1080/indexed8-converted", QSize(1920, 1080), QImage::Format_Indexed8, false},
};

// A QR Code of a shop label, a third of the picture's height, a little off
// centre on a light grey ground, as a camera would see a label.
QImage picture(const ScanCase &c)
{
    QImage canvas(c.size, QImage::Format_RGB32);
    canvas.fill(QColor(214, 214, 208));
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::QRCode);
    barcode->setData(QStringLiteral("https://zebrant.example/item/0042-LABEL"));
    const int side = c.size.height() / 3;
    const QImage symbol = barcode->toImage(QSizeF(side, side));
    QPainter painter(&canvas);
    const QPoint corner(c.size.width() * 3 / 5 - symbol.width() / 2, c.size.height() / 2 - symbol.height() / 2);
    painter.fillRect(QRect(corner - QPoint(16, 16), symbol.size() + QSize(32, 32)), Qt::white);
    painter.drawImage(corner, symbol);
    painter.end();
    if (c.format == QImage::Format_Indexed8)
        return canvas.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return canvas.convertToFormat(c.format);
}

ZXing::ImageView viewOf(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    // A native-endian 0xffRRGGBB pixel: blue first in memory on little-endian machines.
    const ZXing::ImageFormat layout = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? Zebrant::ReaderLayouts::BGRX
                                                                                    : Zebrant::ReaderLayouts::XRGB;
    return ZXing::ImageView(image.constBits(), image.width(), image.height(), layout, int(image.bytesPerLine()));
}

void zebrantScan(benchmark::State &state, ScanCase c)
{
    const QImage image = picture(c);
    if (!Zebrant::ImageScanner::scan(image).hasContent()) {
        state.SkipWithError("the scanner finds no code in the picture");
        return;
    }
    for (auto _ : state) {
        Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image);
        benchmark::DoNotOptimize(result);
    }
}

void directRead(benchmark::State &state, ScanCase c)
{
    const QImage image = picture(c);
    const Zebrant::ReaderOptions hints;
    for (auto _ : state) {
        if (c.inPlace) {
            Zebrant::ReaderResult result = ZXing::ReadBarcode(viewOf(image), hints);
            benchmark::DoNotOptimize(result);
        } else {
            const QImage grayscale = image.convertToFormat(QImage::Format_Grayscale8);
            Zebrant::ReaderResult result = ZXing::ReadBarcode(viewOf(grayscale), hints);
            benchmark::DoNotOptimize(result);
        }
    }
    if (!ZXing::ReadBarcode(viewOf(image.convertToFormat(QImage::Format_Grayscale8)), hints).isValid())
        state.SkipWithError("the reader finds no code in the picture");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // A read takes milliseconds and the two sides differ by microseconds:
    // more repetitions keep a busy spell of the machine out of the median.
    constexpr int repetitions = 9;
    for (const ScanCase &c : cases) {
        const std::string prefix = std::string("scan/") + c.name + "/";
        benchmark::RegisterBenchmark((prefix + "zebrant").c_str(), zebrantScan, c)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "zxing").c_str(), directRead, c)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
