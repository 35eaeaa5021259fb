#ifndef ZEBRANT_SCANRESULT_P_H
#define ZEBRANT_SCANRESULT_P_H

#include "scanresult.h"
#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>

#include <QtCore/QSharedData>
#include <QtCore/QList>
#include <QtGui/QTransform>

namespace Zebrant {

// Filled once, by fromZXingResult, before any other result shares it; never
// written afterwards, so copies may travel between threads.
class ZEBRANTSCANNER_AUTOTEST_EXPORT ScanResultPrivate : public QSharedData
{
public:
    static ScanResult fromZXingResult(const ReaderResult &result, const QTransform &transform);
    // With the whole symbol's outline as found in the picture (symboloutline.h).
    static ScanResult fromZXingResult(const ReaderResult &result, const QTransform &transform,
                                      const ZXing::Position &outline);
    // The valid ones of results, read in view, each with its outline there.
    static QList<ScanResult> fromZXingResults(const ReaderResults &results, const ZXing::ImageView &view,
                                              const QTransform &transform);
    static const ScanResultPrivate *get(const ScanResult &result) { return result.d.data(); }
    // The same result, given the identity of the code in view it belongs to
    // and the time of the frame it was read in: a new record.
    static ScanResult tracked(const ScanResult &result, int trackingId, qint64 frameTime);

    QVariant content;
    QRect boundingRect;
    QPolygon position;
    QPolygon outline;
    QString symbologyIdentifier;
    bool mirrored = false;
    Format::BarcodeFormat format = Format::NoFormat;
    int trackingId = 0;
    qint64 frameTime = -1; // microseconds, as QVideoFrame::startTime()
};

} // namespace Zebrant

#endif // ZEBRANT_SCANRESULT_P_H
