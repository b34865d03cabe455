// What the wizard and the properties sheet do to a portfolio without their
// widgets: the starting holdings, the created portfolio, the column page's
// moves and enable rules, and the settings taken over on OK.
#include "controls/portfolio/engine/columnchoice.h"
#include "controls/portfolio/engine/ledgeraproperties.h"
#include "controls/portfolio/engine/newportfolio.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/wizardholdings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Builds an entry as the user would type it, texts only. The date is a fixed valid day, so a test
// about dates has to replace it; an empty commission stands for a field left blank.
CTransEntry::ShareEntry Entry(int type, const char* shares, const char* price, const char* commission = "")
{
    CTransEntry::ShareEntry e;
    e.type = type;
    e.sharesText = QString::fromLatin1(shares);
    e.priceText = QString::fromLatin1(price);
    e.commissionText = QString::fromLatin1(commission);
    e.date = OleDateTime(2026, 3, 2, 0, 0, 0);
    return e;
}

// One entry that must be refused, with the field and message expected. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct RefusedHolding {
    const char* name;
    const char* shares;
    const char* price;
    bool validDate;
    CTransEntry::Field field;
    const char* message;
};

class WizardHoldingRefused : public ::testing::TestWithParam<RefusedHolding> {};

TEST_P(WizardHoldingRefused, NamesTheFirstBadEntry)
{
    const RefusedHolding& c = GetParam();
    CTransEntry::ShareEntry e = Entry(kBuy, c.shares, c.price);
    // Entry gives a good date, so the bad one is put in afterwards and the shares and price stay
    // acceptable.
    if (!c.validDate)
        e.date = OleDateTime::Invalid();
    const CTransEntry::Check check = CWizardHoldings::Validate(e);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.field, c.field);
    EXPECT_EQ(check.message, QString::fromLatin1(c.message));
}

// Each row spoils one entry and leaves the others good, so the reported field shows which check
// refused it. Missing and negative shares share one message, while a price that is no number and a
// price below zero get different ones.
INSTANTIATE_TEST_SUITE_P(
    Entries, WizardHoldingRefused,
    ::testing::Values(
        RefusedHolding{"NoShares", "", "10", true, CTransEntry::Field::Shares,
                       "A valid number of shares (greater than zero) must be entered."},
        RefusedHolding{"NegativeShares", "-5", "10", true, CTransEntry::Field::Shares,
                       "A valid number of shares (greater than zero) must be entered."},
        RefusedHolding{"NoPrice", "10", "", true, CTransEntry::Field::Price, "A valid price per share must be entered."},
        RefusedHolding{"NotAPrice", "10", "abc", true, CTransEntry::Field::Price,
                       "A valid price per share must be entered."},
        RefusedHolding{"NegativePrice", "10", "-4", true, CTransEntry::Field::Price,
                       "A valid price per share (greater than zero) must be entered."},
        RefusedHolding{"BadDate", "10", "4", false, CTransEntry::Field::Date,
                       "Please enter date in mm/dd/yyyy format."}),
    [](const auto& info) { return std::string(info.param.name); });

// A holding is keyed by its symbol: recording IBM a second time replaces type, shares, price and
// commission instead of adding a second transaction. Each entry goes through Validate before
// Record, and so should entries in new tests.
TEST(WizardHoldings, RecordingASymbolAgainKeepsOneHoldingWithTheLastValues)
{
    CWizardHoldings holdings;
    CTransEntry::ShareEntry first = Entry(kBuy, "100", "25", "5");
    ASSERT_TRUE(CWizardHoldings::Validate(first).ok);
    holdings.Record(QStringLiteral("IBM"), first);
    CTransEntry::ShareEntry second = Entry(kShortSell, "10", "12 1/2", "1.5");
    ASSERT_TRUE(CWizardHoldings::Validate(second).ok);
    const CTrans* t = holdings.Record(QStringLiteral("IBM"), second);
    EXPECT_EQ(holdings.Count(), 1);
    // Find must give the same object that Record returned, not an equal copy.
    EXPECT_EQ(holdings.Find(QStringLiteral("IBM")), t);
    EXPECT_EQ(t->m_typeText, QStringLiteral("Short Sell"));
    EXPECT_EQ(t->m_sharesText, QStringLiteral("10.0000"));
    // The fraction typed as 12 1/2 is stored as a decimal with four places, while the commission
    // below is stored with two.
    EXPECT_EQ(t->m_priceText, QStringLiteral("12.5000"));
    EXPECT_EQ(t->m_commissionText, QStringLiteral("1.50"));
    // A short sale brings money in, less the commission: 10 x 12.5 - 1.5 = 123.5.
    EXPECT_EQ(t->m_totalText, QStringLiteral("123.5000"));
    EXPECT_EQ(t->m_dateText, QStringLiteral("03/02/2026"));

    CTransEntry::ShareEntry buy = Entry(kBuy, "100", "25", "5");
    ASSERT_TRUE(CWizardHoldings::Validate(buy).ok);
    // A buy takes money out, commission included, so the total is negative: -(100 x 25 + 5) =
    // -2505.
    EXPECT_DOUBLE_EQ(holdings.Record(QStringLiteral("MSFT"), buy)->m_total, -2505.0);
    // A symbol taken off the list takes its holding with it.
    holdings.KeepOnly({QStringLiteral("MSFT")});
    EXPECT_EQ(holdings.Count(), 1);
    EXPECT_EQ(holdings.Find(QStringLiteral("IBM")), nullptr);
}

// The symbol list decides which investments exist and in what order; the holdings only supply
// transactions. AAPL has none recorded and still becomes an investment, with no transactions.
TEST(NewPortfolio, InvestmentsInListOrderWithTheirHoldingsFiled)
{
    CWizardHoldings holdings;
    CTransEntry::ShareEntry buy = Entry(kBuy, "100", "25", "5");
    ASSERT_TRUE(CWizardHoldings::Validate(buy).ok);
    holdings.Record(QStringLiteral("IBM"), buy);
    const auto p = CreateNewPortfolio(QStringLiteral("Growth"), QStringLiteral("10000.00"),
                                      {QStringLiteral("AAPL"), QStringLiteral("IBM")}, holdings);
    EXPECT_EQ(p->m_name, QStringLiteral("Growth"));
    ASSERT_EQ(p->m_investments.size(), 2u);
    EXPECT_EQ(p->m_investments[0]->m_symbol, QStringLiteral("AAPL"));
    EXPECT_EQ(p->m_investments[0]->m_transCount, 0);
    const CInvestment* ibm = p->m_investments[1].get();
    ASSERT_EQ(ibm->m_transCount, 1);
    // The transaction was made before any investment existed, so creation has to point it at the
    // one it is filed under.
    EXPECT_EQ(ibm->m_transactions.front()->m_investment, ibm);
    EXPECT_DOUBLE_EQ(ibm->m_netPosition, 100.0);
    EXPECT_EQ(p->m_transCount, 1);
    EXPECT_DOUBLE_EQ(p->m_openingBalance, 10000.0);
    // The opening balance stays as typed, and the buy is taken off the current one: 10000 - 2505 =
    // 7495.
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 10000.0 - 2505.0);
    EXPECT_EQ(p->m_summarySortKey, kSymbolColumn);
    EXPECT_EQ(p->m_detailSortKey, kDateColumn);
    // The recorded holding has moved into the portfolio, so the holdings object is left empty and
    // can't file it a second time.
    EXPECT_EQ(holdings.Count(), 0);
}

TEST(NewPortfolio, ABalanceTextThatIsNoNumberReadsAsZero)
{
    // The last row has 17 digits and only its first 14 are read, giving 12345678901234; a shorter
    // text such as 1250.5 is read whole.
    const std::pair<const char*, double> cases[] = {
        {"", 0.0}, {"abc", 0.0}, {"1250.5", 1250.5}, {"12345678901234567", 12345678901234.0}};
    for (const auto& [text, balance] : cases) {
        // With no holdings and no symbols nothing is spent, so the current balance must equal the
        // opening one.
        CWizardHoldings none;
        const auto p = CreateNewPortfolio(QStringLiteral("P"), QString::fromLatin1(text), {}, none);
        EXPECT_DOUBLE_EQ(p->m_openingBalance, balance) << text;
        EXPECT_DOUBLE_EQ(p->m_currentBalance, balance) << text;
        // The stored text has to agree with the number as well, so the text that was typed can't
        // simply be kept when it is no number or too long.
        EXPECT_DOUBLE_EQ(p->m_openingBalanceText.toDouble(), balance) << text;
    }
}

// The defaults come as one comma-separated text; splitting keeps their order, which the Restore
// check below depends on.
const QStringList kSummaryDefaults = kDefaultSummaryColumns.split(u',');
const QStringList kDetailDefaults = kDefaultDetailColumns.split(u',');

TEST(ColumnChoice, FillOffersTheDefaultsNotShownAndAColumnOutsideThemOnlyWhileShown)
{
    // True selects the summary page's columns; the tests for the detail page pass false.
    CColumnChoice choice(true, kSummaryDefaults);
    choice.Fill({QStringLiteral("Symbol"), QStringLiteral("Name"), QStringLiteral("Market Value")});
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Symbol", "Name", "Market Value"}));
    EXPECT_EQ(choice.Available(),
              (QStringList{"Cost Basis", "Current Price", "Net Position", "Realized P/L", "Unrealized P/L"}));
    EXPECT_FALSE(choice.Displayed()[0].hasTotal);
    EXPECT_TRUE(choice.Displayed()[2].hasTotal);

    // Removing Name and Symbol sends both to Available, in sorted order.
    const CColumnChoice::Selection removed = choice.Remove({0, 1});
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Market Value"}));
    EXPECT_TRUE(choice.Available().contains(QStringLiteral("Name")));
    // After a removal each side has one row selected. On the displayed side it is row 0, now
    // Market Value because the two rows above it are gone; on the other side it is Name, looked up
    // by its index in Available.
    EXPECT_EQ(removed.displayed, std::vector<int>{0});
    EXPECT_EQ(choice.Available()[removed.available], QStringLiteral("Name"));

    // Adding takes the selection in Available's order.
    choice.Add({int(choice.Available().indexOf(QStringLiteral("Symbol"))),
                int(choice.Available().indexOf(QStringLiteral("Cost Basis")))});
    // Symbol's index was passed first, but Cost Basis stands higher in the sorted list and so
    // lands first. Both go below Market Value, which was already shown.
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Market Value", "Cost Basis", "Symbol"}));
    EXPECT_FALSE(choice.Available().contains(QStringLiteral("Symbol")));

    choice.Restore();
    EXPECT_EQ(choice.DisplayedNames(), kSummaryDefaults);
    // With the defaults all displayed there is nothing left to offer, whatever was removed or
    // added before.
    EXPECT_TRUE(choice.Available().isEmpty());
    EXPECT_TRUE(choice.SortChoices().contains(QStringLiteral("Name")));
}

// Each call returns the rows to select afterwards, so the selection follows the moved columns. The
// steps build on each other: every expected order is the starting order of the next move.
TEST(ColumnChoice, UpAndDownGoRoundAtTheEnds)
{
    CColumnChoice choice(false, kDetailDefaults);
    choice.Fill({QStringLiteral("Date"), QStringLiteral("Symbol"), QStringLiteral("Total")});
    // Both rows move up one place, and Date, which stood above them, ends up below: Date, Symbol,
    // Total becomes Symbol, Total, Date.
    EXPECT_EQ(choice.Up({1, 2}), (std::vector<int>{0, 1}));
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Symbol", "Total", "Date"}));
    // Once the top row is in the selection, the move goes round: Symbol drops from row 0 to the
    // bottom and is the only row still selected. Total and Date just close up behind it.
    EXPECT_EQ(choice.Up({0, 2}), std::vector<int>{2});
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Total", "Date", "Symbol"}));
    // The same from the other end: Symbol leaves the last row for row 0, and the others shift down
    // one.
    EXPECT_EQ(choice.Down({2}), std::vector<int>{0});
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Symbol", "Total", "Date"}));
    // Away from the ends a move only swaps neighbours, here Symbol and Total.
    EXPECT_EQ(choice.Down({0}), std::vector<int>{1});
    EXPECT_EQ(choice.DisplayedNames(), (QStringList{"Total", "Symbol", "Date"}));
}

// One state of a column page and whether its check box should be enabled in it. The sort key and
// direction matter on the detail page; the summary rows all use the same sort and differ only in
// their columns.
struct CheckCase {
    const char* name;
    bool summary;
    QStringList columns;
    const char* sortKey;
    bool ascending;
    bool enabled;
};

class ColumnCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ColumnCheck, FollowsTheColumnsOrTheSort)
{
    const CheckCase& c = GetParam();
    CColumnChoice choice(c.summary, c.summary ? kSummaryDefaults : kDetailDefaults);
    choice.Fill(c.columns);
    EXPECT_EQ(choice.CheckEnabled(QString::fromLatin1(c.sortKey), c.ascending), c.enabled);
}

// On the summary page the box needs a column with a total, such as Market Value. On the detail
// page it needs the sort to be by Date ascending: turning the direction round or sorting by Shares
// disables it. A page with no columns disables it in both.
INSTANTIATE_TEST_SUITE_P(
    Pages, ColumnCheck,
    ::testing::Values(
        CheckCase{"SummaryWithATotal", true, {"Symbol", "Market Value"}, "Symbol", true, true},
        CheckCase{"SummaryWithoutTotals", true, {"Symbol", "Cost Basis", "Current Price"}, "Symbol", true, false},
        CheckCase{"SummaryEmpty", true, {}, "Symbol", true, false},
        CheckCase{"DetailByDateAscending", false, {"Date", "Total"}, "Date", true, true},
        CheckCase{"DetailByDateDescending", false, {"Date", "Total"}, "Date", false, false},
        CheckCase{"DetailByShares", false, {"Date", "Shares"}, "Shares", true, false},
        CheckCase{"DetailEmpty", false, {}, "Date", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Read copies the settings out of a portfolio, the test edits the copy, and ApplyTo writes it back
// and reports which groups differed. The second ApplyTo is therefore measured against what the
// first one stored.
TEST(LedgeraProperties, OkStoresWhatChangedAndTheFileKeepsIt)
{
    QTemporaryDir dir;
    CPortfolio p;
    p.m_name = QStringLiteral("Props");
    CLedgeraProperties values = CLedgeraProperties::Read(p);
    EXPECT_EQ(values.summary.columns, kSummaryDefaults);

    // The check box alone is a change.
    values.detail.check = false;
    CLedgeraProperties::Changes changes = values.ApplyTo(p);
    EXPECT_TRUE(changes.detail);
    EXPECT_FALSE(changes.summary || changes.AnyColor());
    // The detail page's check box is the portfolio's show-cash setting, kept both as a flag and as
    // the text for the file; the two must change together.
    EXPECT_FALSE(p.m_showCash);
    EXPECT_EQ(p.m_showCashText, kFalse);

    values.treeColor = 0x0000FF;
    values.summaryColor = 0x008000;
    values.summary.columns = {QStringLiteral("Symbol"), QStringLiteral("Cost Basis"), QStringLiteral("Current Price")};
    values.summary.check = false;
    values.detail.sortKey = QStringLiteral("Shares");
    values.detail.ascending = false;
    values.lastPage = 3;
    changes = values.ApplyTo(p);
    EXPECT_TRUE(changes.treeColor && changes.summaryColor && changes.summary && changes.detail);
    // These two were never edited, so they must not be reported even though other settings changed
    // in the same call.
    EXPECT_FALSE(changes.detailColor || changes.fractional);
    EXPECT_EQ(p.m_summaryColumns->m_columnText, QStringLiteral("Symbol,Cost Basis,Current Price"));
    // The cached position has to follow the new column list; -1 means that Market Value is not
    // among the columns.
    EXPECT_EQ(p.m_summaryColumns->m_marketValueColumn, -1);
    EXPECT_EQ(p.m_propertiesPage, 3);

    const QString path = dir.filePath(QStringLiteral("props.prt"));
    ASSERT_TRUE(p.WriteFile(path));
    // The list of open portfolios is empty, so the file can't be turned away as already in use.
    const auto read = ReadPortfolioFile(path, {}, nullptr);
    ASSERT_TRUE(read);
    // Reading the settings back from the file's portfolio shows that ApplyTo changed the stored
    // texts too, not just the values in memory.
    const CLedgeraProperties again = CLedgeraProperties::Read(*read);
    EXPECT_EQ(again.summary.columns, values.summary.columns);
    EXPECT_FALSE(again.summary.check);
    EXPECT_FALSE(again.detail.check);
    EXPECT_EQ(again.detail.sortKey, QStringLiteral("Shares"));
    EXPECT_FALSE(again.detail.ascending);
    EXPECT_EQ(again.treeColor, 0x0000FFu);
    EXPECT_EQ(again.summaryColor, 0x008000u);
}

} // namespace
