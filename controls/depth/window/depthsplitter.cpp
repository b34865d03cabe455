/*
 * Rescales the panes of a horizontal splitter after Qt has laid them out.
 */
#include "controls/depth/window/depthsplitter.h"

#include <QResizeEvent>
#include <cmath>

namespace halv::depth {

CDepthSplitter::CDepthSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setChildrenCollapsible(true);
    setHandleWidth(4);
}

void CDepthSplitter::resizeEvent(QResizeEvent* event)
{
    // Sizes must be read before the base class call, which already redistributes them.
    const QList<int> before = sizes();
    const int oldWidth = event->oldSize().width();
    QSplitter::resizeEvent(event);
    // The first resize has no valid old width, so there is no share to keep.
    if (orientation() != Qt::Horizontal || count() < 2 || oldWidth <= 0 || before.isEmpty())
        return;
    int total = 0;
    for (int s : before)
        total += s;
    if (total <= 0)
        return;
    const double share = double(before[0]) / total;
    QList<int> after = sizes();
    int newTotal = 0;
    for (int s : after)
        newTotal += s;
    // For 200,300,300 growing to 1600, the share is 0.25: the first pane gets 400 and the others
    // 600 each.
    const int first = int(std::trunc(share * newTotal));
    if (first <= 0)
        return;
    // The rest keeps its own proportions.
    const int rest = newTotal - first;
    const int oldRest = total - before[0];
    after[0] = first;
    for (int i = 1; i < after.size(); ++i)
        after[i] = oldRest > 0 ? int(double(before[i]) * rest / oldRest) : rest / int(after.size() - 1);
    setSizes(after);
}

} // namespace halv::depth
