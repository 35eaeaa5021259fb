// VideoScanner throughput: NV12 frames pushed into a QVideoSink at 60 frames
// a second for a few seconds. Frames scanned per second are counted from the
// results (every pushed frame shows the code at another place, so every scan
// gives a result unlike the one before); frames dropped while a scan runs are
// the rest. The reference is the raw reader on the luminance plane of the
// same frames, as fast as it can go but never faster than the frames arrive.

#include <Zebrant/barcode.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/videoscanner.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int framesPerSecond = 60;
constexpr int pushedFrames = 3 * framesPerSecond;
// Distinct frames, cycled: more than any run of frames one scan can drop.
constexpr int distinctFrames = 12;

struct VideoCase
{
    const char *name;
    QSize size;
};

const VideoCase cases[] = {
    {"video/nv12-1280x720", QSize(1280, 720)},
    {"video/nv12-1920x1080", QSize(1920, 1080)},
};

QImage luminance(QSize size, int index)
{
    QImage canvas(size, QImage::Format_Grayscale8);
    canvas.fill(200);
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::QRCode);
    barcode->setForegroundColor(Qt::black);
    barcode->setData(QStringLiteral("https://zebrant.example/item/0042-LABEL"));
    const int side = size.height() / 3;
    const QImage symbol = barcode->toImage(QSizeF(side, side));
    const int travel = size.width() - symbol.width() - 64;
    const QPoint corner(32 + travel * index / distinctFrames, size.height() / 2 - symbol.height() / 2);
    QPainter painter(&canvas);
    painter.fillRect(QRect(corner - QPoint(16, 16), symbol.size() + QSize(32, 32)), Qt::white);
    painter.drawImage(corner, symbol);
    painter.end();
    return canvas;
}

// Luminance plane from the picture, chroma planes neutral.
QVideoFrame nv12Frame(const QImage &luma)
{
    QVideoFrame frame(QVideoFrameFormat(luma.size(), QVideoFrameFormat::Format_NV12));
    if (!frame.map(QVideoFrame::WriteOnly))
        return QVideoFrame();
    for (int y = 0; y < luma.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), luma.constScanLine(y), size_t(luma.width()));
    for (int y = 0; y < luma.height() / 2; ++y)
        std::memset(frame.bits(1) + qsizetype(y) * frame.bytesPerLine(1), 128, size_t(luma.width()));
    frame.unmap();
    return frame;
}

void zebrantVideo(benchmark::State &state, VideoCase c)
{
    std::vector<QVideoFrame> frames;
    for (int i = 0; i < distinctFrames; ++i)
        frames.push_back(nv12Frame(luminance(c.size, i)));
    if (!frames.front().isValid()) {
        state.SkipWithError("no NV12 frame");
        return;
    }

    double scannedTotal = 0;
    double droppedTotal = 0;
    double lateTotal = 0;
    double seconds = 0;
    for (auto _ : state) {
        QVideoSink sink;
        Zebrant::VideoScanner scanner;
        scanner.setVideoSink(&sink);
        int results = 0;
        int late = 0;
        bool pushing = true;
        QObject::connect(&scanner, &Zebrant::VideoScanner::resultChanged, &scanner,
                         [&](const Zebrant::ScanResult &) {
                             ++results;
                             if (!pushing)
                                 ++late;
                         });

        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        int pushed = 0;
        QElapsedTimer clock;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            // Frames are due at fixed times; a late timer pushes what is due.
            const qint64 due = clock.nsecsElapsed() * framesPerSecond / 1000000000 + 1;
            while (pushed < std::min<qint64>(due, pushedFrames)) {
                sink.setVideoFrame(frames[size_t(pushed % distinctFrames)]);
                ++pushed;
            }
            if (pushed == pushedFrames) {
                timer.stop();
                pushing = false;
                // What still arrives after the last frame is the backlog.
                QTimer::singleShot(500, &loop, &QEventLoop::quit);
            }
        });
        clock.start();
        timer.start(1000 / framesPerSecond / 4);
        loop.exec();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9 - 0.5;
        state.SetIterationTime(elapsed);
        scannedTotal += results;
        droppedTotal += pushed - results;
        lateTotal += late;
        seconds += elapsed;
    }
    state.counters["rate"] = scannedTotal / seconds;
    state.counters["dropped"] = droppedTotal / double(state.iterations());
    state.counters["backlog"] = lateTotal / double(state.iterations());
}

void rawReader(benchmark::State &state, VideoCase c)
{
    std::vector<QImage> planes;
    for (int i = 0; i < distinctFrames; ++i)
        planes.push_back(luminance(c.size, i));
    const ZXing::DecodeHints hints;
    int i = 0;
    int found = 0;
    for (auto _ : state) {
        const QImage &plane = planes[size_t(i++ % distinctFrames)];
        ZXing::Result result = ZXing::ReadBarcode(
            ZXing::ImageView(plane.constBits(), plane.width(), plane.height(), ZXing::ImageFormat::Lum,
                             int(plane.bytesPerLine())),
            hints);
        found += result.isValid() ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    if (found == 0)
        state.SkipWithError("the reader finds no code in the frames");
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = framesPerSecond;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    for (const VideoCase &c : cases) {
        const std::string prefix = std::string(c.name) + "/";
        benchmark::RegisterBenchmark((prefix + "zebrant").c_str(), zebrantVideo, c)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "zxing-raw").c_str(), rawReader, c)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
