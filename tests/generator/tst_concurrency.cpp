// Generators are re-entrant: Barcode objects in different threads share no
// state. Eight threads each draw a fixed set of symbols with Barcode objects
// of their own, and every image must equal the one drawn by a single thread.
// Built with ThreadSanitizer this also shows that no data race exists
// (./run.sh tsan runs it through its "threads" label).

#include "generatorfixture.h"

#include <Zebrant/barcode.h>

#include <QtTest/QtTest>

#include <thread>
#include <vector>

using namespace Zebrant;

namespace {

constexpr int threadCount = 8;
constexpr int roundsPerThread = 3;

const BarcodeType allTypes[] = {
    BarcodeType::QRCode, BarcodeType::DataMatrix, BarcodeType::Aztec, BarcodeType::Code39,
    BarcodeType::Code93, BarcodeType::Code128, BarcodeType::PDF417, BarcodeType::EAN13,
};

struct Job
{
    QVariant content;
    QColor foreground;
    QColor background;
};

std::vector<Job> jobs()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("ZEBRANT %1 ").arg(i);
    return {
        {QStringLiteral("HELLO WORLD"), Qt::black, Qt::white},
        {QStringLiteral("590123412345"), Qt::darkBlue, Qt::yellow},
        {QStringLiteral("Zebrant 0123456789 \u00e9\u00e8"), QColor(0x20, 0x30, 0x40, 0x80), Qt::white},
        {bytes, Qt::black, Qt::transparent},
        {longText, Qt::red, Qt::white},
    };
}

// The symbol at its preferred size, or a null image when the type cannot
// carry the content; the same call sequence in every thread.
QImage draw(Barcode &barcode, const Job &job)
{
    barcode.setForegroundColor(job.foreground);
    barcode.setBackgroundColor(job.background);
    ZebrantTest::setBarcodeData(barcode, job.content);
    return barcode.toImage(barcode.preferredSize(1.0));
}

using Images = std::vector<std::vector<QImage>>; // [type][job]

Images drawAll(const std::vector<BarcodeType> &types, const std::vector<Job> &work)
{
    Images images;
    for (const BarcodeType type : types) {
        std::optional<Barcode> barcode = Barcode::create(type);
        std::vector<QImage> row;
        for (const Job &job : work)
            row.push_back(draw(*barcode, job));
        images.push_back(std::move(row));
    }
    return images;
}

} // namespace

class tst_Concurrency : public QObject
{
    Q_OBJECT

private slots:
    void threadsDrawTheSameImages();
};

void tst_Concurrency::threadsDrawTheSameImages()
{
    std::vector<BarcodeType> types;
    for (const BarcodeType type : allTypes) {
        if (Barcode::create(type))
            types.push_back(type);
    }
    QVERIFY(!types.empty());
    const std::vector<Job> work = jobs();
    const Images reference = drawAll(types, work);

    // Each thread keeps the description of every image that differs; the
    // comparison with QCOMPARE happens here, in the test's own thread.
    std::vector<QStringList> mismatches(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < roundsPerThread; ++round) {
                const Images images = drawAll(types, work);
                for (size_t i = 0; i < types.size(); ++i) {
                    for (size_t j = 0; j < work.size(); ++j) {
                        if (images[i][j] != reference[i][j])
                            mismatches[t] << QStringLiteral("type %1 job %2 round %3").arg(types[i]).arg(j).arg(round);
                    }
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    int symbols = 0;
    for (const std::vector<QImage> &row : reference)
        symbols += int(std::count_if(row.begin(), row.end(), [](const QImage &image) { return !image.isNull(); }));
    QVERIFY(symbols > 0);
    for (int t = 0; t < threadCount; ++t)
        QCOMPARE(mismatches[t], QStringList());
}

QTEST_MAIN(tst_Concurrency)
#include "tst_concurrency.moc"
