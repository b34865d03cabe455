/*
 * Passes skipped-item counts to CSkippedItems and logs them; the category's critical threshold
 * hides that warning by default.
 */
#include "quoteboard/core/quoteboardlog.h"

#include "quoteboard/core/skippeditems.h"

namespace halv {

Q_LOGGING_CATEGORY(lcQuoteboard, "halv.quoteboard", QtCriticalMsg)

void LogSkippedItems(const char* value, int count)
{
    CSkippedItems::Add(count);
    if (count > 0)
        qCWarning(lcQuoteboard, "%s: %d item(s) not understood, skipped", value, count);
}

} // namespace halv
