#pragma once

// The platform layer's logging categories. Quiet unless switched on, e.g.
// QT_LOGGING_RULES="halv.*=true".

#include <QLoggingCategory>

namespace halv {
Q_DECLARE_LOGGING_CATEGORY(lcRegistry)   // halv.platform.registry
Q_DECLARE_LOGGING_CATEGORY(lcControls)   // halv.platform.controls
Q_DECLARE_LOGGING_CATEGORY(lcSound)      // halv.platform.sound
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)  // halv.platform.clipboard
Q_DECLARE_LOGGING_CATEGORY(lcPrint)      // halv.platform.print
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)    // halv.platform.dialogs
} // namespace halv
