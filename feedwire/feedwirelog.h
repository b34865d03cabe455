#pragma once

#include <QLoggingCategory>

namespace halv {
Q_DECLARE_LOGGING_CATEGORY(lcFeedwire) // halv.feedwire: feed ports, feed links given up
} // namespace halv
