#include "resultcomparison.h"

#if ZEBRANT_REPLACES_READER_COMPARISON

// In a file of its own, so that no caller in resultcomparison.cpp can have it
// inlined and so read a flag other than the one the dynamic linker chose.
int *zebrantReaderComparisonFlag()
{
    static int reached = 0;
    return &reached;
}

#endif
