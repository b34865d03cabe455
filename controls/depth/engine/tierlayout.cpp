#include "controls/depth/engine/tierlayout.h"

#include "controls/depth/engine/l2settings.h"

namespace halv::depth {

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
        if (tier >= kTiers) {
            if (e.price > 0) {
                out.totalSize += e.size;
                ++out.totalCount;
            }
        } else if (e.price != previous) {
            ++tier;
            previous = e.price;
            if (e.price > 0) {
                out.totalSize += e.size;
                ++out.totalCount;
                if (tier < kTiers) {
                    out.sizes[size_t(tier)] = e.size;
                    ++out.counts[size_t(tier)];
                }
            }
        } else if (e.price > 0) {
            out.totalSize += e.size;
            out.sizes[size_t(tier)] += e.size;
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
        for (int i = 0; i < depth::kTierCount; ++i) {
            const int w = int(int64_t(width) * values[size_t(i)] / total);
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
