#include "controls/categories/componentcategory.h"

#include "platform/controlregistry.h"

namespace halv {

HResult RegisterComponentCategory(const QString& description, const QString& catid)
{
    return ControlRegistry::registerCategory(catid, description);
}

HResult RegisterControlInCategory(const QString& clsid, const QString& catid)
{
    return ControlRegistry::registerClassInCategory(clsid, catid);
}

HResult RegisterSafeCategories(const QString& clsid)
{
    const QString scripting = QString::fromLatin1(kCatIdSafeForScripting);
    const QString initializing = QString::fromLatin1(kCatIdSafeForInitializing);
    HResult hr = RegisterComponentCategory(QStringLiteral("Controls that are safely scriptable"), scripting);
    if (succeeded(hr))
        hr = RegisterComponentCategory(QStringLiteral("Controls safely initializable from persistent data"),
                                       initializing);
    if (succeeded(hr))
        hr = RegisterControlInCategory(clsid, scripting);
    if (succeeded(hr))
        hr = RegisterControlInCategory(clsid, initializing);
    return hr;
}

} // namespace halv
