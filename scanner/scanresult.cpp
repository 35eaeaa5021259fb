#include "scanresult.h"
#include "scanresult_p.h"
#include "still/symboloutline.h"

#include "reader/formatconversion.h"
#include "readabletext.h"
#include "reader/zxingadapter.h"

#include <QtCore/QDebug>
#include <QtCore/QHashFunctions>

#include <algorithm>

QT_DEFINE_QESDP_SPECIALIZATION_DTOR(Zebrant::ScanResultPrivate)

namespace Zebrant {

namespace {

QVariant contentOf(const ReaderResult &result)
{
    if (isTextContent(result)) {
        const std::string text = contentText(result);
        // zxing-cpp 1.4 labels bytes it cannot convert (ED A0 80, a lone
        // surrogate in UTF-8) as text and gives an empty text for them.
        if (!text.empty() || contentBytes(result).empty())
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    // Binary, mixed, GS1, ISO 15434 and unknown ECI contents keep their exact bytes.
    const std::string bytes = contentBytes(result);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The reader's order: top left, top right, bottom right, bottom left. Each
// corner is a pixel, mapped as the one-pixel square it is, so that the
// corners agree with the bounding rectangle under a flip.
QPolygon cornersOf(const ZXing::Position &position, const QTransform &transform)
{
    QPolygon corners(4);
    for (int i = 0; i < 4; ++i)
        corners.setPoint(i, transform.mapRect(QRect(position[i].x, position[i].y, 1, 1)).topLeft());
    return corners;
}

QRect boundingRectOf(const ZXing::Position &position)
{
    const auto [minX, maxX] = std::minmax({position[0].x, position[1].x, position[2].x, position[3].x});
    const auto [minY, maxY] = std::minmax({position[0].y, position[1].y, position[2].y, position[3].y});
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

} // namespace

ScanResult ScanResultPrivate::fromZXingResult(const ReaderResult &result, const QTransform &transform)
{
    return fromZXingResult(result, transform, result.position());
}

ScanResult ScanResultPrivate::fromZXingResult(const ReaderResult &result, const QTransform &transform,
                                              const ZXing::Position &outline)
{
    ScanResult scanResult;
    if (!result.isValid())
        return scanResult;
    // The record is fresh and held by nobody else yet: the one moment it may be written.
    ScanResultPrivate *d = scanResult.d.data();
    d->content = contentOf(result);
    d->boundingRect = transform.mapRect(boundingRectOf(result.position()));
    d->position = cornersOf(result.position(), transform);
    d->outline = cornersOf(outline, transform);
    d->format = formatFromZXing(result.format());
    d->symbologyIdentifier = QString::fromStdString(result.symbologyIdentifier());
    d->mirrored = result.isMirrored();
    return scanResult;
}

QList<ScanResult> ScanResultPrivate::fromZXingResults(const ReaderResults &results, const ZXing::ImageView &view,
                                                      const QTransform &transform)
{
    QList<ScanResult> scanResults;
    scanResults.reserve(qsizetype(results.size()));
    for (const ReaderResult &result : results) {
        if (result.isValid())
            scanResults.append(fromZXingResult(result, transform, symbolOutline(view, result)));
    }
    return scanResults;
}

/*!
    \class Zebrant::ScanResult scanresult.h <Zebrant/scanresult.h>
    \brief The outcome of one scan: the content found, its format and where it
    is in the image; or nothing.

    A ScanResult is an immutable value. Copies share one record with an atomic
    reference count, so results are cheap to copy and may be passed between
    threads freely. It is a Q_GADGET, so QML reads its properties (the
    VideoScanner element's \c result).

    An empty result (hasContent() false, format() NoFormat) stands for an image
    that could not be read, an invalid frame or no barcode found: scanning
    reports failure this way, never by throwing.

    Content that the reader decoded as text is a QString (hasText()); binary
    content, and content in a character set the reader cannot convert, keeps
    its exact bytes as a QByteArray (hasBinaryData()).

    Example: \ref examples-cpp-scan "scanning a picture".
*/

/*!
    \property Zebrant::ScanResult::hasContent
    \brief Whether a barcode was found. Read with hasContent().
*/

/*!
    \property Zebrant::ScanResult::content
    \brief The content found: a QString for text, a QByteArray for bytes, a
    null QVariant for nothing. Read with content().
*/

/*!
    \property Zebrant::ScanResult::hasText
    \brief Whether the content is text. Read with hasText().
*/

/*!
    \property Zebrant::ScanResult::text
    \brief The content as text, empty unless hasText. Read with text().

    GS1 data (GS1-128, DataBar, GS1 QR Code and Data Matrix) and binary
    content are bytes, so their text is empty: to show any result to a
    person, use humanReadableText, which the examples print.
*/

/*!
    \property Zebrant::ScanResult::humanReadableText
    \brief The content as a person reads it, for every result: text as it
    is, GS1 data as its element string in brackets
    ("(01)09501101530003(10)AB12"), other bytes escaped. Read with
    humanReadableText().
*/

/*!
    \property Zebrant::ScanResult::hasBinaryData
    \brief Whether the content is bytes. Read with hasBinaryData().
*/

/*!
    \property Zebrant::ScanResult::binaryData
    \brief The content as bytes, empty unless hasBinaryData. Read with
    binaryData().
*/

/*!
    \property Zebrant::ScanResult::format
    \brief The format of the barcode found, NoFormat for none. Read with
    format().
*/

/*!
    \property Zebrant::ScanResult::boundingRect
    \brief The smallest upright rectangle around the barcode's corners, in the
    pixel coordinates of the scanned image or frame. Read with boundingRect().
*/

/*!
    \property Zebrant::ScanResult::formatName
    \brief The name of format as people write it ("QR Code", "EAN-13"); empty
    when nothing was found. In QML this is what to show rather than \c format,
    which prints as a number. Read with formatName().
*/

/*!
    \property Zebrant::ScanResult::position
    \brief The four corners of the barcode, in the coordinates of boundingRect.
    Read with position().
*/

/*!
    \property Zebrant::ScanResult::outline
    \brief The four corners of the whole symbol, in the coordinates of
    boundingRect: what to draw around it. For a two-dimensional symbol this is
    its position. The reader finds a linear symbol on one or a few rows, so its
    position is often a line across the bars; its outline reaches up and down
    along the bars as far as the picture shows them. Read with outline().
*/

/*!
    \property Zebrant::ScanResult::symbologyIdentifier
    \brief The symbology identifier of ISO/IEC 15424 the reader reports
    ("]Q1" for a QR Code). Read with symbologyIdentifier().
*/

/*!
    \property Zebrant::ScanResult::isMirrored
    \brief Whether the barcode was read from a mirrored image. Read with
    isMirrored().
*/

/*!
    \property Zebrant::ScanResult::trackingId
    \brief The identity of the code in view this result belongs to: the same
    positive number in every result a VideoScanner reports for one appearance
    of a code, frame after frame, while the code stays in view (see
    VideoScanner::holdTime); another one when it comes back. 0 for results of
    ImageScanner. A QML Repeater or ListView can keep and animate one delegate
    per code with it. It takes no part in comparing results. Read with
    trackingId().
*/

/*!
    \property Zebrant::ScanResult::frameTime
    \brief The presentation time, in microseconds, of the video frame the
    result was read in (QVideoFrame::startTime()); -1 when the frame carried
    none, and for results of ImageScanner. A code that stays still keeps the
    result of the frame that last moved it: results change, with their
    signals, only when a code comes, goes or moves. It takes no part in
    comparing results. Read with frameTime().
*/

/*!
    Makes an empty result: no content, NoFormat, a null rectangle.
*/
ScanResult::ScanResult()
    : d(new ScanResultPrivate)
{
}

/*!
    Makes a copy of \a other that shares its record.
*/
ScanResult::ScanResult(const ScanResult &other) = default;

/*!
    \fn Zebrant::ScanResult::ScanResult(ScanResult &&other)
    Makes a result that takes over the record of \a other. The moved-from
    result may only be assigned to or destroyed.
*/

/*!
    Releases this copy's share of the record.
*/
ScanResult::~ScanResult() = default;

/*!
    Makes this result share the record of \a other and returns a reference to
    it.
*/
ScanResult &ScanResult::operator=(const ScanResult &other) = default;

/*!
    \fn Zebrant::ScanResult &Zebrant::ScanResult::operator=(ScanResult &&other)
    Makes this result take over the record of \a other and returns a
    reference to it. The moved-from result may only be assigned to or
    destroyed.
*/

/*!
    \fn void Zebrant::ScanResult::swap(ScanResult &other)
    Swaps this result with \a other. This is very fast and never fails.
*/

/*!
    \fn bool Zebrant::ScanResult::operator!=(const ScanResult &other) const
    Returns true when this result and \a other differ in content, bounding
    rectangle or format.
*/

/*!
    Returns the identity of the code in view this result belongs to; 0 when
    it does not come from a VideoScanner.
*/
int ScanResult::trackingId() const
{
    return d->trackingId;
}

/*!
    Returns the presentation time of the frame the result was read in, in
    microseconds; -1 when there is none.
*/
qint64 ScanResult::frameTime() const
{
    return d->frameTime;
}

ScanResult ScanResultPrivate::tracked(const ScanResult &result, int trackingId, qint64 frameTime)
{
    ScanResult copy;
    copy.d.reset(new ScanResultPrivate(*result.d));
    copy.d->trackingId = trackingId;
    copy.d->frameTime = frameTime;
    return copy;
}

/*!
    Returns true when this result and \a other have equal content, bounding
    rectangle and format; the tracking identity and the frame time are
    not compared.

    The same code seen at another place is a different result.
*/
bool ScanResult::operator==(const ScanResult &other) const
{
    return d->content == other.d->content
        && d->boundingRect == other.d->boundingRect
        && d->format == other.d->format;
}

/*!
    \relates Zebrant::ScanResult
    Returns the hash value of \a result, seeded by \a seed: equal results
    (operator==()) give equal values, so results may be keys of a QHash or
    members of a QSet.
*/
size_t qHash(const ScanResult &result, size_t seed) noexcept
{
    const ScanResultPrivate *d = ScanResultPrivate::get(result);
    const QRect &rect = d->boundingRect;
    const size_t contentHash = result.hasText() ? qHash(result.text(), seed) : qHash(result.binaryData(), seed);
    return qHashMulti(seed, contentHash, result.hasText(), int(d->format), rect.x(), rect.y(), rect.width(),
                      rect.height());
}

#ifndef QT_NO_DEBUG_STREAM
/*!
    \relates Zebrant::ScanResult
    Writes \a result to \a debug, for instance
    <tt>Zebrant::ScanResult(QR Code, "Hello", QRect(10,12 90x90))</tt>, or
    <tt>Zebrant::ScanResult()</tt> when nothing was found.
*/
QDebug operator<<(QDebug debug, const ScanResult &result)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Zebrant::ScanResult(";
    if (result.hasContent()) {
        debug << Format::displayName(result.format()).toUtf8().constData() << ", ";
        if (result.hasText())
            debug << result.text();
        else
            debug << result.binaryData();
        debug << ", " << result.boundingRect();
    }
    debug << ')';
    return debug;
}
#endif

/*!
    Returns whether a barcode was found.
*/
bool ScanResult::hasContent() const
{
    return !d->content.isNull();
}

/*!
    Returns the content found: a QString for text, a QByteArray for bytes, or a
    null QVariant when nothing was found.
*/
QVariant ScanResult::content() const
{
    return d->content;
}

/*!
    Returns whether the content is text.
*/
bool ScanResult::hasText() const
{
    return d->content.metaType() == QMetaType::fromType<QString>();
}

/*!
    Returns the content as text, or an empty string when it is bytes or
    nothing was found.
*/
QString ScanResult::text() const
{
    return hasText() ? d->content.toString() : QString();
}

/*!
    Returns the content as a person reads it, beside the exact content():
    text as it is; GS1 element strings (GS1-128, DataBar, GS1 QR Code, GS1
    DataMatrix) with each application identifier in brackets before its
    value, "(01)09501101530003(10)AB12", as printed beneath such a symbol;
    other bytes with printable ASCII as it is, a backslash doubled and every
    other byte as <tt>\\xNN</tt>, so <tt>A\\x00\\xff</tt>. An empty string when nothing was
    found.

    This is for showing; compare and store content() or binaryData().
*/
QString ScanResult::humanReadableText() const
{
    return readableText(d->content, d->format, d->symbologyIdentifier);
}

/*!
    Returns whether the content is bytes.
*/
bool ScanResult::hasBinaryData() const
{
    return d->content.metaType() == QMetaType::fromType<QByteArray>();
}

/*!
    Returns the content as bytes, or an empty array when it is text or nothing
    was found.
*/
QByteArray ScanResult::binaryData() const
{
    return hasBinaryData() ? d->content.toByteArray() : QByteArray();
}

/*!
    Returns the format of the barcode found, or NoFormat when nothing was found.
*/
Format::BarcodeFormat ScanResult::format() const
{
    return d->format;
}

/*!
    Returns the smallest upright rectangle that holds the barcode's four
    corners, in the pixel coordinates of the image (for a video frame, with the
    frame's top row at y = 0), or a null rectangle when nothing was found.
*/
QRect ScanResult::boundingRect() const
{
    return d->boundingRect;
}

/*!
    Returns the four corners of the barcode as the reader found them: top
    left, top right, bottom right and bottom left of the symbol as it is
    read, so a turned symbol has its top left corner elsewhere than the
    image's. The coordinates are those of boundingRect(); an empty polygon
    when nothing was found.
*/
QPolygon ScanResult::position() const
{
    return d->position;
}

/*!
    Returns the four corners of the whole symbol; empty when nothing was found.

    \sa position()
*/
QPolygon ScanResult::outline() const
{
    return d->outline;
}

/*!
    Returns the symbology identifier of ISO/IEC 15424 for the barcode ("]Q1"
    for a QR Code, "]E0" for an EAN-13), which also tells how its content is
    meant (GS1 data, for instance); an empty string when nothing was found or
    the reader reports none.
*/
QString ScanResult::symbologyIdentifier() const
{
    return d->symbologyIdentifier;
}

/*!
    Returns the name of format() as people write it, Format::displayName().
*/
QString ScanResult::formatName() const
{
    return Format::displayName(d->format);
}

/*!
    Returns whether the reader found the barcode in a mirrored image (a QR
    Code seen from behind glass); false when nothing was found.
*/
bool ScanResult::isMirrored() const
{
    return d->mirrored;
}

} // namespace Zebrant
