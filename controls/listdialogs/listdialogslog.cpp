/*
 * Defines the logging category lcListDialogs under the name "controls.listdialogs".
 */
#include "controls/listdialogs/listdialogslog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcListDialogs, "controls.listdialogs")
