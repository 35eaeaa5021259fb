// How the rotation of reads shares its budget between the second chances:
// a cheap one that finds often fills the frames between the dearer ones'
// turns, from the first frame without a code on, and goes on reading while
// it finds. The strategies here take a known time, spent waiting on a clock,
// so that what the budget allows does not depend on the machine's speed.

#include "videoframes.h"

#include "reader/barcodereader.h"
#include "video/videoscannerrotation.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <vector>

using namespace Zebrant;

namespace {

const QString shownText = QStringLiteral("BETWEEN TURNS");

// Takes `cost` of wall-clock time, then reads the frame as the plain read
// does when it finds, and nothing otherwise. Its reads are numbered by the
// frame they came in.
class TimedStrategy : public VideoScannerStrategy
{
public:
    TimedStrategy(QByteArray name, qint64 costNanoseconds, bool often, const int *frame, std::vector<int> *reads)
        : m_name(std::move(name))
        , m_cost(costNanoseconds)
        , m_often(often)
        , m_frame(frame)
        , m_reads(reads)
    {
    }

    bool finds = false;

    QByteArray name() const override { return m_name; }
    bool takesEveryOtherTurn() const override { return m_often; }
    ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints) override
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.nsecsElapsed() < m_cost) {
        }
        m_reads->push_back(*m_frame);
        return finds ? m_plain->read(view, hints) : ReaderResults();
    }

private:
    QByteArray m_name;
    qint64 m_cost;
    bool m_often;
    const int *m_frame;
    std::vector<int> *m_reads;
    std::unique_ptr<VideoScannerStrategy> m_plain = plainStrategy();
};

struct Rotation
{
    int frame = 0;
    std::vector<int> firstReads, oftenReads, dearReads;
    TimedStrategy *often = nullptr;
    std::unique_ptr<VideoScannerRotation> rotation;

    // A first read of 2 ms that never finds, a chance between turns of
    // 0.05 ms and a dear one of 10 ms (five first reads).
    Rotation()
    {
        VideoScannerStrategies strategies;
        strategies.push_back(std::make_unique<TimedStrategy>("first", 2'000'000, false, &frame, &firstReads));
        auto oftenStrategy = std::make_unique<TimedStrategy>("often", 50'000, true, &frame, &oftenReads);
        often = oftenStrategy.get();
        strategies.push_back(std::move(oftenStrategy));
        strategies.push_back(std::make_unique<TimedStrategy>("dear", 10'000'000, false, &frame, &dearReads));
        rotation = std::make_unique<VideoScannerRotation>(std::move(strategies));
    }

    ReaderResults read(const ZXing::ImageView &view)
    {
        ++frame;
        ReaderOptions hints = makeDecodeHints(Format::NoFormat);
        return rotation->read(view, hints);
    }
};

ZXing::ImageView viewOf(const QImage &image)
{
    return makeReaderView(image.constBits(), image.width(), image.height(), inPlaceLayout(image.format()),
                          image.bytesPerLine());
}

} // namespace

class tst_VideoScannerRotation : public QObject
{
    Q_OBJECT

private slots:
    void cheapChanceFillsTheFramesBetweenTurns();
    void cheapChanceGoesOnReadingWhileItFinds();
};

// Sixty frames at the default share: the cheap chance runs on the first
// frame and then every few frames, while the dear one waits for its credit
// most of that time.
void tst_VideoScannerRotation::cheapChanceFillsTheFramesBetweenTurns()
{
    QImage frame(320, 240, QImage::Format_Grayscale8);
    frame.fill(200);
    const ZXing::ImageView view = viewOf(frame);
    Rotation rotation;
    for (int i = 0; i < 60; ++i)
        QVERIFY(rotation.read(view).empty());

    QCOMPARE(rotation.firstReads.size(), size_t(60));
    QVERIFY(!rotation.oftenReads.empty());
    QCOMPARE(rotation.oftenReads.front(), 1);
    // Its quarter of the share pays a read of it every few frames; a waiting
    // clock that overshoots makes a read dearer, hence the margin.
    QVERIFY2(rotation.oftenReads.size() >= 8, qPrintable(QString::number(rotation.oftenReads.size())));
    // Three quarters of 4 % of sixty first reads pay for no more than one
    // read of five first reads.
    QVERIFY2(rotation.dearReads.size() <= 1, qPrintable(QString::number(rotation.dearReads.size())));
}

// Once the cheap chance finds the code, the following frames are read with
// it too, for as long as it finds, and a frame it finds nothing in goes back
// to the budget.
void tst_VideoScannerRotation::cheapChanceGoesOnReadingWhileItFinds()
{
    const ZebrantTest::SymbolPicture picture =
        ZebrantTest::zebrantPicture(BarcodeType::QRCode, shownText, QSize(320, 240), QPoint(80, 40));
    const QImage frame = picture.image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view = viewOf(frame);
    Rotation rotation;
    rotation.often->finds = true;
    for (int i = 0; i < 5; ++i) {
        const ReaderResults found = rotation.read(view);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(QString::fromStdString(found.front().text()), shownText);
    }
    QCOMPARE(rotation.oftenReads, (std::vector<int>{1, 2, 3, 4, 5}));

    rotation.often->finds = false;
    for (int i = 0; i < 2; ++i)
        QVERIFY(rotation.read(view).empty());
    // Read on the first frame it missed, then not on the frame after.
    QCOMPARE(rotation.oftenReads, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

QTEST_GUILESS_MAIN(tst_VideoScannerRotation)
#include "tst_videoscannerrotation.moc"
