// The result grid's cells, asked as the grid asks while it paints.
#include "scanner/doc/marketscandoc.h"
#include "scanner/frame/gridview.h"

#include "common/feedlinkstate.h"
#include "outside/grid/griddefs.h"
#include "outside/grid/gridprintdialog.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::scan;

namespace {

// Loads a document with two symbols and asks the view for cells through the same notify record the
// grid uses, checking text, alignment, colour, added columns and printing. SetUp runs afresh for
// each fixture test, so IBM is in row 1 and MSFT in row 2, below the headers in row 0. The
// empty-grid case stays outside the fixture because it needs a document without results.
struct ScanGrid : testing::Test {
    void SetUp() override
    {
        doc.SetRowCount(10);
        ASSERT_TRUE(doc.OnScanResult("IBM,MSFT"));
        // The third field is shown in column 2, the sign of the fourth colours column 3, and the
        // fifth is a fraction: -0.0123 appears as -1.23%.
        doc.OnLevel1Update("IBM", "IBM,N,12.5,-0.25,-0.0123,1500");
        doc.OnLevel1Update("MSFT", "MSFT,Q,300,1.5,0.005,900");
        // The 22 commas after "N" put the name at zero-based field 23.
        doc.OnFundamentalUpdate("IBM", "IBM,N" + std::string(22, ',') + "Intl Business");
    }
    GridItem cell(int row, int col) const
    {
        GridNotifyRecord r;
        r.row = row;
        r.col = col;
        // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function
        // that returns a value.
        EXPECT_TRUE(view.GetCellText(r));
        return r.item;
    }
    // Declared before the view, which takes its address, so it is built first and destroyed last.
    CMarketScanDoc doc;
    CGridView view{&doc};
};

TEST_F(ScanGrid, HeadersRanksAndFormattedFields)
{
    EXPECT_EQ(view.Grid()->GetColumnCount(), 9);
    EXPECT_EQ(view.Grid()->GetRowCount(), 51);
    EXPECT_EQ(cell(0, 0).text, "Row #");
    EXPECT_EQ(cell(0, 1).text, "Symbol");
    EXPECT_EQ(cell(0, 8).text, "Name");
    EXPECT_EQ(cell(2, 0).text, "02");
    EXPECT_EQ(cell(1, 1).text, "IBM");
    EXPECT_EQ(cell(1, 2).text, "      12.5000");
    EXPECT_EQ(cell(1, 8).text, "Intl Business");
    EXPECT_EQ(cell(1, 2).format & DT_RIGHT, DT_RIGHT);
    EXPECT_EQ(cell(3, 1).text, "");  // past the list
}

TEST_F(ScanGrid, ChangeIsColouredAndStaleWhileTheLinkIsStale)
{
    // IBM's change of -0.25 gives red and MSFT's 1.5 gives green; the price column sets no colour
    // of its own.
    EXPECT_EQ(cell(1, 3).fgColour, QColor(255, 0, 0));
    EXPECT_EQ(cell(2, 3).fgColour, QColor(0, 128, 0));
    EXPECT_FALSE(cell(2, 2).fgColour.isValid());
    // A feed that does not answer greys them until its next line.
    doc.Level1LinkState().SetUnanswered(25);
    EXPECT_EQ(cell(2, 3).fgColour, FeedLinkState::StaleColor());
    doc.Level1LinkState().SetLive();
    EXPECT_EQ(cell(2, 3).fgColour, QColor(0, 128, 0));
    doc.Level1LinkState().SetLost();
    EXPECT_EQ(cell(2, 3).fgColour, FeedLinkState::StaleColor());
}

TEST_F(ScanGrid, AddedColumnsShowOnceAndGo)
{
    // 43 is a field code, not a position: the column lands at index 9, after the nine default
    // ones. The second add changes nothing, so one removal is enough to return to nine.
    view.AddDisplayedColumn(43);  // % Chg
    view.AddDisplayedColumn(43);
    EXPECT_EQ(view.Grid()->GetColumnCount(), 10);
    EXPECT_EQ(cell(0, 9).text, "% Chg");
    EXPECT_EQ(cell(1, 9).text, "        -1.23%");
    view.RemoveDisplayedColumn(43);
    EXPECT_EQ(view.Grid()->GetColumnCount(), 9);
}

} // namespace

namespace {

TEST_F(ScanGrid, PrintsToPdfAtSeventyFivePercent)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("scan.pdf"));
    DialogScript script;
    // The answer must be in place before PrintGrid asks for it, as nobody is there to use the
    // dialog.
    script.answerPrint(pdf, CGridPrintDialog::Percent75);
    view.PrintGrid();
    EXPECT_TRUE(view.Grid()->GetPrintFixedScale());
    EXPECT_DOUBLE_EQ(view.Grid()->GetPrintScaleFactor(), 0.75);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST(ScanGridEmpty, PrintSaysTheGridIsEmpty)
{
    DialogScript script;
    CMarketScanDoc doc;
    CGridView view(&doc);
    view.PrintGrid();
    const auto shown = script.shown(DialogKind::MessageBox);
    // ASSERT stops the test here, so shown[0] is not read from an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.endsWith("We have nothing to print..."));
    // The empty grid is refused before the print dialog is asked for.
    EXPECT_TRUE(script.shown(DialogKind::Print).empty());
}

} // namespace
