// Returns from main while a VideoScanner's worker reads a frame: with the
// scanner destroyed first ("destroyed") or left to the application object,
// its parent ("child"). The process must exit normally, after the read.

#include "teststrategies.h"
#include "videoframes.h"
#include "videoscanner_p.h"

#include <Zebrant/videoscanner.h>

#include <QtCore/QThread>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// Reads for a while, then says so.
class SlowStrategy : public ZebrantTest::ProbedStrategy
{
public:
    explicit SlowStrategy(std::shared_ptr<ZebrantTest::StrategyProbe> probe)
        : ProbedStrategy(std::move(probe), Zebrant::plainStrategy())
    {
    }
    Zebrant::ReaderResults read(const ZXing::ImageView &view, const Zebrant::ReaderOptions &hints) override
    {
        Zebrant::ReaderResults found = ProbedStrategy::read(view, hints);
        QThread::msleep(500);
        std::printf("read finished\n");
        std::fflush(stdout);
        return found;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const bool child = argc > 1 && qstrcmp(argv[1], "child") == 0;
    QGuiApplication app(argc, argv);
    QVideoSink sink;
    auto *scanner = new Zebrant::VideoScanner(child ? &app : nullptr);
    const auto probe = std::make_shared<ZebrantTest::StrategyProbe>();
    Zebrant::VideoScannerPrivate::get(scanner)->worker->setStrategies(
        ZebrantTest::onlyStrategy(std::make_unique<SlowStrategy>(probe)));
    scanner->setVideoSink(&sink);
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    sink.setVideoFrame(ZebrantTest::frameFromPicture(picture, QVideoFrameFormat::Format_Y8));
    if (!probe->entered.tryAcquire(1, 60000))
        return 3;
    std::printf("read running\n");
    if (!child)
        delete scanner;
    std::printf("leaving main\n");
    std::fflush(stdout);
    return 0;
}
