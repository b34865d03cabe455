/*
 * Keeps a list's column names as comma-separated text and as m_names, with m_count and the special
 * places derived from them. After a direct change to m_names, RebuildColumnText() brings the rest
 * into line. Neither it nor SetColumns() touches m_ascending, so ClearSortFlags() must follow a
 * change of columns before flags are set.
 */
#include "controls/portfolio/engine/columninfo.h"

#include "controls/portfolio/engine/portfolioconstants.h"

#include <QHash>

namespace halv::portfolio {

CColumnInfo::CColumnInfo(bool summary) : m_summary(summary) {}

void CColumnInfo::SetColumns(const QString& text)
{
    m_columnText = text;
    // Names are not trimmed, and empty text gives one empty name, so m_count is then 1.
    m_names = text.split(QLatin1Char(','));
    m_count = int(m_names.size());
    LocateSpecialColumns();
}

void CColumnInfo::RebuildColumnText()
{
    m_columnText = m_names.join(QLatin1Char(','));
    m_count = int(m_names.size());
    LocateSpecialColumns();
}

// A column that is not in the list gets -1.
void CColumnInfo::LocateSpecialColumns()
{
    m_currentPriceColumn = int(m_names.indexOf(kCurrentPriceColumn));
    m_marketValueColumn = int(m_names.indexOf(kMarketValueColumn));
    m_unrealizedColumn = int(m_names.indexOf(kUnrealizedColumn));
}

void CColumnInfo::ClearSortFlags()
{
    m_ascending.assign(std::size_t(m_count), 0);
}

// Ignores a name that is not listed or has no flag yet.
void CColumnInfo::SetSortAscending(const QString& name, bool ascending)
{
    const qsizetype at = m_names.indexOf(name);
    if (at >= 0 && std::size_t(at) < m_ascending.size())
        m_ascending[std::size_t(at)] = ascending ? 1 : 0;
}

int CColumnInfo::GetColumnWidth(const QString& name) const
{
    // Built on the first call; names must match exactly, case included.
    static const QHash<QString, int> widths = {
        {QStringLiteral("Date"), 85},   {QStringLiteral("Symbol"), 70},     {QStringLiteral("Transaction"), 100},
        {QStringLiteral("Shares"), 80}, {QStringLiteral("Price"), 76},      {QStringLiteral("Commission"), 72},
        {QStringLiteral("Total"), 80},  {QStringLiteral("Cash Balance"), 90}};
    return widths.value(name, kDefaultColumnWidth);
}

} // namespace halv::portfolio
