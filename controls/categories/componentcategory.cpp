#include "controls/categories/componentcategory.h"

#include "platform/controlplugin.h"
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
    // Both categories first, then the class in each: the order the snap
    // quote's registration has always written them in.
    HResult hr = S_OK;
    for (const ControlCategory& category : kSafeCategories)
        if (succeeded(hr))
            hr = RegisterComponentCategory(QString::fromLatin1(category.description),
                                           QString::fromLatin1(category.catid));
    for (const ControlCategory& category : kSafeCategories)
        if (succeeded(hr))
            hr = RegisterControlInCategory(clsid, QString::fromLatin1(category.catid));
    return hr;
}

} // namespace halv
