#pragma once

// How a control library declares its class safe for scripts and for
// initialising from stored data: make sure the category exists, then mark
// the class as implementing it. The class id is the caller's.

#include "platform/hostedcontrol.h"

#include <QString>

namespace halv {

// The description is cut at 127 characters.
HResult RegisterComponentCategory(const QString& description, const QString& catid);
HResult RegisterControlInCategory(const QString& clsid, const QString& catid);

// The four steps in their order, each only after the one before succeeded;
// the result of the first that failed, else S_OK.
HResult RegisterSafeCategories(const QString& clsid);

} // namespace halv
