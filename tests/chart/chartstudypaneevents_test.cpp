// The panes' mouse and keys in the chart window against nyrolink: the marker,
// the data tip, deleting and restoring a bar, the study pane menu, symbol
// typing, and the border between panes dragged.

#include "chart/chartstudywindowfixture.h"

#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/window/chartpaneevents.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QMenu>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

// ------------------------------------------------------------ pane events

TEST_F(ChartStudyWindow, TheMarkerFollowsTheMouseOnEveryPaneOnlyOnceDataHasCome)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    CChart2D* rsi = chart->PaneControl(1);
    // No wait comes before this move, so it arrives while the chart has no data, and the cursor
    // point has to stay off.
    emit rsi->mouseMove(0, 0, 300, 20);
    EXPECT_EQ(chart->CursorPoint(), chart2d::kMarkerOff) << "before the first data nothing moves";
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();

    int y = 0;
    // Pixel returns the x of point 40 and writes its height to y. Only x is used: the move goes to
    // height 5, so the marker must not need the mouse near the line.
    const int x = Pixel(rsi, 40, 1, y);
    // Kept from before the move, since a move over pane 1 has to rewrite the header of pane 2 as
    // well.
    const QString before = chart->PaneControl(2)->HeaderText(1);
    emit rsi->mouseMove(0, 0, x, 5);
    EXPECT_EQ(chart->CursorPoint(), 40);
    for (int pane = 0; pane <= 2; ++pane)
        EXPECT_EQ(chart->PaneControl(pane)->MarkerPoint(), 40) << pane;
    EXPECT_NE(chart->PaneControl(2)->HeaderText(1), before);
    EXPECT_TRUE(chart->PaneControl(2)->HeaderText(1).contains(" Vol: "));
}

TEST_F(ChartStudyWindow, ALeftClickNearABarShowsItsDataTipAndFarAwayHidesIt)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    int y = 0;
    const int x = Pixel(price, 60, 1, y);
    // Three pixels right and four up is five pixels off in a straight line, a near miss that still
    // has to count as a click on the bar.
    emit price->mouseDown(chart2d::kButtonLeft, 0, x + 3, y - 4);
    ASSERT_EQ(price->LabelCount(), 1);
    EXPECT_TRUE(price->IsLabelVisible(1));
    EXPECT_EQ(price->LabelText(1), chart->DrawManager().GetDataTipText(60));
    EXPECT_EQ(chart->StatusText(0), "Ready");

    // Up the plot from the bar until every bar is more than 9 pixels away.
    int far = y;
    // The check on the plot's top ends the loop when no height is far enough; the assertion after
    // it then stops the test before the second click.
    while (far > price->PlotRect().top() && chart->NearestBar(x, far).second <= CChartPaneEvents::kTipDistance)
        --far;
    ASSERT_GT(chart->NearestBar(x, far).second, CChartPaneEvents::kTipDistance);
    emit price->mouseDown(chart2d::kButtonLeft, 0, x, far);
    EXPECT_FALSE(price->IsLabelVisible(1));
}

TEST_F(ChartStudyWindow, ARightClickOnABarAsksAndDeletesItAndRestoreBarsBringsItBack)
{
    StoreStudies({6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CHistChartDrawManager& dm = chart->DrawManager();
    const int rows = dm.GetBarCount();
    const int point = 50;
    // Points count from 1 at the left edge, rows from 0 in the record. With a first visible index
    // of 80, point 50 is row 50 + 80 - 1 = 129.
    const int row = point + chart->ViewState().GetFirstVisibleIndex() - 1;
    const QString date = dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d");
    // Read before the deletion, because afterwards the following bar moves into this row and must
    // show this date.
    const QString next = dm.GetTime(row + 1).dateTime.FormatQ("%Y/%m/%d");
    CChart2D* price = chart->PaneControl(0);
    int y = 0;
    const int x = Pixel(price, point, 1, y);

    DialogScript script;
    // Answers are used in the order queued: No for the first click, Yes for the second. They are
    // queued first because the box opens inside the emit.
    script.answerMessageBox(IDNO).answerMessageBox(IDYES);
    emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, "Interval deletion");
    EXPECT_TRUE(script.last()->text.startsWith("Do you really want to delete this interval?\n\nDate: " + date + "\n"))
        << script.last()->text.toStdString();
    EXPECT_TRUE(script.last()->text.contains("Hi: ")) << script.last()->text.toStdString();
    EXPECT_EQ(dm.GetBarCount(), rows) << "No keeps the bar";
    emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
    EXPECT_EQ(dm.GetBarCount(), rows - 1);
    EXPECT_EQ(dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d"), next);
    EXPECT_TRUE(dm.IsModified());

    std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(0, nullptr));
    EXPECT_EQ(menu->objectName(), "129");
    EXPECT_TRUE(menu->findChild<QAction*>("32787")->isEnabled()) << "Restore Bars";
    EXPECT_FALSE(menu->findChild<QAction*>("32777")->isEnabled()) << "Restore Ticks";

    script.answerMessageBox(IDYES);
    menu->findChild<QAction*>("32787")->trigger();
    EXPECT_EQ(script.last()->text, "Restore deleted intervals?");
    // The bars need not be back when trigger returns, so the test waits for both the old count and
    // a cleared modified flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm.GetBarCount() == rows && !dm.IsModified(); }, kLimitMs));
}

TEST_F(ChartStudyWindow, TheStudyPaneMenuFollowsThePaneStates)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    // Builds a new menu at each call, so the digits show the states of that moment. They follow
    // the order of the ids in the list: 101 means the first and third are enabled and the second
    // is not.
    const auto enabled = [&](int pane) {
        std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(pane, nullptr));
        QString s;
        for (const char* id : {"32793", "32791", "32792"})
            s += menu->findChild<QAction*>(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(chart->BuildPaneMenu(1, chart)->objectName(), "212");
    EXPECT_EQ(enabled(1), "101");
    // The command names no pane, so the one to maximize has to be made current first.
    chart->SetCurrentPane(1);
    chart->OnCommand(chart::ID_MAXIMIZE_CHART);
    EXPECT_EQ(enabled(1), "011");
    EXPECT_EQ(enabled(2), "110");
    EXPECT_EQ(chart->Resizer().Height(0), 16) << "the maximized layout";
    EXPECT_EQ(chart->PaneControl(0)->height(), 16);
    chart->OnCommand(chart::ID_RESTORE_CHART);
    EXPECT_EQ(enabled(1), "101");
}

TEST_F(ChartStudyWindow, ALetterTypedIntoAPaneStartsTheSymbolBox)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    // 37 is also the character code of the percent sign, so taking key codes for characters would
    // overwrite the symbol here.
    emit price->keyDown(37, 0); // an arrow types nothing
    EXPECT_EQ(chart->SymbolBox()->currentText(), "IBM");
    emit price->keyDown('A', 0);
    EXPECT_EQ(chart->SymbolBox()->currentText(), "A");
    EXPECT_EQ(chart->SymbolBox()->lineEdit()->cursorPosition(), 1);
}

TEST_F(ChartStudyWindow, DraggingTheBorderMovesBothPanesAndStoresTheFraction)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(900, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChartsResizer& r = chart->Resizer();
    // Copied now, because r refers to the live resizer, whose tops change during the drag.
    const int border = r.Top(2);
    CChart2D* lower = chart->PaneControl(2);
    // Pressed a pixel below the border, dragged 40 pixels down.
    emit lower->mouseMove(0, 0, 200, 1);
    EXPECT_EQ(lower->cursor().shape(), Qt::SplitVCursor);
    emit lower->mouseDown(chart2d::kButtonLeft, 0, 200, 1);
    EXPECT_TRUE(r.IsDragging());
    emit lower->mouseMove(chart2d::kButtonLeft, 0, 200, 41);
    emit lower->mouseUp(chart2d::kButtonLeft, 0, 200, 41);
    EXPECT_FALSE(r.IsDragging());
    // The border goes to the mouse itself, not by the distance dragged: y is 41 within the lower
    // pane, so a border at 300 ends at 341, not 340.
    EXPECT_EQ(r.Top(2), border + 41);
    EXPECT_EQ(chart->PaneControl(1)->height(), r.Top(2) - r.Top(1));
    EXPECT_EQ(lower->geometry().top(), border + 41);
    const double stored = RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey,
                                                    QStringLiteral("Top of chart 2"))
                              .toDouble();
    // The stored text is a fraction of the pane area's height: a top of 341 in an area 682 high is
    // 0.5. Two pixels of slack allow for rounding.
    EXPECT_NEAR(stored * chart->PaneArea()->height(), border + 41, 2.0);
}
