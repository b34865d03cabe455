#include "quoteboard/core/quoteboardlog.h"
#include "platform/logcategory.h"

#include "quoteboard/core/skippeditems.h"

namespace halv {

HALV_LOG_CATEGORY(lcQuoteboard, "quoteboard")

void LogSkippedItems(const char* value, int count)
{
    CSkippedItems::Add(count);
    if (count > 0)
        qCWarning(lcQuoteboard, "%s: %d item(s) not understood, skipped", value, count);
}

} // namespace halv
