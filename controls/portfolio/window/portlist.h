#pragma once

// One of the portfolio window's two report lists. Each row carries a number
// in its first cell: an investment, a transaction's place, or a marker row.

#include <QTreeWidget>

#include <functional>

namespace halv::portfolio {

class CPortList : public QTreeWidget {
    Q_OBJECT
public:
    CPortList(int id, QWidget* parent);

    int RowCount() const { return topLevelItemCount(); }
    quint64 RowData(int row) const;
    // The row whose data is value, or -1.
    int FindRow(quint64 value) const;
    void RemoveRow(quint64 value);
    QTreeWidgetItem* InsertRow(int row, quint64 value);
    QString CellText(int row, int column) const;
    QStringList ColumnNames() const;
    int ColumnIndex(const QString& name) const;
    // Writes text unless the cell shows it already.
    void SetCellText(int row, int column, const QString& text);
    void SetTextColor(const QColor& color);
    // Orders the rows by their data, stably.
    void SortRows(const std::function<bool(quint64, quint64)>& less);

signals:
    void columnClicked(int column);
};

} // namespace halv::portfolio
