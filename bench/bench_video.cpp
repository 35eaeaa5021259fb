// VideoScanner throughput: NV12 frames pushed into a QVideoSink as fast as the
// scanner takes them (a frame is offered on every turn of the event loop;
// those offered while a read runs are dropped). Frames read per second are
// counted from the scanner's debug messages, one per frame read, and set
// against the raw reader (ZXing::ReadBarcode on the luminance plane) on the
// same frames: with a QR Code in every frame, and with none. A second set of
// cases counts the frames until a code that only a second chance finds is
// reported: a light QR Code on a dark ground, and a Data Matrix near a corner.

#include <Zebrant/barcode.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/videoscanner.h>

#include "zxingadapter.h"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Distinct frames, cycled: a sink shows a frame once only.
constexpr int distinctFrames = 12;
constexpr qint64 measuredNanoseconds = 3'000'000'000;

const QSize sizes[] = {QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)};

std::atomic<int> framesRead{0};
QtMessageHandler previousHandler = nullptr;

// The scanner says "video frame ... read ..." once for every frame it reads.
void countFramesRead(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "tov.zebrant.scanner") == 0 && message.startsWith(QLatin1String("video frame"))) {
        ++framesRead;
        return;
    }
    previousHandler(type, context, message);
}

QImage symbol(Zebrant::BarcodeType type, const QString &content, int side)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setForegroundColor(Qt::black);
    barcode->setData(content);
    return barcode->toImage(QSizeF(side, side));
}

// A grey ground with lettering, as a camera shows a desk; with a QR Code that
// moves from frame to frame, or without.
QImage picture(QSize size, int index, bool withCode)
{
    QImage canvas(size, QImage::Format_Grayscale8);
    canvas.fill(200);
    QPainter painter(&canvas);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 20);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    for (int line = 0; line < 4; ++line) {
        painter.drawText(QPoint(size.width() / 16 + index * 4, size.height() / 8 + line * size.height() / 5 + 40),
                         QStringLiteral("Lot 0042-%1  shelf B%2").arg(index).arg(line));
    }
    if (withCode) {
        const QImage code = symbol(Zebrant::BarcodeType::QRCode, QStringLiteral("https://zebrant.example/item/0042-LABEL"),
                                   size.height() / 3);
        const int travel = size.width() - code.width() - 64;
        const QPoint corner(32 + travel * index / distinctFrames, size.height() / 2 - code.height() / 2);
        painter.fillRect(QRect(corner - QPoint(16, 16), code.size() + QSize(32, 32)), Qt::white);
        painter.drawImage(corner, code);
    }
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

std::vector<QImage> pictures(QSize size, bool withCode)
{
    std::vector<QImage> planes;
    for (int i = 0; i < distinctFrames; ++i)
        planes.push_back(picture(size, i, withCode));
    return planes;
}

void zebrantVideo(benchmark::State &state, QSize size, bool withCode)
{
    std::vector<QVideoFrame> frames;
    for (const QImage &plane : pictures(size, withCode))
        frames.push_back(nv12Frame(plane));
    if (!frames.front().isValid()) {
        state.SkipWithError("no NV12 frame");
        return;
    }

    double read = 0;
    double found = 0;
    double seconds = 0;
    for (auto _ : state) {
        QVideoSink sink;
        Zebrant::VideoScanner scanner;
        scanner.setVideoSink(&sink);
        int withContent = 0;
        QObject::connect(&scanner, &Zebrant::VideoScanner::resultsChanged, &scanner, [&] {
            if (!scanner.results().isEmpty())
                ++withContent;
        });
        QEventLoop loop;
        QTimer offer;
        int offered = 0;
        QElapsedTimer clock;
        const int readBefore = framesRead;
        QObject::connect(&offer, &QTimer::timeout, &loop, [&] {
            sink.setVideoFrame(frames[size_t(offered++ % distinctFrames)]);
            if (clock.nsecsElapsed() >= measuredNanoseconds)
                loop.quit();
        });
        clock.start();
        offer.start(0);
        loop.exec();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        read += framesRead - readBefore;
        found += withContent;
        seconds += elapsed;
    }
    state.counters["rate"] = read / seconds;
    if (withCode)
        state.counters["found"] = found / read;
}

void rawReader(benchmark::State &state, QSize size, bool withCode)
{
    const std::vector<QImage> planes = pictures(size, withCode);
    const Zebrant::ReaderOptions hints;
    int i = 0;
    int found = 0;
    for (auto _ : state) {
        const QImage &plane = planes[size_t(i++ % distinctFrames)];
        Zebrant::ReaderResult result = ZXing::ReadBarcode(
            ZXing::ImageView(plane.constBits(), plane.width(), plane.height(), ZXing::ImageFormat::Lum,
                             int(plane.bytesPerLine())),
            hints);
        found += result.isValid() ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    if (withCode && found == 0)
        state.SkipWithError("the reader finds no code in the frames");
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Frames shown one at a time, each once its predecessor's answer is in,
// until the scanner reports a code; the count is the frames it took.
void framesUntilFound(benchmark::State &state, QImage scene)
{
    double total = 0;
    for (auto _ : state) {
        QVideoSink sink;
        Zebrant::VideoScanner scanner;
        scanner.setVideoSink(&sink);
        int frames = 0;
        while (!scanner.result().hasContent() && frames < 100) {
            const int readBefore = framesRead;
            sink.setVideoFrame(nv12Frame(scene));
            QElapsedTimer waiting;
            waiting.start();
            while (framesRead == readBefore && waiting.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Dropped: the answer before had not reached the scanner yet.
            if (framesRead == readBefore)
                continue;
            ++frames;
            // The answer reaches the scanner through its event queue.
            waiting.restart();
            while (waiting.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        total += frames;
    }
    state.counters["frames"] = total / double(state.iterations());
}

QImage invertedCodeScene()
{
    QImage scene = picture(QSize(1920, 1080), 5, true);
    scene.invertPixels();
    return scene;
}

QImage cornerDataMatrixScene()
{
    QImage scene = picture(QSize(1920, 1080), 0, false);
    QPainter painter(&scene);
    const QImage code = symbol(Zebrant::BarcodeType::DataMatrix, QStringLiteral("LOT 0042"), 96);
    painter.fillRect(QRect(48, 48, code.width() + 32, code.height() + 32), Qt::white);
    painter.drawImage(64, 64, code);
    painter.end();
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tov.zebrant.scanner.debug=true"));
    previousHandler = qInstallMessageHandler(countFramesRead);
    for (const QSize &size : sizes) {
        for (const bool withCode : {true, false}) {
            const std::string prefix = "video/nv12-" + std::to_string(size.width()) + "x"
                + std::to_string(size.height()) + (withCode ? "-code/" : "-nocode/");
            benchmark::RegisterBenchmark((prefix + "zebrant").c_str(), zebrantVideo, size, withCode)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((prefix + "zxing-raw").c_str(), rawReader, size, withCode)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("video/frames-until-found/inverted-qr-1920x1080/zebrant", framesUntilFound,
                                 invertedCodeScene())
        ->Iterations(3);
    benchmark::RegisterBenchmark("video/frames-until-found/corner-datamatrix-1920x1080/zebrant", framesUntilFound,
                                 cornerDataMatrixScene())
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
