#pragma once

// One holding: a symbol with its transactions in date order, and what they
// add up to: positions, cost bases, realized and unrealized profit or loss.

#include "controls/portfolio/engine/trans.h"

#include <QString>
#include <QStringList>
#include <list>
#include <memory>

namespace halv::portfolio {

class CPortfolio;

class CInvestment {
public:
    explicit CInvestment(CPortfolio* portfolio = nullptr);
    virtual ~CInvestment() = default;
    CInvestment(const CInvestment&) = delete;
    CInvestment& operator=(const CInvestment&) = delete;

    // Positions, averages and realized P/L from the transactions.
    void Recalculate();
    // Every position value, average and unrealized P/L back to 0 and its
    // initial text; the realized P/L only with clearRealized.
    void Reset(bool clearRealized);
    // Market value and unrealized P/L from the current price text.
    void UpdateMarketValue();
    void SetTransName(const QString& name);
    // Values from the texts the file gave.
    void ParseTexts();

    QString m_symbol, m_name;
    std::list<std::unique_ptr<CTrans>> m_transactions; // owned, in date order
    int m_transCount = 0;
    double m_sharesBought = 0, m_sharesSold = 0, m_netPosition = 0;
    double m_prevBought = 0, m_prevSold = 0;
    double m_avgBuy = 0, m_avgSell = 0, m_prevAvgBuy = 0, m_prevAvgSell = 0;
    double m_realizedPL = 0;
    double m_currentPrice = 0, m_marketValue = 0, m_unrealizedPL = 0;
    QString m_currentPriceText, m_marketValueText, m_unrealizedPLText;
    QString m_netPositionText, m_sharesBoughtText, m_sharesSoldText, m_avgBuyText, m_avgSellText;
    QString m_realizedPLText, m_transCountText, m_prevBoughtText, m_prevSoldText;
    // Its "Investment #n" and "Investment #n Info" sections as the file held
    // them: a save writes the investment over these, so keys and comments the
    // reader does not know stay with it whatever number it takes.
    ProfileFile::KeptLines m_symbolLines, m_infoLines;
    bool m_flat = true;
    bool m_active = true;
    bool m_quoted = false;
    CPortfolio* m_portfolio = nullptr;
    bool m_filed = false; // in the symbol table
    void* m_treeItem = nullptr;
};

} // namespace halv::portfolio
