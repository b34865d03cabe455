#include "platform/platformlog.h"

namespace halv {
// Only critical messages pass unless a rule switches a category on.
Q_LOGGING_CATEGORY(lcRegistry, "halv.platform.registry", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcControls, "halv.platform.controls", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSound, "halv.platform.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(lcClipboard, "halv.platform.clipboard", QtWarningMsg)
} // namespace halv
