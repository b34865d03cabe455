/*
 * Defines the line socket's logging category, which lets through warnings and above by default.
 */
#include "controls/portfolio/linesocket/linesocketlog.h"

Q_LOGGING_CATEGORY(lcLineSocket, "halv.controls.linesocket", QtWarningMsg)
