/*
 * Groups investments by symbol so that one price from the feed reaches all that share it. The
 * table holds plain pointers and owns nothing, so an investment must be removed before it is
 * destroyed. The m_filed flag on the investment itself keeps it from being entered twice.
 */
#include "controls/portfolio/engine/symboltable.h"

#include "controls/portfolio/engine/investment.h"

#include <algorithm>

namespace halv::portfolio {

void CSymbolTable::AddInvestment(CInvestment* investment)
{
    if (investment->m_filed)
        return;
    m_map[investment->m_symbol].push_back(investment);
    investment->m_filed = true;
}

// Searches every list instead of looking up m_symbol, so it also finds an investment whose symbol
// changed after filing. To move one to a new symbol, remove it and add it again; while m_filed is
// set, adding does nothing.
void CSymbolTable::RemoveInvestment(CInvestment* investment)
{
    for (auto& [symbol, list] : m_map) {
        const auto it = std::find(list.begin(), list.end(), investment);
        if (it != list.end())
            list.erase(it);
    }
    investment->m_filed = false;
}

void CSymbolTable::SetCurrentPrice(const QString& symbol, const QString& priceText)
{
    const auto it = m_map.find(symbol);
    if (it == m_map.end())
        return;
    for (CInvestment* investment : it->second)
        investment->m_currentPriceText = priceText;
}

QString CSymbolTable::GetCurrentPrice(const QString& symbol) const
{
    const auto it = m_map.find(symbol);
    return it == m_map.end() || it->second.empty() ? QString() : it->second.front()->m_currentPriceText;
}

QString CSymbolTable::BuildWatchText() const
{
    QString text;
    for (const auto& entry : m_map)
        text += QLatin1Char('w') + entry.first + QLatin1Char('\n');
    return text;
}

const std::list<CInvestment*>* CSymbolTable::Investments(const QString& symbol) const
{
    const auto it = m_map.find(symbol);
    return it == m_map.end() ? nullptr : &it->second;
}

} // namespace halv::portfolio
