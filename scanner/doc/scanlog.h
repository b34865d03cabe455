#pragma once

#include "platform/logcategory.h"

// The scanner's links and the failures a user does not see.
Q_DECLARE_LOGGING_CATEGORY(lcScanner)
