#pragma once

// The fuzz targets' checks: a failed one aborts, which the fuzzer reports.

#include "datalayer/quotemembers.h"

#include <cstdlib>

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A member's change state is one of the known ones.
template <class M>
void CheckState(const M& m)
{
    Check(m.state >= halv::kQuoteNeverSet && m.state <= halv::kQuoteUp);
}
