#ifndef ZEBRANT_RESULTCOMPARISON_H
#define ZEBRANT_RESULTCOMPARISON_H

// Whether our libraries carry their own ZXing::Result::operator== (defined in
// resultcomparison.cpp, built into both): only for zxing-cpp 1.x, whose own
// definition aborts on results read on several rows. Later releases compare
// those themselves, and their definition stays untouched.

#include "zxingversion.h"

#define ZEBRANT_REPLACES_READER_COMPARISON (ZXING_VERSION_MAJOR < 2)

#if ZEBRANT_REPLACES_READER_COMPARISON

// Where the flag set by our comparison lives (resultcomparisonflag.cpp).
// Like the comparison, the function has default visibility and is defined by
// both our libraries: the dynamic linker binds every call of it to the first
// of them that was loaded, so one flag tells of whichever comparison is bound.
// A function, not a variable: one variable defined in two libraries is what
// AddressSanitizer reports as a violation of the one-definition rule.
extern "C" __attribute__((visibility("default"))) int *zebrantReaderComparisonFlag();

inline bool readerComparisonReached()
{
    return __atomic_load_n(zebrantReaderComparisonFlag(), __ATOMIC_RELAXED) != 0;
}

inline void markReaderComparisonReached()
{
    if (!readerComparisonReached())
        __atomic_store_n(zebrantReaderComparisonFlag(), 1, __ATOMIC_RELAXED);
}

#endif

#endif // ZEBRANT_RESULTCOMPARISON_H
