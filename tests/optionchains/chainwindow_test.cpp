// The chain window on its own: layout by the shown grids and the header,
// the band bar in two rows, column widths shared by the twin grids, cell
// helpers, the criteria command, and the screenshots.
#include "chainregistry.h"

#include "controls/optionchains/engine/chainhostposition.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chainrebar.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Checks the host key text against a table of captions, then drives a real COptChainsMainDlg and
// looks at its child widgets, its grids and the values it stores. Tests on the ChainWindow fixture
// call open() themselves, so values put in the store beforehand shape the window. Geometry is
// compared with gridTop(), which adds up the heights above the chain grids from the window's
// current settings. ChainLayout runs the same fixture over a table of display flags. The last
// tests cover a lost level-1 link and the criteria dialog, which is answered from a timer while it
// runs modally.
struct KeyCase {
    const char* name;
    const char* caption;
    const char* key;
};

class HostKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKey, FromTheCaptionOrTheSymbol)
{
    // A caption without ")" yields the symbol, as "Chains (MSFT" does. Otherwise the key starts
    // after the first "(", or at the start of the caption if there is none, and ends before the
    // first ")". Where that ")" comes before the "(", the key runs to the end: "x) (y" gives "y".
    EXPECT_EQ(CChainHostPosition::KeyText(QString::fromLatin1(GetParam().caption), QStringLiteral("IBM")),
              GetParam().key);
}

// The last argument names each case after its table entry. Google Test needs these names unique
// and made of letters, digits or underscores, so a new entry must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, HostKey,
                         ::testing::Values(KeyCase{"PlainCaption", "IBM - Option Chains", "IBM"},
                                           KeyCase{"EmptyCaption", "", "IBM"},
                                           KeyCase{"WordInParentheses", "Chains (MSFT) - Halv", "MSFT"},
                                           KeyCase{"FirstParenthesesOnly", "A (B) (C)", "B"},
                                           KeyCase{"CloseWithoutOpen", "QQQ) chain", "QQQ"},
                                           KeyCase{"OpenWithoutClose", "Chains (MSFT", "IBM"},
                                           KeyCase{"CloseBeforeOpen", "x) (y", "y"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window is created in open() and not in SetUp, which leaves a test room to store values
// before the window reads them.
class ChainWindow : public ::testing::Test {
protected:
    void open(int width = 620, int height = 460)
    {
        window = std::make_unique<COptChainsMainDlg>();
        window->resize(width, height);
        window->show();
        // Waits until the window is on screen, so that the geometry read afterwards is that of a
        // window laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Controls are found by object name, which is the control id as text. The id must exist in the
    // window, as the result is used directly.
    QRect geometry(const char* id) const { return window->findChild<QWidget*>(id)->geometry(); }
    // The top of the chain grids with the level-1 grid and the header shown.
    int gridTop() const
    {
        // Worked out anew on each call, because tests change the display flags and the bar's
        // height while the window is open.
        const auto& s = window->Settings();
        return window->ReBar()->height() + (s.displayLevelOne ? window->Level1GridHeight() : 0)
               + (s.displayCallsPutsHeader ? kHeaderHeight : 0);
    }
    void save(const char* name)
    {
        EXPECT_TRUE(window->grab().save(halvtest::outputDir() + QStringLiteral("/") + QString::fromLatin1(name)));
    }
    std::unique_ptr<COptChainsMainDlg> window;
};

TEST_F(ChainWindow, FreshProfileShowsBothGridsUnderLevelOneAndStoresItsSettings)
{
    open(900, 480);
    EXPECT_EQ(window->ReBar()->GetRowCount(), 1);
    // The bar takes 3 pixels more than its row; with two rows it takes 6 more.
    EXPECT_EQ(window->ReBar()->height(), window->ReBar()->GetRowHeight(0) + 3);
    EXPECT_TRUE(window->Level1Grid()->isVisible());
    EXPECT_EQ(window->Level1Grid()->GetItemText(2, 4), "Tick Trend");
    // The two grids halve the width of 900. Their height leaves 19 pixels at the bottom while the
    // status bar starts at 460 and is 20 high, so the grids' last pixel row, 460, lies on the
    // status bar's first.
    EXPECT_EQ(geometry("1002"), QRect(0, gridTop(), 450, 480 - gridTop() - 19));
    EXPECT_EQ(geometry("1003"), QRect(450, gridTop(), 450, 480 - gridTop() - 19));
    EXPECT_EQ(geometry("367").topLeft(), QPoint(0, gridTop() - 15));
    EXPECT_EQ(geometry("368").topLeft(), QPoint(450, gridTop() - 15));
    EXPECT_EQ(geometry("59393"), QRect(0, 460, 900, 20));
    EXPECT_EQ(window->StatusPart(0)->text(), "Ready...");
    // Three columns beyond the 31 of the catalogue make 34. The first of these extra columns,
    // index 31, has width 0 and so stays out of sight.
    EXPECT_EQ(window->CallsGrid()->GetColumnCount(), kCatalogueCount + 3);
    EXPECT_EQ(window->CallsGrid()->GetItemText(0, 1), "Exp Date");
    EXPECT_EQ(window->CallsGrid()->GetColumnWidth(5), 50);
    EXPECT_EQ(window->CallsGrid()->GetColumnWidth(kCatalogueCount), 0);
    // The index is a fixed number for the field and the value is the grid column it stands in. The
    // two differ even in a fresh profile: T Time is field 1 but stands in column 3, as Exp Date
    // has column 1.
    EXPECT_EQ(window->ColumnPositions()[0], 0);  // Symbol
    EXPECT_EQ(window->ColumnPositions()[1], 3);  // T Time
    EXPECT_EQ(window->ColumnPositions()[9], 10); // Ask
    EXPECT_EQ(window->Criteria().securityType, "o");
    EXPECT_TRUE(window->CanCycleCallsPuts());
    EXPECT_EQ(window->findChild<QComboBox*>("210")->currentText(), "");
    // 34 widths are stored, hence 33 commas.
    EXPECT_EQ(chaintest::text(kCallsPutsColumnWidths).count(','), kCatalogueCount + 2);
    EXPECT_EQ(chaintest::text(kFontFace), "Arial") << "the defaults are stored at start";
    save("optionchains-empty.png");
}

struct LayoutCase {
    const char* name;
    bool calls;
    bool puts;
    bool header;
};

class ChainLayout : public ChainWindow, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ChainLayout, GridsAndLabelsByWhatIsShown)
{
    open(600, 400);
    const LayoutCase& c = GetParam();
    auto& s = window->Settings();
    // Taken before the flags change, because hiding the header leaves both labels where they were
    // and the test compares against these points.
    const QPoint callsLabel = geometry("367").topLeft();
    const QPoint putsLabel = geometry("368").topLeft();
    s.displayCallsGrid = c.calls;
    s.displayPutsGrid = c.puts;
    s.displayCallsPutsHeader = c.header;
    // Called directly, since only the flags have changed: a resize to the size the window already
    // has would bring no resize event.
    window->OnSize(600, 400);
    const int t = gridTop();
    const int g = 400 - t - 19;
    // A grid shown alone takes the full 600, two share it as 300 each, and a hidden grid shrinks
    // to an empty rectangle at the origin.
    EXPECT_EQ(geometry("1002"), c.calls ? QRect(0, t, c.puts ? 300 : 600, g) : QRect(0, 0, 0, 0));
    EXPECT_EQ(geometry("1003"), c.puts ? QRect(c.calls ? 300 : 0, t, c.calls ? 300 : 600, g) : QRect(0, 0, 0, 0));
    if (!c.header) {
        EXPECT_EQ(t, window->ReBar()->height() + window->Level1GridHeight());
        EXPECT_EQ(geometry("367").topLeft(), callsLabel);
        EXPECT_EQ(geometry("368").topLeft(), putsLabel);
        return;
    }
    // The label of a hidden grid is moved to x = -600, out of view on the left, while its height
    // in the window still follows the header.
    EXPECT_EQ(geometry("367").topLeft(), QPoint(c.calls ? 0 : -600, t - 15));
    EXPECT_EQ(geometry("368").topLeft(), QPoint(c.puts ? (c.calls ? 300 : 0) : -600, t - 15));
}

INSTANTIATE_TEST_SUITE_P(Table, ChainLayout,
                         ::testing::Values(LayoutCase{"CallsOnly", true, false, true},
                                           LayoutCase{"PutsOnly", false, true, true},
                                           LayoutCase{"HeaderHidden", true, true, false},
                                           LayoutCase{"CallsOnlyHeaderHidden", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainWindow, NarrowWindowWrapsTheBandsIntoTwoRowsAndMovesTheGridsDown)
{
    open(900, 460);
    const int oneRow = window->ReBar()->height();
    const int top = geometry("1002").top();
    window->resize(620, 460);
    // Asserted because the next line asks for the height of the second row.
    ASSERT_EQ(window->ReBar()->GetRowCount(), 2);
    const int rows = window->ReBar()->GetRowHeight(0) + window->ReBar()->GetRowHeight(1);
    EXPECT_EQ(window->ReBar()->height(), rows + 6);
    EXPECT_GT(window->ReBar()->height(), oneRow);
    // The grids move down by exactly what the bar has grown, so nothing else above them may change
    // height on a resize.
    EXPECT_EQ(geometry("1002").top(), top + window->ReBar()->height() - oneRow);
    EXPECT_EQ(geometry("1002").top(), gridTop());
    EXPECT_EQ(geometry("1004").top(), window->ReBar()->height()) << "the level-1 grid follows the bar";
    save("optionchains-rebar-two-rows.png");
}

TEST_F(ChainWindow, ToolTipsComeFromTheCommandTexts)
{
    open(900, 460);
    EXPECT_EQ(COptChainsMainDlg::ToolTipText(ID_DISPLAY_CRITERIA), "Display Criteria");
    EXPECT_TRUE(COptChainsMainDlg::ToolTipText(0).isEmpty());
    auto* bar = window->findChild<QToolBar*>("213");
    ASSERT_TRUE(bar);
    QAction* criteria = window->Command(ID_DISPLAY_CRITERIA);
    ASSERT_TRUE(criteria);
    EXPECT_TRUE(criteria->isEnabled());
    EXPECT_TRUE(window->Command(ID_PRINT)->isEnabled()); // the commands are on once the criteria are in
    EXPECT_EQ(window->Command(ID_TIME_AND_SALES)->toolTip(), "Time & Sales");
    // Every button has a face of its own: no two commands look alike.
    QList<std::pair<QString, QImage>> faces;
    for (QToolBar* toolBar : window->findChildren<QToolBar*>())
        for (QAction* action : toolBar->actions())
            if (!action->isSeparator())
                faces.append({action->toolTip(), action->icon().pixmap(16, 15).toImage()});
    // Guards the comparison below, which would pass with no buttons found. With 17 faces it
    // compares 136 pairs.
    EXPECT_EQ(faces.size(), 17);
    for (qsizetype i = 0; i < faces.size(); ++i)
        for (qsizetype j = i + 1; j < faces.size(); ++j)
            EXPECT_NE(faces[i].second, faces[j].second)
                << faces[i].first.toStdString() << " looks like " << faces[j].first.toStdString();
    QWidget* button = bar->widgetForAction(criteria);
    ASSERT_TRUE(button);
    const QPoint at = button->rect().center();
    // The help event is sent straight to the button, in place of a mouse resting on it.
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &help);
    QWidget* tip = nullptr;
    // Qt shows a tip in a top-level label of its private class QTipLabel, so it is looked for by
    // class name among the application's windows and not among this window's children.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }, halvtest::kWaitLimitMs));
    EXPECT_EQ(qobject_cast<QLabel*>(tip)->text(), "Display Criteria");
    // The tip is a window of its own: drawn into the window's picture where it shows.
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(window->mapFromGlobal(tip->pos()), tip->grab());
    // Painting has to be finished before the image is saved.
    painter.end();
    EXPECT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/optionchains-tooltip.png")));
}

TEST_F(ChainWindow, DraggedDividerResizesTheTwinAndStoresTheWidths)
{
    open(900, 460);
    CCallsGrid* calls = window->CallsGrid();
    const int before = calls->GetColumnWidth(0);
    const int y = calls->GetRowHeight(0) / 2;
    QWidget* viewport = calls->viewport();
    // The divider of column 0 lies at x equal to that column's width, and y is the middle of the
    // header row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(before, y));
    // Built by hand so that it carries the left button as held down, which is what makes the move
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(before + 30, y), viewport->mapToGlobal(QPointF(before + 30, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(before + 30, y));
    EXPECT_EQ(calls->GetColumnWidth(0), before + 30);
    EXPECT_EQ(window->PutsGrid()->GetColumnWidth(0), before + 30);
    // The comma closes the number: without it a width of 80 would also match 800.
    EXPECT_TRUE(chaintest::text(kCallsPutsColumnWidths).startsWith(QString::number(before + 30) + ","));

    // A click on the header selects nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(before + 60, y));
    EXPECT_FALSE(calls->GetSelectedCellRange().IsValid());
}

TEST_F(ChainWindow, StoredWidthsAndColumnsShapeTheGrids)
{
    // Moving entry 4 to the front pushes Symbol from column 0 to column 1, which the column
    // positions must reflect below.
    QStringList list = COptionChainsSettings::Catalogue();
    list.move(4, 0); // "Last" first
    chaintest::store(kCallsPutsColumnList, list.join(','));
    chaintest::store(kNumVisibleCallsPutsCols, "20");
    chaintest::store(kCallsPutsColumnWidths, "80,60");
    chaintest::store(kNumberOfFrozenCols, "500");
    chaintest::store(kFontSize, "-9");
    open();
    COptionChainsGrid* puts = window->PutsGrid();
    EXPECT_EQ(puts->GetItemText(0, 0), "Last");
    EXPECT_EQ(puts->GetColumnWidth(0), 80);
    EXPECT_EQ(puts->GetColumnWidth(1), 60);
    // Two widths are stored, so the rest are filled up with 50. With 20 visible columns, 0 to 19
    // keep their width and column 20 gets 0.
    EXPECT_EQ(puts->GetColumnWidth(19), 50);
    EXPECT_EQ(puts->GetColumnWidth(20), 0);
    EXPECT_EQ(window->ColumnPositions()[4], 0); // Last
    EXPECT_EQ(window->ColumnPositions()[0], 1); // Symbol
    EXPECT_EQ(window->ColumnWidths().size(), kCatalogueCount + 3);
    EXPECT_EQ(puts->GetFixedColumnCount(), puts->GetColumnCount()) << "a frozen count is cut to the columns";
}

TEST_F(ChainWindow, CellHelpers)
{
    open();
    CGridCtrl& grid = *window->CallsGrid();
    grid.SetRowCount(2);
    grid.SetItemText(1, 3, QStringLiteral("1.25"));
    QString same = QStringLiteral("1.25  \t");
    // The helpers take the column before the row, while the grid's own methods take the row first:
    // 3, 1 here is the cell set as 1, 3 above. The text is passed by reference and loses its
    // trailing blanks and tab before it is compared. A text of blanks alone counts as no change.
    EXPECT_FALSE(window->CellTextChanged(grid, 3, 1, same));
    EXPECT_EQ(same, "1.25");
    QString blank = QStringLiteral("   ");
    EXPECT_FALSE(window->CellTextChanged(grid, 3, 1, blank));
    QString other = QStringLiteral("1.5 ");
    EXPECT_TRUE(window->CellTextChanged(grid, 3, 1, other));

    window->ColorCellBySign(grid, 3, 1, QStringLiteral("-0.5"));
    EXPECT_EQ(grid.GetItemFgColour(1, 3), QColor(255, 0, 0));
    // A whole number with a fraction is read as one price, here 2.25, and so gets the colour for a
    // positive value.
    window->ColorCellBySign(grid, 3, 1, QStringLiteral("2 1/4"));
    EXPECT_EQ(grid.GetItemFgColour(1, 3), QColor(0, 128, 0));
    window->ColorCellBySign(grid, 3, 1, QStringLiteral("0"));
    EXPECT_EQ(grid.GetItemFgColour(1, 3), QColor(0, 0, 0));
    window->ColorCellBySign(grid, 3, 1, QStringLiteral("n/a"));
    EXPECT_EQ(grid.GetItemFgColour(1, 3), QColor(0, 0, 0)) << "no price: no change";
}

TEST_F(ChainWindow, LostLevelOneLinkIsSaidAndGreysTheGrids)
{
    open();
    window->Level1Link().SetLive();
    window->Level1Link().SetLost();
    EXPECT_EQ(window->StatusPart(1)->text(), "Feed link lost: the next Get Data connects again");
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(window->CallsGrid()));
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(window->Level1Grid()));
}

TEST_F(ChainWindow, ConfirmedCriteriaEmptyTheGridsAndApplyTheType)
{
    open();
    // Rows are added so that the emptying shows: after the dialog is confirmed only the header row
    // is left.
    window->CallsGrid()->SetRowCount(5);
    DialogScript script;
    // Must be queued before DisplayCriteria, which does not return until its dialog closes; the
    // timer fires inside the dialog's own event loop and presses the buttons there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QAbstractButton*>("315")->click(); // Futures
        dialog->findChild<QAbstractButton*>("325")->click(); // All Months
        dialog->findChild<QAbstractButton*>("1")->click();
    });
    window->DisplayCriteria();
    EXPECT_EQ(window->CallsGrid()->GetRowCount(), 1);
    EXPECT_EQ(window->Criteria().securityType, "f");
    // All Months with a futures type gives the twelve futures month letters, January to December.
    EXPECT_EQ(window->Criteria().monthCodes, "FGHJKMNQUVXZ");
    EXPECT_FALSE(window->IsOptionList());
    EXPECT_FALSE(window->Level1Grid()->isVisible());
    EXPECT_FALSE(window->Settings().displayPutsGrid) << "a futures list shows in one grid";
    EXPECT_EQ(geometry("1003"), QRect(0, 0, 0, 0));
    EXPECT_EQ(chaintest::text(kSecurityType), "f");
    EXPECT_EQ(chaintest::text(kDisplayLevelOne), "0");
}

} // namespace
