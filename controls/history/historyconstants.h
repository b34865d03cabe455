#pragma once

// Numbers of history requests that the request threads' stores (time and
// sales, the chart) and the request settings pages share, spelled once.

#include <cstddef>

namespace halv::history {

// The datapoints a request may ask for; outside 1 to kMaxDatapoints a page
// falls back to kDefaultDatapoints.
inline constexpr int kMaxDatapoints = 2000000;
inline constexpr int kDefaultDatapoints = 1000;

// Rows a store of live rows keeps at least before the oldest go: sixteen
// times the most points the chart's panes show at once (15,360).
inline constexpr int kLiveRowLimit = 16 * 15360;

// Live lines a store holds at most while its history loads; a busy symbol
// prints a few hundred a minute, a link that lags a minute holds that many.
inline constexpr size_t kSeamLineLimit = 20000;

// Times one load asks its history again because a reply asked again began
// after the rows it had to reach back to; the last reply is taken as it is.
inline constexpr int kReaskLimit = 8;

} // namespace halv::history
