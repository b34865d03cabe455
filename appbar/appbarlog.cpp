#include "appbar/appbarlog.h"

namespace halv {
Q_LOGGING_CATEGORY(lcAppBar, "halv.appbar", QtCriticalMsg)
}
