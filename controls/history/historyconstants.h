#pragma once

// Numbers of history requests that the request threads' stores (time and
// sales, the chart) and the request settings pages share, spelled once.

namespace halv::history {

// The datapoints a request may ask for; outside 1 to kMaxDatapoints a page
// falls back to kDefaultDatapoints.
inline constexpr int kMaxDatapoints = 2000000;
inline constexpr int kDefaultDatapoints = 1000;

// Rows a store of live rows keeps at least before the oldest go: sixteen
// times the most points the chart's panes show at once (15,360).
inline constexpr int kLiveRowLimit = 16 * 15360;

} // namespace halv::history
