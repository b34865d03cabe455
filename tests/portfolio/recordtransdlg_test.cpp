// Share transactions through their dialog: the total it shows, what OK and
// Add record, Cancel undoing the Adds, and edits that replace a transaction.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/annodlg.h"
#include "controls/portfolio/window/recordtransdlg.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "portfoliobuilder.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Each test gets a fresh portfolio with 1000 in cash and two holdings that have no transactions
// yet, so every balance expected below is 1000 plus the totals of what the test recorded. The
// dialogs run without a user: the tests fill the boxes, call accept(), reject() or
// RecordTransaction(), and then check both the portfolio and the message boxes that the script
// noted.
class PortfolioRecordTransaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.m_name = QStringLiteral("Test");
        p.m_openingBalance = 1000;
        ibm = halvtest::Holding(p, "IBM", {});
        msft = halvtest::Holding(p, "MSFT", {});
        // Only IBM gets a price here, so a test can tell a price that came with the symbol from
        // one left over from another.
        ibm->m_currentPriceText = QStringLiteral("131.2500");
        // Brings the current balance in line with the opening balance set above, before any dialog
        // adds to it.
        p.RecalcTotals();
    }
    // The type constant doubles as the row in the type box, so the box must list its types in the
    // order of kBuy, kSell and the others. The price is passed as text because fractions such as
    // "10 1/2" are valid entries.
    void Fill(CRecordTransDlg& dialog, int type, const char* shares, const char* price, const char* commission)
    {
        dialog.TypeBox()->setCurrentIndex(type);
        dialog.SharesBox()->setText(QString::fromLatin1(shares));
        dialog.PriceBox()->setText(QString::fromLatin1(price));
        dialog.CommissionBox()->setText(QString::fromLatin1(commission));
    }
    // Compares the whole text, so a message whose wording changes also makes the EXPECT_FALSE
    // checks pass; keep the strings here in step with the dialog.
    bool Shown(const QString& text) const
    {
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            if (r.text == text)
                return true;
        return false;
    }

    DialogScript script;
    CPortfolio p;
    // Both point into the portfolio, which owns the holdings, and are valid only as long as p is.
    CInvestment* ibm = nullptr;
    CInvestment* msft = nullptr;
};

// One row of entries with the total the dialog should show for them. The total is signed as cash:
// negative when money leaves the account, positive when it comes in.
struct TotalCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int type;
    const char* shares;
    const char* price;
    const char* commission;
    const char* total;
};

class PortfolioRecordTotal : public PortfolioRecordTransaction, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(PortfolioRecordTotal, ShowsTheCashItMoves)
{
    const TotalCase& c = GetParam();
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), ibm->m_currentPriceText);
    // The total is read straight after the entries are set, with nothing recorded, so it has to
    // follow the boxes as they change.
    Fill(dialog, c.type, c.shares, c.price, c.commission);
    EXPECT_EQ(dialog.TotalBox()->text(), QString::fromLatin1(c.total));
}

// Commission always works against the user: a buy of 100 at 10 with 5 commission gives -(1000 + 5)
// = -1005, a sell gives 1000 - 5 = 995. "10 1/2" counts as 10.5, hence -(1050 + 5) = -1055.
INSTANTIATE_TEST_SUITE_P(
    Rows, PortfolioRecordTotal,
    ::testing::Values(TotalCase{"Buy", kBuy, "100", "10", "5", "-1005.0000"},
                      TotalCase{"Sell", kSell, "100", "10", "5", "995.0000"},
                      TotalCase{"BuyAtAFraction", kBuy, "100", "10 1/2", "5", "-1055.0000"},
                      TotalCase{"ShortBuy", kShortBuy, "10", "20", "0", "-200.0000"},
                      TotalCase{"ShortSell", kShortSell, "10", "20", "1", "199.0000"},
                      TotalCase{"NoSharesIsMinusTheCommission", kBuy, "", "10", "5", "-5.0000"},
                      TotalCase{"PriceThatDoesNotRead", kBuy, "10", "abc", "0", "0.0000"}),
    [](const ::testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

TEST_F(PortfolioRecordTransaction, OpensOnThePreselectedSymbolWithItsPrice)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), ibm->m_currentPriceText);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Transaction"));
    EXPECT_EQ(dialog.SymbolBox()->count(), 2);
    EXPECT_EQ(dialog.SymbolBox()->currentText(), QStringLiteral("IBM"));
    EXPECT_EQ(dialog.PriceBox()->text(), QStringLiteral("131.2500"));
    EXPECT_EQ(dialog.TypeBox()->currentText(), QStringLiteral("Buy"));
    EXPECT_EQ(dialog.DateBox()->displayFormat(), QStringLiteral("MM/dd/yyyy"));
    // Another symbol brings its own price.
    dialog.SymbolBox()->setCurrentText(QStringLiteral("MSFT"));
    EXPECT_EQ(dialog.PriceBox()->text(), msft->m_currentPriceText);
}

TEST_F(PortfolioRecordTransaction, OkRecordsABuyAtAFractionIntoBothLists)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), QString());
    std::vector<CTrans*> announced;
    // Collects what the dialog announces, to check that one OK announces exactly one transaction.
    QObject::connect(&dialog, &CRecordTransDlg::recorded, [&](CTrans* t) { announced.push_back(t); });
    Fill(dialog, kBuy, "100", "10 1/2", "5");
    dialog.DateBox()->setDate(QDate(2026, 3, 2));
    dialog.AnnotationCheck()->setChecked(true);
    dialog.AnnotationBox()->setText(QStringLiteral("first lot"));
    dialog.show();
    // QPixmap::save does not create missing folders, so the folder has to exist before the picture
    // is written.
    QDir().mkpath(halvtest::outputDir());
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-record-transaction.png")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(announced.size(), 1u);
    CTrans* t = announced.front();
    EXPECT_EQ(t->m_investment, ibm);
    EXPECT_EQ(t->m_transName, QStringLiteral("IBM"));
    EXPECT_EQ(t->m_typeText, QStringLiteral("Buy"));
    EXPECT_EQ(t->m_sharesText, QStringLiteral("100.0000"));
    // The fraction typed is stored as a decimal, with four places like the shares; the commission
    // gets two.
    EXPECT_EQ(t->m_priceText, QStringLiteral("10.5000"));
    EXPECT_EQ(t->m_commissionText, QStringLiteral("5.00"));
    EXPECT_EQ(t->m_totalText, QStringLiteral("-1055.0000"));
    EXPECT_EQ(t->m_dateText, QStringLiteral("03/02/2026"));
    EXPECT_EQ(t->AnnotationText(), QStringLiteral("first lot"));
    EXPECT_EQ(p.m_allTransactions.size(), 1u);
    EXPECT_EQ(ibm->m_transactions.size(), 1u);
    EXPECT_DOUBLE_EQ(ibm->m_netPosition, 100.0);
    // The purchase costs more than the cash at hand and is recorded all the same, leaving -55.
    EXPECT_DOUBLE_EQ(p.m_currentBalance, 1000.0 - 1055.0);
}

TEST_F(PortfolioRecordTransaction, CancelUndoesEveryAdd)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), QString());
    int undone = 0;
    QObject::connect(&dialog, &CRecordTransDlg::undone, [&] { ++undone; });
    Fill(dialog, kBuy, "100", "10", "5");
    // Records while the dialog stays open, so that several transactions can be pending when it is
    // cancelled.
    ASSERT_TRUE(dialog.RecordTransaction());
    // The entries are ready for the next one; the commission stays.
    EXPECT_EQ(dialog.SharesBox()->text(), QString());
    EXPECT_EQ(dialog.CommissionBox()->text(), QStringLiteral("5.00"));
    EXPECT_EQ(dialog.SymbolBox()->currentText(), QStringLiteral("IBM"));
    dialog.SymbolBox()->setCurrentText(QStringLiteral("MSFT"));
    Fill(dialog, kShortSell, "10", "20", "5");
    ASSERT_TRUE(dialog.RecordTransaction());
    EXPECT_EQ(p.m_allTransactions.size(), 2u);
    EXPECT_EQ(dialog.Recorded().size(), 2u);

    dialog.reject();
    // The signal comes once for the whole cancel, not once for each of the two transactions taken
    // back.
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(p.m_allTransactions.empty());
    EXPECT_TRUE(ibm->m_transactions.empty());
    EXPECT_TRUE(msft->m_transactions.empty());
    EXPECT_DOUBLE_EQ(ibm->m_netPosition, 0.0);
    // With both adds the balance stood at 1000 - 1005 + 195 = 190; the undo has to take back the
    // totals as well as the list entries.
    EXPECT_DOUBLE_EQ(p.m_currentBalance, 1000.0);
}

TEST_F(PortfolioRecordTransaction, OkAfterAnAddClosesEvenWhenTheRestIsRefused)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), QString());
    Fill(dialog, kBuy, "100", "10", "0");
    ASSERT_TRUE(dialog.RecordTransaction());
    // Zero shares would keep a dialog open that has recorded nothing, as the next test shows.
    Fill(dialog, kBuy, "0", "10", "0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(p.m_allTransactions.size(), 1u);
    // The share message is not shown once something was recorded.
    EXPECT_FALSE(Shown(QStringLiteral("A valid number of shares (greater than zero) must be entered.")));
}

TEST_F(PortfolioRecordTransaction, RefusedEntriesKeepTheDialogOpen)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), QString());
    dialog.show();
    // No shares: closes without recording.
    Fill(dialog, kBuy, "", "10", "0");
    dialog.accept();
    // An empty share box counts as nothing to record, unlike a typed "0", which is an entry and is
    // refused below.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(p.m_allTransactions.empty());

    CRecordTransDlg again(&p, QStringLiteral("IBM"), QString());
    // The dialog must be shown first, or the isVisible() check after accept() could not tell a
    // refused OK from a closed dialog.
    again.show();
    Fill(again, kBuy, "0", "10", "0");
    again.accept();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(Shown(QStringLiteral("A valid number of shares (greater than zero) must be entered.")));
    EXPECT_EQ(again.SharesBox()->text(), QString()); // reset for the next try
    Fill(again, kBuy, "5", "0", "0");
    EXPECT_FALSE(again.RecordTransaction());
    EXPECT_TRUE(Shown(QStringLiteral("A valid price per share must be entered.")));
    EXPECT_TRUE(p.m_allTransactions.empty());
}

TEST_F(PortfolioRecordTransaction, PriceBoxShowsFourDecimalsWhenLeft)
{
    CRecordTransDlg dialog(&p, QStringLiteral("IBM"), QString());
    dialog.show();
    dialog.activateWindow();
    // The box reformats when it loses the focus, and widgets gain or lose focus only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.PriceBox()->setFocus();
    dialog.PriceBox()->setText(QStringLiteral("25"));
    dialog.SharesBox()->setFocus();
    EXPECT_EQ(dialog.PriceBox()->text(), QStringLiteral("25.0000"));
    dialog.PriceBox()->setFocus();
    dialog.PriceBox()->setText(QStringLiteral("10 1/2"));
    dialog.SharesBox()->setFocus();
    // A fraction is left as typed, not turned into 10.5000.
    EXPECT_EQ(dialog.PriceBox()->text(), QStringLiteral("10 1/2"));
}

TEST_F(PortfolioRecordTransaction, EditReplacesTheTransactionOnceWithTheTypeChosen)
{
    CRecordTransDlg first(&p, QStringLiteral("IBM"), QString());
    Fill(first, kBuy, "40", "10", "5");
    first.accept();
    ASSERT_EQ(p.m_allTransactions.size(), 1u);
    CTrans* bought = p.m_allTransactions.front();

    CRecordTransDlg edit(bought);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Transaction"));
    EXPECT_TRUE(edit.AddButton()->isHidden());
    // The portfolio has two holdings, but an edit offers just the transaction's own symbol.
    EXPECT_EQ(edit.SymbolBox()->count(), 1);
    EXPECT_EQ(edit.SharesBox()->text(), QStringLiteral("40.0000"));
    EXPECT_EQ(edit.TotalBox()->text(), QStringLiteral("-405.0000"));
    // Buy becomes Sell: the stored total takes the Sell's sign.
    edit.TypeBox()->setCurrentIndex(kSell);
    EXPECT_EQ(edit.TotalBox()->text(), QStringLiteral("395.0000"));
    edit.accept();
    ASSERT_EQ(p.m_allTransactions.size(), 1u);
    ASSERT_EQ(ibm->m_transactions.size(), 1u);
    // Taken from the list again instead of through bought, since the edit replaces that
    // transaction.
    const CTrans* sold = p.m_allTransactions.front();
    EXPECT_EQ(sold, ibm->m_transactions.front().get());
    EXPECT_EQ(sold->m_typeText, QStringLiteral("Sell"));
    EXPECT_DOUBLE_EQ(sold->m_total, 395.0);
    // 1000 + 395. Had the old buy still counted, the balance would be 990.
    EXPECT_DOUBLE_EQ(p.m_currentBalance, 1395.0);
}

TEST_F(PortfolioRecordTransaction, ATinyTotalAndALongAnnotationAreStoredWhole)
{
    CRecordTransDlg first(&p, QStringLiteral("IBM"), QString());
    EXPECT_EQ(first.AnnotationBox()->maxLength(), kAnnotationChars);
    Fill(first, kBuy, "1", "0.0035", "0");
    first.accept();
    ASSERT_EQ(p.m_allTransactions.size(), 1u);
    CTrans* bought = p.m_allTransactions.front();
    // Two decimals would show this total as zero; with four the text reads back as exactly the
    // stored number.
    EXPECT_EQ(bought->m_totalText, QStringLiteral("-0.0035"));
    EXPECT_DOUBLE_EQ(ReadAmount(bought->m_totalText), bought->m_total);

    // A file written elsewhere may hold more than can be typed: the editors
    // show it whole and keep it on OK.
    const QString note(300, QLatin1Char('n'));
    bought->SetAnnotation(note);
    // Parent of the strip below and declared before it, so the strip is destroyed first; a parent
    // destroyed earlier would delete a child that lives on the stack.
    QWidget list;
    CAnnoDlg strip(bought, &list, QRect(0, 0, 100, 16), false);
    // QLineEdit cuts text that is set beyond its maxLength, so an editor that kept the typing
    // limit for this note would lose its end, and OK would then store the shortened text.
    EXPECT_EQ(strip.TextBox()->text(), note);
    strip.accept();
    EXPECT_EQ(bought->AnnotationText(), note);
    CRecordTransDlg edit(bought);
    EXPECT_EQ(edit.AnnotationBox()->text(), note);
    edit.accept();
    ASSERT_EQ(p.m_allTransactions.size(), 1u);
    EXPECT_EQ(p.m_allTransactions.front()->AnnotationText(), note);
}

} // namespace
