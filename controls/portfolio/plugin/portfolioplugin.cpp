// The entry points of the portfolio control's library.
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/port1ctrl.h"
#include "platform/controlplugin.h"

using namespace halv;
using namespace halv::portfolio;

namespace {

const ControlEntry kControls[] = {
    {portfolio::kProgId, portfolio::kClsid, portfolio::kTypeName, kSafeCategories, &makeControl<CPort1Ctrl>},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
