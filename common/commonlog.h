#pragma once

// The client library's logging categories; quiet unless switched on, e.g.
// QT_LOGGING_RULES="halv.*=true".

#include <QLoggingCategory>

namespace halv {
Q_DECLARE_LOGGING_CATEGORY(lcCommon)     // halv.common
Q_DECLARE_LOGGING_CATEGORY(lcFeedSocket) // halv.common.socket: the feed links' socket base
} // namespace halv
