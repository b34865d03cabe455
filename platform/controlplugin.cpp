/*
 * Does the work behind a control library's three entry points, driven by the library's table of
 * classes. Registering and unregistering turn each table row into a ControlClass and hand it to
 * ControlRegistry; creating a control searches the same table by class id and calls the row's
 * factory.
 */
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
    // The first class that fails ends the registration with its error. The rows before it stay
    // registered; nothing is rolled back here.
    for (const ControlEntry& entry : controls) {
        const HResult hr = ControlRegistry::registerClass(classOf(entry), libraryPath);
        if (!succeeded(hr))
            return hr;
    }
    // Per class, its categories first, then the class in each of them; each
    // step only after the one before succeeded. The classes stay registered
    // whatever the categories give.
    for (const ControlEntry& entry : controls) {
        // Starts afresh for each class, so a category failing for one class does not keep the next
        // class from its own. The && skips the remaining steps once ok is false.
        bool ok = true;
        for (const ControlCategory& category : entry.categories)
            ok = ok && succeeded(ControlRegistry::registerCategory(QString::fromLatin1(category.catid),
                                                                   QString::fromLatin1(category.description)));
        for (const ControlCategory& category : entry.categories)
            ok = ok && succeeded(ControlRegistry::registerClassInCategory(QString::fromLatin1(entry.clsid),
                                                                          QString::fromLatin1(category.catid)));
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
    // Both sides of the comparison are normalised, so lower case in the request or in the table
    // still matches. Malformed text gives an empty id and no control.
    const QString id = ControlRegistry::normalizeGuid(QString::fromLatin1(clsid));
    if (id.isEmpty())
        return nullptr;
    // A row without a factory is passed over, and the first matching row decides.
    for (const ControlEntry& entry : controls)
        if (entry.create && id == ControlRegistry::normalizeGuid(QString::fromLatin1(entry.clsid)))
            return entry.create(host);
    return nullptr;
}

} // namespace halv
