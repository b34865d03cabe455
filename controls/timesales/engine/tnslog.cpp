/*
 * Defines the log category the request thread writes its messages under.
 */
#include "controls/timesales/engine/tnslog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcTimeSales, "controls.timesales")
