#pragma once

// The table behind a depth list: a cache of cell texts and one attribute per
// row (the book views keep the row's colour index there) or per column (the
// level-1 strip colours each value by its own change). Writing a cell its
// own text costs one compare and signals nothing; the cache grows with the
// rows, so a book of any size fits.

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QString>
#include <optional>
#include <vector>

namespace halv::depth {

class CL2Settings;

class CQuickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CQuickListModel(QObject* parent = nullptr);

    void SetColumns(const QStringList& headers, const std::vector<Qt::Alignment>& alignments);
    // Colours by row attribute; none: the view's own.
    void SetSettings(const CL2Settings* settings) { m_settings = settings; }

    // Resets the rows only when the count changes; kept cells stay cached.
    void SetItemCount(int rows);
    int ItemCount() const { return m_rows; }

    // True when the text changed (and the cell was signalled).
    bool SetCellText(int row, int column, const QString& text);
    QString GetCellText(int row, int column) const;
    // The cell's text cut to 9 characters, as a fixed buffer of 10 held it.
    int CopyCellText(int row, int column, QString& out) const;
    void SetRowAttribute(int row, int attribute);
    int RowAttribute(int row) const;
    // A column's attribute colours its cells instead of their rows'; -1
    // (the default) leaves the column to its rows.
    void SetColumnAttribute(int column, int attribute);
    int ColumnAttribute(int column) const;
    // A column drawn in a font of its own; a default QFont: the list's.
    void SetColumnFont(int column, const QFont& font);

    void SetHeaderIcon(int column, const QIcon& icon);

    // Cells signalled as changed since the last reset of the count.
    long long SignalledCells() const { return m_signalled; }
    void ResetSignalledCells() { m_signalled = 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    size_t CellIndex(int row, int column) const { return size_t(row) * size_t(m_columns) + size_t(column); }
    void Reserve(int rows);

    QStringList m_headers;
    std::vector<Qt::Alignment> m_alignments;
    std::vector<QIcon> m_headerIcons;
    std::vector<QString> m_cells;
    std::vector<int> m_attributes;
    std::vector<int> m_columnAttributes;
    std::vector<std::optional<QFont>> m_columnFonts;
    int m_columns = 0;
    int m_rows = 0;
    const CL2Settings* m_settings = nullptr;
    long long m_signalled = 0;
};

} // namespace halv::depth
