#include "videoscanner.h"

#include "videoscanner_p.h"

namespace Zebrant {

VideoScannerPrivate::VideoScannerPrivate(VideoScanner *scanner)
    : q_ptr(scanner)
{
}

// At most one frame is with the worker: while it is, frames are dropped, and
// the copy buffer is not rewritten under the worker's reading.
void VideoScannerPrivate::newFrame(const QVideoFrame &frame, bool verticallyFlipped)
{
    if (workerBusy || !frame.isValid())
        return;
    workerBusy = true;
    VideoScannerFrame record(frame, verticallyFlipped, formats);
    if (record.needsCopy()) {
        record.map();
        if (record.isPlatformFormat())
            record.convertToImage();
        else
            record.copyFrameData(frameDataBuffer);
        record.unmap();
    }
    emit worker.scanFrameRequest(record);
}

void VideoScannerPrivate::slotScanResult(const ScanResult &scanResult)
{
    Q_Q(VideoScanner);
    workerBusy = false;
    if (scanResult == result)
        return;
    result = scanResult;
    emit q->resultChanged(scanResult);
    if (previousContent == scanResult.content())
        return;
    previousContent = scanResult.content();
    emit q->resultContentChanged(scanResult);
}

// The guarded pointer is already null; a sink set meanwhile is kept.
void VideoScannerPrivate::sinkDestroyed()
{
    Q_Q(VideoScanner);
    if (sink.isNull())
        emit q->videoSinkChanged();
}

/*!
    \class Zebrant::VideoScanner
    \brief Scans the frames of a video stream, typically a camera preview, for
    a barcode, continuously and off the caller's thread.

    Hand it the QVideoSink that a camera or media player fills (videoSink); the
    scanner reads each frame on a worker thread of its own and publishes what
    it finds in result:

    \code
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;
    session.setCamera(&camera);
    session.setVideoSink(&sink);

    Zebrant::VideoScanner scanner;
    scanner.setFormats(Zebrant::Format::QRCode | Zebrant::Format::EAN13);
    scanner.setVideoSink(&sink);
    QObject::connect(&scanner, &Zebrant::VideoScanner::resultContentChanged,
                     [](const Zebrant::ScanResult &found) { qDebug() << found.text(); });
    camera.start();
    \endcode

    One frame is scanned at a time: frames that arrive while a scan runs are
    dropped, so a slow scan never builds a queue. Frames in graphics memory are
    copied first. A frame whose rows run bottom to top gets its bounding
    rectangle turned so that y = 0 is its top row.

    Threads: the VideoScanner lives in the thread that created it (which needs
    an event loop); call its functions and receive its signals there. It starts
    one worker thread named "Zebrant Barcode Scanner Worker" at construction and
    stops it at destruction. It does not own the sink.

    In QML the class is the \c VideoScanner element of velmar.zebrant.scanner.
*/

/*!
    \property Zebrant::VideoScanner::result
    \brief The result of the latest scan: what the latest scanned frame showed,
    an empty ScanResult when it showed nothing.

    Read with result(); resultChanged() announces every new value. Read-only.
*/

/*!
    \property Zebrant::VideoScanner::formats
    \brief The formats to look for; the empty set, the default, means every
    format.

    Fewer formats make each scan faster. A change applies from the next frame
    on. Read with formats(), set with setFormats(), announced by
    formatsChanged().
*/

/*!
    \property Zebrant::VideoScanner::videoSink
    \brief The sink whose frames are scanned, or null for none (the default).

    The scanner does not own the sink; when the sink is destroyed the property
    becomes null and videoSinkChanged() is emitted. Read with videoSink(), set
    with setVideoSink().
*/

/*!
    Makes a scanner with no sink and every format, as a child of \a parent, and
    starts its worker thread.
*/
VideoScanner::VideoScanner(QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<VideoScannerPrivate>(this))
{
    Q_D(VideoScanner);
    d->worker.moveToThread(&d->thread);
    connect(&d->worker, &VideoScannerWorker::result, this,
            [d](const ScanResult &result) { d->slotScanResult(result); }, Qt::QueuedConnection);
    d->thread.setObjectName(QStringLiteral("Zebrant Barcode Scanner Worker"));
    d->thread.start();
}

/*!
    Stops the worker thread and waits for it; a scan that is running finishes
    first. Results still on their way are dropped.
*/
// A scan that is running finishes first; frames and results still queued are
// dropped with the worker and with this object.
VideoScanner::~VideoScanner()
{
    Q_D(VideoScanner);
    d->thread.quit();
    d->thread.wait();
}

/*!
    Returns the result of the latest scan; an empty ScanResult before the first
    and after a frame that showed nothing.
*/
ScanResult VideoScanner::result() const
{
    Q_D(const VideoScanner);
    return d->result;
}

/*!
    Returns the formats the scanner looks for; the empty set means every
    format.
*/
Format::BarcodeFormats VideoScanner::formats() const
{
    Q_D(const VideoScanner);
    return d->formats;
}

/*!
    Restricts the scan to \a formats (the empty set: every format) from the
    next frame on and emits formatsChanged() when the set changed.
*/
void VideoScanner::setFormats(Format::BarcodeFormats formats)
{
    Q_D(VideoScanner);
    if (d->formats == formats)
        return;
    d->formats = formats;
    emit formatsChanged();
}

/*!
    Returns the sink whose frames are scanned, or null.
*/
QVideoSink *VideoScanner::videoSink() const
{
    Q_D(const VideoScanner);
    return d->sink.data();
}

/*!
    \fn void Zebrant::VideoScanner::resultChanged(const Zebrant::ScanResult &scanResult)
    Emitted in the scanner's thread when a scan gives a result different from
    the published one (another content, format or place, or nothing after
    something), with the new result \a scanResult.
*/

/*!
    \fn void Zebrant::VideoScanner::resultContentChanged(const Zebrant::ScanResult &scanResult)
    Emitted after resultChanged() when the content of \a scanResult differs
    from the content last announced, so a code held still before the camera is
    announced once however it moves. No code counts as a content too: the
    signal comes with an empty result when the code leaves the picture, and
    the same code shown again is announced again.
*/

/*!
    \fn void Zebrant::VideoScanner::formatsChanged()
    Emitted when formats changes.
*/

/*!
    \fn void Zebrant::VideoScanner::videoSinkChanged()
    Emitted when videoSink changes, also when the sink is destroyed.
*/

/*!
    Scans the frames of \a sink from now on (none when it is null) and emits
    videoSinkChanged() when the sink changed. The scanner does not take
    ownership of \a sink.
*/
void VideoScanner::setVideoSink(QVideoSink *sink)
{
    Q_D(VideoScanner);
    if (d->sink == sink)
        return;
    if (d->sink)
        disconnect(d->sink, nullptr, this, nullptr);
    d->sink = sink;
    if (sink) {
        connect(sink, &QVideoSink::videoFrameChanged, this, [d](const QVideoFrame &frame) {
            const bool verticallyFlipped =
                frame.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop;
            d->newFrame(frame, verticallyFlipped);
        });
        connect(sink, &QObject::destroyed, this, [d] { d->sinkDestroyed(); });
    }
    emit videoSinkChanged();
}

} // namespace Zebrant
