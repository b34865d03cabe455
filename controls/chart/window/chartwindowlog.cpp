/*
 * Defines the log category lcChartWindow under the name "controls.chart.window".
 */
#include "controls/chart/window/chartwindowlog.h"

#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcChartWindow, "controls.chart.window")
