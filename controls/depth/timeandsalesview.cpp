/*
 * Gives the trades pane its five column titles and, in the same order, their alignments: time
 * left, the numbers right.
 */
#include "controls/depth/timeandsalesview.h"

namespace halv {

QStringList CTimeAndSalesView::Headers() const
{
    return {QStringLiteral("Time"), QStringLiteral("Price"), QStringLiteral("Size"), QStringLiteral("Bid"),
            QStringLiteral("Ask")};
}

std::vector<Qt::Alignment> CTimeAndSalesView::Alignments() const
{
    return {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
}

} // namespace halv
