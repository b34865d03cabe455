#include "controls/depth/engine/depthlog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcDepth, "controls.depth")
} // namespace halv
