// Picture files read for scanning (upright, scaled within a budget of
// pixels, with the reason when they cannot be read) and scans stopped by a
// cancellation or a deadline.

#include <Zebrant/imagescanner.h>
#include <Zebrant/scancancellation.h>

#include "symbolpictures.h"

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtTest/QtTest>

#include <thread>

// Writes pictures to a temporary directory, or draws them in memory, and checks what
// Zebrant::ImageScanner gives back for them. The slots share only m_dir, which initTestCase()
// checks before the others run, and each file has a name of its own there, so no test leans on
// another's output. The slots ending in _data fill a table, and the slot named without that ending
// runs once for each row. The picture tests compare the size, text and position read back with
// what was drawn; the cancellation tests hand a ScanCancellation to a scan and expect nothing
// found.
class tst_ImageFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsALargePhotoWithinItsBudget();
    void appliesTheExifOrientation();
    void scalesPicturesThatCannotDecodeScaled();
    void givesTheReason_data();
    void givesTheReason();
    void cancellationIsShared();
    void cancelledScanFindsNothing_data();
    void cancelledScanFindsNothing();
    void cancelledFileScanSaysSo();
    void scanCancelledWhileRunningReturns();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removed with all its files when the test object is destroyed. New tests need file names not
    // used yet, and none may create missing.png, which givesTheReason() expects to be absent.
    QTemporaryDir m_dir;
};

namespace {

// The format is named outright, so the path's suffix does not choose it. False covers both a file
// that cannot be opened and a failed encoding.
bool writeJpeg(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

// An EXIF block that holds only the orientation, placed after the start of
// image as cameras place it.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // The lengths are passed explicitly because these literals hold zero bytes: without the 8,
    // QByteArray would stop at the first one and keep just "MM".
    QByteArray tiff("MM\0*\0\0\0\x08", 8);        // big-endian TIFF header, first directory at 8
    tiff += QByteArray("\0\x01", 2);              // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, one value
    // High byte first, as the MM header promises. Orientation 6 becomes 00 06, and with the
    // padding the value field reads 00 06 00 00: a SHORT sits at the front of its four bytes.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0", 2);                // value padded to four bytes
    tiff += QByteArray("\0\0\0\0", 4);            // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker. Here the TIFF part is
    // 26 bytes and the payload 32, so the length is 34, written as 00 22.
    const quint16 length = quint16(payload.size() + 2);
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // The first two bytes are the start-of-image marker, so jpeg must be a complete JPEG stream.
    // The new segment lands before whatever segment the encoder wrote first.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Opening for writing truncates an older file. A short write, or -1 on error, differs from the
// size and gives false. The file is closed on return, so the caller can read it at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Grey noise with no symbol: every second chance is tried on it.
QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator noise(35);
    for (int y = 0; y < height; ++y) {
        // Each row is fetched anew because QImage pads rows to four bytes; running one pointer
        // through the whole picture would drift at widths not divisible by four.
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(noise.bounded(256));
    }
    return image;
}

} // namespace

// Qt Test runs this before the other slots and skips them if it fails, so path() is never used
// with a directory that was not created.
void tst_ImageFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_ImageFile::readsALargePhotoWithinItsBudget()
{
    // 8000 x 6000 in colour, as a phone takes it: 192 MB decoded whole. Drawn
    // in indexed colour, so that making it takes a quarter of that.
    QImage photo(8000, 6000, QImage::Format_Indexed8);
    // From here on pixels are indexes into this table: 0 white, 1 dark blue, 2 pale blue. Both
    // fill(2) and setPixel() below take such an index, not a colour, which is why the symbol's
    // grey values are reduced to 1 or 0.
    photo.setColorTable({qRgb(255, 255, 255), qRgb(20, 20, 60), qRgb(200, 230, 255)});
    photo.fill(2);
    const ZebrantTest::SymbolPicture code = ZebrantTest::qrCodePicture(QStringLiteral("48 megapixels"), 40, 160);
    const QPoint at(3000, 2000);
    for (int y = 0; y < code.image.height(); ++y) {
        for (int x = 0; x < code.image.width(); ++x)
            photo.setPixel(at.x() + x, at.y() + y, qGray(code.image.pixel(x, y)) < 128 ? 1 : 0);
    }
    const QString file = path(QStringLiteral("photo48.jpg"));
    QVERIFY(writeJpeg(photo, file));
    // Lets go of the 48 MB of indexed pixels before the scanner decodes the file.
    photo = QImage();

    QString reason;
    const QImage read = Zebrant::ImageScanner::readImageFile(file, Zebrant::ImageScanner::DefaultPixelBudget, &reason);
    QVERIFY2(!read.isNull(), qPrintable(reason));
    QVERIFY(reason.isEmpty());
    // One side is widened before multiplying, so the product is computed in 64 bits.
    QCOMPARE_LE(qint64(read.width()) * read.height(), Zebrant::ImageScanner::DefaultPixelBudget);
    // 8000 x 6000 is 4:3, and the comparison is exact: 4000 x 3000 gives 12000 on both sides,
    // while one side rounded by a pixel would fail.
    QCOMPARE(read.width() * 3, read.height() * 4);

    const QList<Zebrant::ScanResult> found = Zebrant::ImageScanner::scanFile(file);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().text(), QStringLiteral("48 megapixels"));
    // In the photo's own pixels, though it was read at half its size.
    const QRect drawn = code.symbolRect.translated(at);
    const QRect reported = found.constFirst().boundingRect();
    // The symbol was drawn at 3000,2000 or beyond, so a box left in half-size coordinates would
    // miss by at least 2500, far over the limit of 40.
    QCOMPARE_LT((reported.center() - drawn.center()).manhattanLength(), 40);
    QCOMPARE_LT(std::abs(reported.width() - drawn.width()), 80);
}

void tst_ImageFile::appliesTheExifOrientation()
{
    // Stored on its side, as a camera held upright stores it; orientation 6
    // says the picture is to be turned a quarter clockwise.
    const ZebrantTest::SymbolPicture upright = ZebrantTest::ean13Picture(QStringLiteral("4006381333931"), 4, 40);
    // Turned a quarter anticlockwise, which the clockwise turn of orientation 6 undoes. The JPEG
    // is encoded in memory so that the EXIF segment can be put in before the file is written.
    const QImage stored = upright.image.transformed(QTransform().rotate(-90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(stored.save(&buffer, "jpeg", 95));
    const QString file = path(QStringLiteral("sideways.jpg"));
    QVERIFY(writeFile(file, withExifOrientation(jpeg, 6)));

    const QImage read = Zebrant::ImageScanner::readImageFile(file);
    // The stored picture has width and height swapped, so ignoring the orientation fails here.
    QCOMPARE(read.size(), upright.image.size());
    const QList<Zebrant::ScanResult> found = Zebrant::ImageScanner::scanFile(file);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().text(), QStringLiteral("4006381333931"));
    const QRect reported = found.constFirst().boundingRect();
    // The position must be in the upright picture too: inside its bounds and wider than tall,
    // whereas in the stored picture the symbol stands on its side.
    QVERIFY(QRect(QPoint(0, 0), upright.image.size()).contains(reported));
    QCOMPARE_GT(reported.width(), reported.height());
}

void tst_ImageFile::scalesPicturesThatCannotDecodeScaled()
{
    const ZebrantTest::SymbolPicture code = ZebrantTest::qrCodePicture(QStringLiteral("scaled PNG"), 24, 96);
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // picture is saved.
    QPainter(&picture).drawImage(1000, 500, code.image);
    const QString file = path(QStringLiteral("large.png"));
    QVERIFY(picture.save(file));

    const qint64 budget = 1'000'000;
    const QImage read = Zebrant::ImageScanner::readImageFile(file, budget);
    QVERIFY(!read.isNull());
    QCOMPARE_LE(qint64(read.width()) * read.height(), budget);
    // Scaling must also use at least nine tenths of the budget. Whole halvings of 3000 x 2000
    // would not do: 1500 x 1000 is over the million and 750 x 500 gives only 375,000. About 1224 x
    // 816 fits.
    QCOMPARE_GT(qint64(read.width()) * read.height(), budget * 9 / 10);
    QCOMPARE(Zebrant::ImageScanner::scan(read).text(), QStringLiteral("scaled PNG"));
}

void tst_ImageFile::givesTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("budget");

    QTest::newRow("missing file") << QStringLiteral("missing.png") << QByteArray() << qint64(1000);
    QTest::newRow("not a picture") << QStringLiteral("notes.txt") << QByteArray("shopping list\n") << qint64(1000);
    QTest::newRow("cut off after its header") << QStringLiteral("cut.png") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                              << qint64(1000);
    QTest::newRow("no pixels allowed") << QStringLiteral("budget.txt") << QByteArray("x") << qint64(0);
}

void tst_ImageFile::givesTheReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, budget);
    const QString file = path(name);
    // Empty bytes mean that no file is made. Writing them would leave an empty file where the
    // first row wants a missing one.
    if (!bytes.isEmpty())
        QVERIFY(writeFile(file, bytes));

    QString reason;
    QVERIFY(Zebrant::ImageScanner::readImageFile(file, budget, &reason).isNull());
    QVERIFY(!reason.isEmpty());
    QString scanReason;
    // scanFile() is given no budget, so the row with a budget of 0 has to fail here by its
    // content, which must therefore stay something that is no picture.
    QVERIFY(Zebrant::ImageScanner::scanFile(file, Zebrant::Format::NoFormat, Zebrant::ImageScanner::Thorough,
                                            Zebrant::ScanCancellation(), &scanReason)
                    .isEmpty());
    QVERIFY(!scanReason.isEmpty());
}

void tst_ImageFile::cancellationIsShared()
{
    const Zebrant::ScanCancellation original;
    const Zebrant::ScanCancellation copy = original;
    QVERIFY(!original.isCancelled());
    QVERIFY(original.deadline().isForever());
    // cancel() works on a const object, and through the copy it reaches the original: copies are
    // handles to one shared state.
    copy.cancel();
    QVERIFY(original.isCancelled());

    Zebrant::ScanCancellation moved;
    const Zebrant::ScanCancellation target = std::move(moved);
    target.cancel();
    QVERIFY(target.isCancelled());

    // A timer of 0 has expired at once, so a passed deadline counts as cancelled without cancel().
    // The hour below is long enough not to run out during the test.
    QVERIFY(Zebrant::ScanCancellation(QDeadlineTimer(0)).isCancelled());
    QVERIFY(!Zebrant::ScanCancellation(QDeadlineTimer(3600 * 1000)).isCancelled());
}

void tst_ImageFile::cancelledScanFindsNothing_data()
{
    QTest::addColumn<bool>("byDeadline");
    QTest::newRow("cancelled") << false;
    QTest::newRow("deadline passed") << true;
}

void tst_ImageFile::cancelledScanFindsNothing()
{
    QFETCH(bool, byDeadline);
    const ZebrantTest::SymbolPicture code = ZebrantTest::qrCodePicture(QStringLiteral("stop"));
    // Shows first that the symbol is readable with a fresh cancellation, so that finding nothing
    // below is due to the stop.
    QCOMPARE(Zebrant::ImageScanner::scan(code.image, {}, Zebrant::ImageScanner::Thorough, Zebrant::ScanCancellation())
                     .text(),
             QStringLiteral("stop"));

    const Zebrant::ScanCancellation stop = byDeadline ? Zebrant::ScanCancellation(QDeadlineTimer(0))
                                                      : Zebrant::ScanCancellation();
    stop.cancel();
    QVERIFY(!Zebrant::ImageScanner::scan(code.image, {}, Zebrant::ImageScanner::Thorough, stop).hasContent());
    QVERIFY(Zebrant::ImageScanner::scanAll(code.image, {}, Zebrant::ImageScanner::Plain, stop).isEmpty());
}

void tst_ImageFile::cancelledFileScanSaysSo()
{
    const QString file = path(QStringLiteral("code.png"));
    QVERIFY(ZebrantTest::qrCodePicture(QStringLiteral("folder")).image.save(file));
    // Starts out filled, so the check for an empty reason shows that a successful scan clears it.
    QString reason = QStringLiteral("unset");
    QCOMPARE(Zebrant::ImageScanner::scanFile(file, {}, Zebrant::ImageScanner::Plain, Zebrant::ScanCancellation(),
                                             &reason)
                     .size(),
             1);
    QVERIFY(reason.isEmpty());

    const Zebrant::ScanCancellation stop;
    stop.cancel();
    QVERIFY(Zebrant::ImageScanner::scanFile(file, {}, Zebrant::ImageScanner::Thorough, stop, &reason).isEmpty());
    QVERIFY(!reason.isEmpty());
}

void tst_ImageFile::scanCancelledWhileRunningReturns()
{
    // Noise takes every second chance, many reads in all; cancelled while
    // it runs, the scan stops at the next of them and finds nothing.
    const QImage noise = noisePicture(1200, 900);
    const Zebrant::ScanCancellation stop;
    std::atomic<bool> returned = false;
    Zebrant::ScanResult found;
    // The thread writes to locals by reference, so it must be joined before they go. The join also
    // comes before any check: a failing QVERIFY returns, and destroying a thread still joinable
    // ends the program.
    std::thread scanning([&] {
        found = Zebrant::ImageScanner::scan(noise, {}, Zebrant::ImageScanner::Thorough, stop);
        returned = true;
    });
    // May land before the thread has entered the scan or while it runs; the checks hold either
    // way.
    stop.cancel();
    scanning.join();
    QVERIFY(returned);
    QVERIFY(!found.hasContent());
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ImageFile)
#include "tst_imagefile.moc"
