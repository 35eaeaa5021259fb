#include "imagescanner.h"

#include "barcodereader.h"
#include "scanresult_p.h"
#include "stillimageread.h"

namespace Zebrant {

namespace {

StillImageEffort stillImageEffort(ImageScanner::ScanEffort effort)
{
    return effort == ImageScanner::ScanEffort::Plain ? StillImageEffort::Plain : StillImageEffort::Thorough;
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
    is all. Otherwise, only when that finds nothing does scan()
    try further, in this order until something is found: the image scaled
    down by the reader's downscale factor while it is longer than its
    downscale threshold, light symbols on a dark ground, the places of the
    picture that show detail one by one, the other binarizer, the picture at
    half its size (with either binarizer), turned by 10 and 20 degrees either
    way, enlarged by half, turned by quarter turns, given a quiet zone around a
    symbol cut out to its edges, and, when very small, enlarged. Each of these
    reads a bounded number of pixels; a linear symbol read enlarged counts
    only when a second scale shows it too.

    The image itself is never changed. This function keeps no state and may be
    called from any thread.

    \sa scanAll()
*/
ScanResult ImageScanner::scan(const QImage &image, Format::BarcodeFormats formats, ScanEffort effort)
{
    ReaderOptions hints = makeDecodeHints(formats);
    hints.setMaxNumberOfSymbols(1);
    const QList<ScanResult> found = withReaderView(image, [&hints, effort](const ZXing::ImageView &view) {
        ReaderResults results = readStillImage(view, hints, StillImageGoal::FirstSymbol, stillImageEffort(effort));
        results.resize(qMin<size_t>(results.size(), 1));
        return ScanResultPrivate::fromZXingResults(results, view, QTransform());
    });
    return found.isEmpty() ? ScanResult() : found.constFirst();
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
    scan() gives it and lists what the first of them that finds anything finds.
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
    return withReaderView(image, [hints = makeDecodeHints(formats), effort](const ZXing::ImageView &view) {
        const ReaderResults found = readStillImage(view, hints, StillImageGoal::EverySymbol, stillImageEffort(effort));
        return ScanResultPrivate::fromZXingResults(found, view, QTransform());
    });
}

} // namespace Zebrant
