// The entry points of the snap quote's library.
#include "controls/categories/componentcategory.h"
#include "controls/snapquote/bksnapquotectrl.h"
#include "controls/snapquote/snapquoteconstants.h"
#include "platform/controlplugin.h"
#include "platform/controlregistry.h"

using namespace halv;
using namespace halv::snapquote;

namespace {

ControlClass snapQuoteClass()
{
    return {QString::fromLatin1(kProgId), QString::fromLatin1(kClsid), QString::fromLatin1(kDescription)};
}

} // namespace

HALV_CONTROL_EXPORT HResult DllRegisterServer()
{
    const QString path = ControlRegistry::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    if (!succeeded(ControlRegistry::registerClass(snapQuoteClass(), path)))
        return SELFREG_E_CLASS;
    // Category failures do not fail the registration.
    RegisterSafeCategories(QString::fromLatin1(kClsid));
    return S_OK;
}

HALV_CONTROL_EXPORT HResult DllUnregisterServer()
{
    return succeeded(ControlRegistry::unregisterClass(snapQuoteClass())) ? S_OK : SELFREG_E_CLASS;
}

HALV_CONTROL_EXPORT HostedControl* HalvCreateControl(const char* clsid, QWidget* host)
{
    if (ControlRegistry::normalizeGuid(QString::fromLatin1(clsid)) == QLatin1String(kClsid))
        return new CBkSnapQuoteCtrl(host);
    return nullptr;
}
