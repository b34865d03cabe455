/*
 * Defines lcChart, the log category for the chart engine's messages.
 */
#include "controls/chart/engine/chartlog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcChart, "controls.chart")
