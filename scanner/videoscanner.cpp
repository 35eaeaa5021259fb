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

// A scan that is running finishes first; frames and results still queued are
// dropped with the worker and with this object.
VideoScanner::~VideoScanner()
{
    Q_D(VideoScanner);
    d->thread.quit();
    d->thread.wait();
}

ScanResult VideoScanner::result() const
{
    Q_D(const VideoScanner);
    return d->result;
}

Format::BarcodeFormats VideoScanner::formats() const
{
    Q_D(const VideoScanner);
    return d->formats;
}

void VideoScanner::setFormats(Format::BarcodeFormats formats)
{
    Q_D(VideoScanner);
    if (d->formats == formats)
        return;
    d->formats = formats;
    emit formatsChanged();
}

QVideoSink *VideoScanner::videoSink() const
{
    Q_D(const VideoScanner);
    return d->sink.data();
}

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
