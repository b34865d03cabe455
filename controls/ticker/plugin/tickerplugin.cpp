// The entry points of the ticker control's library.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/window/brxticker2ctrl.h"
#include "platform/controlplugin.h"

using namespace halv;

namespace {

const ControlEntry kControls[] = {
    {ticker::kProgId, ticker::kClsid, ticker::kTypeName, kSafeCategories, &makeControl<ticker::CBrxTicker2Ctrl>},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
