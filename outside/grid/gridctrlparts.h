#pragma once

// What the grid control's source files share: its logging category, the
// default-cell regions and the search over row and column positions.

#include "platform/logcategory.h"

#include <algorithm>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcGrid)

namespace halv::gridparts {

enum Region { Data = 0, FixedRow = 1, FixedCol = 2, Corner = 3 };

// The index whose span [pos[i], pos[i+1]) holds v, among first..last-1.
inline int indexAt(const std::vector<int>& pos, int first, int last, int v)
{
    if (first >= last || v < pos[size_t(first)] || v >= pos[size_t(last)])
        return -1;
    auto it = std::upper_bound(pos.begin() + first, pos.begin() + last + 1, v);
    return int(it - pos.begin()) - 1;
}

} // namespace halv::gridparts
