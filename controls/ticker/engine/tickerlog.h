#pragma once

#include <QLoggingCategory>

namespace halv::ticker {
// Failures of the ticker that the user does not see: refused list names and
// symbols, dropped ticks, settings out of range.
Q_DECLARE_LOGGING_CATEGORY(lcTicker)
} // namespace halv::ticker
