// ImageScanner::scan against a direct ZXing::ReadBarcode on the same pixels.
// Formats the reader takes as they are (RGB32, Grayscale8) are handed over in
// place by both; for a format it does not take (Indexed8) the direct read
// pays for the same conversion to 8-bit grayscale that the scanner makes.
// Every picture of the scan/ cases holds a code, so the scanner's second
// chances, which only run when nothing was found, are not part of the time.
// The effort/ cases scan a grayscale picture with a code and one without,
// plainly and thoroughly, against one direct read of the same picture. The
// secondchance/ cases read the picture without a code with each second chance
// alone: what a thorough scan pays for each when it finds nothing.

#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>

#include "still/readstrategies.h"
#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QSysInfo>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <random>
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

// A desk seen by a camera, without a code: a shaded ground, sheets of paper
// with lines of text, and sensor noise.
QImage pictureWithoutCode(QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    QPainter painter(&canvas);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, QColor(150, 140, 128));
    shade.setColorAt(1, QColor(90, 84, 80));
    painter.fillRect(canvas.rect(), shade);
    std::mt19937 random(7);
    for (int sheet = 0; sheet < 3; ++sheet) {
        const QRect paper(int(random() % unsigned(size.width() * 2 / 3)), int(random() % unsigned(size.height() / 2)),
                          size.width() / 4, size.height() / 3);
        painter.fillRect(paper, QColor(230, 228, 220));
        QFont font = painter.font();
        font.setPixelSize(qMax(8, size.height() / 48));
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 48));
        for (int line = 0; line < 8; ++line)
            painter.drawText(paper.adjusted(8, 8 + line * font.pixelSize() * 3 / 2, -8, 0), Qt::AlignLeft,
                             QStringLiteral("Order 4711: twelve boxes, shelf %1").arg(line));
    }
    painter.end();
    QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    std::normal_distribution<double> noise(0, 4);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar(qBound(0, int(row[x] + noise(random)), 255));
    }
    return grey;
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

struct EffortCase
{
    const char *name;
    QSize size;
    bool withCode;
};

const EffortCase effortCases[] = {
    {"640x480/code", QSize(640, 480), true},
    {"640x480/nocode", QSize(640, 480), false},
    {"1280x720/code", QSize(1280, 720), true},
    {"1280x720/nocode", QSize(1280, 720), false},
};

QImage effortPicture(const EffortCase &c)
{
    return c.withCode ? picture({c.name, c.size, QImage::Format_Grayscale8, true}) : pictureWithoutCode(c.size);
}

void zebrantScanWithEffort(benchmark::State &state, EffortCase c, Zebrant::ImageScanner::ScanEffort effort)
{
    const QImage image = effortPicture(c);
    if (Zebrant::ImageScanner::scan(image, {}, effort).hasContent() != c.withCode) {
        state.SkipWithError(c.withCode ? "the scanner finds no code in the picture"
                                       : "the scanner finds a code in a picture without one");
        return;
    }
    for (auto _ : state) {
        Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image, {}, effort);
        benchmark::DoNotOptimize(result);
    }
}

void directReadWithEffort(benchmark::State &state, EffortCase c)
{
    const QImage image = effortPicture(c);
    const Zebrant::ReaderOptions hints;
    for (auto _ : state) {
        Zebrant::ReaderResult result = ZXing::ReadBarcode(viewOf(image), hints);
        benchmark::DoNotOptimize(result);
    }
}

void secondChanceOnPictureWithoutCode(benchmark::State &state, EffortCase c, const Zebrant::ReadStrategy *strategy)
{
    const QImage image = effortPicture(c);
    Zebrant::ReaderOptions hints;
    hints.setMaxNumberOfSymbols(1);
    for (auto _ : state) {
        Zebrant::ReaderResults found = Zebrant::readWithStrategy(*strategy, viewOf(image), hints);
        benchmark::DoNotOptimize(found);
    }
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
    for (const EffortCase &c : effortCases) {
        for (const auto &[effortName, effort] :
             {std::pair{"plain", Zebrant::ImageScanner::ScanEffort::Plain},
              std::pair{"thorough", Zebrant::ImageScanner::ScanEffort::Thorough}}) {
            const std::string prefix = std::string("effort/") + c.name + "-" + effortName + "/";
            benchmark::RegisterBenchmark((prefix + "zebrant").c_str(), zebrantScanWithEffort, c, effort)
                ->Repetitions(repetitions)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((prefix + "zxing").c_str(), directReadWithEffort, c)
                ->Repetitions(repetitions)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const EffortCase &c : effortCases) {
        if (c.withCode)
            continue;
        for (const Zebrant::ReadStrategy &strategy : Zebrant::readStrategies()) {
            const std::string name = std::string("secondchance/") + c.name + "/" + strategy.name;
            benchmark::RegisterBenchmark(name.c_str(), secondChanceOnPictureWithoutCode, c, &strategy)
                ->Repetitions(repetitions)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
