#include "videoscannerworker.h"

#include "scanresult_p.h"

#include <QtGui/QTransform>

namespace Zebrant {

VideoScannerWorker::VideoScannerWorker()
{
    connect(this, &VideoScannerWorker::scanFrameRequest, this, &VideoScannerWorker::slotScanFrame,
            Qt::QueuedConnection);
}

void VideoScannerWorker::slotScanFrame(const VideoScannerFrame &frame)
{
    VideoScannerFrame record = frame;
    const ZXing::Result read = readBarcodeFromFrame(record, m_luminanceBuffer);
    if (!read.isValid()) {
        emit result(ScanResult());
        return;
    }
    // The reader saw the rows as stored; a bottom-to-top frame shows them
    // the other way up, so (x, y) is reported as (x, height - y).
    QTransform transform;
    if (record.isVerticallyFlipped()) {
        transform.scale(1.0, -1.0);
        transform.translate(0.0, -record.height());
    }
    emit result(ScanResultPrivate::fromZXingResult(read, transform));
}

} // namespace Zebrant
