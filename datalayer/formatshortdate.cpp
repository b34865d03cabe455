/*
 * Formats through OleDateTime after clearing out, so day 0 or an invalid date leaves no stale
 * text.
 */
#include "formatshortdate.h"

#include "platform/oledatetime.h"

namespace halv {

void FormatShortDate(int day, std::string& out)
{
    out.clear();
    if (day == 0)
        return;
    const OleDateTime date(static_cast<double>(day));
    if (date.IsValid())
        out = date.Format("%m/%d/%y");
}

} // namespace halv
