// Replays every input that once made fuzz_barcode fail, through the fuzz
// target's own code and checks, in the ordinary (and sanitizer) builds. A
// reproducer is added as a file under tests/data/generator/fuzz_barcode/.

#define ZEBRANT_FUZZ_BARCODE_ENTRY replayBarcodeInput
#include "../../fuzz/fuzz_barcode.cpp"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

class tst_FuzzReproducers : public QObject
{
    Q_OBJECT

private slots:
    void barcode_data();
    void barcode();
};

void tst_FuzzReproducers::barcode_data()
{
    QTest::addColumn<QString>("path");

    const QDir folder(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/generator/fuzz_barcode"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

// A failing check inside the target aborts the test, like a crash would.
void tst_FuzzReproducers::barcode()
{
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    QCOMPARE(replayBarcodeInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
}

QTEST_MAIN(tst_FuzzReproducers)
#include "tst_fuzzreproducers.moc"
