#include "common/commonlog.h"

namespace halv {
Q_LOGGING_CATEGORY(lcCommon, "halv.common", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFeedSocket, "halv.common.socket", QtCriticalMsg)
} // namespace halv
