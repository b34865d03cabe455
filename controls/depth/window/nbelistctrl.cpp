/*
 * Sets up a read-only table without selection, focus or grid, and fits its visible columns to
 * their contents on request.
 */
#include "controls/depth/window/nbelistctrl.h"

#include "controls/depth/window/imagerightheader.h"

namespace halv::depth {

CNBEListCtrl::CNBEListCtrl(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The header is replaced before it is configured, since the horizontalHeader calls below act
    // on whichever header is installed at that moment.
    setHorizontalHeader(new ImageRightHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(8);
    setFrameShape(QFrame::NoFrame);
}

// Needs a model to know the columns and does nothing without one. Widths follow the contents at
// the time of the call.
void CNBEListCtrl::AutoSizeColumns()
{
    if (!model())
        return;
    // A hidden column stays hidden.
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!horizontalHeader()->isSectionHidden(c))
            resizeColumnToContents(c);
}

} // namespace halv::depth
