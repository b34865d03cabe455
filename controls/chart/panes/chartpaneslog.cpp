/*
 * Defines the log category under which chart pane messages are filed.
 */
#include "controls/chart/panes/chartpaneslog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcChartPanes, "controls.chart.panes")
