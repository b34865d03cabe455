#pragma once

#include <QLoggingCategory>

namespace halv {
// Failures of the option chains control that the user does not see.
Q_DECLARE_LOGGING_CATEGORY(lcOptionChains)
} // namespace halv
