#include "platform/platformlog.h"
#include "platform/logcategory.h"

namespace halv {
// Only critical messages pass unless a rule switches a category on.
HALV_LOG_CATEGORY(lcRegistry, "platform.registry")
HALV_LOG_CATEGORY(lcControls, "platform.controls")
HALV_LOUD_LOG_CATEGORY(lcSound, "platform.sound")
HALV_LOUD_LOG_CATEGORY(lcClipboard, "platform.clipboard")
HALV_LOG_CATEGORY(lcPrint, "platform.print")
HALV_LOUD_LOG_CATEGORY(lcDialogs, "platform.dialogs")
} // namespace halv
