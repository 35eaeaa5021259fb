#include "imagescanner.h"

#include "reader/barcodereader.h"
#include "still/imagefileread.h"
#include "scanresult_p.h"
#include "still/stillimageread.h"

namespace Zebrant {

namespace {

StillImageEffort stillImageEffort(ImageScanner::ScanEffort effort)
{
    return effort == ImageScanner::ScanEffort::Plain ? StillImageEffort::Plain : StillImageEffort::Thorough;
}

ScanResult scanFirst(const QImage &image, Format::BarcodeFormats formats, ImageScanner::ScanEffort effort,
                     const ScanCancellation *cancellation)
{
    ReaderOptions hints = makeDecodeHints(formats);
    hints.setMaxNumberOfSymbols(1);
    const QList<ScanResult> found = withReaderView(image, [&hints, effort, cancellation](const ZXing::ImageView &view) {
        ReaderResults results =
                readStillImage(view, hints, StillImageGoal::FirstSymbol, stillImageEffort(effort), cancellation);
        results.resize(qMin<size_t>(results.size(), 1));
        return ScanResultPrivate::fromZXingResults(results, view, QTransform());
    });
    return found.isEmpty() ? ScanResult() : found.constFirst();
}

// Positions are mapped by transform, from the image's pixels to the caller's.
QList<ScanResult> scanEvery(const QImage &image, Format::BarcodeFormats formats, ImageScanner::ScanEffort effort,
                            const ScanCancellation *cancellation, const QTransform &transform = QTransform())
{
    return withReaderView(image, [hints = makeDecodeHints(formats), effort, cancellation,
                                  &transform](const ZXing::ImageView &view) {
        const ReaderResults found =
                readStillImage(view, hints, StillImageGoal::EverySymbol, stillImageEffort(effort), cancellation);
        return ScanResultPrivate::fromZXingResults(found, view, transform);
    });
}

void setErrorString(QString *errorString, const QString &reason)
{
    if (errorString)
        *errorString = reason;
}

} // namespace

/*!
    \class Zebrant::ImageScanner imagescanner.h <Zebrant/imagescanner.h>
    \brief Reads barcodes in still images.

    ImageScanner is a namespace of two static functions: scan() finds one
    barcode, scanAll() every barcode in a QImage. Both run in the caller's
    thread, keep no state and may be called from several threads at once.

    \code
    const Zebrant::ScanResult found = Zebrant::ImageScanner::scan(QImage(path));
    if (found.hasContent())
        qDebug() << found.humanReadableText() << found.boundingRect();
    \endcode

    Nothing found, a null image or an unreadable one all give an empty
    ScanResult (or an empty list); nothing throws.

    Example: \ref examples-cpp-scan "scanning a picture".
*/

/*!
    \fn Zebrant::ImageScanner::ImageScanner()
    Deleted: ImageScanner has static functions only.
*/

/*!
    \enum ImageScanner::ScanEffort
    \brief How hard scan() and scanAll() look for a barcode.
*/

/*!
    \var Zebrant::ImageScanner::Thorough
    The image is read as it is and, when that finds nothing, given the
    second chances described at scan(). The default: right for a photo.
*/

/*!
    \var Zebrant::ImageScanner::Plain
    The image is read once as it is, at the cost of one read of zxing-cpp:
    right for many frames or thumbnails, where a picture without a code is
    common. Light symbols on a dark ground are found only where the linked
    zxing-cpp tries inverted pictures itself (2.0 and later).
*/

/*!
    \overload

    Returns the barcode found in \a image, restricted to \a formats, with
    the effort ScanEffort::Thorough.
*/
ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats)
{
    return scan(image, formats, ScanEffort::Thorough);
}

/*!
    \fn ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort)

    Returns the barcode found in \a image, restricted to \a formats (an empty
    set means all formats), with its bounding rectangle in the image's own
    pixel coordinates, or an empty ScanResult when there is none.

    The image is read as it is first. With \a effort ScanEffort::Plain that
    is all. Otherwise, only when that finds nothing does scan() try further,
    in this order until something is found:
    - the image scaled down by the reader's downscale factor while it is
      longer than its downscale threshold (with zxing-cpp 1.4, whose own
      read for one symbol leaves that out);
    - the places of the picture that show detail, one by one;
    - linear and stacked symbols (PDF417) lying at a slant: each place
      where parallel bars lie off both axes, cut out and turned upright;
    - small Data Matrix and Aztec symbols (with zxing-cpp 1.4, whose
      detectors miss them): each small, squarish place of detail whose
      edges run along a square's sides, turned upright and enlarged twice;
    - a very small picture enlarged;
    - the picture at half its size with the other binarizer;
    - the picture with the other binarizer;
    - the 2-D symbologies turned by a quarter, a half and three quarters;
    - linear symbols enlarged by half, counted only when the picture
      enlarged by a quarter shows the same;
    - light symbols on a dark ground;
    - a linear symbol cut out to its edges, given a quiet zone;
    - the Data Matrix, Aztec and MaxiCode detectors on the picture turned
      by 10 degrees.

    On a picture of more than about two million pixels only the scaled-down
    reads, the places of detail, the slanted bars, the other binarizer and
    light symbols are tried. Each of these reads a bounded number of pixels:
    a picture without a code costs about eight reads of zxing-cpp in all.

    The image itself is never changed. This function keeps no state and may be
    called from any thread.

    \sa scanAll()
*/
ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort)
{
    return scanFirst(image, formats, effort, nullptr);
}

/*!
    \overload

    Returns every barcode found in \a image, restricted to \a formats, with
    the effort ScanEffort::Thorough.
*/
QList<ScanResult> ImageScanner::scanAll(const QImage &image, Format::BarcodeFormats formats)
{
    return scanAll(image, formats, ScanEffort::Thorough);
}

/*!
    \fn QList<ScanResult> ImageScanner::scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort)

    Returns every barcode found in \a image, restricted to \a formats (an
    empty set means all formats), each as a ScanResult with its bounding
    rectangle in the image's own pixel coordinates.

    The image is handed to the reader exactly as scan() hands it: formats the
    reader understands are read in place, the others from a grayscale copy,
    and null or alpha-only images are not read at all.

    When it finds nothing, scanAll() gives the picture the second chances
    scan() gives it, from the slanted bars on (the scaled-down reads, the
    places of detail and light symbols are part of its first read), and
    lists what the first of them that finds anything finds.
    With \a effort ScanEffort::Plain, scanAll() lists what one read of the
    image as it is finds, and nothing more: neither the further symbols that
    zxing-cpp 1.4 misses in one read nor (on 1.4) the light ones.

    Like scan(), a thorough scanAll() also looks for light symbols on a dark ground.
    Where scan() does so only when nothing else was found, scanAll() always
    does, so that one picture may hold symbols of both kinds; a symbol found
    both ways is listed once. Symbols come in the order the reader reports
    them, those of the image as it is before the inverted ones, and the list
    holds at most 255 of them.

    Returns an empty list when there is none. Like scan(), this function
    keeps no state and may be called from any thread.

    \sa scan()
*/
QList<ScanResult> ImageScanner::scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort)
{
    return scanEvery(image, formats, effort, nullptr);
}

/*!
    \overload

    The same as scan(), but stopped by \a cancellation: once it is cancelled
    (or its deadline passes), no further read is begun and the result is
    empty, even when a read before it found a symbol the scan did not yet
    return.

    \sa ScanCancellation
*/
ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort,
                              const ScanCancellation &cancellation)
{
    return scanFirst(image, formats, effort, &cancellation);
}

/*!
    \overload

    The same as scanAll(), but stopped by \a cancellation like scan(); a
    cancelled scan gives an empty list.
*/
QList<ScanResult> ImageScanner::scanAll(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort,
                                        const ScanCancellation &cancellation)
{
    return scanEvery(image, formats, effort, &cancellation);
}

/*!
    \var Zebrant::ImageScanner::DefaultPixelBudget
    The pixels readImageFile() and scanFile() read a picture into unless told
    otherwise: 12 megapixels, a 4000 x 3000 photo at its full size, 48 MB as
    32-bit colour. A 48-megapixel phone photo is read at half its width and
    height, where its codes are still several pixels a module.
*/

/*!
    Reads the picture file at \a path for scanning: turned upright by its
    EXIF orientation, and, when larger than \a pixelBudget pixels, scaled
    down to fit it while it is decoded (JPEG decodes at a half, a quarter or
    an eighth of its size directly, so a 48-megapixel photo never takes
    192 MB). Qt's own limit on image memory (QImageReader::allocationLimit())
    is set for the budget, so that large photos are not refused by it.

    Formats that cannot decode scaled (PNG among them) are decoded whole and
    then scaled, up to 8192 x 8192 pixels; larger pictures of those are refused.

    Returns a null image when the file cannot be read, and then sets
    *\a errorString, when given, to the reason: the image reader's own
    ("File not found", "Unsupported image format") or the size refused.
*/
QImage ImageScanner::readImageFile(const QString &path, qint64 pixelBudget, QString *errorString)
{
    const ImageFileRead read = Zebrant::readImageFile(path, pixelBudget);
    setErrorString(errorString, read.errorString);
    return read.image;
}

/*!
    Returns every barcode in the picture file at \a path, read as
    readImageFile() reads it within DefaultPixelBudget and scanned as
    scanAll() scans, restricted to \a formats, with \a effort, and stopped
    by \a cancellation. Positions are in the upright picture's own pixels,
    at its full size, even when it was read scaled down.

    When the file cannot be read or the scan was cancelled the list is
    empty, and *\a errorString, when given, says why; otherwise it is set
    empty, whether or not anything was found.
*/
QList<ScanResult> ImageScanner::scanFile(const QString &path, Format::BarcodeFormats formats, ScanEffort effort,
                                         const ScanCancellation &cancellation, QString *errorString)
{
    const ImageFileRead read = Zebrant::readImageFile(path, DefaultPixelBudget);
    if (read.image.isNull()) {
        setErrorString(errorString, read.errorString);
        return {};
    }
    const QTransform toUpright = QTransform::fromScale(qreal(read.uprightSize.width()) / read.image.width(),
                                                       qreal(read.uprightSize.height()) / read.image.height());
    QList<ScanResult> found = scanEvery(read.image, formats, effort, &cancellation, toUpright);
    setErrorString(errorString, cancellation.isCancelled() ? QStringLiteral("the scan was cancelled") : QString());
    if (cancellation.isCancelled())
        found.clear();
    return found;
}

} // namespace Zebrant
