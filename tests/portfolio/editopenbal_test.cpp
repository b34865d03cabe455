// Changing a portfolio's opening cash balance through its dialog.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/window/editopenbal.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Checks that a new opening balance shifts the current balance by the same difference, first as a
// preview in the dialog and then in the portfolio itself. Portfolio() sets the balances as plain
// numbers, with no transactions behind them, so the expected sums follow from its arguments. The
// dialog works on raw pointers to portfolios that the test owns, which is why they are declared
// before the dialog and outlive it. The last test leaves the dialog out and calls
// ApplyOpeningBalance directly.
std::unique_ptr<CPortfolio> Portfolio(const char* name, double opening, double current, bool tracks)
{
    auto p = std::make_unique<CPortfolio>();
    p->m_name = QString::fromLatin1(name);
    p->m_openingBalance = opening;
    p->m_currentBalance = current;
    p->m_tracksBalance = tracks;
    return p;
}

TEST(PortfolioOpeningBalance, ZeroToThousandWithSpending)
{
    auto growth = Portfolio("Growth", 0, -200, false);
    auto income = Portfolio("Income", 500, 700, true);
    CEditOpenBal dialog({income.get(), growth.get()}, growth.get());
    EXPECT_EQ(dialog.PortfolioBox()->currentText(), QStringLiteral("Growth"));
    EXPECT_EQ(dialog.OpeningBox()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.CurrentBox()->text(), QStringLiteral("-200.00"));

    dialog.show();
    dialog.NewValueBox()->setFocus();
    dialog.NewValueBox()->selectAll();
    // The selected "0.00" is replaced by the typing. The preview is -200 + (1000 - 0) = 800, while
    // the portfolio is left for accept() to change.
    QTest::keyClicks(dialog.NewValueBox(), QStringLiteral("1000"));
    // The current balance as it would become.
    EXPECT_EQ(dialog.CurrentBox()->text(), QStringLiteral("800.00"));
    QDir().mkpath(halvtest::outputDir());
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-opening-balance.png")));

    dialog.accept();
    EXPECT_EQ(dialog.ChosenPortfolio(), growth.get());
    EXPECT_DOUBLE_EQ(growth->m_openingBalance, 1000.0);
    EXPECT_DOUBLE_EQ(growth->m_currentBalance, 800.0);
    EXPECT_TRUE(growth->m_tracksBalance);
    EXPECT_EQ(growth->m_currentBalanceText, QStringLiteral("800.00"));
    EXPECT_EQ(growth->m_openingBalanceText, QStringLiteral("1000.00"));
    // The other portfolio is untouched.
    EXPECT_DOUBLE_EQ(income->m_openingBalance, 500.0);
}

TEST(PortfolioOpeningBalance, SwitchingPortfolioResetsTheNewValue)
{
    auto a = Portfolio("A", 100, 150, true);
    auto b = Portfolio("B", 0, 0, true);
    // With no portfolio to preselect, the first of the list is chosen.
    CEditOpenBal dialog({a.get(), b.get()}, nullptr);
    EXPECT_EQ(dialog.ChosenPortfolio(), a.get());
    dialog.NewValueBox()->setText(QStringLiteral("5"));
    dialog.PortfolioBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.ChosenPortfolio(), b.get());
    EXPECT_EQ(dialog.NewValueBox()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.CurrentBox()->text(), QStringLiteral("0.00"));
}

TEST(PortfolioOpeningBalance, SameValueChangesNothing)
{
    auto p = Portfolio("P", 300, 250, false);
    CEditOpenBal::ApplyOpeningBalance(*p, 300);
    EXPECT_FALSE(p->m_tracksBalance);
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 250.0);
    // A real change, unlike the 300 above: 250 + (100 - 300) = 50, and tracking is switched on
    // with it.
    CEditOpenBal::ApplyOpeningBalance(*p, 100);
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 50.0);
    EXPECT_TRUE(p->m_tracksBalance);
}

} // namespace
