/*
 * Turns a ProgID into a live control, and runs the registration entries that a control library
 * exports. Creation is a chain: ProgID to CLSID, CLSID to library path, library to its create
 * entry, entry to control, with a separate ControlLoadError for a break at each link. Registration
 * skips the lookups and starts from a library path. Both ways meet in resolveEntry, which loads
 * the library and finds the exported function by name.
 */
#include "platform/controlhost.h"

#include "platform/controlplugin.h"
#include "platform/controlregistry.h"

#include <QLibrary>

#include "platform/platformlog.h"

namespace halv {

namespace {

// Resolves an entry of a library that stays loaded: a QLibrary going out of
// scope without unload() leaves it in the process.
QFunctionPointer resolveEntry(const QString& path, const char* entry, QString* error,
                              bool* loaded = nullptr)
{
    QLibrary library(path);
    if (!library.load()) {
        qCWarning(lcControls, "control library %s not loaded: %s", qUtf8Printable(path),
                  qUtf8Printable(library.errorString()));
        if (error)
            *error = library.errorString();
        if (loaded)
            *loaded = false;
        return nullptr;
    }
    // Set before the entry is looked up, so the caller can tell a library that did not load from
    // one that loaded but lacks the entry; both return null.
    if (loaded)
        *loaded = true;
    QFunctionPointer fn = library.resolve(entry);
    if (!fn)
        qCWarning(lcControls, "control library %s has no entry %s", qUtf8Printable(path), entry);
    if (!fn && error)
        *error = QStringLiteral("%1 does not export %2").arg(path, QString::fromLatin1(entry));
    return fn;
}

// Nullopt means the entry never ran, and error then holds the reason. A failure the entry itself
// reports comes back as its HResult, with error left untouched.
std::optional<HResult> callServerEntry(const QString& path, const char* entry, QString* error)
{
    auto fn = reinterpret_cast<RegisterServerFn>(resolveEntry(path, entry, error));
    if (!fn)
        return std::nullopt;
    return fn();
}

} // namespace

// The result is filled in link by link, so a failed one still shows the class and library that had
// been found.
ControlCreation ControlHost::createControl(const QString& progId, QWidget* host)
{
    ControlCreation result;
    result.clsid = ControlRegistry::clsidOf(progId);
    if (result.clsid.isEmpty()) {
        result.error = ControlLoadError::UnknownProgId;
        result.detail = QStringLiteral("no class registered for %1").arg(progId);
        return result;
    }
    result.library = ControlRegistry::libraryOf(result.clsid);
    if (result.library.isEmpty()) {
        result.error = ControlLoadError::ClassNotRegistered;
        result.detail = QStringLiteral("no library registered for %1").arg(result.clsid);
        return result;
    }
    bool loaded = false;
    auto create = reinterpret_cast<CreateControlFn>(
        resolveEntry(result.library, kCreateControlEntry, &result.detail, &loaded));
    if (!create) {
        result.error = loaded ? ControlLoadError::NoCreateEntry : ControlLoadError::LibraryNotLoaded;
        return result;
    }
    // Kept in a named variable so that the text passed to the entry lives until the call returns.
    const QByteArray clsid = result.clsid.toLatin1();
    result.control = create(clsid.constData(), host);
    // The library loaded and its entry ran, so neither has set detail; it is written here.
    if (!result.control) {
        result.error = ControlLoadError::CreateFailed;
        result.detail = QStringLiteral("%1 made no control for %2").arg(result.library, result.clsid);
    }
    return result;
}

std::optional<HResult> ControlHost::registerServer(const QString& libraryPath, QString* error)
{
    return callServerEntry(libraryPath, kRegisterServerEntry, error);
}

std::optional<HResult> ControlHost::unregisterServer(const QString& libraryPath, QString* error)
{
    return callServerEntry(libraryPath, kUnregisterServerEntry, error);
}

QString ControlHost::errorName(ControlLoadError error)
{
    switch (error) {
    case ControlLoadError::None: return QStringLiteral("none");
    case ControlLoadError::UnknownProgId: return QStringLiteral("unknown ProgID");
    case ControlLoadError::ClassNotRegistered: return QStringLiteral("class not registered");
    case ControlLoadError::LibraryNotLoaded: return QStringLiteral("library not loaded");
    case ControlLoadError::NoCreateEntry: return QStringLiteral("no create entry");
    case ControlLoadError::CreateFailed: return QStringLiteral("create failed");
    }
    return {};
}

} // namespace halv
