#pragma once

// Between the chart window's settings and its "Settings" sheet, without
// widgets: the sheet's fields filled from the settings, and after OK the
// fields stored back with their registry writes, reporting what changed so
// the window can apply it.

#include "controls/chart/pages/settingsheetvalues.h"
#include "controls/chart/window/chartsettings.h"

namespace halv {

struct SettingChanges {
    bool priceStyle = false;
    bool studyList = false;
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
    static SettingChanges Store(const chart::SettingSheetValues& values, CChartSettings& settings);
    // The study values the panes draw by, from the stored ones.
    static void SyncPane(CChartSettings& settings);
    // A new study list takes the panes' height: studies kept keep their
    // share, new ones get 1 / (count + 1), and all are scaled to fill it.
    // Returns the pane tops (price pane at 0, the last 1.0).
    static std::vector<double> ReassignFractions(const std::vector<int>& oldTypes, const std::vector<double>& oldTops,
                                                 const std::vector<int>& newTypes);
};

} // namespace halv
