/*
 * Groups the rows of one book side into price tiers and turns per-tier values into coloured bar
 * pieces. Compute makes one pass, in which each change of price starts a tier, and gives each row
 * a colour next to the sums. BarSegments then shares a pixel width out in proportion to such sums.
 * Both are pure functions of their arguments.
 */
#include "controls/depth/engine/tierlayout.h"

#include "controls/depth/engine/l2settings.h"

#include <algorithm>
#include <cstdint>

namespace halv::depth {

namespace {

// Sizes run up to 2^63-1 each: their sums stop at the largest count.
void AddSize(int64_t& sum, int64_t size)
{
    // On overflow the builtin stores the wrapped sum, so it has to be replaced at once.
    if (__builtin_add_overflow(sum, size, &sum))
        sum = INT64_MAX;
}

} // namespace

// Each price is compared only with the one before, so rows of equal price must be adjacent. Prices
// 10, 10, 9 with sizes 100, 200, 300 give tier sizes 300 and 300, counts 2 and 1, and colours 0,
// 0, 1 in an open market with nothing marked.
TierLayout TierLayout::Compute(const std::vector<TierEntry>& rows, const TierOptions& options)
{
    TierLayout out;
    out.colors.reserve(rows.size());
    if (rows.empty())
        return out;
    constexpr int kTiers = depth::kTierCount;
    double previous = rows.front().price;
    int tier = 0;
    for (const TierEntry& e : rows) {
        // Past the last tier, rows still count in the totals but no longer have an array slot.
        if (tier >= kTiers) {
            if (e.price > 0) {
                AddSize(out.totalSize, e.size);
                ++out.totalCount;
            }
        } else if (e.price != previous) {
            ++tier;
            previous = e.price;
            if (e.price > 0) {
                AddSize(out.totalSize, e.size);
                ++out.totalCount;
                if (tier < kTiers) {
                    out.sizes[size_t(tier)] = e.size;
                    ++out.counts[size_t(tier)];
                }
            }
        } else if (e.price > 0) {
            AddSize(out.totalSize, e.size);
            AddSize(out.sizes[size_t(tier)], e.size);
            ++out.totalCount;
            ++out.counts[size_t(tier)];
        }

        int color;
        if (options.spread)
            color = tier;
        else if (options.highlight && e.followed)
            color = kColorMarked;
        else if (e.price > 0 && !e.closed)
            color = (!options.marketOpen && options.grayOut) ? kColorClose : tier < kTiers ? tier : kColorOpen;
        else
            color = kColorClose;
        out.colors.push_back(color);
    }
    return out;
}

std::vector<BarSegment> BarSegments(const std::array<int64_t, depth::kTierCount>& values, int64_t total, int width,
                                    bool fromRight)
{
    std::vector<BarSegment> out;
    if (width <= 0)
        return out;
    int used = 0;
    if (total > 0) {
        // With width 100, values 1 and 2 and total 3, the tiers get 33 and 66 pixels and the last
        // pixel goes to the Open colour. From the right they start at x 67 and 1, and the rest at
        // 0.
        for (int i = 0; i < depth::kTierCount; ++i) {
            // Sizes up to 2^63-1: the product needs more than 64 bits, and a
            // total that stopped at its limit may be below the sum.
            const int w = int(std::min<__int128>(__int128(width) * values[size_t(i)] / total, width - used));
            if (w <= 0)
                continue;
            out.push_back({fromRight ? width - used - w : used, w, i});
            used += w;
        }
    }
    if (used < width)
        out.push_back({fromRight ? 0 : used, width - used, kColorOpen});
    return out;
}

} // namespace halv::depth
