// The chain grids with rows the test fills: the typed sort, Ctrl+C of the
// selected rows, and both grids printed as one numbered document.
#include "controls/optionchains/engine/chainsortkey.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/putsgrid.h"

#include "platform/clipboard.h"
#include "support/testenv.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Fills chain grids from lists of strings, with no window or feed around them, and checks what
// sorting, copying and printing make of the rows. The names in this header are also the keys a
// sort is given. The sort results are reduced to one letter a row, and the key functions are
// checked by themselves as well. Printing is a sequence: the pages of both grids are counted, the
// calls print and return the page they reached, and the puts go on from there, after which the PDF
// is read back.
const QStringList kHeader{"Symbol", "Exp Date", "Strike", "Last", "Multiple Deliverable"};

// One row per entry: symbol, expiry, strike, last.
void fill(COptionChainsGrid& grid, const std::vector<QStringList>& rows)
{
    // The header is the one fixed row, and the data follows from row 1.
    grid.SetRowCount(int(rows.size()) + 1);
    grid.SetColumnCount(int(kHeader.size()));
    grid.SetFixedRowCount(1);
    for (int c = 0; c < kHeader.size(); ++c)
        grid.SetItemText(0, c, kHeader[c]);
    // A row may be shorter than the header; the cells beyond its end stay empty.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            grid.SetItemText(r + 1, c, rows[size_t(r)][c]);
}

// Takes the last letter of each symbol from top to bottom, so the unsorted chain reads "ABCDE".
QString symbols(COptionChainsGrid& grid)
{
    QString order;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        order += grid.GetItemText(r, 0).right(1);
    return order;
}

// The rows are chosen for their ties and gaps. B and D share an expiry, C and D share a strike, B
// has no last, C has no expiry and a plus sign, and E has a negative last. Changing a cell can
// change several expected orders in the table below.
const std::vector<QStringList> kChain{
    {"IBM A", "01/15/27", "105", "2.50", "No"}, {"IBM B", "12/17/26", "100", "", "No"},
    {"IBM C", "", "95", "+0.25", "Yes"},       {"IBM D", "12/17/26", "95", "0.30", "No"},
    {"IBM E", "06/18/27", "110", "-1", "No"},
};

// Columns and orders are paired by position, the first pair being the main key. "A" sorts rising;
// the table uses both "D" and "Z" for falling.
struct SortCase {
    const char* name;
    QStringList columns;
    QStringList orders;
    const char* order;
};

// Instantiated with the prefix Table, its suite is named Table/ChainSort, so the plain test below
// can use ChainSort too.
class ChainSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ChainSort, RowsInKeyOrder)
{
    COptionChainsGrid grid;
    fill(grid, kChain);
    grid.SortColumn(GetParam().columns, GetParam().orders);
    EXPECT_EQ(symbols(grid), GetParam().order);
}

// In the default case B and D share the earliest date and the lower strike puts D first, then come
// A, E and the undated C: "DBAEC". With the date falling, C leads and the other keys still rise,
// so D stays before B: "CEADB". An unknown column ties all rows and leaves the order to the next
// key. The case names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ChainSort,
    ::testing::Values(
        // Two-digit years as the feed sends them: December 2026 before 2027, no date last.
        SortCase{"DefaultKeys", {"Exp Date", "Strike", "Symbol"}, {"A", "A", "A"}, "DBAEC"},
        SortCase{"ExpDateDescendingEmptyFirst", {"Exp Date", "Strike", "Symbol"}, {"D", "A", "A"}, "CEADB"},
        SortCase{"LastEmptyFirstPlusIgnored", {"Last"}, {"A"}, "BECDA"},
        SortCase{"LastDescendingEmptyLast", {"Last"}, {"D"}, "ADCEB"},
        SortCase{"StrikeThenSymbolDescending", {"Strike", "Symbol"}, {"A", "D"}, "DCBAE"},
        SortCase{"TextDescending", {"Symbol"}, {"Z"}, "EDCBA"},
        SortCase{"UnknownKeyComparesEqual", {"Nope", "Last"}, {"A", "A"}, "BECDA"}),
    [](const auto& info) { return std::string(info.param.name); });

// A date becomes the number yyyymmdd, so plain comparison gives calendar order. Two-digit years
// fall into either century: 26 is read as 2026 and 95 as 1995. A text without all three parts
// gives 0.
TEST(ChainSortKey, DatesOfBothFormsAndEmptyOrder)
{
    EXPECT_EQ(ChainDateKey(u"12/17/26"), 20261217);
    EXPECT_EQ(ChainDateKey(u"12/17/2026"), 20261217);
    EXPECT_EQ(ChainDateKey(u"01/02/95"), 19950102);
    EXPECT_EQ(ChainDateKey(u"1/2"), 0);
    EXPECT_LT(CompareChainCells(ChainKeyType::Date, "12/17/26", "01/15/27"), 0);
    EXPECT_GT(CompareChainCells(ChainKeyType::Date, "", "01/15/27"), 0);
    EXPECT_LT(CompareChainCells(ChainKeyType::Decimal, "", ""), 0);
    EXPECT_EQ(CompareChainCells(ChainKeyType::Decimal, "+0.25", "0.25"), 0);
    // Neither word holds a number, so as whole numbers they tie, and sorting by Multiple
    // Deliverable cannot tell such rows apart.
    EXPECT_EQ(CompareChainCells(ChainKeyType::WholeNumber, "Yes", "No"), 0);
    EXPECT_EQ(ChainKeyTypeOf(u"Multiple Deliverable"), ChainKeyType::WholeNumber);
    EXPECT_EQ(ChainKeyTypeOf(u"Trade Date"), ChainKeyType::Date);
    EXPECT_EQ(ChainKeyTypeOf(u"T Time"), ChainKeyType::Text);
}

TEST(ChainSort, CellsColoursAndHiddenRowsTravelWithTheirRow)
{
    COptionChainsGrid grid;
    fill(grid, kChain);
    grid.SetItemFgColour(3, 3, Qt::red); // IBM C's last
    grid.HideRow(3);
    // Falling symbols give E, D, C, B, A, so IBM C is looked for in row 3. A hidden row is one of
    // height 0, and showing it again gives it the default height.
    grid.SortColumn({"Symbol"}, {"D"});
    ASSERT_EQ(grid.GetItemText(3, 0), "IBM C");
    EXPECT_EQ(grid.GetRowHeight(3), 0);
    EXPECT_EQ(grid.GetItemFgColour(3, 3), QColor(Qt::red));
    EXPECT_GT(grid.GetRowHeight(1), 0);
    grid.ShowRow(3);
    EXPECT_EQ(grid.GetRowHeight(3), grid.GetDefaultRowHeight());
}

TEST(ChainGrid, CtrlCCopiesColumnZeroOfTheSelectedRowsAndNoOtherCtrlKeyActs)
{
    CCallsGrid grid;
    std::vector<QStringList> rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back({QStringLiteral("IBM %1").arg(i), "12/17/26", "100", "1"});
    fill(grid, rows);
    grid.SetListMode(true);
    grid.SetEditable(false);
    grid.resize(400, 300);
    grid.show();
    // Both ends of the range belong to it, so rows 3, 4 and 5 are selected across all columns.
    grid.SetSelectedRange(3, 0, 5, grid.GetColumnCount() - 1);
    // Known text goes in first, so that a key which wrongly copies would be noticed.
    ASSERT_TRUE(Clipboard::setText(QStringLiteral("before")));
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Clipboard::text(), "before");
    EXPECT_EQ(grid.GetItemText(3, 0), "IBM 3");
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // Every copied line ends in a carriage return and line feed, the last one too.
    EXPECT_EQ(Clipboard::text(), "IBM 3\r\nIBM 4\r\nIBM 5\r\n");
    EXPECT_EQ(grid.GetFirstSelectedRow(), 3);
}

TEST(ChainGrid, BothGridsPrintAsOneNumberedDocument)
{
    CCallsGrid calls;
    CPutsGrid puts;
    fill(calls, {kChain[0], kChain[1]});
    fill(puts, {kChain[2], kChain[3], kChain[4]});
    // A row taller than a page: one page a row.
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(&calls), static_cast<COptionChainsGrid*>(&puts)})
        for (int r = 1; r < grid->GetRowCount(); ++r)
            grid->SetRowHeight(r, 4000);

    const QString pdf = halvtest::outputDir() + QStringLiteral("/optionchains-print.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    // This pass only counts: OnBeginPrinting leaves a grid's number of pages in toPage, and
    // OnEndPrinting closes the pair. At one page a row, 2 calls and 3 puts make 5, which must be
    // known before the first page can say "of 5".
    CGridCtrl::PrintInfo count;
    count.device = &printer;
    int total = 0;
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(&calls), static_cast<COptionChainsGrid*>(&puts)}) {
        grid->OnBeginPrinting(painter, count);
        total += count.toPage;
        grid->OnEndPrinting(painter, count);
    }
    ASSERT_EQ(total, 5);
    CGridCtrl::PrintInfo info;
    info.device = &printer;
    // Returns the last page printed. The puts take that 2 as their starting point and
    // continuePrinting as the calls left it, so their pages are numbered 3 to 5.
    const int printed = calls.PrintGrid("o", total, "IBM", true, painter, info);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(puts.PrintGrid(printed, total, "IBM", info.continuePrinting, painter, info), 5);
    // The PDF is complete only once the painter has ended, so this comes before it is loaded.
    painter.end();
    EXPECT_EQ(calls.GetPrintTitle(), "IBM - CALLS");
    EXPECT_EQ(puts.GetPrintTitle(), "IBM  - PUTS");

    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 5);
    for (int page = 0; page < 5; ++page) {
        const QString text = document.getAllText(page).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 5").arg(page + 1))) << text.toStdString();
        // Pages 0 and 1 belong to the calls, the other three to the puts.
        EXPECT_TRUE(text.contains(page < 2 ? QStringLiteral("IBM - CALLS") : QStringLiteral("- PUTS")))
            << text.toStdString();
    }

    // Futures are no option list: the title stands alone.
    CGridCtrl::PrintInfo again;
    QPrinter second;
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(halvtest::tempRoot() + QStringLiteral("/futures.pdf"));
    again.device = &second;
    QPainter p2(&second);
    calls.PrintGrid("f", 2, "CL", true, p2, again);
    p2.end();
    QPdfDocument futures;
    ASSERT_EQ(futures.load(second.outputFileName()), QPdfDocument::Error::None);
    EXPECT_FALSE(futures.getAllText(0).text().contains(QStringLiteral("CALLS")));
}

} // namespace
