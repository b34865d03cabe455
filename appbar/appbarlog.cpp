/*
 * Gives the bar's logging category its single definition, which the header declares.
 */
#include "appbar/appbarlog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcAppBar, "appbar")
}
