/*
 * Decodes a picture from a path or a device, scaled down towards a pixel budget, and reports its
 * full upright size beside it. Both entry points share readWith(), which settles the decoding size
 * and memory limit before any pixels are read. Failure gives a null image and a reason.
 */
#include "imagefileread.h"

#include <QtCore/QtMath>
#include <QtGui/QImageReader>

namespace Zebrant {

namespace {

constexpr qint64 bytesPerPixel = 4; // what decoders allocate for colour pictures
constexpr qint64 bytesPerMegabyte = 1024 * 1024;

// Rounds up and adds one spare: 1,000,000 pixels take 4,000,000 bytes, giving 5. The result is
// never 0, which QImageReader takes as no limit.
int megabytesFor(qint64 pixels)
{
    return int(qMin<qint64>((pixels * bytesPerPixel + bytesPerMegabyte - 1) / bytesPerMegabyte + 1, INT_MAX));
}

// The square root spreads the reduction over both sides: 4000 x 3000 with a budget of 3,000,000
// gives scale 0.5, so 2000 x 1500.
QSize withinBudget(const QSize &size, qint64 pixelBudget)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= pixelBudget)
        return size;
    const qreal scale = std::sqrt(qreal(pixelBudget) / qreal(pixels));
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}

// The 270 degree and mirrored quarter turns contain this bit too, so one test covers them.
bool turnsQuarter(QImageIOHandler::Transformations transformation)
{
    return transformation & QImageIOHandler::TransformationRotate90;
}

ImageFileRead failed(const QString &reason)
{
    return {QImage(), QSize(), reason};
}

ImageFileRead readWith(QImageReader &reader, qint64 pixelBudget)
{
    if (pixelBudget < 1)
        return failed(QStringLiteral("no pixels to read into"));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const bool decodesScaled = reader.supportsOption(QImageIOHandler::ScaledSize);
    qint64 decodedPixels = pixelBudget;
    if (size.isValid()) {
        const qint64 pixels = qint64(size.width()) * size.height();
        if (decodesScaled)
            reader.setScaledSize(withinBudget(size, pixelBudget));
        else if (pixels > wholeDecodePixelLimit)
            return failed(QStringLiteral("the picture is %1 x %2 pixels, more than its format can be read scaled from")
                                  .arg(size.width())
                                  .arg(size.height()));
        else
            decodedPixels = qMax(pixels, pixelBudget);
    } else {
        // With no size to check beforehand, the allocation limit has to stop an oversized picture
        // during the read.
        decodedPixels = wholeDecodePixelLimit;
    }
    reader.setAllocationLimit(megabytesFor(decodedPixels));
    QImage image = reader.read();
    if (image.isNull())
        return failed(reader.errorString());
    // A picture that declares no size is read whole, and upright.
    QSize upright = image.size();
    // Taken from the declared size, since image may already be scaled; that size is from before
    // the automatic turn.
    if (size.isValid())
        upright = turnsQuarter(reader.transformation()) ? size.transposed() : size;
    if (qint64(image.width()) * image.height() > pixelBudget)
        image = image.scaled(withinBudget(image.size(), pixelBudget), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {image, upright, QString()};
}

} // namespace

ImageFileRead readImageFile(const QString &path, qint64 pixelBudget)
{
    QImageReader reader(path);
    return readWith(reader, pixelBudget);
}

ImageFileRead readImageFile(QIODevice *device, qint64 pixelBudget)
{
    if (!device)
        return failed(QStringLiteral("no device to read from"));
    QImageReader reader(device);
    return readWith(reader, pixelBudget);
}

} // namespace Zebrant
