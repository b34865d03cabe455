/*
 * Defines the one log category that the line socket's messages go under.
 */
#include "controls/linesocket/linesocketlog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcLineSocket, "controls.portfolio.linesocket")
