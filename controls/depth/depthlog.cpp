#include "controls/depth/depthlog.h"

namespace halv {
Q_LOGGING_CATEGORY(lcDepth, "halv.depth")
} // namespace halv
