/*
 * Prints the calls grid as the first run of pages: it chooses the title, puts the caller's
 * continue flag into the shared print record and starts PrintPages with zero pages before it.
 */
#include "controls/optionchains/window/callsgrid.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

namespace halv::optionchains {

int CCallsGrid::PrintGrid(const QString& typeCode, int totalPages, const QString& title, bool continuePrinting,
                          QPainter& painter, PrintInfo& info)
{
    const bool optionList = typeCode == QLatin1String(kEquityOptions) || typeCode == QLatin1String(kFuturesOptions);
    SetPrintTitle(optionList ? title + QLatin1String(kCallsTitleSuffix) : title);
    info.continuePrinting = continuePrinting;
    return PrintPages(totalPages, 0, painter, info);
}

} // namespace halv::optionchains
