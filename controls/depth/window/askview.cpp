/*
 * Supplies the ask pane's column titles, their alignments and the name of its follow value.
 */
#include "controls/depth/window/askview.h"

#include "controls/depth/engine/depthconstants.h"

namespace halv::depth {

QStringList CAskView::Headers() const
{
    return {QStringLiteral("MMID"), QStringLiteral("Ask"),      QStringLiteral("Size"), QStringLiteral("Change"),
            QStringLiteral("Cond"), QStringLiteral("Age"),      QStringLiteral("Ask Time"), QStringLiteral("Date"),
            QStringLiteral("Description"), QStringLiteral("Mkt Center")};
}

std::vector<Qt::Alignment> CAskView::Alignments() const
{
    // Entries match Headers() by position, so a column added there needs its alignment at the same
    // place here.
    const Qt::Alignment l = Qt::AlignLeft, r = Qt::AlignRight;
    return {l, r, r, r, l, r, r, r, l, l};
}

QString CAskView::FollowValueName() const { return QString::fromLatin1(depth::kFollowAskValue); }

} // namespace halv::depth
