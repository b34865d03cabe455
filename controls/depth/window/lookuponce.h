#pragma once

// Lookup tables that the depth window fetches but never reads: the request
// goes out once per process, within a short time limit, so building a window
// or a pane again never waits on the lookup port.

#include "controls/depth/engine/depthconstants.h"

namespace halv::depth {

template <class Table>
void RequestLookupTableOnce()
{
    static Table table;
    [[maybe_unused]] static const bool requested = [] {
        table.SetTimeLimit(depth::kLookupTimeLimitMs);
        table.Request();
        return true;
    }();
}

} // namespace halv::depth
