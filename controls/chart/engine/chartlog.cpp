#include "controls/chart/engine/chartlog.h"

Q_LOGGING_CATEGORY(lcChart, "halv.chart")
