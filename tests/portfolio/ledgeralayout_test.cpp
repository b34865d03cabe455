// The portfolio window's pure parts: where the panes go when the window
// opens, is sized and has a bar dragged; how the list columns order rows;
// the running cash balance; the report's pages; and the window's settings
// with their files to reopen.
#include "controls/portfolio/engine/ledgerasettings.h"
#include "controls/portfolio/engine/listcolumns.h"
#include "controls/portfolio/engine/panegeometry.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/reportplan.h"
#include "platform/registrystore.h"
#include "portfoliobuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;
using halvtest::Holding;
using halvtest::Step;

namespace {

// One sizing of the window: three sizes go in and five rectangles must come out. The rectangles
// read x, y, width, height, so in "Defaults" the horizontal bar lies at 30 + 150 = 180 and is 3
// high, which puts the detail list at 183 with 500 - 183 = 317 pixels left.
struct SizedCase {
    // Becomes part of the test's name, so it must be unique within the list and free of spaces and
    // punctuation; googletest rejects other names.
    const char* name;
    int treeWidth, listLeft, summaryHeight;
    QRect tree, summary, detail, verticalBar, horizontalBar;
};

class PaneSizing : public ::testing::TestWithParam<SizedCase> {};

} // namespace

TEST_P(PaneSizing, PlacesEveryPane)
{
    const SizedCase& c = GetParam();
    PaneGeometry p;
    p.treeTop = p.summaryTop = 30;
    p.treeWidth = c.treeWidth;
    p.listLeft = p.detailLeft = c.listLeft;
    p.summaryHeight = c.summaryHeight;
    // Initial is not called first: the members set above, the window size and the top of 30 are
    // what the rectangles come from.
    const PaneGeometry s = p.Sized(QSize(800, 500), 30);
    EXPECT_EQ(s.tree, c.tree);
    EXPECT_EQ(s.summary, c.summary);
    EXPECT_EQ(s.detail, c.detail);
    EXPECT_EQ(s.verticalBar, c.verticalBar);
    EXPECT_EQ(s.horizontalBar, c.horizontalBar);
}

INSTANTIATE_TEST_SUITE_P(
    OnSize, PaneSizing,
    ::testing::Values(
        SizedCase{"Defaults", 150, 152, 150, QRect(0, 30, 150, 470), QRect(152, 30, 648, 150),
                  QRect(152, 183, 648, 317), QRect(150, 30, 2, 470), QRect(152, 180, 648, 3)},
        // No tree: the lists take the whole width, without the gap.
        SizedCase{"NoTree", 0, 0, 150, QRect(0, 30, 0, 470), QRect(0, 30, 800, 150), QRect(0, 183, 800, 317),
                  QRect(0, 30, 0, 470), QRect(0, 180, 800, 3)},
        // A summary of less than 10 pixels below its top is pushed down.
        SizedCase{"TinySummary", 150, 152, 35, QRect(0, 30, 150, 470), QRect(152, 40, 648, 40),
                  QRect(152, 73, 648, 427), QRect(150, 30, 2, 470), QRect(152, 70, 648, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaneGeometry, InitialLayoutTakesRememberedSizesWithinRange)
{
    // A size of 0 stands for nothing remembered and gets the computed layout. 3000 does not fit an
    // 800 by 600 window, so it is dropped rather than cut down: the third row expects the same
    // rectangles as the first.
    struct {
        const char* name;
        int treeWidth, summaryHeight;
        QRect tree, summary, detail;
    } cases[] = {
        {"computed", 0, 0, QRect(0, 30, 199, 600), QRect(201, 30, 603, 202), QRect(201, 235, 603, 365)},
        {"remembered", 150, 120, QRect(0, 30, 150, 600), QRect(152, 30, 652, 120), QRect(152, 152, 652, 448)},
        {"out of range", 3000, 3000, QRect(0, 30, 199, 600), QRect(201, 30, 603, 202), QRect(201, 235, 603, 365)},
    };
    for (const auto& c : cases) {
        const PaneGeometry p = PaneGeometry::Initial(QSize(800, 600), 30, c.treeWidth, c.summaryHeight);
        EXPECT_EQ(p.tree, c.tree) << c.name;
        EXPECT_EQ(p.summary, c.summary) << c.name;
        EXPECT_EQ(p.detail, c.detail) << c.name;
        // QRect's right() and bottom() name the last pixel inside, hence the + 1: each bar must
        // touch its neighbour with neither a gap nor an overlap.
        EXPECT_EQ(p.verticalBar.left(), p.tree.right() + 1) << c.name;
        EXPECT_EQ(p.horizontalBar.bottom() + 1, p.detail.top()) << c.name;
    }
}

TEST(PaneGeometry, DraggedBarsSetTreeWidthAndSummaryHeight)
{
    // Each drag returns a new geometry that replaces p, so the second drag starts from the first
    // one's tree width; the detail list's left edge of 261 must survive it.
    PaneGeometry p = PaneGeometry::Initial(QSize(800, 500), 30, 150, 150).Sized(QSize(800, 500), 30);
    p = p.DraggedVertical(260, QSize(800, 500), 30);
    // The tree ends one pixel short of the drag position and the lists start one past it: 260
    // gives a tree of 259 and a left edge of 261, leaving 800 - 261 = 539 for the lists.
    EXPECT_EQ(p.treeWidth, 259);
    EXPECT_EQ(p.summary, QRect(261, 30, 539, 150));
    EXPECT_EQ(p.detail.left(), 261);
    p = p.DraggedHorizontal(250, QSize(800, 500), 30);
    // The height is counted from the top of 30 and again stops one pixel short: 250 - 30 - 1 =
    // 219. The detail list starts at 252 and keeps 500 - 252 = 248.
    EXPECT_EQ(p.summaryHeight, 219);
    EXPECT_EQ(p.detail, QRect(261, 252, 539, 248));
    // The bars keep to the window less its edges.
    EXPECT_EQ(PaneGeometry::ClampVertical(3, 800), 45);
    // The vertical limits are alike on both sides, 45 and 800 - 45 = 755. The horizontal ones
    // differ: 80 at the top, but 500 - 55 = 445 at the bottom.
    EXPECT_EQ(PaneGeometry::ClampVertical(790, 800), 755);
    EXPECT_EQ(PaneGeometry::ClampHorizontal(20, 500), 80);
    EXPECT_EQ(PaneGeometry::ClampHorizontal(490, 500), 445);
}

namespace {

// Recalculation would reset them: set once every holding is there.
void SetPosition(CInvestment* i, double net, double avgBuy, double avgSell)
{
    i->m_netPosition = net;
    i->m_avgBuy = avgBuy;
    i->m_avgSell = avgSell;
    i->m_avgBuyText = QString::number(avgBuy);
    i->m_avgSellText = QString::number(avgSell);
}

} // namespace

TEST(ListColumns, InvestmentOrder)
{
    CPortfolio p;
    CInvestment* longCheap = Holding(p, "AAA", {});
    CInvestment* longDear = Holding(p, "BBB", {});
    CInvestment* shortDear = Holding(p, "CCC", {});
    CInvestment* shortCheap = Holding(p, "DDD", {});
    // The averages are chosen to pull against each other. The long pair orders 12 before 20 by
    // purchase, but 99 after 1 by sale; the short pair orders 30 after 25 by sale, but 1 before 50
    // by purchase. Taking the wrong average therefore turns the sign round.
    SetPosition(longCheap, 10, 12, 99);
    SetPosition(longDear, 5, 20, 1);
    SetPosition(shortDear, -10, 1, 30);
    SetPosition(shortCheap, -5, 50, 25);
    struct {
        const char* name;
        CInvestment *a, *b;
        const QString& column;
        bool ascending;
        int sign;
    } cases[] = {
        {"long by average buy", longCheap, longDear, kCostBasisColumn, true, -1},
        {"short by average sell", shortDear, shortCheap, kCostBasisColumn, true, 1},
        {"descending turns it round", longCheap, longDear, kCostBasisColumn, false, 1},
        {"symbol as text", shortDear, longCheap, kSymbolColumn, true, 1},
        {"net position as number", longDear, longCheap, kNetPositionColumn, true, -1},
        {"name leaves the order", longCheap, longDear, kNameColumn, true, 0},
    };
    for (const auto& c : cases) {
        const int order = CompareInvestments(*c.a, *c.b, c.column, c.ascending);
        // Reduces the result to -1, 0 or 1, since a comparison promises a sign and not a
        // particular size.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.name;
    }
    EXPECT_EQ(SummaryCellText(*longCheap, kCostBasisColumn), longCheap->m_avgBuyText);
    EXPECT_EQ(SummaryCellText(*shortDear, kCostBasisColumn), shortDear->m_avgSellText);
    // A column the list does not know gives the text "Error" instead of an empty cell.
    EXPECT_EQ(SummaryCellText(*shortDear, QStringLiteral("Beta")), QStringLiteral("Error"));
}

TEST(ListColumns, TransactionOrder)
{
    const auto dated = halvtest::Trans({kBuy, "01/05/2026", 10, 3});
    const auto later = halvtest::Trans({kBuy, "02/05/2026", 2, 40});
    const auto undated = halvtest::Trans({kBuy, "someday", 1, 1});
    // The shares row sets 2 against 10, which as text would order the other way. The total row
    // expects 1 although 10 x 3 = 30 is less than 2 x 40 = 80: among purchases the larger outlay
    // comes first in ascending order.
    struct {
        const char* name;
        const CTrans *a, *b;
        const QString& column;
        int sign;
    } cases[] = {
        {"by date", dated.get(), later.get(), kDateColumn, -1},
        {"an invalid date orders nothing", undated.get(), later.get(), kDateColumn, 0},
        {"shares as numbers, not text", later.get(), dated.get(), kSharesColumn, -1},
        {"price", dated.get(), later.get(), kPriceColumn, -1},
        {"total", dated.get(), later.get(), kTotalColumn, 1},
    };
    for (const auto& c : cases) {
        const int order = CompareTransactions(*c.a, *c.b, c.column, true);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.name;
    }
    // The cash balance depends on the rows before it, so a single transaction cannot supply its
    // text; RunningCashBalances works it out for the whole portfolio.
    EXPECT_EQ(DetailCellText(*dated, QStringLiteral("Cash Balance")), QStringLiteral("Error"));
}

TEST(ListColumns, RunningBalanceEndsAtTheCurrentBalance)
{
    for (const bool tracks : {true, false}) {
        CPortfolio p;
        p.m_tracksBalance = tracks;
        p.m_openingBalance = 1000;
        // The sale on 01/09 is added before the deposit of 01/07, and the deposit belongs to no
        // holding. The balances must still come in date order, across holdings and cash alike.
        Holding(p, "IBM", {{kBuy, "01/05/2026", 10, 10, 5}, {kSell, "01/09/2026", 5, 12, 5}});
        p.AddCashTransaction(halvtest::Trans({kDeposit, "01/07/2026", 0, 500}));
        p.AddCashTransaction(halvtest::Trans({kWithdrawal, "01/10/2026", 0, 450}));
        p.RecalcTotals();
        const std::vector<double> balances = RunningCashBalances(p);
        // Stops the test here on a wrong count, as the lines below index into the vector.
        ASSERT_EQ(balances.size(), 4u);
        EXPECT_DOUBLE_EQ(balances[0], (tracks ? 1000 : 0) - 105);
        // The purchase costs 10 x 10 + 5 = 105 and the deposit adds 500, hence +395. The sale then
        // brings 5 x 12 - 5 = 55 and the withdrawal takes 450, so the changes cancel out and a
        // tracked balance ends at its opening 1000. Untracked, the opening balance is left out and
        // the sum starts from 0.
        EXPECT_DOUBLE_EQ(balances[1], (tracks ? 1000 : 0) + 395);
        if (tracks)
            EXPECT_EQ(CashBalanceText(balances.back()), p.m_currentBalanceText);
        else
            EXPECT_EQ(CashBalanceText(balances.back()), QStringLiteral("0.00")); // -105 + 500 + 55 - 450
    }
    // An amount that rounds to zero must lose its minus sign; plain formatting to two decimals
    // would give "-0.00".
    EXPECT_EQ(CashBalanceText(-0.004), QStringLiteral("0.00"));
    EXPECT_EQ(CashBalanceText(1234.567), QStringLiteral("1234.57"));
}

namespace {

// What a report has to hold, the last line position a page may use, and the page count and
// first-page rows that must result.
struct PlanCase {
    const char* name;
    int summaryRows;
    bool totals;
    int detailRows;
    bool opening;
    int limit;
    int pages;
    int rowsOnFirstPage; // detail rows on page 0
};

class ReportPages : public ::testing::TestWithParam<PlanCase> {};

} // namespace

TEST_P(ReportPages, BreakAfterTheLimitAndFitThePage)
{
    const PlanCase& c = GetParam();
    const auto lines = CReportPlan::Plan(c.summaryRows, c.totals, c.detailRows, c.opening, c.limit);
    EXPECT_EQ(CReportPlan::PageCount(lines), c.pages);
    // Starting at page 0 and position 0 lets the first line pass through the same check as the
    // later ones, because 0 lies below the first position in use.
    int firstPageRows = 0, lastPage = 0, lastPosition = 0;
    for (const ReportLine& l : lines) {
        EXPECT_GE(l.position, CReportPlan::kFirstPosition);
        EXPECT_LE(l.position, c.limit);
        if (l.page == lastPage)
            EXPECT_GT(l.position, lastPosition);
        else
            EXPECT_EQ(l.position, CReportPlan::kFirstPosition) << "a new page starts below its header";
        lastPage = l.page;
        lastPosition = l.position;
        // Adds 1 for a detail row on page 0 and 0 for other lines. In "SixtyTransactionsPortrait"
        // positions 6 to 53 hold 48 rows, and the other 12 go to the second page.
        firstPageRows += l.kind == ReportLine::DetailRow && l.page == 0;
    }
    EXPECT_EQ(firstPageRows, c.rowsOnFirstPage);
}

INSTANTIATE_TEST_SUITE_P(
    Plan, ReportPages,
    ::testing::Values(
        // Heading at 2, headers at 4, the opening balance at 5: rows fill 6 to 53.
        PlanCase{"SixtyTransactionsPortrait", 0, false, 60, true, kPortraitLines, 2, 48},
        PlanCase{"SixtyTransactionsLandscape", 0, false, 60, true, kLandscapeLines, 2, 34},
        PlanCase{"FitsOnePage", 3, true, 10, false, kPortraitLines, 1, 10},
        // Summary heading 2, headers 4, rows 5..10, totals 12, detail heading
        // 15, headers 17: rows fill 18 to 53.
        PlanCase{"SummaryFirst", 6, true, 40, false, kPortraitLines, 2, 36},
        PlanCase{"NothingToPrint", 0, false, 0, false, kPortraitLines, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Runs against the current user's settings key and empties it before each test, not after, so
// values left by an earlier run cannot reach a test's defaults.
class LedgeraSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, kSettingsKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, v.name);
    }
    // The overload decides the registry type: text is stored as a string and a number as a dword.
    // That is how the tests plant a value of the wrong type.
    static void Write(const QString& name, const QString& text)
    {
        RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, name, text);
    }
    static void Write(const QString& name, uint32_t number)
    {
        RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, name, number);
    }
    static bool Has(const QString& name)
    {
        return RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, name).has_value();
    }
};

} // namespace

TEST_F(LedgeraSettings, ValuesOfTheWrongTypeOrSizeKeepTheirDefaults)
{
    // Tree width and wizard flag are readable numbers stored as text, and must be ignored, not
    // converted. The top height has the right type but is far out of range; as a signed 32-bit
    // number it would be negative.
    Write(kValueTreeWidth, QStringLiteral("300"));
    Write(kValueTopHeight, 0x90000000u);
    Write(kValueUseWizard, QStringLiteral("0"));
    RegValue shortRect;
    shortRect.name = kValueWindowRect;
    shortRect.type = REG_BINARY_T;
    // Eight bytes are the wrong length for the window rectangle, so Load must leave it null
    // instead of filling part of it.
    shortRect.data = QByteArray(8, '\x10');
    RegistryStore::writeValue(RegRoot::CurrentUser, kSettingsKey, shortRect);
    Write(kValueTopColumns, QString(300, QLatin1Char('x')));
    Write(kValueBtmColumns, 7u);
    CFileAccess files;
    CLedgeraSettings s;
    s.Load(files);
    EXPECT_EQ(s.m_treeWidth, kDefaultTreeWidth);
    EXPECT_EQ(s.m_topHeight, kDefaultTopHeight);
    EXPECT_TRUE(s.m_useWizard);
    EXPECT_TRUE(s.m_windowRect.isNull());
    EXPECT_EQ(s.m_topColumns, kDefaultSummaryColumns);
    EXPECT_EQ(s.m_btmColumns, kDefaultDetailColumns);
}

TEST_F(LedgeraSettings, ReopenListDropsMissingFilesAndWhatFollowsTheCount)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.prt")), b = dir.filePath(QStringLiteral("b.prt"));
    // The files stay empty: Load asks that a listed file exists, not that it holds a portfolio.
    for (const QString& path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The count covers entries 1 to 3, of which the second has no file. Entries 4 and 5 name files
    // that do exist, so they are dropped for lying past the count.
    Write(kValueFileCount, 3u);
    Write(kValueFileFormat.arg(1), a);
    Write(kValueFileFormat.arg(2), dir.filePath(QStringLiteral("gone.prt")));
    Write(kValueFileFormat.arg(3), b);
    Write(kValueFileFormat.arg(4), a);
    Write(kValueFileFormat.arg(5), b);
    CFileAccess files;
    CLedgeraSettings s;
    s.Load(files);
    EXPECT_EQ(files.Files(), (QStringList{a, b}));
    EXPECT_FALSE(Has(kValueFileFormat.arg(2)));
    EXPECT_FALSE(Has(kValueFileFormat.arg(4)));
    EXPECT_FALSE(Has(kValueFileFormat.arg(5)));

    // A count far beyond the values is read no further than they go.
    Write(kValueFileCount, 0xFFFFFFF0u);
    CFileAccess again;
    // Entry 2 is gone by now, so the reading has to pass over that gap to find b. A loop that
    // trusted the count would run for some four billion steps.
    CLedgeraSettings().Load(again);
    EXPECT_EQ(again.Files(), (QStringList{a, b}));

    // Saving writes the list; with every portfolio closed the count goes.
    s.m_treeWidth = 210;
    s.m_windowRect = QRect(0, 0, 640, 480);
    // Saving numbers the list afresh from the files still held: b moves up from entry 3 to entry 2
    // and the count becomes 2.
    s.Save(files, false);
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, kSettingsKey, kValueFileCount), 2u);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(2)), b);
    CLedgeraSettings loaded;
    CFileAccess loadedFiles;
    loaded.Load(loadedFiles);
    EXPECT_EQ(loaded.m_treeWidth, 210);
    EXPECT_EQ(loaded.m_windowRect, QRect(0, 0, 640, 480));
    s.Save(files, true);
    EXPECT_FALSE(Has(kValueFileCount));
}
