#pragma once

// The fuzz targets' checks: a failed one aborts, which the fuzzer reports.

#include "datalayer/quotemembers.h"

#include <cstdio>
#include <cstdlib>

// The failed check is named (its file and line) before the abort.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!ok) {
        std::fprintf(stderr, "check failed at %s:%d\n", file, line);
        std::abort();
    }
}

// A member's change state is one of the known ones.
template <class M>
void CheckState(const M& m)
{
    Check(m.state >= halv::kQuoteNeverSet && m.state <= halv::kQuoteUp);
}
