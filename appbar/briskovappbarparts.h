#pragma once

// What the bar's source files share: the commands of the toolbar's help and
// workspaces buttons.

#include "appbar/applicationtable.h"

namespace briskovappbarparts {

inline constexpr unsigned ID_HELP_BUTTON = ApplicationTable::kHelpCommand;
inline constexpr unsigned ID_WORKSPACES_BUTTON = ApplicationTable::kWorkspacesCommand;

} // namespace briskovappbarparts
