/*
 * Fills a GeneralPageValues with one fixed set of defaults, so that tests start from the same
 * filled page.
 */
#pragma once

// The General page's values as the window hands its loaded defaults in.

#include "controls/history/pages/generalpagemodel.h"

namespace halvtest {

inline void FillAsWindow(halv::history::GeneralPageValues& v)
{
    using namespace halv::history;
    v.fontFace = "Arial";
    v.pointSize = 8;
    v.exchangeFormat = true;
    v.dataType = kTick;
    v.intervalIndex = 4;
    v.requestType = 0;
    v.mostRecentRequestType = {0, 3, 6, 8, 9};
    v.datapoints = {1000, 1000, 0, 0, 0};
    v.days = {1, 1, 0, 0, 0};
    for (int d = 0; d < kPageDataTypes; ++d) {
        v.startDates[d] = v.stopDates[d] = "20261214";
        // Only the first two data types get times, the same for range and filter; the others get
        // empty text.
        v.startTimes[d] = v.filterStartTimes[d] = d < 2 ? "093000" : "";
        v.stopTimes[d] = v.filterStopTimes[d] = d < 2 ? "160000" : "";
    }
}

} // namespace halvtest
