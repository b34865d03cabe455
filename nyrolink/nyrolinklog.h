#pragma once

// nyrolink's logging category, halv.nyrolink; quiet unless switched on, e.g.
// QT_LOGGING_RULES="halv.nyrolink=true".

#include <QLoggingCategory>

namespace nyro {
Q_DECLARE_LOGGING_CATEGORY(lcNyrolink)
} // namespace nyro
