#include "quoteboard/core/listdocument.h"

#include <algorithm>

namespace halv {

CListDocument::CListDocument() : formulas(this), alerts(&tables.columns) {}

void CListDocument::Reset()
{
    tables.Reset();
    formulas.ClearFormulas();
    alerts.ClearAlerts(CAlertsMap::kLive);
    alerts.ClearAlerts(CAlertsMap::kEdit);
    alwaysOnTop = 0;
    useDefaultAlignment = true;
}

int CListDocument::LastUsedRow() const
{
    const auto& rows = tables.symbols.RowIndex();
    const int lastSymbol = rows.empty() ? 0 : rows.rbegin()->first;
    return std::max({lastSymbol, tables.annotations.LastRow(), formulas.GetLastFormulaRow(), 0});
}

double CListDocument::GetQuoteValue(const QString&, int) const
{
    return 0.0;
}

double CListDocument::GetFundamentalValue(const QString&, int) const
{
    return 0.0;
}

} // namespace halv
