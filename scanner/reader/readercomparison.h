#ifndef ZEBRANT_READERCOMPARISON_H
#define ZEBRANT_READERCOMPARISON_H

// Reads that stay clear of zxing-cpp 1.x's own comparison of its results,
// which aborts the process on results read on several rows (see
// resultcomparison.cpp). Our libraries replace that comparison, but only where
// the dynamic linker binds the reader's calls to ours: a program that loads
// libZXing before our libraries keeps the reader's own. Which one is bound is
// found out once, by a small read that makes the reader compare.

#include <Zebrant/zebrantscanner_export.h>

#include "zxingadapter.h"

#include <ZXing/ImageView.h>

namespace Zebrant {

// Whether every comparison the reader makes is one that cannot abort: the
// reader's own on zxing-cpp 2 and later, ours on 1.x where ours is bound.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool readerComparisonIsSafe();

// ZXing::ReadBarcode. Where the comparison is not safe, the linear DataBar
// symbologies, whose reader compares results it counted several rows for, are
// read on their own, each symbol from the first row that completes it. May
// throw what the reader throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResult readBarcodeGuarded(const ZXing::ImageView &view,
                                                                const ReaderOptions &hints);

// ZXing::ReadBarcodes. Where the comparison is not safe, the reader compares
// the symbols of its passes with one another, so this reads one symbol at a
// time as readBarcodeGuarded does; callers that want several read again with
// the symbols found painted over. May throw what the reader throws.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderResults readBarcodesGuarded(const ZXing::ImageView &view,
                                                                  const ReaderOptions &hints);

} // namespace Zebrant

#endif // ZEBRANT_READERCOMPARISON_H
