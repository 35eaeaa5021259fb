#ifndef ZEBRANT_VIDEOSCANNERSTRATEGY_H
#define ZEBRANT_VIDEOSCANNERSTRATEGY_H

#include "still/readstrategies.h"

#include <Zebrant/zebrantscanner_export.h>

#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>

#include <QtCore/QByteArray>

#include <memory>
#include <vector>

namespace Zebrant {

// One way of reading a video frame: the reader on the frame itself, or on a
// picture made from it. Symbols are reported in the frame's pixel
// coordinates. A strategy may keep buffers from frame to frame and is used by
// one read at a time.
class ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerStrategy
{
public:
    virtual ~VideoScannerStrategy();

    // Said in the scanner's debug messages.
    virtual QByteArray name() const = 0;
    virtual ReaderResults read(const ZXing::ImageView &view, const ReaderOptions &hints) = 0;
    // Whether, as a second chance, it takes every other turn of the rotation
    // and the frames between turns (videoscannerrotation.h): one that finds
    // often for little.
    virtual bool takesEveryOtherTurn() const { return false; }
};

using VideoScannerStrategies = std::vector<std::unique_ptr<VideoScannerStrategy>>;

enum class VideoReadEffort {
    // Neither harder nor turned nor downscaled: every symbol of the frame at
    // about the cost of one raw read, which stops at the first.
    Quick,
    // With the hints as they are given.
    Thorough,
};

// One of the still-image strategies (readstrategies.h).
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy>
videoStrategy(const ReadStrategy &strategy, VideoReadEffort effort = VideoReadEffort::Quick);

// The frame as it is.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy>
plainStrategy(VideoReadEffort effort = VideoReadEffort::Quick);

// The frame as the reader's own default read takes it.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::unique_ptr<VideoScannerStrategy> defaultReadStrategy();

// What a video scanner starts with: the default read for every frame, then
// the second chances of still images, quick, in their order.
ZEBRANTSCANNER_AUTOTEST_EXPORT VideoScannerStrategies defaultVideoScannerStrategies();

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNERSTRATEGY_H
