// How many codes the scanner reports where there are none, beside the raw
// linked reader on the same pixels.
//
//   phantom_report [PICTURES [FRAMES]]
//
// PICTURES code-free pictures (default 300: sensor noise on dark, middle and
// light grounds, blotches, streaks, lit walls, pages of words, at 1280 x 720
// and 640 x 480) are read by the raw reader with the scanner's options
// (ZXing::ReadBarcodes), by ImageScanner::scanAll and by ImageScanner::scan;
// then a VideoScanner with its defaults is shown FRAMES (default 300) camera
// frames of 1280 x 720 in NV12 of a wall with sensor noise, new noise in each
// frame, and then FRAMES frames showing the code-free pictures in turn, and
// its codeFound signals are counted. Every code counted is a code that is not
// there. The table is printed as Markdown.
//
// zxing-cpp 1.4 is built with its assertions on, and some pictures make it
// abort the process, so the pictures are read by child processes of this
// program, 25 at a time (--pictures FIRST COUNT); a picture that kills its
// child is counted as aborted and the others are read on without it.

#include "codefreepictures.h"
#include "videoframes.h"
#include "videoscanner_p.h"
#include "reader/zxingadapter.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/videoscanner.h>

#include <ZXing/ReadBarcode.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtMultimedia/QVideoSink>

#include <cstdio>

using namespace Zebrant;

namespace {

struct Counts
{
    int raw = 0;
    int scanAll = 0;
    int scan = 0;
    int pictures = 0;
    int aborted = 0;

    void add(const Counts &other)
    {
        raw += other.raw;
        scanAll += other.scanAll;
        scan += other.scan;
        pictures += other.pictures;
        aborted += other.aborted;
    }
};

constexpr int picturesPerChild = 25;

size_t rawCodes(const QImage &grey)
{
    ReaderOptions options = makeReaderOptions({});
    try {
        return ZXing::ReadBarcodes(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                                    ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
                                   options)
            .size();
    } catch (...) {
        return 0;
    }
}

QList<ZebrantTest::CodeFreeScene> pictureScenes(int wanted)
{
    QList<ZebrantTest::CodeFreeScene> scenes;
    quint32 firstSeed = 100000;
    while (scenes.size() < wanted) {
        const QList<ZebrantTest::CodeFreeScene> round = ZebrantTest::codeFreeScenes(firstSeed);
        firstSeed += quint32(round.size());
        for (const ZebrantTest::CodeFreeScene &scene : round) {
            if (scenes.size() < wanted)
                scenes.append(scene);
        }
    }
    return scenes;
}

// The codes a video scanner with its defaults announces in the frames, one
// camera frame every 33 ms, each read before the next comes.
template <typename NextScene>
int videoPhantoms(int frames, NextScene nextScene)
{
    VideoScanner scanner;
    QVideoSink sink;
    scanner.setVideoSink(&sink);
    int found = 0;
    QObject::connect(&scanner, &VideoScanner::codeFound, [&found] { ++found; });
    VideoScannerPrivate *d = VideoScannerPrivate::get(&scanner);
    for (int frame = 0; frame < frames; ++frame) {
        sink.setVideoFrame(ZebrantTest::frameFromPicture(ZebrantTest::codeFreePicture(nextScene(), QSize(1280, 720)),
                                                         QVideoFrameFormat::Format_NV12));
        QElapsedTimer waited;
        waited.start();
        while (d->isWorkerBusy() || waited.elapsed() < 33)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return found;
}

// A wall with new sensor noise in each frame.
int videoPhantoms(int frames, double sigma)
{
    ZebrantTest::CodeFreeScene scene{ZebrantTest::CodeFreeKind::PlainNoise, 128, sigma, 900000};
    return videoPhantoms(frames, [&scene] {
        ++scene.seed;
        return scene;
    });
}

// In the child: every kind of code-free picture in turn, one per frame, as
// a camera moving over textures, print and walls would show them; the count
// on one line.
int readSceneFrames(int frames)
{
    const QList<ZebrantTest::CodeFreeScene> scenes = pictureScenes(frames);
    qsizetype next = 0;
    std::printf("%d\n", videoPhantoms(frames, [&] { return scenes.at(next++ % scenes.size()); }));
    return 0;
}

// The scene frames' count, or -1 where zxing-cpp aborted the child.
int sceneFramePhantoms(int frames)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scene-frames"), QString::number(frames)});
    child.waitForFinished(-1);
    const bool finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return finished ? child.readAllStandardOutput().trimmed().toInt() : -1;
}

QSize sizeOf(const ZebrantTest::CodeFreeScene &scene)
{
    return scene.seed % 2 ? QSize(1280, 720) : QSize(640, 480);
}

// In the child: one line per picture read, "KIND RAW SCANALL SCAN".
int readPictures(const QList<ZebrantTest::CodeFreeScene> &scenes, qsizetype first, qsizetype count)
{
    QTextStream out(stdout);
    for (qsizetype i = first; i < std::min(first + count, scenes.size()); ++i) {
        const ZebrantTest::CodeFreeScene &scene = scenes.at(i);
        const QImage picture = ZebrantTest::codeFreePicture(scene, sizeOf(scene));
        const QList<ScanResult> found = ImageScanner::scanAll(picture);
        // What was found, for a look at the picture: it can be drawn again from the seed.
        for (const ScanResult &phantom : found) {
            std::fprintf(stderr, "%s ground %d sigma %g seed %u: %s %s\n", ZebrantTest::kindName(scene.kind), scene.ground,
                         scene.sigma, scene.seed, qPrintable(phantom.formatName()), phantom.binaryData().toHex().constData());
        }
        out << ZebrantTest::kindName(scene.kind) << ' ' << rawCodes(picture) << ' ' << found.size() << ' '
            << (ImageScanner::scan(picture).hasContent() ? 1 : 0) << Qt::endl;
    }
    return 0;
}

// Reads the pictures from first on in children; a picture that kills its
// child is counted as aborted, and the next child starts after it.
void readInChildren(const QList<ZebrantTest::CodeFreeScene> &scenes, QMap<QString, Counts> &byKind)
{
    qsizetype next = 0;
    while (next < scenes.size()) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--pictures"), QString::number(next), QString::number(picturesPerChild),
                     QString::number(scenes.size())});
        child.waitForFinished(-1);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 4)
                continue;
            Counts &counts = byKind[QString::fromLatin1(fields[0])];
            ++counts.pictures;
            counts.raw += fields[1].toInt();
            counts.scanAll += fields[2].toInt();
            counts.scan += fields[3].toInt();
            ++next;
        }
        const bool finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        if (!finished && next < scenes.size()) {
            Counts &counts = byKind[QString::fromLatin1(ZebrantTest::kindName(scenes.at(next).kind))];
            ++counts.pictures;
            ++counts.aborted;
            ++next;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--pictures"))
        return readPictures(pictureScenes(arguments.at(4).toInt()), arguments.at(2).toInt(), arguments.at(3).toInt());
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--scene-frames"))
        return readSceneFrames(arguments.at(2).toInt());
    const int pictureCount = arguments.size() > 1 ? arguments.at(1).toInt() : 300;
    const int frameCount = arguments.size() > 2 ? arguments.at(2).toInt() : 300;

    QMap<QString, Counts> byKind;
    readInChildren(pictureScenes(pictureCount), byKind);

    QTextStream out(stdout);
    out << "| code-free pictures | pictures | raw reader codes | scanAll codes | scan codes | aborted |\n"
           "|---|---:|---:|---:|---:|---:|\n";
    Counts total;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        out << "| " << it.key() << " | " << it->pictures << " | " << it->raw << " | " << it->scanAll << " | "
            << it->scan << " | " << it->aborted << " |\n";
        total.add(*it);
    }
    out << "| **total** | " << total.pictures << " | " << total.raw << " | " << total.scanAll << " | " << total.scan
        << " | " << total.aborted << " |\n\n";
    out << "| video, 1280x720 NV12 wall | frames | codeFound |\n|---|---:|---:|\n";
    for (const double sigma : {15.0, 30.0})
        out << "| sensor noise sigma " << sigma << " | " << frameCount << " | " << videoPhantoms(frameCount, sigma)
            << " |\n";
    const int sceneCount = sceneFramePhantoms(frameCount);
    out << "| every code-free picture in turn | " << frameCount << " | "
        << (sceneCount < 0 ? QStringLiteral("aborted by the reader") : QString::number(sceneCount)) << " |\n";
    return 0;
}
