// The entry points of the chart control's library.
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "platform/controlplugin.h"

using namespace halv;
using namespace halv::chart;

namespace {

HostedControl* MakeChartControl(QWidget* host)
{
    // The caller receives a raw pointer to a new control.
    return new CChartCtrl(host);
}

// Each row ties a control's identifiers and categories to the function that creates it.
const ControlEntry kControls[] = {
    {chart::kProgId, chart::kClsid, chart::kTypeName, kSafeCategories, &MakeChartControl},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
