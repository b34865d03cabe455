#pragma once

#include <QLoggingCategory>

namespace halv::depth {
// Failures of the market depth control that the user does not see.
Q_DECLARE_LOGGING_CATEGORY(lcDepth)
} // namespace halv::depth
