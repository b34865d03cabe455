// Deposits and withdrawals through their dialog: totals, texts, balances and
// the edit that replaces a transaction.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/trans.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Drives the cash transaction dialog through its widgets and accept(), then checks both the texts
// it shows and the balances left in the portfolio. Cash() supplies a portfolio that tracks its
// balance, with opening and current balance equal, so the expected result is that figure plus the
// signed amount. The tests own the portfolios and give the dialog plain pointers, so a portfolio
// is declared before its dialog and outlives it. Where a message box is expected, a DialogScript
// is set up first to answer it.
std::unique_ptr<CPortfolio> Cash(double balance)
{
    auto p = std::make_unique<CPortfolio>();
    p->m_name = QStringLiteral("Test");
    p->m_tracksBalance = true;
    p->m_openingBalance = p->m_currentBalance = balance;
    return p;
}

TEST(PortfolioCashTransaction, WithdrawalOfFifty)
{
    auto p = Cash(1000);
    CAddCashTrans dialog({p.get()}, p.get());
    dialog.show();
    EXPECT_EQ(dialog.AmountBox()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.CurrentBox()->text(), QStringLiteral("1000.00"));
    // Index 1 is the withdrawal. The amount is typed without a sign and the type decides the
    // direction: 50 is recorded as -50.
    dialog.TypeBox()->setCurrentIndex(1);
    dialog.AmountBox()->setText(QStringLiteral("50"));
    dialog.AnnotationCheck()->setChecked(true);
    dialog.AnnotationBox()->setText(QStringLiteral("fees"));
    dialog.DateBox()->setDate(QDate(2026, 3, 4));
    // The preview follows the widgets before anything is recorded: 1000 - 50 = 950.
    EXPECT_EQ(dialog.NewBalanceBox()->text(), QStringLiteral("950.00"));
    QDir().mkpath(halvtest::outputDir());
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-cash-transaction.png")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    CTrans* t = dialog.Recorded();
    // Stops the test here on null, since t is dereferenced below and then handed to the edit
    // dialog.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_typeText, QStringLiteral("Withdrawal"));
    EXPECT_DOUBLE_EQ(t->m_total, -50.0);
    EXPECT_EQ(t->m_totalText, QStringLiteral("-50.00"));
    EXPECT_EQ(t->m_dateText, QStringLiteral("03/04/2026"));
    EXPECT_EQ(t->AnnotationText(), QStringLiteral("fees"));
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 950.0);

    // Editing shows the magnitude and replaces the transaction.
    CAddCashTrans edit(t);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Cash Transaction"));
    EXPECT_EQ(edit.AmountBox()->text(), QStringLiteral("50.00"));
    EXPECT_EQ(edit.TypeBox()->currentIndex(), 1);
    // The balance of 950 already includes this withdrawal, so the preview opens at 950 and not at
    // 900. Typing 80 takes the old amount out first: 950 + 50 - 80 = 920.
    EXPECT_EQ(edit.NewBalanceBox()->text(), QStringLiteral("950.00"));
    edit.AmountBox()->setText(QStringLiteral("80"));
    EXPECT_EQ(edit.NewBalanceBox()->text(), QStringLiteral("920.00"));
    edit.accept();
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 920.0);
    // Still one entry in both lists, so the edit did not append a second transaction. t is not
    // read after the accept, because the transaction it pointed to was replaced.
    EXPECT_EQ(p->m_allTransactions.size(), 1u);
    EXPECT_EQ(p->m_cashTransactions.size(), 1u);
}

TEST(PortfolioCashTransaction, RefusedAmountsKeepTheDialogOpen)
{
    // Nothing typed, zero, a negative and a non-number. "-50" is refused although it is a number,
    // because the direction comes from the type box.
    for (const char* typed : {"", "0", "-50", "abc"}) {
        DialogScript script;
        QString said;
        script.answerMessageBox([&](const DialogRecord& r) {
            said = r.text;
            return IDOK;
        });
        auto p = Cash(100);
        CAddCashTrans dialog({p.get()}, p.get());
        dialog.AmountBox()->setText(QString::fromLatin1(typed));
        dialog.accept();
        // A new QDialog already has the result Rejected, so this shows only that accept() did not
        // finish the dialog. The checks on the message, the transactions and the balance cover the
        // rest.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << typed;
        EXPECT_FALSE(said.isEmpty()) << typed;
        EXPECT_TRUE(p->m_allTransactions.empty()) << typed;
        EXPECT_DOUBLE_EQ(p->m_currentBalance, 100.0) << typed;
    }
}

TEST(PortfolioCashTransaction, DepositGoesToTheChosenPortfolio)
{
    auto a = Cash(0);
    auto b = Cash(10);
    b->m_name = QStringLiteral("Other");
    CAddCashTrans dialog({a.get(), b.get()}, b.get());
    EXPECT_EQ(dialog.ChosenPortfolio(), b.get());
    // Moves from b, which was preselected, to a. The preview then reads 0 + 200 = 200; had it
    // stayed with b it would read 210.
    dialog.PortfolioBox()->setCurrentIndex(0);
    dialog.AmountBox()->setText(QStringLiteral("200"));
    EXPECT_EQ(dialog.NewBalanceBox()->text(), QStringLiteral("200.00"));
    dialog.accept();
    EXPECT_DOUBLE_EQ(a->m_currentBalance, 200.0);
    EXPECT_DOUBLE_EQ(b->m_currentBalance, 10.0);
    ASSERT_NE(dialog.Recorded(), nullptr);
    EXPECT_EQ(dialog.Recorded()->m_totalText, QStringLiteral("200.00"));
}

TEST(PortfolioCashTransaction, AZeroOpeningBalanceIsAskedAboutOnce)
{
    DialogScript script;
    // Answers are used in order: Yes for the first dialog, No for the second. A repeated question
    // in the first dialog would take the No and fail the checks there.
    script.answerMessageBox(IDYES).answerMessageBox(IDNO);
    auto p = Cash(0);
    // Both dialogs start with tracking off and a balance of zero, the state in which the question
    // comes up. Yes turns tracking on, while No leaves it off.
    p->m_tracksBalance = false;
    CAddCashTrans dialog({p.get()}, p.get());
    EXPECT_TRUE(dialog.ConfirmZeroOpeningBalance());
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Ledgera Test has an opening balance of $0.00. Continue?"));
    EXPECT_TRUE(p->m_tracksBalance);
    // Asked already: not again, even once tracking is off again.
    p->m_tracksBalance = false;
    EXPECT_TRUE(dialog.ConfirmZeroOpeningBalance());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);

    // No cancels the dialog.
    auto q = Cash(0);
    q->m_tracksBalance = false;
    CAddCashTrans other({q.get()}, q.get());
    // Shown first so that the isVisible() check below means something; a dialog that was never
    // shown would pass it anyway.
    other.show();
    EXPECT_FALSE(other.ConfirmZeroOpeningBalance());
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(q->m_tracksBalance);
}

} // namespace
