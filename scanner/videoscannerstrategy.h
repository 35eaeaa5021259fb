#ifndef ZEBRANT_VIDEOSCANNERSTRATEGY_H
#define ZEBRANT_VIDEOSCANNERSTRATEGY_H

#include <Zebrant/zebrantscanner_export.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/Result.h>

#include <QtCore/QByteArray>
#include <QtCore/QRectF>

#include <cstdint>
#include <memory>
#include <vector>

namespace Zebrant {

// One way of reading a video frame: the reader on the frame itself, or on a
// picture made from it. Each frame is read with one strategy only, so that a
// frame costs about one read. Symbols are reported in the frame's pixel
// coordinates. A strategy keeps buffers from frame to frame and is used by
// one read at a time.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerStrategy
{
public:
    virtual ~VideoScannerStrategy();

    // Said in the scanner's debug messages.
    virtual QByteArray name() const = 0;
    virtual ZXing::Results read(const ZXing::ImageView &view, const ZXing::DecodeHints &hints) = 0;
};

using VideoScannerStrategies = std::vector<std::unique_ptr<VideoScannerStrategy>>;

// The frame as it is.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> plainStrategy();
// Light modules on a dark ground.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> invertedStrategy();
// The frame at half its width and height: symbols too large or too blurred
// for the detectors at full size, at a quarter of the cost.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> downscaledStrategy();
// The part of the frame within region, given as fractions of its width and
// height. The Data Matrix, Aztec and MaxiCode detectors look near the middle
// of what they are given: a symbol near a corner of the frame is nearer the
// middle of a region around that corner.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> regionStrategy(const QRectF &region);

// Each place of the frame that shows detail, on its own, for the symbologies
// whose detectors look near the middle only (Data Matrix, Aztec, MaxiCode);
// a place as large as the frame is left to the plain read.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> detailedRegionsStrategy();

// The rotation a video scanner starts with: the plain frame first, then the
// second chances in the order they pay on camera pictures.
ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerStrategies defaultVideoScannerStrategies();

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERSTRATEGY_H
