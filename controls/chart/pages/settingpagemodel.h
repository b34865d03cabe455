#pragma once

// What the chart's "General" settings page holds and checks, without its
// widgets: the fields the window fills, which controls are enabled, and the
// OK test with its messages.

#include <QString>

#include <optional>

namespace halv::chart {

struct SettingPageValues {
    int chartType = -1;      // combo 231: 0 "H/L/O/C", 1 "Candlestick"
    int dataPoints = -1;     // combo 232: the zoom level
    bool showGrid = false;   // check 233
    int gridStyle = -1;      // combo 230
    int yAxisSide = -1;      // combo 308: 0 left, 1 right
    int scale = -1;          // radios 309/310: 0 flexible, 1 fixed
    bool resetNow = false;   // check 311
    int scrollMode = -1;     // radios 300/301: 0 percent of screen, 1 time increments
    int scrollPercent = 0;   // 1 to 99
    int scrollIncrements = 0; // 1 to 999
};

class SettingPageModel {
public:
    SettingPageValues values;

    // Opening: "Reset now" starts unchecked; spins start within their ranges.
    void Open();
    // A scale radio: fixed checks "Reset now", flexible unchecks it.
    void SetScale(int scale);

    bool GridStyleEnabled() const { return values.showGrid; }
    bool ResetNowEnabled() const { return values.scale == 1; }
    bool PercentEnabled() const { return values.scrollMode == 0; }
    bool IncrementsEnabled() const { return values.scrollMode == 1; }

    // OK: the message that keeps the sheet open, or none.
    std::optional<QString> Check() const;
};

} // namespace halv::chart
