// The entry points of the market depth control's library.
#include "controls/depth/depthconstants.h"
#include "controls/depth/l2ctrl.h"
#include "datalayer/datalayermessages.h"
#include "common/popupdialog.h"
#include "platform/controlplugin.h"
#include "platform/controlregistry.h"

using namespace halv;

namespace {

const ControlClass kDepthControl{QString::fromLatin1(depth::kProgId), QString::fromLatin1(depth::kClsid),
                                 QString::fromLatin1(depth::kTypeName)};

} // namespace

HALV_CONTROL_EXPORT HResult DllRegisterServer()
{
    const QString path = ControlRegistry::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    return ControlRegistry::registerClass(kDepthControl, path);
}

HALV_CONTROL_EXPORT HResult DllUnregisterServer()
{
    return ControlRegistry::unregisterClass(kDepthControl);
}

HALV_CONTROL_EXPORT HostedControl* HalvCreateControl(const char* clsid, QWidget* host)
{
    if (ControlRegistry::normalizeGuid(QString::fromLatin1(clsid)) != kDepthControl.clsid)
        return nullptr;
    // The messages the window takes, registered as the library loads them.
    CPopupDialog::ChangeSymbolMessage();
    PaintMessage();
    return new CL2Ctrl(host);
}
