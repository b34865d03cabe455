// The entry points of the option chains library.
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/window/optionchainsctrl.h"
#include "platform/controlplugin.h"

using namespace halv;

namespace {

const ControlEntry kControls[] = {
    {optionchains::kProgId, optionchains::kClsid, optionchains::kTypeName, kSafeCategories,
     &makeControl<optionchains::COptionchainsCtrl>},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
