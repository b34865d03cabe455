#include "datalayer/datalayerlog.h"

namespace halv {
Q_LOGGING_CATEGORY(lcL1, "halv.datalayer.l1", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcL2, "halv.datalayer.l2", QtCriticalMsg)
} // namespace halv
