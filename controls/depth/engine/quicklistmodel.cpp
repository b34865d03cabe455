/*
 * Holds the texts and colour numbers of a list and serves them to Qt views as a table model.
 * Setters compare first and signal only real changes, so frequent updates repaint little. Storage
 * can be larger than the rows shown: what is written past the end is kept and appears once
 * SetItemCount reaches it. SetColumns comes first, since cell writes are refused while there are
 * no columns. Colours are looked up in the settings when a view asks for them.
 */
#include "controls/depth/engine/quicklistmodel.h"

#include "controls/depth/engine/l2settings.h"

namespace halv::depth {

CQuickListModel::CQuickListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CQuickListModel::SetColumns(const QStringList& headers, const std::vector<Qt::Alignment>& alignments)
{
    beginResetModel();
    m_headers = headers;
    m_columns = int(headers.size());
    m_alignments = alignments;
    // Columns without an alignment are left-aligned, and surplus alignments are dropped.
    m_alignments.resize(size_t(m_columns), Qt::AlignLeft);
    m_headerIcons.assign(size_t(m_columns), QIcon());
    m_columnAttributes.assign(size_t(m_columns), -1);
    m_columnFonts.assign(size_t(m_columns), std::nullopt);
    // All texts are cleared, including those kept past the last row, because the storage is laid
    // out by column count. Row attributes survive.
    m_cells.assign(size_t(m_rows) * size_t(m_columns), QString());
    endResetModel();
}

// Only ever grows, so rows hidden by a smaller count keep their texts and attributes for later.
void CQuickListModel::Reserve(int rows)
{
    const size_t cells = size_t(rows) * size_t(m_columns);
    if (m_cells.size() < cells)
        m_cells.resize(cells);
    if (m_attributes.size() < size_t(rows))
        m_attributes.resize(size_t(rows), 0);
}

void CQuickListModel::SetItemCount(int rows)
{
    rows = std::max(0, rows);
    // A reset makes views drop their selection, so an unchanged count must not cause one.
    if (rows == m_rows)
        return;
    beginResetModel();
    Reserve(rows);
    m_rows = rows;
    endResetModel();
}

bool CQuickListModel::SetCellText(int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || column >= m_columns)
        return false;
    if (row >= m_rows) {
        // Past the rows shown: kept for when they are.
        Reserve(row + 1);
    }
    // Take the reference only after Reserve, which may move the cells.
    QString& cell = m_cells[CellIndex(row, column)];
    if (cell == text)
        return false;
    cell = text;
    // Views don't know the rows past the end, so a change there is stored without a signal. The
    // result is still true.
    if (row < m_rows) {
        ++m_signalled;
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    return true;
}

QString CQuickListModel::GetCellText(int row, int column) const
{
    if (row < 0 || column < 0 || column >= m_columns || CellIndex(row, column) >= m_cells.size())
        return {};
    return m_cells[CellIndex(row, column)];
}

// Gives at most nine characters and returns their number: "1234567890" yields "123456789" and 9.
int CQuickListModel::CopyCellText(int row, int column, QString& out) const
{
    out = GetCellText(row, column).left(9);
    return int(out.size());
}

// The attribute indexes the settings' colour arrays without a check, so it must lie in 0 to 24.
void CQuickListModel::SetRowAttribute(int row, int attribute)
{
    if (row < 0)
        return;
    if (size_t(row) >= m_attributes.size())
        Reserve(row + 1);
    if (m_attributes[size_t(row)] == attribute)
        return;
    m_attributes[size_t(row)] = attribute;
    if (row < m_rows && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

// Rows never given an attribute answer 0, the first tier's colours.
int CQuickListModel::RowAttribute(int row) const
{
    return row >= 0 && size_t(row) < m_attributes.size() ? m_attributes[size_t(row)] : 0;
}

// A value of 0 or more overrides the row colours in this column; -1 hands it back to the rows.
void CQuickListModel::SetColumnAttribute(int column, int attribute)
{
    if (column < 0 || column >= m_columns || m_columnAttributes[size_t(column)] == attribute)
        return;
    m_columnAttributes[size_t(column)] = attribute;
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column), {Qt::BackgroundRole, Qt::ForegroundRole});
}

int CQuickListModel::ColumnAttribute(int column) const
{
    return column >= 0 && column < m_columns ? m_columnAttributes[size_t(column)] : -1;
}

void CQuickListModel::SetColumnFont(int column, const QFont& font)
{
    if (column < 0 || column >= m_columns)
        return;
    // A default-constructed font means no font of its own.
    m_columnFonts[size_t(column)] = font == QFont() ? std::nullopt : std::optional<QFont>(font);
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column), {Qt::FontRole});
}

void CQuickListModel::SetHeaderIcon(int column, const QIcon& icon)
{
    if (column < 0 || column >= m_columns)
        return;
    m_headerIcons[size_t(column)] = icon;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CQuickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CQuickListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant CQuickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_cells[CellIndex(index.row(), index.column())];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments[size_t(index.column())] | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Without settings, the empty answer leaves the view to its own colours.
        if (!m_settings)
            return {};
        const int column = m_columnAttributes[size_t(index.column())];
        const int attribute = column >= 0 ? column : RowAttribute(index.row());
        return role == Qt::BackgroundRole ? m_settings->Background(attribute) : m_settings->Foreground(attribute);
    }
    case Qt::FontRole: {
        const std::optional<QFont>& font = m_columnFonts[size_t(index.column())];
        return font ? QVariant(*font) : QVariant();
    }
    default:
        return {};
    }
}

QVariant CQuickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and columns out of range go to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_headers[section];
    case Qt::DecorationRole:
        // A null icon is reported as no value, so the view treats the header as having no
        // decoration.
        return m_headerIcons[size_t(section)].isNull() ? QVariant() : QVariant(m_headerIcons[size_t(section)]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments[size_t(section)] | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace halv::depth
