/*
 * Defines the data layer's three logging categories once for the whole program.
 */
#include "datalayer/datalayerlog.h"
#include "platform/logcategory.h"

namespace halv {
HALV_LOG_CATEGORY(lcL1, "datalayer.l1")
HALV_LOG_CATEGORY(lcL2, "datalayer.l2")
HALV_LOG_CATEGORY(lcStore, "datalayer.store")
} // namespace halv
