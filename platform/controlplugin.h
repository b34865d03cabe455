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

#include "platform/hostedcontrol.h"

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

} // namespace halv

// Marks an entry point of a control library for export.
#define HALV_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))
