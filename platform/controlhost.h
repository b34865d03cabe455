#pragma once

// Creates hosted controls by ProgID: ProgID -> CLSID -> library path in the
// registry store -> the library's create entry. Also runs a library's own
// registration entries, as a program that registers the suite's controls does.

#include "platform/hostedcontrol.h"

#include <QString>
#include <optional>

class QWidget;

namespace halv {

enum class ControlLoadError {
    None,
    UnknownProgId,      // no CLSID under the ProgID
    ClassNotRegistered, // no library path under the CLSID
    LibraryNotLoaded,   // the file is missing or not a loadable library
    NoCreateEntry,      // the library exports no create entry
    CreateFailed,       // the create entry gave no control
};

struct ControlCreation {
    HostedControl* control = nullptr; // owned by the host widget
    ControlLoadError error = ControlLoadError::None;
    QString clsid;
    QString library;
    QString detail; // what went wrong, for logs

    explicit operator bool() const { return control != nullptr; }
};

class ControlHost {
public:
    static ControlCreation createControl(const QString& progId, QWidget* host);

    // Loads the library and calls its DllRegisterServer / DllUnregisterServer;
    // nullopt when the library does not load or lacks the entry.
    static std::optional<HResult> registerServer(const QString& libraryPath,
                                                 QString* error = nullptr);
    static std::optional<HResult> unregisterServer(const QString& libraryPath,
                                                   QString* error = nullptr);

    static QString errorName(ControlLoadError error);
};

} // namespace halv
