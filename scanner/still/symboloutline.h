#ifndef ZEBRANT_SYMBOLOUTLINE_H
#define ZEBRANT_SYMBOLOUTLINE_H

#include <Zebrant/zebrantscanner_export.h>

#include "reader/zxingadapter.h"

#include <ZXing/ImageView.h>

namespace Zebrant {

// The four corners of the whole symbol in the view, in the order of the
// reader's position (top left, top right, bottom right, bottom left). The
// reader places a linear symbol on the rows it read, often a single line
// across the bars: those rows are widened, up and down, for as long as the
// picture shows the same bars. A two-dimensional symbol's position is
// already its outline.
ZEBRANTSCANNER_AUTOTEST_EXPORT ZXing::Position symbolOutline(const ZXing::ImageView &view,
                                                             const ReaderResult &result);

} // namespace Zebrant

#endif // ZEBRANT_SYMBOLOUTLINE_H
