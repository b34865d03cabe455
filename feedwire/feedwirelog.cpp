/*
 * Defines the logging category that the feed links write to.
 */
#include "feedwire/feedwirelog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcFeedwire, "feedwire")
} // namespace halv
