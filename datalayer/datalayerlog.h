#pragma once

// The data layer's logging categories; quiet unless switched on, e.g.
// QT_LOGGING_RULES="halv.datalayer.*=true".

#include <QLoggingCategory>

namespace halv {
Q_DECLARE_LOGGING_CATEGORY(lcL1) // halv.datalayer.l1
Q_DECLARE_LOGGING_CATEGORY(lcL2) // halv.datalayer.l2
Q_DECLARE_LOGGING_CATEGORY(lcStore) // halv.datalayer.store: stores reached from a thread not their own
} // namespace halv
