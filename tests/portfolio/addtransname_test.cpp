// Adding and removing investments on a live portfolio, and the Cancel that
// undoes them.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/symboltable.h"
#include "controls/portfolio/window/addtransname.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "portfoliobuilder.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Checks that the investment dialog changes a live portfolio at once, that reject() takes the
// changes back and that accept() keeps them. The fixture builds a portfolio with one IBM purchase
// and one deposit, enters IBM in the symbol table and notes the balance for comparison after a
// Cancel. Signals announce what was added, discarded or removed, and the tests record the pointers
// they carry. A removed investment is marked inactive together with its transactions, which lets
// Cancel bring back the same objects.
class PortfolioAddInvestment : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.m_name = QStringLiteral("Test");
        ibm = halvtest::Holding(p, "IBM", {{kBuy, "01/05/2026", 100, 10, 5}});
        p.AddCashTransaction(halvtest::Trans({kDeposit, "01/06/2026", 0, 200}));
        p.RecalcTotals();
        symbols.AddInvestment(ibm);
        // Read after RecalcTotals(), so that it includes both the purchase and the deposit.
        balance = p.m_currentBalance;
        // Answers are queued ahead, so that tests raising several boxes get Yes each time without
        // a script of their own.
        for (int n = 0; n < 20; ++n)
            script.answerMessageBox(IDYES);
    }
    // Gives the texts in the order the list shows them, which differs from the portfolio order
    // that Active() returns.
    QStringList Listed(const AddTransName& dialog) const
    {
        QStringList texts;
        for (int i = 0; i < dialog.InvestmentList()->count(); ++i)
            texts << dialog.InvestmentList()->item(i)->text();
        return texts;
    }
    // Filters on m_active because a removed investment stays in m_investments; the size of that
    // container alone would not show the removal.
    QStringList Active() const
    {
        QStringList texts;
        for (const auto& i : p.m_investments)
            if (i->m_active)
                texts << i->m_symbol;
        return texts;
    }

    DialogScript script;
    CPortfolio p;
    CSymbolTable symbols;
    CInvestment* ibm = nullptr;
    double balance = 0;
};

TEST_F(PortfolioAddInvestment, AddThenCancelLeavesThePortfolioAsItWas)
{
    AddTransName dialog(&p, symbols);
    std::vector<CInvestment*> added, discarded;
    QObject::connect(&dialog, &AddTransName::investmentAdded, [&](CInvestment* i) { added.push_back(i); });
    QObject::connect(&dialog, &AddTransName::investmentDiscarded, [&](CInvestment* i) { discarded.push_back(i); });
    EXPECT_EQ(Listed(dialog), QStringList{"IBM"});
    symbols.SetCurrentPrice(QStringLiteral("IBM"), QStringLiteral("131.0000"));
    EXPECT_TRUE(dialog.AddSymbol(QStringLiteral("msft")));
    EXPECT_TRUE(dialog.AddSymbol(QStringLiteral("IBM2")));
    // Listed already (any case): not added again, and no message.
    EXPECT_FALSE(dialog.AddSymbol(QStringLiteral("ibm")));
    // The list is sorted and shows "msft" in upper case. The portfolio keeps the order of adding,
    // so MSFT stands before IBM2 in Active().
    EXPECT_EQ(Listed(dialog), (QStringList{"IBM", "IBM2", "MSFT"}));
    EXPECT_EQ(Active(), (QStringList{"IBM", "MSFT", "IBM2"}));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->m_symbol, QStringLiteral("MSFT"));
    ASSERT_NE(symbols.Investments(QStringLiteral("MSFT")), nullptr);
    EXPECT_EQ(symbols.Investments(QStringLiteral("MSFT"))->size(), 1u);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);

    dialog.reject();
    // Compares pointer values only. The added investments have left the portfolio by now, as the
    // size check below shows, so they must not be dereferenced.
    EXPECT_EQ(discarded, added);
    EXPECT_EQ(Active(), QStringList{"IBM"});
    EXPECT_EQ(p.m_investments.size(), 1u);
    // Cancel empties the symbol's list but the entry itself stays: Investments() must still return
    // a list here, since the result is dereferenced.
    EXPECT_TRUE(symbols.Investments(QStringLiteral("MSFT"))->empty());
}

TEST_F(PortfolioAddInvestment, SymbolsThatCannotGoIntoARequestAreRefused)
{
    AddTransName dialog(&p, symbols);
    // A bracket, a space, a comma and a line break, one in each symbol. Clearing the shown boxes
    // on every pass lets the count of 1 apply to that symbol alone.
    for (const char* bad : {"AB]", "A B", "X,Y", "A\nB"}) {
        script.clearShown();
        EXPECT_FALSE(dialog.AddSymbol(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(script.count(DialogKind::MessageBox), 1) << bad;
    }
    EXPECT_EQ(p.m_investments.size(), 1u);
    // An empty symbol is no symbol, and says nothing.
    script.clearShown();
    EXPECT_FALSE(dialog.AddSymbol(QString()));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST_F(PortfolioAddInvestment, RemoveThenCancelBringsTheInvestmentAndItsTransactionsBack)
{
    AddTransName dialog(&p, symbols);
    std::vector<CInvestment*> removed;
    QObject::connect(&dialog, &AddTransName::investmentRemoved, [&](CInvestment* i) { removed.push_back(i); });
    dialog.InvestmentList()->setCurrentRow(0);
    dialog.OnRemove();
    ASSERT_FALSE(script.shown(DialogKind::MessageBox).empty());
    EXPECT_EQ(script.shown(DialogKind::MessageBox).back().text,
              QStringLiteral("Delete Investment IBM and all its transactions?"));
    EXPECT_EQ(script.shown(DialogKind::MessageBox).back().caption, kConfirmDeleteCaption);
    EXPECT_EQ(removed, std::vector<CInvestment*>{ibm});
    EXPECT_FALSE(ibm->m_active);
    EXPECT_FALSE(ibm->m_transactions.front()->m_active);
    EXPECT_DOUBLE_EQ(p.m_currentBalance, 200.0); // the deposit stays
    // IBM was the only entry, so this second call finds an empty list and raises a notice in place
    // of the confirmation.
    dialog.OnRemove();
    EXPECT_EQ(script.shown(DialogKind::MessageBox).back().text, kListEmptyText);

    dialog.reject();
    EXPECT_TRUE(ibm->m_active);
    EXPECT_TRUE(ibm->m_transactions.front()->m_active);
    // Back to the figure from SetUp(): the purchase counts again beside the deposit of 200.
    EXPECT_DOUBLE_EQ(p.m_currentBalance, balance);
}

TEST_F(PortfolioAddInvestment, RemoveAllThenOkLeavesTheRemovedToTheCaller)
{
    AddTransName dialog(&p, symbols);
    // Added in the same session, so that Remove All meets both an investment that was there before
    // and a new one.
    dialog.AddSymbol(QStringLiteral("MSFT"));
    dialog.OnRemoveAll();
    EXPECT_EQ(script.shown(DialogKind::MessageBox).back().text,
              QStringLiteral("Delete ALL investments and their transactions from Ledgera Test?"));
    EXPECT_EQ(dialog.InvestmentList()->count(), 0);
    EXPECT_TRUE(Active().isEmpty());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // IBM and MSFT. After OK the dialog does not bring them back; they are left inactive in this
    // list for the caller to deal with.
    EXPECT_EQ(dialog.Removed().size(), 2u);
    // Only the deposit remains. Cash transactions belong to no investment, so Remove All does not
    // touch them.
    EXPECT_DOUBLE_EQ(p.m_currentBalance, 200.0);
}

} // namespace
