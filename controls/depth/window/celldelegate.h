#pragma once

// How the level-1 and trades panes draw a cell: the text in the column's
// alignment, or from the left when it is wider than the cell, cut at the
// cell's edge rather than shortened with dots.

#include <QStyledItemDelegate>

namespace halv::depth {

class CCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace halv::depth
