#ifndef ZEBRANT_READBUDGET_H
#define ZEBRANT_READBUDGET_H

// One read by the zxing-cpp reader (1.4 or 2.x) at a bounded cost: what a
// picture holds beyond the budget is read from a copy scaled down to it. Every
// read of the scanner, still or video, ends here, and so does the check that
// a result is plausible.

#include <Zebrant/zebrantscanner_export.h>

#include "zxingadapter.h"

#include <ZXing/ImageView.h>

#include <QtCore/QtGlobal>

namespace Zebrant {

// The most pixels one read takes in at full size (8192 × 8192).
constexpr qint64 readPixelLimit = qint64(8192) * 8192;

// The reader's linear-symbol row scanner counts in 16 bits.
constexpr int readSideLimit = 65535;

// The Data Matrix detector's work: pixels times the longest side, up to which
// a 4000 × 3000 photo is read at full size.
constexpr double dataMatrixWorkLimit = 4000.0 * 3000.0 * 4000.0;

// The factor, at most 1, by which a picture is scaled before it is read at all.
ZEBRANTSCANNER_AUTOTEST_EXPORT double readScale(int width, int height);

// The factor, at most 1, by which a picture (already within readScale) is
// scaled before Data Matrix is looked for in it.
ZEBRANTSCANNER_AUTOTEST_EXPORT double dataMatrixScale(int width, int height);

// ZXing::ReadBarcode within the budget. Positions are in the view's coordinates.
// May throw what the reader throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcodeWithinBudget(const ZXing::ImageView &view,
                                                                     const ReaderOptions &hints);

// ZXing::ReadBarcodes within the budget. Positions are in the view's
// coordinates. May throw what the reader throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readBarcodesWithinBudget(const ZXing::ImageView &view,
                                                                       const ReaderOptions &hints);

} // namespace Zebrant

#endif // ZEBRANT_READBUDGET_H
