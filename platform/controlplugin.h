#pragma once

// The entry points of a control library. A control library is a shared
// module built with hidden visibility that exports only these, with C
// linkage and these exact names:
//
//   HResult DllRegisterServer(void);
//       Writes the library's classes into the registry store (ProgID, CLSID,
//       library path, categories), with ControlRegistry. No arguments: the
//       library finds its own path with ControlRegistry::modulePathOf.
//   HResult DllUnregisterServer(void);
//       Removes what DllRegisterServer wrote for its classes.
//   halv::HostedControl* HalvCreateControl(const char* clsid, QWidget* host);
//       A new control of the class (CLSID text in braces, any case) as a
//       child of host, or null when the library has no such class or the
//       control cannot be made. The host owns the widget.
//
// A host never unloads a control library: the controls it made keep using
// its code until they are gone, and its Qt types stay registered.
//
// A library writes none of them by hand: it states its classes in one table
// and lets HALV_CONTROL_PLUGIN emit the three entry points from it:
//
//   const halv::ControlEntry kControls[] = {
//       {"Maker.Thing.1", "{...}", "Thing", halv::kSafeCategories, &halv::makeControl<Thing>},
//   };
//   HALV_CONTROL_PLUGIN(kControls)

#include "platform/controlregistry.h"
#include "platform/hostedcontrol.h"

#include <span>

class QWidget;

namespace halv {

inline constexpr char kRegisterServerEntry[] = "DllRegisterServer";
inline constexpr char kUnregisterServerEntry[] = "DllUnregisterServer";
inline constexpr char kCreateControlEntry[] = "HalvCreateControl";

extern "C" {
using RegisterServerFn = HResult (*)();
using UnregisterServerFn = HResult (*)();
using CreateControlFn = HostedControl* (*)(const char* clsid, QWidget* host);
}

// A component category a class implements, with the description written
// for it when it is not there yet.
struct ControlCategory {
    const char* catid;
    const char* description;
};

// The platform's two categories of controls safe for scripts and for
// initialising from stored data.
extern const ControlCategory kSafeCategories[2];

// One class of a control library.
struct ControlEntry {
    const char* progId;
    const char* clsid; // "{...}", upper case
    const char* description;
    std::span<const ControlCategory> categories;
    // Null: the class is registered but never made.
    HostedControl* (*create)(QWidget* host);
};

template <class Control>
HostedControl* makeControl(QWidget* host)
{
    return new Control(host);
}

// What the entry points do for a table. Every class is registered before any
// category; then, class by class, its categories are made and then the class
// is marked in each, in table order, stopping at the first step that fails.
// A category step that fails leaves the classes registered and the result
// S_OK.
HResult registerControls(std::span<const ControlEntry> controls, const QString& libraryPath);
// Every class is tried; the last failure is the result.
HResult unregisterControls(std::span<const ControlEntry> controls);
HostedControl* createControl(std::span<const ControlEntry> controls, const char* clsid, QWidget* host);

} // namespace halv

// Marks an entry point of a control library for export.
#define HALV_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))

// The three entry points of a control library whose classes are the table.
#define HALV_CONTROL_PLUGIN(table)                                                                       \
    HALV_CONTROL_EXPORT halv::HResult DllRegisterServer()                                                \
    {                                                                                                     \
        return halv::registerControls(                                                                   \
            table, halv::ControlRegistry::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer))); \
    }                                                                                                     \
    HALV_CONTROL_EXPORT halv::HResult DllUnregisterServer() { return halv::unregisterControls(table); }  \
    HALV_CONTROL_EXPORT halv::HostedControl* HalvCreateControl(const char* clsid, QWidget* host)         \
    {                                                                                                     \
        return halv::createControl(table, clsid, host);                                                  \
    }
