#ifndef ZEBRANT_RESULTCOMPARISON_H
#define ZEBRANT_RESULTCOMPARISON_H

// Whether our libraries carry their own ZXing::Result::operator== (defined in
// resultcomparison.cpp, built into both): only for zxing-cpp 1.x, whose own
// definition aborts on results read on several rows. Later releases compare
// those themselves, and their definition stays untouched.

#include "zxingversion.h"

#define ZEBRANT_REPLACES_READER_COMPARISON (ZXING_VERSION_MAJOR < 2)

#if ZEBRANT_REPLACES_READER_COMPARISON

// Set once our comparison has been called. Like the comparison, it has
// default visibility: the dynamic linker binds every use of either to the
// first of our libraries that defines them, so one flag tells of whichever
// comparison is bound.
extern "C" __attribute__((visibility("default"))) int zebrantReaderComparisonReached;

inline bool readerComparisonReached()
{
    return __atomic_load_n(&zebrantReaderComparisonReached, __ATOMIC_RELAXED) != 0;
}

#endif

#endif // ZEBRANT_RESULTCOMPARISON_H
