// The entry points of the market depth control's library.
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/l2ctrl.h"
#include "datalayer/datalayermessages.h"
#include "common/popupdialog.h"
#include "platform/controlplugin.h"

using namespace halv;
using namespace halv::depth;

namespace {

HostedControl* MakeDepthControl(QWidget* host)
{
    // The messages the window takes, registered as the library loads them.
    CPopupDialog::ChangeSymbolMessage();
    PaintMessage();
    return new CL2Ctrl(host);
}

const ControlEntry kControls[] = {
    {depth::kProgId, depth::kClsid, depth::kTypeName, {}, &MakeDepthControl},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
