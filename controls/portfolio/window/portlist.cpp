/*
 * Keeps a flat list of rows in which each row carries a 64-bit value in the first column's user
 * data, so callers find, remove and sort rows by that value and not by position. Columns are known
 * by their header texts, and new rows copy the header's alignments, so the header must be set up
 * before rows go in. Sorting takes the rows out, orders them by a comparison of their values and
 * puts them back. Row numbers are therefore good only until the next insert, removal or sort.
 */
#include "controls/portfolio/window/portlist.h"

#include <QHeaderView>

#include <algorithm>

namespace halv::portfolio {

CPortList::CPortList(int id, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(id));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemsExpandable(false);
    // Without this the last column would stretch to fill the list and ignore the width set for it.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    // Fixed sections keep a column's index equal to its place on screen.
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CPortList::columnClicked);
}

quint64 CPortList::RowData(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row gives 0, the same as a row whose value is 0.
    return item ? item->data(0, Qt::UserRole).toULongLong() : 0;
}

int CPortList::FindRow(quint64 value) const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (RowData(row) == value)
            return row;
    return -1;
}

void CPortList::RemoveRow(quint64 value)
{
    const int row = FindRow(value);
    // Taking the item out hands it to the caller, so it has to be deleted here.
    if (row >= 0)
        delete takeTopLevelItem(row);
}

QTreeWidgetItem* CPortList::InsertRow(int row, quint64 value)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, QVariant::fromValue(value));
    for (int column = 0; column < columnCount(); ++column)
        item->setTextAlignment(column, Qt::Alignment(headerItem()->textAlignment(column)));
    // A negative row or one past the end appends: with 3 rows, -1 and 9 both become 3.
    if (row < 0 || row > topLevelItemCount())
        row = topLevelItemCount();
    insertTopLevelItem(row, item);
    return item;
}

QString CPortList::CellText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

QStringList CPortList::ColumnNames() const
{
    QStringList names;
    for (int column = 0; column < columnCount(); ++column)
        names.append(headerItem()->text(column));
    return names;
}

int CPortList::ColumnIndex(const QString& name) const
{
    return int(ColumnNames().indexOf(name));
}

void CPortList::SetCellText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // Out-of-range cells are ignored, so callers may pass -1 for a column that is not shown. An
    // unchanged text is not set again.
    if (item && column >= 0 && column < columnCount() && item->text(column) != text)
        item->setText(column, text);
}

void CPortList::SetTextColor(const QColor& color)
{
    QPalette p = palette();
    if (p.color(QPalette::Text) == color)
        return;
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void CPortList::SortRows(const std::function<bool(quint64, quint64)>& less)
{
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items.append(takeTopLevelItem(0));
    // The sort is stable, so rows that compare equal keep the order they had.
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return less(a->data(0, Qt::UserRole).toULongLong(), b->data(0, Qt::UserRole).toULongLong());
    });
    addTopLevelItems(items);
}

} // namespace halv::portfolio
