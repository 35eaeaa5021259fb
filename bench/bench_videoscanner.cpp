// VideoScanner throughput and latency, each beside the raw reader
// (ZXing::ReadBarcode with its default hints on the luminance plane) on the
// same frames, in one run. Scanner and raw reader take turns in short rounds,
// so that a busy spell of the machine falls on both alike, and read on the
// same core (ReadingCore).
//
// - rate: NV12 frames pushed into a QVideoSink as fast as the scanner takes
//   them (one offered every millisecond, so that one always waits), with a
//   QR Code in every frame and with none, one scanner for all rounds; the
//   ratio of all frames read and the median of the rounds' ratios. At
//   1280x720 also while the application keeps Qt's global thread pool busy:
//   with long tasks, with tasks that resubmit themselves, and with
//   QtConcurrent::map.
// - paced: frames offered at a camera's 30 frames a second; the raw reader
//   reads the newest frame whenever it is free.
// - latency: one frame at a time, from its arrival in the sink to the
//   scanner's answer.
// - frames until found: frames shown one at a time until the scanner reports
//   a code that only a second chance finds (a light QR Code on a dark ground,
//   a Data Matrix near a corner, a Code 128 held at 30 degrees), by a fresh
//   scanner and after 120 frames without a code.
// - tilted cost: the second chance for bars at a slant against the default
//   read of the same frame, with no code and with a slanted Code 128; the
//   share of the frames' reading time it takes follows from the budget's 4 %,
//   the quarter of it it has to itself and its every other turn.
// Frames read are counted from the scanner's debug messages, one per frame.

#include <Zebrant/barcode.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/videoscanner.h>

#include "still/readstrategies.h"
#include "video/videoscannerframe.h"
#include "video/videoscannerstrategy.h"
#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

// Distinct frames, cycled: a sink shows a frame once only.
constexpr int distinctFrames = 12;
constexpr int rounds = 8;
constexpr qint64 roundNanoseconds = 1'000'000'000;
constexpr int cameraFramesPerSecond = 30;
constexpr qint64 pacedNanoseconds = 3'000'000'000;
constexpr int latencyFrames = 120;

std::atomic<int> framesRead{0};
QtMessageHandler previousHandler = nullptr;

// The scanner says "video frame ... read ..." once for every frame it reads.
void countFramesRead(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "tov.zebrant.scanner") == 0) {
        if (message.startsWith(QLatin1String("video frame")))
            ++framesRead;
        return;
    }
    previousHandler(type, context, message);
}

QImage symbol(const QString &content, int side, Zebrant::BarcodeType type = Zebrant::BarcodeType::QRCode)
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
        const QImage code = symbol(QStringLiteral("https://zebrant.example/item/0042-LABEL"), size.height() / 3);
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

struct Scene
{
    std::vector<QImage> planes;
    std::vector<QVideoFrame> frames;
};

Scene scene(QSize size, bool withCode)
{
    Scene made;
    for (int i = 0; i < distinctFrames; ++i) {
        made.planes.push_back(picture(size, i, withCode));
        made.frames.push_back(nv12Frame(made.planes.back()));
    }
    return made;
}

// Both readers run on one core, the scanner's worker and the thread that
// runs the raw reader, and nothing else of the benchmark does: the cores of a
// shared machine differ in speed by a quarter and more from one minute to the
// next, which would otherwise fall on one side of a comparison.
class ReadingCore
{
public:
    // The last core the process may use; the main thread keeps to the others.
    static void reserve()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
            return;
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                core() = cpu;
                break;
            }
        }
        CPU_CLR(core(), &allowed);
        sched_setaffinity(0, sizeof allowed, &allowed);
    }

    // The scanner's worker threads, found by name.
    static void pinScannerThreads()
    {
        if (core() < 0)
            return;
        DIR *tasks = opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent *task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            char name[32] = {};
            const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
            if (FILE *comm = std::fopen(path.c_str(), "r")) {
                if (!std::fgets(name, sizeof name, comm))
                    name[0] = 0;
                std::fclose(comm);
            }
            if (std::strncmp(name, "Zebrant Barcode", 15) == 0) {
                const cpu_set_t one = only();
                sched_setaffinity(pid_t(std::atoi(task->d_name)), sizeof one, &one);
            }
        }
        closedir(tasks);
    }

    // Runs work in a thread of its own on the reading core and returns what it returns.
    template <typename Work>
    static auto run(Work work)
    {
        decltype(work()) value{};
        std::thread reader([&] {
            if (core() >= 0) {
                const cpu_set_t one = only();
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            }
            value = work();
        });
        reader.join();
        return value;
    }

private:
    static int &core()
    {
        static int reserved = -1;
        return reserved;
    }
    static cpu_set_t only()
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core(), &one);
        return one;
    }
};

bool readRaw(const QImage &plane)
{
    const Zebrant::ReaderResult result = ZXing::ReadBarcode(ZXing::ImageView(plane.constBits(), plane.width(), plane.height(),
                                                                     ZXing::ImageFormat::Lum,
                                                                     int(plane.bytesPerLine())));
    return result.isValid();
}

// A scanner and the sink it reads, kept for all rounds of a case: a new
// scanner would look for every symbol once the code first comes into view,
// a cost of the first few frames only.
struct ScannerUnderTest
{
    QVideoSink sink;
    Zebrant::VideoScanner scanner;
    ScannerUnderTest() { scanner.setVideoSink(&sink); }
};

// Frames the scanner reads in the time given, offered every interval
// milliseconds. Like the raw reader's count, it holds every read that started
// in that time: those that ended in it and the one running at its end, if
// any. Then the scanner is left to read the frame still waiting, outside the
// round.
int scannerReads(ScannerUnderTest &tested, const Scene &scene, qint64 nanoseconds, int interval)
{
    QEventLoop loop;
    QTimer offer;
    offer.setTimerType(Qt::PreciseTimer);
    int offered = 0;
    QElapsedTimer clock;
    const int before = framesRead;
    bool pinned = false;
    QObject::connect(&offer, &QTimer::timeout, &loop, [&] {
        if (clock.nsecsElapsed() >= nanoseconds) {
            loop.quit();
            return;
        }
        tested.sink.setVideoFrame(scene.frames[size_t(offered++ % distinctFrames)]);
        // A worker thread started by the scanner's first frame.
        if (!pinned && framesRead > before) {
            ReadingCore::pinScannerThreads();
            pinned = true;
        }
    });
    ReadingCore::pinScannerThreads();
    clock.start();
    offer.start(interval);
    loop.exec();
    offer.stop();
    const int ended = framesRead - before;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ended + (framesRead - before > ended ? 1 : 0);
}

// Frames the raw reader reads in the time given, back to back.
int rawReads(const Scene &scene, qint64 nanoseconds)
{
    QElapsedTimer clock;
    clock.start();
    int read = 0;
    while (clock.nsecsElapsed() < nanoseconds)
        benchmark::DoNotOptimize(readRaw(scene.planes[size_t(read++ % distinctFrames)]));
    return read;
}

// The raw reader on a camera's frames: whenever it is free it reads the
// newest frame it has not read, or waits for the next.
int pacedRawReads(const Scene &scene, qint64 nanoseconds)
{
    const qint64 frameNanoseconds = 1'000'000'000 / cameraFramesPerSecond;
    QElapsedTimer clock;
    clock.start();
    int read = 0;
    qint64 lastRead = -1;
    for (qint64 now = clock.nsecsElapsed(); now < nanoseconds; now = clock.nsecsElapsed()) {
        const qint64 newest = now / frameNanoseconds;
        if (newest == lastRead) {
            QThread::usleep(ulong((frameNanoseconds - now % frameNanoseconds) / 1000));
            continue;
        }
        lastRead = newest;
        benchmark::DoNotOptimize(readRaw(scene.planes[size_t(newest % distinctFrames)]));
        ++read;
    }
    return read;
}

// Work an application keeps Qt's global thread pool busy with while the
// scanner runs; it ends when the returned function is called.
using Load = std::function<std::function<void()>()>;

std::function<void()> noLoad()
{
    return [] {};
}

// Tasks that block for half a second each, more than the pool has threads.
std::function<void()> longTasks()
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QThreadPool *pool = QThreadPool::globalInstance();
    std::function<void()> task;
    for (int i = 0; i < 2 * pool->maxThreadCount(); ++i) {
        pool->start([stop] {
            for (int slept = 0; slept < 500 && !*stop; slept += 10)
                QThread::msleep(10);
        });
    }
    return [stop, pool] {
        *stop = true;
        pool->waitForDone();
    };
}

// Tasks that wait a little and put themselves back into the pool, for ever.
struct Resubmitting
{
    std::shared_ptr<std::atomic<bool>> stop;
    void operator()() const
    {
        QThread::msleep(20);
        if (!*stop)
            QThreadPool::globalInstance()->start(Resubmitting{stop});
    }
};

std::function<void()> resubmittingTasks()
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start(Resubmitting{stop});
    return [stop, pool] {
        *stop = true;
        pool->waitForDone();
    };
}

// QtConcurrent::map over a long list whose items each take a while.
std::function<void()> concurrentMap()
{
    auto items = std::make_shared<std::vector<int>>(100000, 0);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto future = std::make_shared<QFuture<void>>(QtConcurrent::map(*items, [stop](int &item) {
        if (!*stop)
            QThread::msleep(5);
        ++item;
    }));
    return [items, stop, future] {
        *stop = true;
        future->waitForFinished();
    };
}

void throughput(benchmark::State &state, QSize size, bool withCode, Load load)
{
    const Scene frames = scene(size, withCode);
    if (!frames.frames.front().isValid()) {
        state.SkipWithError("no NV12 frame");
        return;
    }
    double scanner = 0;
    double raw = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const std::function<void()> endLoad = load();
        ScannerUnderTest tested;
        for (int round = 0; round < rounds; ++round) {
            const int scannerRound = scannerReads(tested, frames, roundNanoseconds, 1);
            const int rawRound = ReadingCore::run([&frames] { return rawReads(frames, roundNanoseconds); });
            scanner += scannerRound;
            raw += rawRound;
            if (rawRound > 0)
                ratios.push_back(double(scannerRound) / rawRound);
        }
        endLoad();
        state.SetIterationTime(2.0 * rounds * double(roundNanoseconds) / 1e9);
    }
    const double seconds = double(state.iterations()) * rounds * double(roundNanoseconds) / 1e9;
    state.counters["rate"] = scanner / seconds;
    state.counters["raw_rate"] = raw / seconds;
    state.counters["ratio"] = raw > 0 ? scanner / raw : 0;
    // A round whose pair fell on a busy spell of the machine moves the
    // median less than the total.
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty()) {
        state.counters["round_median"] = ratios[ratios.size() / 2];
        state.counters["round_min"] = ratios.front();
        state.counters["round_max"] = ratios.back();
    }
}

void paced(benchmark::State &state, QSize size)
{
    const Scene frames = scene(size, true);
    double scanner = 0;
    double raw = 0;
    for (auto _ : state) {
        ScannerUnderTest tested;
        scanner += scannerReads(tested, frames, pacedNanoseconds, 1000 / cameraFramesPerSecond);
        raw += ReadingCore::run([&frames] { return pacedRawReads(frames, pacedNanoseconds); });
        state.SetIterationTime(2.0 * double(pacedNanoseconds) / 1e9);
    }
    const double seconds = double(state.iterations()) * double(pacedNanoseconds) / 1e9;
    state.counters["rate"] = scanner / seconds;
    state.counters["raw_rate"] = raw / seconds;
    state.counters["ratio"] = raw > 0 ? scanner / raw : 0;
}

// Milliseconds from a frame's arrival to the scanner's answer, one frame at
// a time; the raw reader's time for the same frames beside it.
void latency(benchmark::State &state, QSize size)
{
    const Scene frames = scene(size, true);
    std::vector<double> answers;
    std::vector<double> reads;
    for (auto _ : state) {
        QVideoSink sink;
        Zebrant::VideoScanner scanner;
        scanner.setVideoSink(&sink);
        QElapsedTimer clock;
        bool answered = false;
        QObject::connect(&scanner, &Zebrant::VideoScanner::resultsChanged, &scanner, [&] { answered = true; });
        for (int i = 0; i < latencyFrames; ++i) {
            // Every other frame is blank, so that each answer changes the list.
            const int before = framesRead;
            answered = false;
            clock.start();
            sink.setVideoFrame(i % 2 == 0 ? frames.frames[size_t(i / 2 % distinctFrames)]
                                          : nv12Frame(QImage(size, QImage::Format_Grayscale8)));
            while (!answered && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (i % 2 == 0 && answered && framesRead > before)
                answers.push_back(double(clock.nsecsElapsed()) / 1e6);
            reads.push_back(ReadingCore::run([&frames, i] {
                QElapsedTimer reading;
                reading.start();
                benchmark::DoNotOptimize(readRaw(frames.planes[size_t(i / 2 % distinctFrames)]));
                return double(reading.nsecsElapsed()) / 1e6;
            }));
        }
        state.SetIterationTime(1.0);
    }
    const auto percentile = [](std::vector<double> values, double share) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
    };
    state.counters["median_ms"] = percentile(answers, 0.5);
    state.counters["p99_ms"] = percentile(answers, 0.99);
    state.counters["raw_median_ms"] = percentile(reads, 0.5);
}

// Frames shown one at a time, each once its predecessor's answer is in,
// until the scanner reports a code; the count is the frames it took.
// With framesBefore, that many frames without a code come first, read one at
// a time too, as when a camera looks about before the code comes into view.
void framesUntilFound(benchmark::State &state, QImage scene, int framesBefore)
{
    double total = 0;
    const QImage empty = picture(scene.size(), 0, false);
    for (auto _ : state) {
        QVideoSink sink;
        Zebrant::VideoScanner scanner;
        scanner.setVideoSink(&sink);
        for (int i = 0; i < framesBefore; ++i) {
            const int readBefore = framesRead;
            sink.setVideoFrame(nv12Frame(empty));
            QElapsedTimer waiting;
            waiting.start();
            while (framesRead == readBefore && waiting.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        int frames = 0;
        while (!scanner.result().hasContent() && frames < 100) {
            const int readBefore = framesRead;
            sink.setVideoFrame(nv12Frame(scene));
            QElapsedTimer waiting;
            waiting.start();
            while (framesRead == readBefore && waiting.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    const QImage code = symbol(QStringLiteral("LOT 0042"), 96, Zebrant::BarcodeType::DataMatrix);
    painter.fillRect(QRect(48, 48, code.width() + 32, code.height() + 32), Qt::white);
    painter.drawImage(64, 64, code);
    painter.end();
    return scene;
}

// The scene with a Code 128 turned by 30 degrees in the middle of it.
QImage tiltedCodeScene(QSize size)
{
    QImage scene = picture(size, 0, false);
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::Code128);
    barcode->setData(QStringLiteral("LOT 0042-TILTED"));
    // Modules of three pixels at 1280 x 720.
    const QImage code = barcode->toImage(QSizeF(size.width() / 2, size.height() / 5));
    QImage card(code.size() + QSize(64, 64), QImage::Format_Grayscale8);
    card.fill(Qt::white);
    QPainter(&card).drawImage(32, 32, code);
    const QImage turned = card.transformed(QTransform().rotate(30), Qt::SmoothTransformation);
    QPainter painter(&scene);
    painter.setCompositionMode(QPainter::CompositionMode_Darken);
    painter.drawImage((size.width() - turned.width()) / 2, (size.height() - turned.height()) / 2, turned);
    painter.end();
    return scene;
}

QImage tiltedCodeScene1080()
{
    return tiltedCodeScene(QSize(1920, 1080));
}

// Median nanoseconds of reads of the frame.
template <typename Read>
double medianReadTime(Read read)
{
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer clock;
        clock.start();
        read();
        times.push_back(double(clock.nsecsElapsed()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void tiltedCost(benchmark::State &state, QSize size, bool withCode)
{
    const QImage frame = withCode ? tiltedCodeScene(size) : picture(size, 0, false);
    const ZXing::ImageView view = Zebrant::makeImageView(frame.constBits(), frame.width(), frame.height(),
                                                         ZXing::ImageFormat::Lum, int(frame.bytesPerLine()));
    const std::unique_ptr<Zebrant::VideoScannerStrategy> tilted =
        Zebrant::videoStrategy(*Zebrant::findReadStrategy("tilted"));
    const std::unique_ptr<Zebrant::VideoScannerStrategy> first = Zebrant::defaultReadStrategy();
    Zebrant::ReaderOptions hints = Zebrant::makeReaderOptions({});
    hints.setMaxNumberOfSymbols(1);
    size_t found = 0;
    double tiltedTime = 0, firstTime = 0;
    for (auto _ : state) {
        tiltedTime = medianReadTime([&] { found = tilted->read(view, hints).size(); });
        firstTime = medianReadTime([&] { first->read(view, hints); });
        state.SetIterationTime(tiltedTime / 1e9);
    }
    if (withCode && found == 0)
        state.SkipWithError("the slanted read finds no code");
    state.counters["first_reads"] = tiltedTime / firstTime;
    // At most 4 % of the frames' reading time goes to second chances. This
    // one has a quarter of it to itself between the rotation's turns (at most
    // every other frame) and takes every other turn of the rest: its part of
    // it, as a share of the reading time.
    const double cost = tiltedTime / firstTime;
    const double others = 1.0;
    const double betweenTurns = std::min(0.04 * 0.25, 0.5 * cost);
    state.counters["share_of_reading"] = betweenTurns + (0.04 - betweenTurns) * cost / (cost + others);
}

// A read of the region a viewfinder leaves, the middle third each way, as
// the scanner reads it with a scan region, against a read of the whole frame.
void regionCost(benchmark::State &state, QSize size)
{
    const QImage frame = picture(size, 0, false);
    const ZXing::ImageView view = Zebrant::makeImageView(frame.constBits(), frame.width(), frame.height(),
                                                         ZXing::ImageFormat::Lum, int(frame.bytesPerLine()));
    const QRect region = Zebrant::regionInView(QRectF(1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3), view.width(),
                                               view.height(), false);
    const ZXing::ImageView part = view.cropped(region.x(), region.y(), region.width(), region.height());
    const std::unique_ptr<Zebrant::VideoScannerStrategy> read = Zebrant::defaultReadStrategy();
    Zebrant::ReaderOptions hints = Zebrant::makeReaderOptions({});
    hints.setMaxNumberOfSymbols(1);
    double regionTime = 0, wholeTime = 0;
    for (auto _ : state) {
        regionTime = medianReadTime([&] { read->read(part, hints); });
        wholeTime = medianReadTime([&] { read->read(view, hints); });
        state.SetIterationTime(regionTime / 1e9);
    }
    state.counters["whole_frame_ms"] = wholeTime / 1e6;
    state.counters["share_of_whole_frame"] = regionTime / wholeTime;
}

void registerThroughput(const std::string &name, QSize size, bool withCode, Load load)
{
    benchmark::RegisterBenchmark(name.c_str(), throughput, size, withCode, std::move(load))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    ReadingCore::reserve();
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tov.zebrant.scanner.debug=true"));
    previousHandler = qInstallMessageHandler(countFramesRead);
    const QSize sizes[] = {QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)};
    for (const QSize &size : sizes) {
        for (const bool withCode : {true, false}) {
            registerThroughput("video/" + std::to_string(size.width()) + "x" + std::to_string(size.height())
                                   + (withCode ? "-code" : "-nocode") + "-pool-idle/zebrant",
                               size, withCode, noLoad);
        }
    }
    registerThroughput("video/1280x720-code-pool-long-tasks/zebrant", QSize(1280, 720), true, longTasks);
    registerThroughput("video/1280x720-code-pool-resubmitting/zebrant", QSize(1280, 720), true, resubmittingTasks);
    registerThroughput("video/1280x720-code-pool-concurrent-map/zebrant", QSize(1280, 720), true, concurrentMap);
    benchmark::RegisterBenchmark("video/3840x2160-code-paced-30fps/zebrant", paced, QSize(3840, 2160))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("video/latency-1280x720-code/zebrant", latency, QSize(1280, 720))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::pair<const char *, QImage> foundScenes[] = {
        {"inverted-qr-1920x1080", invertedCodeScene()},
        {"corner-datamatrix-1920x1080", cornerDataMatrixScene()},
        {"tilted-code128-1920x1080", tiltedCodeScene1080()},
    };
    for (const auto &[sceneName, scene] : foundScenes) {
        for (const int framesBefore : {0, 120}) {
            const std::string name = std::string("video/frames-until-found/") + sceneName
                + (framesBefore > 0 ? "-after-" + std::to_string(framesBefore) + "-frames" : std::string()) + "/zebrant";
            benchmark::RegisterBenchmark(name.c_str(), framesUntilFound, scene, framesBefore)->Iterations(3);
        }
    }
    for (const QSize &size : sizes) {
        for (const bool withCode : {false, true}) {
            const std::string name = "video/tilted-cost/" + std::to_string(size.width()) + "x"
                + std::to_string(size.height()) + (withCode ? "-tilted-code" : "-nocode") + "/zebrant";
            benchmark::RegisterBenchmark(name.c_str(), tiltedCost, size, withCode)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const QSize &size : sizes) {
        const std::string name =
            "video/region-middle-ninth/" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + "/zebrant";
        benchmark::RegisterBenchmark(name.c_str(), regionCost, size)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
