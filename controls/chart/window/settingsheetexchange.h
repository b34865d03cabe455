#pragma once

// Between the chart window's settings and its "Settings" sheet, without
// widgets: the sheet's fields filled from the settings, and after OK the
// fields stored back with their registry writes, reporting what changed so
// the window can apply it.

#include "controls/chart/pages/settingsheetvalues.h"
#include "controls/chart/window/chartsettings.h"

#include <vector>

namespace halv::chart {

struct SettingChanges {
    bool priceStyle = false;
    bool studyList = false;
    std::vector<int> studyTypes; // the new list when it changed, not yet in the settings
    bool studyParameters = false;
    bool colors = false;
    bool grid = false;
    bool overlays = false;   // averages or bands
    bool trendlines = false;
    bool yAxis = false;
    bool zoom = false;
    bool dataKind = false;
    bool interval = false;
    bool rescale = false;    // "Reset now"
};

class CSettingSheetExchange {
public:
    // The sheet's fields; the data kind and interval are the bar's.
    static chart::SettingSheetValues Fill(const CChartSettings& settings, int dataKind, int interval);
    // OK: the fields into the settings; changed scalars written, the data
    // lists, overlays, trendline styles and study values written in every case.
    // A changed study list is written and reported, and left to the window's
    // pane resizer to put in the settings.
    static SettingChanges Store(const chart::SettingSheetValues& values, CChartSettings& settings);
};

} // namespace halv::chart
