// The new-portfolio wizard's pages offscreen: the name checks, symbols added
// with Enter, the jump past the holdings without symbols, recorded holdings,
// the banner with and without the sponsor library.
#include "common/sponsorbanner.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/window/portwizard.h"
#include "controls/portfolio/window/portwizfinish.h"
#include "controls/portfolio/window/portwizholdings.h"
#include "controls/portfolio/window/portwizstart.h"
#include "controls/portfolio/window/portwizsymbols.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

const QString kNoLibrary = QStringLiteral("/nonexistent/halvsponsors.so");

class PortfolioWizard : public ::testing::Test {
protected:
    void Show(const std::vector<CPortfolio*>& open = {})
    {
        wizard = std::make_unique<CPortWizard>(open);
        wizard->show();
    }
    void Shot(const QString& name)
    {
        QDir().mkpath(halvtest::outputDir());
        EXPECT_TRUE(wizard->grab().save(halvtest::outputDir() + u'/' + name)) << qUtf8Printable(name);
    }
    void Next() { wizard->PressButton(PSBTN_NEXT); }
    void Back() { wizard->PressButton(PSBTN_BACK); }
    int Page() const { return wizard->GetActiveIndex(); }
    void TypeSymbol(const QString& text)
    {
        QLineEdit* box = wizard->SymbolsPage()->SymbolBox();
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    DialogScript script;
    std::unique_ptr<CPortWizard> wizard;
};

TEST_F(PortfolioWizard, AnEmptyOrTakenNameKeepsTheStartPage)
{
    CPortfolio open;
    open.m_name = QStringLiteral("Growth");
    Show({&open});
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Add Ledgera Wizard - Start"));
    EXPECT_FALSE(wizard->button(ID_WIZBACK)->isEnabled());
    Next();
    EXPECT_EQ(Page(), 0);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("You must enter a name to create a Ledgera."));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Ledgera Wizard"));
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);

    wizard->StartPage()->NameBox()->setText(QStringLiteral("Growth"));
    script.answerMessageBox(IDNO);
    Next();
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("A Ledgera named Growth already exists.")));
    script.answerMessageBox(IDYES);
    Next();
    EXPECT_EQ(Page(), 1);
}

TEST_F(PortfolioWizard, ABalanceThatIsNoNumberShowsZero)
{
    Show();
    CPortWizStart* start = wizard->StartPage();
    start->NameBox()->setText(QStringLiteral("Cash"));
    for (const auto& [typed, shown] : {std::pair{"abc", "0.00"}, {"1250.5", "1250.50"}, {"0", "0.00"}}) {
        start->BalanceBox()->setText(QString::fromLatin1(typed));
        Next();
        EXPECT_EQ(start->BalanceText(), QString::fromLatin1(shown)) << typed;
        Back();
    }
}

TEST_F(PortfolioWizard, EnterAddsTheSymbolAndWithoutSymbolsYesJumpsToFinish)
{
    Show();
    wizard->StartPage()->NameBox()->setText(QStringLiteral("Tech"));
    Next();
    ASSERT_EQ(Page(), 1);
    CPortWizSymbols* symbols = wizard->SymbolsPage();
    TypeSymbol(QStringLiteral("ibm"));
    TypeSymbol(QStringLiteral("IBM"));
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(symbols->ListedSymbols(), QStringList{QStringLiteral("IBM")});
    EXPECT_TRUE(symbols->SymbolBox()->text().isEmpty());
    // A symbol that cannot go into a feed request is refused.
    TypeSymbol(QStringLiteral("A,B"));
    EXPECT_EQ(symbols->ListedSymbols(), QStringList{QStringLiteral("IBM")});
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);

    symbols->List()->setCurrentRow(0);
    symbols->OnRemove();
    script.answerMessageBox(IDNO);
    Next();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(script.last()->text,
              QStringLiteral("There are no symbols currently in the Ledgera. Do you wish to continue?"));
    EXPECT_EQ(script.last()->flags & 0xF, MB_YESNOCANCEL);
    script.answerMessageBox(IDYES);
    Next();
    EXPECT_EQ(Page(), 3);
    EXPECT_TRUE(symbols->NoSymbols());
    EXPECT_TRUE(wizard->button(ID_WIZFINISH)->isVisible());
    Back();
    EXPECT_EQ(Page(), 1);
}

TEST_F(PortfolioWizard, AHoldingRecordedTwiceIsOneAndARemovedSymbolTakesItsHolding)
{
    Show();
    wizard->StartPage()->NameBox()->setText(QStringLiteral("Tech"));
    Next();
    TypeSymbol(QStringLiteral("msft"));
    TypeSymbol(QStringLiteral("ibm"));
    wizard->button(ID_WIZNEXT)->setFocus();
    Next();
    ASSERT_EQ(Page(), 2);
    CPortWizHoldings* page = wizard->HoldingsPage();
    EXPECT_EQ(page->List()->currentItem()->text(), QStringLiteral("IBM"));
    EXPECT_EQ(page->RecordButton()->text(), QStringLiteral("&Record Holdings"));

    // Refused entries keep the page and name the fault.
    page->PriceBox()->setText(QStringLiteral("120"));
    EXPECT_FALSE(page->OnRecord());
    EXPECT_EQ(script.last()->text, QStringLiteral("A valid number of shares (greater than zero) must be entered."));

    page->SharesBox()->setText(QStringLiteral("100"));
    page->CommissionBox()->setText(QStringLiteral("5"));
    EXPECT_EQ(page->TotalBox()->text(), QStringLiteral("-12005.0000"));
    ASSERT_TRUE(page->OnRecord());
    // On to the symbol still without one.
    EXPECT_EQ(page->List()->currentItem()->text(), QStringLiteral("MSFT"));
    page->List()->setCurrentRow(0);
    EXPECT_EQ(page->RecordButton()->text(), QStringLiteral("&Edit Holdings"));
    EXPECT_EQ(page->SharesBox()->text(), QStringLiteral("100.0000"));
    page->SharesBox()->setText(QStringLiteral("150"));
    page->TypeBox()->setCurrentIndex(1);
    ASSERT_TRUE(page->OnRecord());
    EXPECT_EQ(page->Holdings().Count(), 1);
    EXPECT_DOUBLE_EQ(page->Holdings().Find(QStringLiteral("IBM"))->m_shares, 150.0);
    EXPECT_EQ(page->Holdings().Find(QStringLiteral("IBM"))->m_typeText, QStringLiteral("Sell"));
    page->List()->setCurrentRow(0);
    EXPECT_EQ(page->RecordButton()->text(), QStringLiteral("&Edit Holdings"));
    EXPECT_EQ(page->SharesBox()->text(), QStringLiteral("150.0000"));

    // IBM leaves the list: its holding goes.
    Back();
    ASSERT_EQ(Page(), 1);
    QListWidget* list = wizard->SymbolsPage()->List();
    list->setCurrentItem(list->findItems(QStringLiteral("IBM"), Qt::MatchExactly).front());
    wizard->SymbolsPage()->OnRemove();
    wizard->button(ID_WIZNEXT)->setFocus();
    Next();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(page->Holdings().Count(), 0);
}

TEST_F(PortfolioWizard, FourPagesWithTheSponsorBannerAndOneWithout)
{
    Show();
    const QImage own = CPortWizPage::ProgramBitmap().toImage();
    EXPECT_NE(wizard->StartPage()->Banner().toImage(), own) << "the sponsor library's bitmap 105";
    wizard->StartPage()->NameBox()->setText(QStringLiteral("Retirement"));
    wizard->StartPage()->BalanceBox()->setText(QStringLiteral("25000"));
    Shot(QStringLiteral("portfolio-wizard-1.png"));
    Next();
    for (const char* symbol : {"ibm", "msft", "aapl"})
        TypeSymbol(QString::fromLatin1(symbol));
    Shot(QStringLiteral("portfolio-wizard-2.png"));
    wizard->button(ID_WIZNEXT)->setFocus();
    Next();
    CPortWizHoldings* page = wizard->HoldingsPage();
    page->SharesBox()->setText(QStringLiteral("200"));
    page->PriceBox()->setText(QStringLiteral("41.25"));
    page->CommissionBox()->setText(QStringLiteral("9.95"));
    Shot(QStringLiteral("portfolio-wizard-3.png"));
    Next();
    ASSERT_EQ(Page(), 3);
    Shot(QStringLiteral("portfolio-wizard-4.png"));

    wizard->SetSponsorLibrary(kNoLibrary);
    EXPECT_EQ(wizard->FinishPage()->Banner().toImage(), own);
    Back();
    Back();
    Back();
    ASSERT_EQ(Page(), 0);
    Shot(QStringLiteral("portfolio-wizard-1-plain.png"));
}

} // namespace
