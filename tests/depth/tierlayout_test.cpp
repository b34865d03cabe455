// Price tiers, row colours and bar segments of one side of a book.
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/tierlayout.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::depth;

namespace {

// Feeds rows of price, size and two flags to TierLayout::Compute, which gives a colour per row and
// counts and sizes per tier, and passes such arrays on to BarSegments, which divides a width in
// their proportion. Equal prices share a tier, and tiers are numbered from 0 down the list. Prices
// builds rows with both flags off, for the cases where price and size alone matter.
std::vector<TierEntry> Prices(std::initializer_list<double> prices, int64_t size = 100)
{
    std::vector<TierEntry> rows;
    for (double p : prices)
        rows.push_back({p, size, false, false});
    return rows;
}

} // namespace

TEST(TierLayout, FiveBidsGroupIntoThreeTiers)
{
    const TierLayout t = TierLayout::Compute(Prices({10.00, 10.00, 9.99, 9.98, 9.98}), {});
    EXPECT_EQ(t.colors, (std::vector<int>{0, 0, 1, 2, 2}));
    EXPECT_EQ(t.counts[0], 2);
    EXPECT_EQ(t.counts[1], 1);
    EXPECT_EQ(t.counts[2], 2);
    EXPECT_EQ(t.totalCount, 5);
    EXPECT_EQ(t.totalSize, 500);
    EXPECT_EQ(t.sizes[2], 200);

    // The price bar of the bid side: 2/5, 1/5, 2/5 laid from the right edge.
    const auto bar = BarSegments(t.counts, t.totalCount, 100, true);
    // A segment is left edge, width and colour. Of 100 pixels the shares are 40, 20 and 40, and
    // laid from the right they begin at 60, 40 and 0.
    EXPECT_EQ(bar, (std::vector<BarSegment>{{60, 40, 0}, {40, 20, 1}, {0, 40, 2}}));
    // The ask side lays them from the left; a rounding rest ends in Open.
    const auto ask = BarSegments(t.counts, t.totalCount, 101, false);
    // Shares of 101 are 40.4, 20.2 and 40.4, cut to 40, 20 and 40, which leaves one pixel at 100.
    EXPECT_EQ(ask, (std::vector<BarSegment>{{0, 40, 0}, {40, 20, 1}, {60, 40, 2}, {100, 1, kColorOpen}}));
}

TEST(TierLayout, PricesPastTwentyTiersUseOpenAndCountOnlyInTotals)
{
    std::vector<TierEntry> rows;
    for (int i = 0; i < 23; ++i)
        rows.push_back({20.0 - i * 0.01, 10, false, false});
    const TierLayout t = TierLayout::Compute(rows, {});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(t.colors[size_t(i)], i) << i;
    EXPECT_EQ(t.colors[20], kColorOpen);
    EXPECT_EQ(t.colors[22], kColorOpen);
    EXPECT_EQ(t.totalCount, 23);
    int64_t inTiers = 0;
    for (int64_t c : t.counts)
        inTiers += c;
    EXPECT_EQ(inTiers, 20);
    // So the bar stops short of the far edge.
    const auto bar = BarSegments(t.counts, t.totalCount, 230, false);
    EXPECT_EQ(bar.back().color, kColorOpen);
    // Each of the 20 tiers gets 230/23 = 10 pixels; the three rows without a tier leave 30.
    EXPECT_EQ(bar.back().width, 30);
}

TEST(TierLayout, RowColoursByCondition)
{
    struct Case {
        const char* what;
        TierOptions options;
        std::vector<TierEntry> rows;
        std::vector<int> colors;
    };
    const TierOptions open{};
    TierOptions closedGray;
    closedGray.marketOpen = false;
    TierOptions closedNoGray = closedGray;
    closedNoGray.grayOut = false;
    TierOptions spread = closedGray;
    spread.spread = true;
    TierOptions noHighlight;
    noHighlight.highlight = false;
    // Row 2 has the first flag, row 3 the second and row 4 a price of 0. In the open market these
    // give Close, Marked and Close.
    const std::vector<TierEntry> mixed = {
        {10.0, 100, false, false}, {10.0, 100, true, false}, {9.9, 100, false, true}, {0.0, 100, false, false}};
    // Marking wins over graying when the market is closed. With spread set, the flags, the closed
    // market and the zero price are ignored and just the price order counts. With marking off, row
    // 3 falls back to tier 1 for its price of 9.9.
    const Case cases[] = {
        {"open market", open, mixed, {0, kColorClose, kColorMarked, kColorClose}},
        {"closed, gray out", closedGray, mixed, {kColorClose, kColorClose, kColorMarked, kColorClose}},
        {"closed, no gray out", closedNoGray, mixed, {0, kColorClose, kColorMarked, kColorClose}},
        {"spread: tiers only", spread, mixed, {0, 0, 1, 2}},
        {"marking off", noHighlight, mixed, {0, kColorClose, 1, kColorClose}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TierLayout::Compute(c.rows, c.options).colors, c.colors) << c.what;
}

TEST(TierLayout, HugeSizesDoNotOverflowTheBar)
{
    std::array<int64_t, depth::kTierCount> sizes{};
    // Each size fits a signed 32-bit integer, but their sum does not, nor does either one times
    // the width of 1000.
    sizes[0] = 2'000'000'000;
    sizes[1] = 2'000'000'000;
    const auto bar = BarSegments(sizes, 4'000'000'000LL, 1000, false);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0], (BarSegment{0, 500, 0}));
    EXPECT_EQ(bar[1], (BarSegment{500, 500, 1}));
    // An empty side is one Open bar.
    EXPECT_EQ(BarSegments({}, 0, 50, true), (std::vector<BarSegment>{{0, 50, kColorOpen}}));
}

// Sizes are whole 64-bit counts: sums of sizes near 2^63 stop at the largest
// count, and the bar still fits its width.
TEST(TierLayout, SizesNear2To63SumWithoutWrapping)
{
    const std::vector<TierEntry> rows = Prices({10.0, 10.0, 9.5}, INT64_MAX);
    const TierLayout layout = TierLayout::Compute(rows, TierOptions{});
    EXPECT_EQ(layout.totalSize, INT64_MAX);
    // Two rows of INT64_MAX are held at the limit instead of wrapping to -2.
    EXPECT_EQ(layout.sizes[0], INT64_MAX);
    EXPECT_EQ(layout.sizes[1], INT64_MAX);
    int width = 0;
    for (const BarSegment& s : BarSegments(layout.sizes, layout.totalSize, 1000, false))
        width += s.width;
    // With the total held at the limit too, each tier alone equals it and would claim the full
    // 1000 pixels, so the second has to be cut.
    EXPECT_EQ(width, 1000);
}
