/*
 * Defines the log category lcPortfolio under the name controls.portfolio.
 */
#include "controls/portfolio/engine/portfoliolog.h"
#include "platform/logcategory.h"

HALV_LOG_CATEGORY(lcPortfolio, "controls.portfolio")
