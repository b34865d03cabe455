/*
 * Prints the puts as a continuation of an earlier page count.
 */
#include "controls/optionchains/window/putsgrid.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

namespace halv::optionchains {

int CPutsGrid::PrintGrid(int pagesBefore, int totalPages, const QString& title, bool continuePrinting,
                         QPainter& painter, PrintInfo& info)
{
    SetPrintTitle(title + QLatin1String(kPutsTitleSuffix));
    // When false, no page is printed and the result is pagesBefore.
    info.continuePrinting = continuePrinting;
    return PrintPages(totalPages, pagesBefore, painter, info);
}

} // namespace halv::optionchains
