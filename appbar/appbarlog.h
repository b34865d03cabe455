#pragma once

// HalvNyro's logging category, halv.appbar; quiet unless switched on, e.g.
// QT_LOGGING_RULES="halv.*=true".

#include <QLoggingCategory>

namespace halv {
Q_DECLARE_LOGGING_CATEGORY(lcAppBar)
}
