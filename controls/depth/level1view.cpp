/*
 * Supplies the captions and alignments of the level-1 pane's columns, matched by position.
 */
#include "controls/depth/level1view.h"

namespace halv {

QStringList CLevel1View::Headers() const
{
    return {QStringLiteral("Symbol"), QStringLiteral("Ask"),    QStringLiteral("A Size"), QStringLiteral("Bid"),
            QStringLiteral("B Size"), QStringLiteral("Delay"),  QStringLiteral("Change"), QStringLiteral("Open"),
            QStringLiteral("Close"),  QStringLiteral("High"),   QStringLiteral("Last"),   QStringLiteral("Low"),
            QStringLiteral("Volume"), QStringLiteral("% Chg")};
}

std::vector<Qt::Alignment> CLevel1View::Alignments() const
{
    // One entry per caption in Headers, so both must change together; only the first, the symbol,
    // is aligned left.
    std::vector<Qt::Alignment> a(14, Qt::AlignRight);
    a[0] = Qt::AlignLeft;
    return a;
}

} // namespace halv
