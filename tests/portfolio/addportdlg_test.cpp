// Creating a portfolio in one step: names, cash tracking, the balance range
// and the hand-off to the wizard.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/window/addportdlg.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Fills in the dialog that creates a portfolio, accepts it and inspects what TakeCreated() hands
// over. That call passes ownership to the test, and an empty pointer stands for the cases that
// made nothing: an empty name, a declined duplicate, a refused balance or the switch to the
// wizard. The dialog is given the portfolios that are already open, which is where a duplicate
// name is found. Message boxes are answered by a DialogScript that must exist before accept()
// runs.
TEST(PortfolioAddNew, TestWithCashAndBalance)
{
    AddPortDlg dialog({});
    dialog.show();
    EXPECT_FALSE(dialog.BalanceBox()->isEnabled());
    QTest::keyClicks(dialog.NameBox(), QStringLiteral("Test"));
    dialog.TrackBox()->click();
    EXPECT_TRUE(dialog.BalanceBox()->isEnabled());
    dialog.BalanceBox()->setText(QStringLiteral("1000"));
    QDir().mkpath(halvtest::outputDir());
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-add.png")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::unique_ptr<CPortfolio> p = dialog.TakeCreated();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_name, QStringLiteral("Test"));
    EXPECT_TRUE(p->m_tracksBalance);
    EXPECT_DOUBLE_EQ(p->m_openingBalance, 1000.0);
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 1000.0);
    // The balance is kept as a number and as a text with two decimals, so "1000" reads "1000.00"
    // here.
    EXPECT_EQ(p->m_currentBalanceText, QStringLiteral("1000.00"));
    EXPECT_EQ(p->m_summarySortKey, QStringLiteral("Symbol"));
    EXPECT_EQ(p->m_detailSortKey, QStringLiteral("Date"));
}

TEST(PortfolioAddNew, Balances)
{
    // One typed balance and its outcome. The balance field is not read when created is false.
    struct Row {
        const char* typed;
        bool created;
        double balance;
    };
    // A fraction of a cent becomes a whole cent and not zero: 0.001 gives 0.01. Negative balances
    // are kept, text that is no number counts as 0 and still creates the portfolio, and 100000000
    // is out of range.
    for (const Row& r : {Row{"0.001", true, 0.01}, Row{"-250.5", true, -250.5}, Row{"100000000", false, 0},
                         Row{"abc", true, 0}}) {
        DialogScript script;
        script.answerMessageBox(IDOK);
        AddPortDlg dialog({});
        dialog.NameBox()->setText(QStringLiteral("P"));
        dialog.TrackBox()->click();
        dialog.BalanceBox()->setText(QString::fromLatin1(r.typed));
        dialog.accept();
        const std::unique_ptr<CPortfolio> p = dialog.TakeCreated();
        ASSERT_EQ(bool(p), r.created) << r.typed;
        if (p) {
            EXPECT_DOUBLE_EQ(p->m_openingBalance, r.balance) << r.typed;
        } else {
            // The refused text is replaced by 0.00, so the user can go on from a valid balance in
            // the same dialog.
            EXPECT_EQ(dialog.BalanceBox()->text(), QStringLiteral("0.00"));
            EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open
        }
    }
}

TEST(PortfolioAddNew, DuplicateNameAsks)
{
    CPortfolio open;
    open.m_name = QStringLiteral("Test");
    // Yes creates a second portfolio with the same name, so a name does not identify a portfolio.
    // Each answer gets a new dialog and script, which keeps the two runs apart.
    for (const int answer : {IDNO, IDYES}) {
        DialogScript script;
        QString asked;
        script.answerMessageBox([&](const DialogRecord& r) {
            asked = r.text;
            return answer;
        });
        AddPortDlg dialog({&open});
        dialog.NameBox()->setText(QStringLiteral("Test"));
        dialog.accept();
        EXPECT_EQ(asked, QStringLiteral("A Ledgera named Test already exists.  Do you want to create another Ledgera "
                                        "named Test?"));
        EXPECT_EQ(bool(dialog.TakeCreated()), answer == IDYES);
    }
}

TEST(PortfolioAddNew, EmptyNameAndWizard)
{
    AddPortDlg empty({});
    empty.accept();
    // An empty name closes the dialog as Accepted and yet creates nothing, so a caller has to test
    // TakeCreated() and not just the result.
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_FALSE(empty.TakeCreated());

    AddPortDlg wizard({});
    wizard.NameBox()->setText(QStringLiteral("Later"));
    wizard.TrackBox()->click();
    wizard.BalanceBox()->setText(QStringLiteral("55"));
    // Found by its object name. findChild returns null when no button has that name, so renaming
    // it breaks this test.
    wizard.findChild<QPushButton*>(QStringLiteral("60"))->click();
    // The entries are handed on as typed: the balance stays "55" and is not formatted as "55.00".
    // Creating the portfolio is left to the wizard, so there is nothing to take.
    EXPECT_TRUE(wizard.RunWizard());
    EXPECT_EQ(wizard.Name(), QStringLiteral("Later"));
    EXPECT_EQ(wizard.BalanceText(), QStringLiteral("55"));
    EXPECT_FALSE(wizard.TakeCreated());
}

} // namespace
