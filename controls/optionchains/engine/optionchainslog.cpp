/*
 * Defines the one logging category that the header declares for other files.
 */
#include "controls/optionchains/engine/optionchainslog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcOptionChains, "controls.optionchains")
} // namespace halv
