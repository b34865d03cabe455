#include "controls/timesales/engine/tnslog.h"

Q_LOGGING_CATEGORY(lcTimeSales, "halv.timesales")
