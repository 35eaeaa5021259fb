#ifndef ZEBRANT_ZXINGVERSION_H
#define ZEBRANT_ZXINGVERSION_H

// The zxing-cpp release the library is built against, ZXING_VERSION_MAJOR
// and its kin: zxing-cpp 2 names the header Version.h, 1.x ZXVersion.h. On
// its own, without the reader's other headers, so that resultcomparison.cpp
// can read Result.h first with the visibility it needs.

#if __has_include(<ZXing/Version.h>)
#include <ZXing/Version.h>
#else
#include <ZXing/ZXVersion.h>
#endif

#endif // ZEBRANT_ZXINGVERSION_H
