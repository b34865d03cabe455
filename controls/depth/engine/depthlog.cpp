/*
 * Defines the lcDepth category that the header declares for halv::depth.
 */
#include "controls/depth/engine/depthlog.h"
#include "platform/logcategory.h"

namespace halv::depth {
HALV_LOG_CATEGORY(lcDepth, "controls.depth")
} // namespace halv::depth
