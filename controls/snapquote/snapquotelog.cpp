/*
 * Defines the logging category the snap quote sources write warnings to.
 */
#include "controls/snapquote/snapquotelog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcSnapQuote, "controls.snapquote")
