/*
 * Reads and writes control classes and component categories in the classes root of the registry
 * store. Every id passes through normalizeGuid before it becomes part of a key, so a class written
 * with a lower-case id is found again under any spelling. The writing methods report an HResult,
 * while the lookups give an empty result for a malformed id.
 */
#include "platform/controlregistry.h"

#include "platform/registrystore.h"

#include <QFileInfo>
#include <QUuid>
#include <dlfcn.h>

namespace halv {

namespace {

constexpr RegRoot kRoot = RegRoot::ClassesRoot;
constexpr int kMaxCategoryDescription = 127;

QString classKey(const QString& clsid)
{
    return QStringLiteral("CLSID\\") + clsid;
}

QString categoryKey(const QString& catid)
{
    return QStringLiteral("Component Categories\\") + catid;
}

// Hexadecimal without prefix or padding: locale 1033 becomes "409", the value name under the
// category key.
QString localeName(std::uint32_t locale)
{
    return QString::number(locale, 16);
}

// A ProgID is one key name: no separators, nothing empty.
bool validProgId(const QString& progId)
{
    return !progId.trimmed().isEmpty() && !progId.contains(QLatin1Char('\\'));
}

} // namespace

// The braces are checked first because QUuid also accepts text without them. The null GUID is
// refused along with unparsable text, as QUuid gives the same null id for both. For example, "
// {7dd95801-9882-11cf-9fa9-00aa006c42c4} " is trimmed and comes back in upper case.
QString ControlRegistry::normalizeGuid(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
        return {};
    const QUuid id(trimmed);
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithBraces).toUpper();
}

HResult ControlRegistry::registerClass(const ControlClass& control, const QString& libraryPath)
{
    const QString clsid = normalizeGuid(control.clsid);
    if (clsid.isEmpty() || !validProgId(control.progId) || libraryPath.isEmpty())
        return E_INVALIDARG;
    const QString key = classKey(clsid);
    // The initialiser runs all five writes in this order before any status is looked at. A failed
    // write therefore does not stop those after it, and the keys that were written remain when
    // SELFREG_E_CLASS is returned.
    const RegStatus writes[] = {
        RegistryStore::writeString(kRoot, control.progId, QString(), control.description),
        RegistryStore::writeString(kRoot, control.progId + QStringLiteral("\\CLSID"), QString(), clsid),
        RegistryStore::writeString(kRoot, key, QString(), control.description),
        RegistryStore::writeString(kRoot, key + QStringLiteral("\\InprocServer32"), QString(), libraryPath),
        RegistryStore::writeString(kRoot, key + QStringLiteral("\\ProgID"), QString(), control.progId),
    };
    for (const RegStatus rc : writes) {
        if (rc != kRegSuccess)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HResult ControlRegistry::unregisterClass(const ControlClass& control)
{
    const QString clsid = normalizeGuid(control.clsid);
    if (clsid.isEmpty() || !validProgId(control.progId))
        return E_INVALIDARG;
    bool failed = false;
    // Both trees are tried even if the first cannot be removed. A key that is not there counts as
    // removed, so unregistering twice succeeds.
    for (const QString& key : {control.progId, classKey(clsid)}) {
        const RegStatus rc = RegDeleteTree(HKEY_CLASSES_ROOT, key);
        failed = failed || (rc != kRegSuccess && rc != kRegNotFound);
    }
    return failed ? SELFREG_E_CLASS : S_OK;
}

QString ControlRegistry::clsidOf(const QString& progId)
{
    if (!validProgId(progId))
        return {};
    // Normalised on the way out too: a malformed id in the store reads as an unknown ProgID.
    return normalizeGuid(
        RegistryStore::readString(kRoot, progId + QStringLiteral("\\CLSID"), QString()));
}

QString ControlRegistry::libraryOf(const QString& clsid)
{
    const QString id = normalizeGuid(clsid);
    if (id.isEmpty())
        return {};
    return RegistryStore::readString(kRoot, classKey(id) + QStringLiteral("\\InprocServer32"),
                                     QString());
}

QString ControlRegistry::progIdOf(const QString& clsid)
{
    const QString id = normalizeGuid(clsid);
    if (id.isEmpty())
        return {};
    return RegistryStore::readString(kRoot, classKey(id) + QStringLiteral("\\ProgID"), QString());
}

HResult ControlRegistry::registerCategory(const QString& catid, const QString& description,
                                          std::uint32_t locale)
{
    const QString id = normalizeGuid(catid);
    if (id.isEmpty())
        return E_INVALIDARG;
    const RegStatus rc = RegistryStore::writeString(kRoot, categoryKey(id), localeName(locale),
                                                    description.left(kMaxCategoryDescription));
    return rc == kRegSuccess ? S_OK : E_FAIL;
}

HResult ControlRegistry::registerClassInCategory(const QString& clsid, const QString& catid)
{
    const QString classId = normalizeGuid(clsid);
    const QString categoryId = normalizeGuid(catid);
    if (classId.isEmpty() || categoryId.isEmpty())
        return E_INVALIDARG;
    // The key carries no value; its existence is the mark. It is created just for that, and the
    // handle is closed at once.
    HKEY key = nullptr;
    const RegStatus rc = RegCreateKeyEx(
        HKEY_CLASSES_ROOT, classKey(classId) + QStringLiteral("\\Implemented Categories\\") + categoryId,
        KeyAllAccess, &key);
    if (rc != kRegSuccess)
        return E_FAIL;
    RegCloseKey(key);
    return S_OK;
}

QString ControlRegistry::categoryDescription(const QString& catid, std::uint32_t locale)
{
    const QString id = normalizeGuid(catid);
    if (id.isEmpty())
        return {};
    return RegistryStore::readString(kRoot, categoryKey(id), localeName(locale));
}

QStringList ControlRegistry::implementedCategories(const QString& clsid)
{
    const QString id = normalizeGuid(clsid);
    if (id.isEmpty())
        return {};
    // Gives the subkey names as they stand in the store, without normalising them.
    return RegistryStore::subKeys(kRoot, classKey(id) + QStringLiteral("\\Implemented Categories"));
}

QString ControlRegistry::modulePathOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    // The loader reports the name the module was loaded under, which can be relative. It is made
    // absolute against the current directory at the time of the call, so that the stored path does
    // not depend on where a later host is started.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace halv
