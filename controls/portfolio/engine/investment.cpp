/*
 * Works out a holding's position, average prices and profit from its transactions, each figure
 * kept as a number and as text. Recalculate() replays m_transactions in order and rebuilds all but
 * the price figures; ParseTexts() instead takes the numbers from texts already present.
 * UpdateMarketValue() needs the net position and averages from one of them, so it must run after
 * it, and again whenever they or the price text change.
 */
#include "controls/portfolio/engine/investment.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/pricetext/pricetext.h"

#include <cmath>

namespace halv::portfolio {

namespace {
const QString kZero2 = QStringLiteral("0.00");
const QString kZero4 = QStringLiteral("0.0000");

QString fourOrZero(double value) { return value == 0.0 ? kZero4 : FormatAmount(value, 4); }
// NaN fails the comparison and gives "0.00" as well.
QString twoAboveHalfCent(double value) { return std::fabs(value) > 0.005 ? FormatAmount(value, 2) : kZero2; }
} // namespace

CInvestment::CInvestment(CPortfolio* portfolio) : m_portfolio(portfolio)
{
    Reset(true);
    // Reset() leaves the price text alone, so a Recalculate() does not lose the price.
    m_currentPriceText = kZero4;
    m_transCountText = QStringLiteral("0");
}

// With clearRealized false the realized profit survives, which Recalculate() needs when a position
// closes and opens again midway.
void CInvestment::Reset(bool clearRealized)
{
    m_sharesBought = m_sharesSold = m_netPosition = 0;
    m_prevBought = m_prevSold = 0;
    m_avgBuy = m_avgSell = m_prevAvgBuy = m_prevAvgSell = 0;
    m_marketValue = m_unrealizedPL = 0;
    m_netPositionText = m_sharesBoughtText = m_sharesSoldText = m_avgBuyText = m_avgSellText = kZero4;
    m_marketValueText = m_unrealizedPLText = kZero2;
    m_prevBoughtText = m_prevSoldText = QStringLiteral("0");
    if (clearRealized) {
        m_realizedPL = 0;
        m_realizedPLText = kZero2;
    }
}

void CInvestment::Recalculate()
{
    // Counts inactive transactions too, though the loop below skips them.
    m_transCount = int(m_transactions.size());
    Reset(true);
    if (m_transactions.empty()) {
        m_transCountText = QString::number(m_transCount);
        return;
    }
    // Summed apart from the profit and taken off once after the loop. The sum covers each active
    // transaction, whatever its type, and is not cleared when the position goes flat.
    double commissions = 0;
    for (const auto& owned : m_transactions) {
        const CTrans& t = *owned;
        if (m_sharesBought - m_sharesSold == 0)
            Reset(false); // a position that went flat starts again
        if (!t.m_active)
            continue;
        commissions += t.m_commission;
        // The totals and average before this transaction are saved first, as the weighted averages
        // below are built from them.
        if (t.IsBuySide()) {
            m_prevBought = m_sharesBought;
            m_prevAvgBuy = m_avgBuy;
            m_sharesBought += t.m_shares;
        } else if (t.IsSellSide()) {
            m_prevSold = m_sharesSold;
            m_prevAvgSell = m_avgSell;
            m_sharesSold += t.m_shares;
        }
        if (t.IsSellSide() && m_sharesSold != 0)
            m_avgSell = (m_prevAvgSell * m_prevSold + t.m_value) / m_sharesSold;
        // Average weighted by shares: 10 shares worth 100, then 10 worth 140, give (10 * 10 + 140)
        // / 20 = 12. The test for zero avoids a division by zero.
        if (t.IsBuySide() && m_sharesBought != 0)
            m_avgBuy = (m_prevAvgBuy * m_prevBought + t.m_value) / m_sharesBought;
        // Realized P/L follows the type alone: a Sell realizes against the
        // average buy price, a buy after sells against the average sell price.
        if (t.m_type == kSell)
            m_realizedPL += t.m_value - t.m_shares * m_avgBuy;
        // With an average sell price of 10, buying 4 shares worth 32 subtracts 32 - 40, which adds
        // 8.
        if (t.IsBuySide() && m_avgSell > 0)
            m_realizedPL -= t.m_value - t.m_shares * m_avgSell;
        // Must follow the profit lines, which still need the averages. If this is the last
        // transaction, no further pass reaches Reset(false), and the old averages would stay.
        if (m_sharesBought - m_sharesSold == 0)
            m_avgBuy = m_avgSell = 0;
    }
    m_realizedPL -= commissions;
    m_realizedPLText = m_realizedPL == 0 ? kZero2 : FormatAmount(m_realizedPL, 2);
    m_netPosition = m_sharesBought - m_sharesSold;
    m_flat = m_netPosition == 0;
    // A closed position shows no shares bought or sold, while its realized profit stays.
    if (m_flat)
        m_sharesBought = m_sharesSold = 0;
    m_netPositionText = fourOrZero(m_netPosition);
    m_sharesBoughtText = fourOrZero(m_sharesBought);
    m_sharesSoldText = fourOrZero(m_sharesSold);
    m_avgBuyText = FormatCostBasis(m_avgBuy);
    m_avgSellText = FormatCostBasis(m_avgSell);
    m_transCountText = QString::number(m_transCount);
}

void CInvestment::UpdateMarketValue()
{
    CPriceText price(m_currentPriceText);
    // Without a value in the text, the previous price, market value and profit stay as they are.
    if (!price.HasValue())
        return;
    m_marketValue = m_unrealizedPL = 0;
    m_currentPrice = price.Value();
    // Without a portfolio, prices are shown as decimals.
    const bool fractions = m_portfolio && m_portfolio->m_fractionalPrices;
    // Turns "12" into "12.0000"; text that is empty or has a point already is left alone.
    const auto withFourDecimals = [this] {
        if (!m_currentPriceText.isEmpty() && !m_currentPriceText.contains(QLatin1Char('.')))
            m_currentPriceText += QStringLiteral(".0000");
    };
    // Mostly settles how the price is written: the number was read above, and only invalid text
    // changes it, to 0.
    switch (price.Classify(m_currentPriceText)) {
    case CPriceText::kInvalid:
        m_currentPriceText = kZero4;
        m_currentPrice = 0;
        break;
    case CPriceText::kDecimal:
        if (fractions)
            m_currentPriceText = price.FormatFraction();
        break;
    case CPriceText::kFraction:
        if (!fractions) {
            m_currentPriceText = price.FormatDecimal();
            withFourDecimals();
        }
        break;
    case CPriceText::kWholeNumber:
        if (!fractions)
            withFourDecimals();
        break;
    default:
        break;
    }
    m_marketValue = m_currentPrice * m_netPosition;
    m_unrealizedPL = m_marketValue - m_avgBuy * m_netPosition;
    // A short position is measured against the average sell price. With -10 shares sold at 10 and
    // a price of 8, -80 - (-100) gives a profit of 20.
    if (m_netPosition < 0)
        m_unrealizedPL = m_marketValue - m_avgSell * m_netPosition;
    m_marketValueText = twoAboveHalfCent(m_marketValue);
    m_unrealizedPLText = twoAboveHalfCent(m_unrealizedPL);
}

// Inactive transactions keep the name they have.
void CInvestment::SetTransName(const QString& name)
{
    for (auto& t : m_transactions)
        if (t->m_active)
            t->m_transName = name;
}

// Text that does not start with a number reads as 0. The net position is derived from the bought
// and sold texts, not from its own, and the count comes from its text, not from m_transactions.
void CInvestment::ParseTexts()
{
    m_sharesBought = ReadAmount(m_sharesBoughtText);
    m_sharesSold = ReadAmount(m_sharesSoldText);
    m_netPosition = m_sharesBought - m_sharesSold;
    m_flat = m_netPosition == 0;
    m_transCount = ReadCount(m_transCountText);
    m_prevBought = ReadAmount(m_prevBoughtText);
    m_prevSold = ReadAmount(m_prevSoldText);
    m_realizedPL = ReadAmount(m_realizedPLText);
    m_avgBuy = ReadAmount(m_avgBuyText);
    m_avgSell = ReadAmount(m_avgSellText);
    // The previous averages have no text to be read from.
    m_prevAvgBuy = m_prevAvgSell = 0;
}

} // namespace halv::portfolio
