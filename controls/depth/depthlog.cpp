/*
 * Defines the lcDepth logging category of namespace halv, named controls.depth.
 */
#include "controls/depth/depthlog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcDepth, "controls.depth")
} // namespace halv
