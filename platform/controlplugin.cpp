#include "platform/controlplugin.h"

#include "platform/controlregistry.h"

namespace halv {

const ControlCategory kSafeCategories[2] = {
    {kCatIdSafeForScripting, "Controls that are safely scriptable"},
    {kCatIdSafeForInitializing, "Controls safely initializable from persistent data"},
};

namespace {

ControlClass classOf(const ControlEntry& entry)
{
    return {QString::fromLatin1(entry.progId), QString::fromLatin1(entry.clsid),
            QString::fromLatin1(entry.description)};
}

} // namespace

HResult registerControls(std::span<const ControlEntry> controls, const QString& libraryPath)
{
    for (const ControlEntry& entry : controls) {
        const HResult hr = ControlRegistry::registerClass(classOf(entry), libraryPath);
        if (!succeeded(hr))
            return hr;
    }
    // Each step only after the one before succeeded; the classes stay
    // registered whatever they give.
    for (const ControlEntry& entry : controls)
        for (const ControlCategory& category : entry.categories) {
            const QString catid = QString::fromLatin1(category.catid);
            if (!succeeded(ControlRegistry::registerCategory(catid, QString::fromLatin1(category.description)))
                || !succeeded(ControlRegistry::registerClassInCategory(QString::fromLatin1(entry.clsid), catid)))
                return S_OK;
        }
    return S_OK;
}

HResult unregisterControls(std::span<const ControlEntry> controls)
{
    HResult result = S_OK;
    for (const ControlEntry& entry : controls) {
        const HResult hr = ControlRegistry::unregisterClass(classOf(entry));
        if (!succeeded(hr))
            result = hr;
    }
    return result;
}

HostedControl* createControl(std::span<const ControlEntry> controls, const char* clsid, QWidget* host)
{
    const QString id = ControlRegistry::normalizeGuid(QString::fromLatin1(clsid));
    if (id.isEmpty())
        return nullptr;
    for (const ControlEntry& entry : controls)
        if (entry.create && id == ControlRegistry::normalizeGuid(QString::fromLatin1(entry.clsid)))
            return entry.create(host);
    return nullptr;
}

} // namespace halv
