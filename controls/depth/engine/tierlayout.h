#pragma once

// The price tiers of one side of a book, as a pure function: every distinct
// price from the top is one tier, the first 20 in the tier colours; per tier
// the number of market makers and the shares, for the price and size bars.

#include "controls/depth/engine/depthconstants.h"

#include <array>
#include <cstdint>
#include <vector>

namespace halv::depth {

struct TierEntry {
    double price = 0;
    int64_t size = 0;
    bool closed = false;   // condition 'L'
    bool followed = false; // a marked market maker
};

struct TierOptions {
    bool spread = false;
    bool highlight = true; // DisplayMMIDHighlight
    bool marketOpen = true;
    bool grayOut = true;
};

struct TierLayout {
    std::vector<int> colors; // L2ColorIndex per row
    std::array<int64_t, depth::kTierCount> sizes{};
    std::array<int64_t, depth::kTierCount> counts{};
    int64_t totalSize = 0;
    int64_t totalCount = 0;

    static TierLayout Compute(const std::vector<TierEntry>& rows, const TierOptions& options);
};

struct BarSegment {
    int x = 0;
    int width = 0;
    int color = 0; // L2ColorIndex
    bool operator==(const BarSegment&) const = default;
};

// A bar of that width split by the tier values: one segment per tier (widths
// truncated, 64-bit products), then the rest in the Open colour. The ask side
// grows from the left, the bid side from the right.
std::vector<BarSegment> BarSegments(const std::array<int64_t, depth::kTierCount>& values, int64_t total, int width,
                                    bool fromRight);

} // namespace halv::depth
