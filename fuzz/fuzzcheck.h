#ifndef ZEBRANT_FUZZ_FUZZCHECK_H
#define ZEBRANT_FUZZ_FUZZCHECK_H

#include <cstdio>
#include <cstdlib>

// A broken promise is a finding like a crash: print it and abort, so that
// libFuzzer keeps the input.
#define ZEBRANT_FUZZ_CHECK(condition)                                                                \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)

#endif // ZEBRANT_FUZZ_FUZZCHECK_H
