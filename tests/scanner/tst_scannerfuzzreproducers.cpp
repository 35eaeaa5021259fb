// Replays every input that once made a scanner fuzz target fail, through the
// target's own code and checks, in the ordinary (and sanitizer) builds. A
// reproducer is added as a file under tests/data/scanner/<target>/.

#define ZEBRANT_FUZZ_IMAGESCANNER_ENTRY replayImageScannerInput
#include "../../fuzz/fuzz_imagescanner.cpp"
#define ZEBRANT_FUZZ_VIDEOFRAME_ENTRY replayVideoFrameInput
#include "../../fuzz/fuzz_videoframe.cpp"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

namespace {

void addReproducers(const char *target)
{
    QTest::addColumn<QString>("path");

    const QDir folder(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/scanner/") + QLatin1String(target));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("no reproducers: this target has not failed yet");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

QByteArray readReproducer(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const uint8_t *bytes(const QByteArray &input)
{
    return reinterpret_cast<const uint8_t *>(input.constData());
}

} // namespace

class tst_ScannerFuzzReproducers : public QObject
{
    Q_OBJECT

private slots:
    void imageScanner_data() { addReproducers("fuzz_imagescanner"); }
    void imageScanner();
    void videoFrame_data() { addReproducers("fuzz_videoframe"); }
    void videoFrame();
};

// A failing check inside the target aborts the test, like a crash would.
void tst_ScannerFuzzReproducers::imageScanner()
{
    QFETCH(QString, path);
    const QByteArray input = readReproducer(path);
    QVERIFY(!input.isEmpty());
    QCOMPARE(replayImageScannerInput(bytes(input), size_t(input.size())), 0);
}

void tst_ScannerFuzzReproducers::videoFrame()
{
    QFETCH(QString, path);
    const QByteArray input = readReproducer(path);
    QVERIFY(!input.isEmpty());
    QCOMPARE(replayVideoFrameInput(bytes(input), size_t(input.size())), 0);
}

QTEST_MAIN(tst_ScannerFuzzReproducers)
#include "tst_scannerfuzzreproducers.moc"
