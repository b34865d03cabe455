/*
 * Defines the "controls.ticker" log category that the ticker's messages go to.
 */
#include "controls/ticker/engine/tickerlog.h"
#include "platform/logcategory.h"

namespace halv::ticker {
HALV_LOG_CATEGORY(lcTicker, "controls.ticker")
} // namespace halv::ticker
