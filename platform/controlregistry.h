#pragma once

// Control classes and component categories in the HKEY_CLASSES_ROOT part of
// the registry store, laid out as the platform lays them out:
//
//   <ProgID>                                   (default) = description
//   <ProgID>\CLSID                             (default) = {clsid}
//   CLSID\{clsid}                              (default) = description
//   CLSID\{clsid}\InprocServer32               (default) = library path
//   CLSID\{clsid}\ProgID                       (default) = ProgID
//   CLSID\{clsid}\Implemented Categories\{catid}
//   Component Categories\{catid}               "409" = description (locale in hex)
//
// Class and category ids are written upper case in braces.

#include "platform/hostedcontrol.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace halv {

// The platform's well-known categories of controls safe for scripts and for
// initialising from stored data.
inline constexpr char kCatIdSafeForScripting[] = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr char kCatIdSafeForInitializing[] = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

struct ControlClass {
    QString progId;
    QString clsid; // "{...}"
    QString description;
};

class ControlRegistry {
public:
    // Writes the class's keys with the library path; E_INVALIDARG for an
    // empty ProgID or a malformed CLSID, SELFREG_E_CLASS when a write fails.
    static HResult registerClass(const ControlClass& control, const QString& libraryPath);
    // Removes the ProgID key and the class key with all below them. S_OK also
    // when they were not there.
    static HResult unregisterClass(const ControlClass& control);

    // The class id a ProgID names, normalised; empty when unknown or malformed.
    static QString clsidOf(const QString& progId);
    // The library registered for a class; empty when none.
    static QString libraryOf(const QString& clsid);
    static QString progIdOf(const QString& clsid);

    // Makes sure the category exists with its description (cut at 127
    // characters) for the locale.
    static HResult registerCategory(const QString& catid, const QString& description,
                                    std::uint32_t locale = 1033);
    // Marks the class as implementing the category.
    static HResult registerClassInCategory(const QString& clsid, const QString& catid);
    static QString categoryDescription(const QString& catid, std::uint32_t locale = 1033);
    static QStringList implementedCategories(const QString& clsid);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or empty when text is not a GUID.
    static QString normalizeGuid(const QString& text);
    // The absolute path of the loaded module that holds the address; how a
    // control library finds its own path while it registers itself.
    static QString modulePathOf(const void* address);
};

} // namespace halv
