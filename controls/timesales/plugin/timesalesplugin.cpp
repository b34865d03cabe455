// The entry points of the time-and-sales control's library.
#include "controls/timesales/engine/tradeconditions.h"
#include "controls/timesales/window/timeandsalesctrl.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "platform/controlplugin.h"

using namespace halv;
using namespace halv::timesales;

namespace {

HostedControl* MakeTimeAndSalesControl(QWidget* host)
{
    // The process's condition names, fetched once as the library makes its first control.
    CTradeConditions::Instance().Request();
    return new CTimeAndSalesCtrl(host);
}

const ControlEntry kControls[] = {
    {timesales::kProgId, timesales::kClsid, timesales::kTypeName, kSafeCategories, &MakeTimeAndSalesControl},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
