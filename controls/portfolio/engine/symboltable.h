#pragma once

// The investments of every open portfolio by symbol, for the feed's prices.

#include <QString>
#include <list>
#include <map>
#include <vector>

namespace halv::portfolio {

class CInvestment;

class CSymbolTable {
public:
    virtual ~CSymbolTable() = default;

    // Files the investment under its symbol unless it is filed already.
    void AddInvestment(CInvestment* investment);
    void RemoveInvestment(CInvestment* investment);
    void SetCurrentPrice(const QString& symbol, const QString& priceText);
    QString GetCurrentPrice(const QString& symbol) const;
    // "w" + symbol + "\n" for every symbol, in the map's order.
    QString BuildWatchText() const;
    const std::list<CInvestment*>* Investments(const QString& symbol) const;

private:
    // A symbol stays when its list becomes empty.
    std::map<QString, std::list<CInvestment*>> m_map;
};

} // namespace halv::portfolio
