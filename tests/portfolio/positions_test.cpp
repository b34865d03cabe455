// Positions and profit and loss: the amount texts, Recalculate on the
// worked example and its variants, market values, the cash balance and the
// filing of transactions by date.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "portfoliobuilder.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

using halvtest::Holding;
using halvtest::Step;
using halvtest::Trans;

struct Texts {
    const char *realized, *net, *bought, *sold, *avgBuy, *avgSell;
};

void ExpectTexts(const CInvestment& i, const Texts& t)
{
    EXPECT_EQ(i.m_realizedPLText, QString::fromLatin1(t.realized));
    EXPECT_EQ(i.m_netPositionText, QString::fromLatin1(t.net));
    EXPECT_EQ(i.m_sharesBoughtText, QString::fromLatin1(t.bought));
    EXPECT_EQ(i.m_sharesSoldText, QString::fromLatin1(t.sold));
    EXPECT_EQ(i.m_avgBuyText, QString::fromLatin1(t.avgBuy));
    EXPECT_EQ(i.m_avgSellText, QString::fromLatin1(t.avgSell));
}

} // namespace

TEST(AmountText, FormatAndNormalize)
{
    struct {
        double value;
        int decimals;
        const char* text;
    } formats[] = {{0.004, 2, "0.00"}, {0.006, 4, "0.0060"}, {-0.5, 2, "-0.50"}, {0.0975, 4, "0.0975"},
                   {-1234.5, 2, "-1234.50"}, {1234567.891, 2, "1234567.89"}, {0, 4, "0.0000"}};
    for (const auto& f : formats)
        EXPECT_EQ(FormatAmount(f.value, f.decimals), QString::fromLatin1(f.text)) << f.value;

    struct {
        const char* in;
        const char* out;
        double value;
    } normals[] = {{"12", "12.00", 12}, {"12.", "12.00", 12}, {"12.5", "12.50", 12.5}, {"12.345", "12.345", 12.345},
                   {"-3", "-3.00", -3}, {"1.2.3", "0.00", 0}, {"", "0.00", 0}, {"1a", "0.00", 0},
                   {"--1", "0.00", 0}};
    for (const auto& n : normals) {
        QString text = QString::fromLatin1(n.in);
        EXPECT_DOUBLE_EQ(NormalizeAmountText(text), n.value) << n.in;
        EXPECT_EQ(text, QString::fromLatin1(n.out)) << n.in;
    }
}

TEST(AmountText, AStoredTotalReadsBackAsItsValue)
{
    struct {
        double total;
        const char* text;
    } cases[] = {{-1005.0, "-1005.0000"}, {-0.0035, "-0.0035"}, {0.0001, "0.0001"}, {0.370368, "0.370368"},
                 {100000 * -0.0035, "-350.0000"}, {0.1 * 0.03, "0.0030"}, {0.0, "0.0000"}, {1e308, "1e+308"}};
    for (const auto& c : cases) {
        const QString text = StoredTotalText(c.total);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.total;
        EXPECT_NEAR(ReadAmount(text), c.total, std::fabs(c.total) * 1e-12) << c.total;
    }
}

TEST(Positions, WorkedExampleRealizesAgainstTheOtherSidesAverage)
{
    CPortfolio p;
    const CInvestment* ibm = Holding(p, "IBM",
                                     {{kBuy, "01/05/2026", 100, 10, 5}, {kSell, "01/06/2026", 40, 12, 5},
                                      {kBuy, "01/07/2026", 50, 11, 5}});
    ExpectTexts(*ibm, {"115.00", "110.0000", "150.0000", "40.0000", "10.3333", "12.0000"});
    EXPECT_EQ(ibm->m_transCountText, QStringLiteral("3"));
    EXPECT_FALSE(ibm->m_flat);
}

TEST(Positions, VariantsOfTheArithmetic)
{
    struct Case {
        const char* what;
        std::initializer_list<Step> steps;
        Texts texts;
    };
    const Case cases[] = {
        {"a flat position restarts and keeps its realized P/L",
         {{kBuy, "01/05/2026", 100, 10}, {kSell, "01/06/2026", 100, 12}, {kBuy, "01/07/2026", 50, 20}},
         {"200.00", "50.0000", "50.0000", "0.0000", "20.0000", "0.0000"}},
        {"a sell with no buy is all profit and short",
         {{kSell, "01/05/2026", 10, 7}},
         {"70.00", "-10.0000", "0.0000", "10.0000", "0.0000", "7.0000"}},
        {"the short side realizes at its cover",
         {{kShortSell, "01/05/2026", 100, 12}, {kShortBuy, "01/06/2026", 100, 10}},
         {"200.00", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000"}},
        {"no transactions", {}, {"0.00", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000"}},
    };
    for (const Case& c : cases) {
        CPortfolio p;
        const CInvestment* i = Holding(p, "X", c.steps);
        SCOPED_TRACE(c.what);
        ExpectTexts(*i, c.texts);
    }
    CPortfolio p;
    CInvestment* i = Holding(p, "X", {{kBuy, "01/05/2026", 100, 10}, {kSell, "01/06/2026", 40, 12}});
    i->m_transactions.back()->m_active = false;
    i->Recalculate();
    ExpectTexts(*i, {"0.00", "100.0000", "100.0000", "0.0000", "10.0000", "0.0000"});
}

TEST(Positions, MarketValueFollowsThePriceTextAndTheSide)
{
    CPortfolio p;
    CInvestment* longSide = Holding(p, "L", {{kBuy, "01/05/2026", 100, 10}});
    CInvestment* shortSide = Holding(p, "S", {{kShortSell, "01/05/2026", 10, 20}});
    longSide->m_currentPriceText = QStringLiteral("12 1/2");
    longSide->UpdateMarketValue();
    EXPECT_EQ(longSide->m_currentPriceText, QStringLiteral("12.50"));
    EXPECT_EQ(longSide->m_marketValueText, QStringLiteral("1250.00"));
    EXPECT_EQ(longSide->m_unrealizedPLText, QStringLiteral("250.00"));
    shortSide->m_currentPriceText = QStringLiteral("15");
    shortSide->UpdateMarketValue();
    EXPECT_EQ(shortSide->m_currentPriceText, QStringLiteral("15.0000"));
    EXPECT_EQ(shortSide->m_marketValueText, QStringLiteral("-150.00"));
    EXPECT_EQ(shortSide->m_unrealizedPLText, QStringLiteral("50.00"));
    // Fractions shown: a decimal price becomes a fraction.
    p.m_fractionalPrices = true;
    longSide->m_currentPriceText = QStringLiteral("12.375");
    longSide->UpdateMarketValue();
    EXPECT_EQ(longSide->m_currentPriceText, QStringLiteral("12 3/8"));
    // A text without a value changes nothing.
    longSide->m_currentPriceText = QStringLiteral("n/a");
    longSide->UpdateMarketValue();
    EXPECT_EQ(longSide->m_marketValueText, QStringLiteral("1237.50"));
    longSide->m_quoted = shortSide->m_quoted = true;
    p.RecalcTotals();
    EXPECT_EQ(p.m_marketValueTotalText, QStringLiteral("1087.50"));
}

TEST(Positions, CashBalanceCountsEveryActiveTransaction)
{
    CPortfolio p;
    p.m_openingBalance = 1000;
    p.RecalcTotals();
    EXPECT_EQ(p.m_currentBalanceText, QStringLiteral("1000.00"));
    EXPECT_EQ(p.m_cashTransCount, 0);
    Holding(p, "IBM", {{kBuy, "01/05/2026", 100, 10, 5}, {kSell, "01/06/2026", 40, 12, 5}});
    p.AddCashTransaction(Trans({kDeposit, "01/02/2026", 0, 500}));
    CTrans* withdrawal = p.AddCashTransaction(Trans({kWithdrawal, "01/03/2026", 0, 200}));
    p.RecalcTotals();
    // 1000 - 1005 + 475 + 500 - 200
    EXPECT_EQ(p.m_currentBalanceText, QStringLiteral("770.00"));
    EXPECT_EQ(p.m_cashTransCount, 2);
    p.RemoveTransaction(withdrawal);
    p.RecalcTotals();
    EXPECT_EQ(p.m_currentBalanceText, QStringLiteral("970.00"));
    EXPECT_EQ(p.m_cashTransCount, 1);
    EXPECT_EQ(p.m_transCount, 3);
}

TEST(Positions, TransactionsFileByDayAndSameDayKeepsTheOrderRecorded)
{
    CPortfolio p;
    CInvestment* i = Holding(p, "X",
                             {{kBuy, "01/07/2026", 1, 1}, {kBuy, "01/05/2026", 2, 1}, {kSell, "01/07/2026", 3, 1},
                              {kBuy, "garbage", 4, 1}, {kBuy, "01/06/2026", 5, 1}});
    std::vector<double> order;
    for (const auto& t : i->m_transactions)
        order.push_back(t->m_shares);
    EXPECT_EQ(order, (std::vector<double>{2, 5, 1, 3, 4}));
    std::vector<double> all;
    for (const CTrans* t : p.m_allTransactions)
        all.push_back(t->m_shares);
    EXPECT_EQ(all, order);
}

// Filing many at once (as a file read does) must give the order that filing
// them one by one gives, whatever the list held before.
struct BatchCase {
    const char* name;
    std::vector<const char*> before; // filed one by one first
    std::vector<const char*> batch;
    const char* redate = nullptr;    // the first filed is given this date afterwards
};

class BatchFiling : public ::testing::TestWithParam<BatchCase> {};

struct Filed {
    std::vector<double> all, own;
    int transCount, ownCount;
};

Filed File(const BatchCase& c, bool batch)
{
    CPortfolio p;
    CInvestment* investment = Holding(p, "X", {});
    int shares = 0;
    for (const char* date : c.before) {
        auto t = Trans({kBuy, date, double(++shares), 1});
        CTrans* raw = t.get();
        p.InsertInvestmentTransaction(investment, std::move(t));
        p.InsertInAllTransactions(raw);
    }
    if (c.redate) {
        CTrans* first = investment->m_transactions.front().get();
        first->m_dateText = QString::fromLatin1(c.redate);
        first->ParseFields();
    }
    std::vector<std::unique_ptr<CTrans>> own;
    std::vector<CTrans*> filed;
    for (const char* date : c.batch) {
        auto t = Trans({kBuy, date, double(++shares), 1});
        filed.push_back(t.get());
        if (batch) {
            own.push_back(std::move(t));
        } else {
            p.InsertInvestmentTransaction(investment, std::move(t));
            p.InsertInAllTransactions(filed.back());
        }
    }
    if (batch) {
        p.InsertInvestmentTransactions(investment, std::move(own));
        p.InsertInAllTransactions(filed);
    }
    Filed out{{}, {}, p.m_transCount, investment->m_transCount};
    for (const CTrans* t : p.m_allTransactions) {
        out.all.push_back(t->m_shares);
        EXPECT_EQ(t->m_portfolio, &p);
    }
    for (const auto& t : investment->m_transactions) {
        out.own.push_back(t->m_shares);
        EXPECT_EQ(t->m_investment, investment);
    }
    return out;
}

TEST_P(BatchFiling, GivesTheOrderOfFilingOneByOne)
{
    const Filed single = File(GetParam(), false);
    const Filed batched = File(GetParam(), true);
    EXPECT_EQ(batched.all, single.all);
    EXPECT_EQ(batched.own, single.own);
    EXPECT_EQ(batched.transCount, single.transCount);
    EXPECT_EQ(batched.ownCount, single.ownCount);
}

INSTANTIATE_TEST_SUITE_P(
    Portfolio, BatchFiling,
    ::testing::Values(
        BatchCase{"EmptyList", {}, {"01/07/2026", "01/05/2026", "01/07/2026", "garbage", "01/06/2026", "01/05/2026"}},
        BatchCase{"IntoFiledDays",
                  {"01/03/2026", "garbage", "01/09/2026"},
                  {"01/09/2026", "01/01/2026", "01/04/2026", "garbage", "01/03/2026", "01/10/2026"}},
        BatchCase{"UndatedOnly", {"garbage"}, {"garbage", "01/02/2026"}},
        // A date changed in place leaves the list out of order.
        BatchCase{"ListOutOfOrder", {"01/02/2026", "01/05/2026"}, {"01/04/2026", "01/01/2026", "01/09/2026"},
                  "01/08/2026"}),
    [](const auto& info) { return std::string(info.param.name); });
