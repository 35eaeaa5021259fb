// `zebrant decode` on files that are truncated, corrupt, empty, misnamed or
// declare a size no one should allocate: each gives one message naming the
// file and the reason, and the exit status of its kind (2 for a file that is
// no readable image, 1 for an image without a symbol); never a crash.

#include "../scanner/symbolpictures.h"
#include "toolrunner.h"

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

namespace {

const QString qrText = QStringLiteral("Bad input");

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage qrPicture()
{
    return ZebrantTest::qrCodePicture(qrText).image;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(20261222);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The offset of a JPEG marker (0xff, code) in the file.
qsizetype jpegMarker(const QByteArray &jpeg, uchar code)
{
    return jpeg.indexOf(QByteArray::fromRawData("\xff", 1) + char(code));
}

// SOF0: marker (2) | length (2) | precision (1) | height (2) | width (2) | ...
QByteArray jpegClaiming(int width, int height)
{
    QByteArray jpeg = encoded(qrPicture(), "JPG");
    const qsizetype frame = jpegMarker(jpeg, 0xc0);
    qToBigEndian(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

QByteArray jpegWithPrecision(uchar bits)
{
    QByteArray jpeg = encoded(qrPicture(), "JPG");
    jpeg[jpegMarker(jpeg, 0xc0) + 4] = char(bits);
    return jpeg;
}

QByteArray jpegWithoutStartOfImage()
{
    QByteArray jpeg = encoded(qrPicture(), "JPG");
    jpeg[0] = 0;
    jpeg[1] = 0;
    return jpeg;
}

QByteArray pngWithBadHeaderChecksum()
{
    QByteArray png = encoded(qrPicture(), "PNG");
    // signature (8) | length (4) | "IHDR" (4) | data (13) | CRC (4)
    png[29] = char(png.at(29) ^ 0xff);
    return png;
}

// BITMAPFILEHEADER (14) and BITMAPINFOHEADER (40) for 100000 x 100000 pixels
// of 24 bits, followed by a few bytes of pixels.
QByteArray bmpClaiming100000Squared()
{
    QByteArray bmp(54 + 16, '\0');
    uchar *at = reinterpret_cast<uchar *>(bmp.data());
    at[0] = 'B', at[1] = 'M';
    qToLittleEndian(quint32(bmp.size()), at + 2);
    qToLittleEndian(quint32(54), at + 10);
    qToLittleEndian(quint32(40), at + 14);
    qToLittleEndian(qint32(100000), at + 18);
    qToLittleEndian(qint32(100000), at + 22);
    qToLittleEndian(quint16(1), at + 26);
    qToLittleEndian(quint16(24), at + 28);
    return bmp;
}

QImage stripedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = (x / 3) % 2 ? 0xff : 0x00;
    }
    return image;
}

} // namespace

class tst_DecodeBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badFile_data();
    void badFile();

private:
    QTemporaryDir directory;
};

void tst_DecodeBadInput::initTestCase()
{
    QVERIFY(directory.isValid());
}

void tst_DecodeBadInput::badFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("message"); // the start of the message after "<name>: "

    const QByteArray png = encoded(qrPicture(), "PNG");
    const QByteArray jpeg = encoded(qrPicture(), "JPG");
    const QString notAnImage = QStringLiteral("not an image in a supported format");
    const QString damaged = QStringLiteral("damaged image data");

    QTest::newRow("zero-length PNG") << "empty.png" << QByteArray() << 2 << notAnImage;
    QTest::newRow("zero-length JPEG") << "empty.jpg" << QByteArray() << 2 << notAnImage;
    QTest::newRow("random bytes named .png") << "random.png" << randomBytes(5000) << 2 << notAnImage;
    QTest::newRow("random bytes named .jpg") << "random.jpg" << randomBytes(5000) << 2 << notAnImage;
    QTest::newRow("PNG signature only") << "signature.png" << png.left(8) << 2 << damaged;
    QTest::newRow("PNG cut in half") << "half.png" << png.left(png.size() / 2) << 2 << damaged;
    QTest::newRow("PNG header with a wrong checksum") << "checksum.png" << pngWithBadHeaderChecksum() << 2
                                                      << damaged;
    QTest::newRow("JPEG without its start marker") << "nostart.jpg" << jpegWithoutStartOfImage() << 2
                                                   << notAnImage;
    QTest::newRow("JPEG header with 0-bit samples") << "precision.jpg" << jpegWithPrecision(0) << 2 << damaged;
    // The reader gives what it could decode: the rows above the cut, gray below.
    QTest::newRow("JPEG cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << 1
                                      << QStringLiteral("no code found");
    QTest::newRow("JPEG declaring 65500 x 65500 pixels")
        << "huge.jpg" << jpegClaiming(65500, 65500) << 2
        << QStringLiteral("image of 65500x65500 pixels exceeds the image allocation limit");
    QTest::newRow("JPEG declaring 0 x 0 pixels") << "nothing.jpg" << jpegClaiming(0, 0) << 2 << damaged;
    QTest::newRow("BMP declaring 100000 x 100000 pixels") << "huge.bmp" << bmpClaiming100000Squared() << 2
                                                          << damaged;
    QTest::newRow("PNG of 1 x 1 pixel") << "dot.png" << encoded(stripedImage(1, 1), "PNG") << 1
                                        << QStringLiteral("no code found");
    QTest::newRow("PNG of 100000 x 1 pixels") << "row.png" << encoded(stripedImage(100000, 1), "PNG") << 1
                                              << QStringLiteral("no code found");
    // Qt gives no reason of its own for a picture without pixels.
    const QString noPixels = QStringLiteral("the picture has no pixels to read (its size comes to 0x0)");
    QTest::newRow("SVG of a vanishing viewBox")
            << "tiny.svg"
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1e-30 1e-30\">"
                          "<rect width=\"1e-30\" height=\"1e-30\"/></svg>")
            << 2 << noPixels;
    QTest::newRow("SVG of no width") << "flat.svg"
                                     << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" "
                                                   "height=\"10\"></svg>")
                                     << 2 << noPixels;
}

void tst_DecodeBadInput::badFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(int, exitStatus);
    QFETCH(QString, message);

    QFile file(directory.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
    file.close();

    const ZebrantTest::ToolRun run = ZebrantTest::runZebrant({QStringLiteral("decode"), name}, {}, directory.path());
    QCOMPARE(run.status, exitStatus);
    // The file still has its one line, which says it could not be read.
    QVERIFY2(run.out.startsWith(name.toUtf8() + (exitStatus == 2 ? "\terror\t" : "\tnone\t")), run.out.constData());
    QCOMPARE(run.out.count('\n'), 1);
    QStringList messages;
    for (const QString &line : QString::fromUtf8(run.err).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("zebrant: ")))
            messages << line.mid(9);
    }
    QCOMPARE(messages.size(), 1);
    const QString expected = name + QLatin1String(": ") + message;
    QVERIFY2(messages.first().startsWith(expected), qPrintable(messages.first()));

    // The same bytes on standard input give the same answer under the name "-".
    const ZebrantTest::ToolRun piped = ZebrantTest::runZebrant({QStringLiteral("decode"), QStringLiteral("-")}, contents);
    QCOMPARE(piped.status, exitStatus);
}

QTEST_MAIN(tst_DecodeBadInput)
#include "tst_decodebadinput.moc"
