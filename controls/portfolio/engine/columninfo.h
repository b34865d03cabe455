#pragma once

// The columns of one of the portfolio's two lists, with the sort flag of
// each and the places of the price columns.

#include <QString>
#include <QStringList>
#include <vector>

namespace halv::portfolio {

class CColumnInfo {
public:
    explicit CColumnInfo(bool summary = true);
    virtual ~CColumnInfo() = default;

    void SetColumns(const QString& text);
    void RebuildColumnText();
    void LocateSpecialColumns();
    void ClearSortFlags();
    void SetSortAscending(const QString& name, bool ascending);
    int GetColumnWidth(const QString& name) const;

    bool m_summary = true;
    QString m_columnText;
    QStringList m_names;
    int m_count = 0;
    std::vector<int> m_ascending;
    int m_currentPriceColumn = 6, m_marketValueColumn = 7, m_unrealizedColumn = 9;
};

} // namespace halv::portfolio
