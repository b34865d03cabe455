#include "controls/portfolio/engine/portfoliolog.h"

Q_LOGGING_CATEGORY(lcPortfolio, "halv.controls.portfolio", QtWarningMsg)
