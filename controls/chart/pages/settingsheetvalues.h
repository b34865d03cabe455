#pragma once

// Everything the chart's settings sheet edits, page by page: the window
// fills it before the sheet opens and takes it back after OK.

#include "controls/chart/pages/colorpagevalues.h"
#include "controls/chart/pages/lowerstudiespagemodel.h"
#include "controls/chart/pages/settingpagemodel.h"
#include "controls/chart/pages/upperstudiespagemodel.h"
#include "controls/history/pages/generalpagemodel.h"

namespace halv::chart {

struct SettingSheetValues {
    SettingPageValues general;
    history::GeneralPageValues data;
    UpperStudiesValues upper;
    LowerStudiesValues lower;
    ColorPageValues colors;
};

} // namespace halv::chart
