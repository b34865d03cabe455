/*
 * Defines the one logging category object that the header only declares.
 */
#include "nyrolink/nyrolinklog.h"
#include "platform/logcategory.h"

namespace nyro {
HALV_LOG_CATEGORY(lcNyrolink, "nyrolink")
} // namespace nyro
