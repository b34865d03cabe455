#include "controls/listdialogs/listdialogslog.h"

Q_LOGGING_CATEGORY(lcListDialogs, "halv.listdialogs")
