/*
 * Defines the two logging categories that the header declares.
 */
#include "common/commonlog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcCommon, "common")
HALV_LOG_CATEGORY(lcFeedSocket, "common.socket")
} // namespace halv
