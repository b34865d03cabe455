// Trendlines in the chart window against nyrolink: the seven kinds placed,
// flashed and deleted, their style from the settings as live ticks arrive,
// and the tools' prompt while rows come in.

#include "chart/chartstudywindowfixture.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/basetrend.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "platform/dialogs.h"
#include "support/postedmarker.h"
#include "support/testenv.h"
#include "chart/progressturns.h"

#include <QAction>
#include <QMenu>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

// ------------------------------------------------------------ trendlines

TEST_F(ChartStudyWindow, SevenKindsOfTrendlineArePlacedFlashedAndDeleted)
{
    // Settings are stored before Open so that the window starts with them. Kind 2 asks for daily
    // bars.
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    Store(QStringLiteral("Candle Price Chart Style"), QStringLiteral("0"));
    // The key is the kind's name plus a fixed ending, so the sloping kind is stored under "Sloping
    // Trendline Width", the same key the settings test below reads back.
    for (const char* kind : chart::kTrendlineKindNames)
        Store(QString::fromLatin1(kind) + QStringLiteral(" Trendline Width"), QStringLiteral("2"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1100, 760));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    // The axis range is read once, after loading, so that clicks can be given as shares of the
    // height instead of prices that depend on the feed.
    const auto [low, high] = price->AxisShownRange(chart2d::Axis::Y);
    // Turns a displayed point and a share of the value axis into a pixel. With a range of 100 to
    // 200, a share of 0.93 means the value 193. DataToPixel writes its result through the two
    // references into p.
    const auto at = [&](int point, double share) {
        QPoint p;
        price->DataToPixel(1, price->X(1, 1, point), low + (high - low) * share, p.rx(), p.ry());
        return p;
    };
    // The control's signals are emitted directly, so the real mouse pointer plays no part and the
    // coordinates are exactly those computed by at.
    const auto click = [&](QPoint p) { emit price->mouseDown(chart2d::kButtonLeft, 0, p.x(), p.y()); };
    const auto move = [&](QPoint p) { emit price->mouseMove(0, 0, p.x(), p.y()); };
    // Each kind: its command, then clicks with a move before each later click.
    const struct {
        // The number indexes ID_TRENDLINES, and it is also the index of the list the finished line
        // lands in: List(0) is read below for the horizontal line.
        int kind;
        std::vector<std::pair<int, double>> points;
    } kinds[] = {
        {0, {{8, 0.93}, {40, 0.93}}},
        {1, {{4, 0.08}, {58, 0.55}}},
        {2, {{62, 0.45}, {92, 0.6}, {92, 0.75}}},
        {3, {{96, 0.55}, {114, 0.85}, {78, 0.5}}},
        {4, {{20, 0.15}, {44, 0.45}}},
        {5, {{48, 0.75}, {70, 0.55}}},
        {6, {{100, 0.2}, {116, 0.4}}},
    };
    // Kinds 2 and 3 need three clicks and the others two. No tool is cancelled between kinds, so
    // each command also has to take over from the tool that is still waiting.
    for (const auto& k : kinds) {
        chart->OnCommand(chart::ID_TRENDLINES[size_t(k.kind)]);
        EXPECT_TRUE(chart->StatusText(0).endsWith(" (Right click to cancel)")) << chart->StatusText(0).toStdString();
        for (size_t i = 0; i < k.points.size(); ++i) {
            const QPoint p = at(k.points[i].first, k.points[i].second);
            if (i > 0)
                move(p);
            click(p);
        }
        // After its last click a line is no longer in placement, yet the tool stays chosen and
        // asks for the next beginning point. The 36 characters compared end just before the words
        // that differ by kind.
        EXPECT_EQ(chart->Placement().Current(), nullptr) << k.kind;
        EXPECT_EQ(chart->StatusText(0).left(36), QStringLiteral("Click on the beginning point of the ")) << k.kind;
    }
    EXPECT_EQ(chart->Trendlines().GetCount(), 7);
    // A right click ends the placement without a menu.
    emit price->mouseDown(chart2d::kButtonRight, 0, 300, 200);
    EXPECT_EQ(chart->StatusText(0), "Ready");
    EXPECT_EQ(chart->Placement().State(), 0);
    // A move after the cancel must find no placement to continue. Earlier posts are handled before
    // the picture is taken, so it shows the settled chart.
    emit price->mouseMove(0, 0, 10, 10);
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-trendlines.png")));

    // "Delete Trendline..": the line flashes while the question is open.
    const CBaseTrend* horizontal = chart->Trendlines().List(0).Trends().front().get();
    // The series number is copied now because the line itself is deleted below, while the number
    // is still needed for the list of free series.
    const int series = horizontal->GetSeries();
    std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(0, nullptr));
    EXPECT_TRUE(menu->findChild<QAction*>("32782")->isEnabled());
    menu->findChild<QAction*>("32782")->trigger();
    EXPECT_EQ(chart->StatusText(0), "Click on a trendline to delete (Right click to cancel)");
    DialogScript script;
    int toggles = 0;
    // This answer runs while the click that asked the question is still being handled. The wait
    // keeps events running, so the flash can change the symbol shape of the line's series in group
    // 2 before Yes is returned.
    script.answerMessageBox([&](const DialogRecord& d) {
        EXPECT_EQ(d.text, "Delete flashing trendline?");
        EXPECT_EQ(d.caption, "");
        const int shape = price->SymbolShape(2, series);
        EXPECT_TRUE(QTest::qWaitFor([&] { return price->SymbolShape(2, series) != shape; }, kLimitMs));
        ++toggles;
        return IDYES;
    });
    // Point 20 lies between the two clicks of the horizontal line, at points 8 and 40, and at the
    // same share of 0.93, so the offsets below are pure vertical distances from the line.
    const QPoint onLine = at(20, 0.93);
    click(onLine + QPoint(0, 11));
    EXPECT_EQ(toggles, 0) << "11 pixels away: nothing";
    // Ten pixels is still a hit and eleven is not. The earlier miss left the delete tool active,
    // so no new command is needed here.
    click(onLine + QPoint(0, 10));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(chart->Trendlines().GetCount(), 6);
    EXPECT_EQ(chart->Trendlines().FreeSeries().front(), series) << "its series waits for the next trendline";
    emit price->mouseDown(chart2d::kButtonRight, 0, 300, 200);

    // "Delete All Trendlines", then a new symbol on an empty chart.
    script.answerMessageBox(IDYES);
    // The answer has to be set before the command, because the question opens inside it.
    chart->OnCommand(chart::ID_DELETE_ALL_TRENDLINES);
    EXPECT_EQ(script.last()->text, "Delete all trendlines?");
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    // Once everything is deleted the next series number is 4, whatever numbers the seven lines had
    // used.
    EXPECT_EQ(chart->Trendlines().NextSeries(), 4);
}

TEST_F(ChartStudyWindow, SettingsOkGivesTheTrendlineKindItsNewStyle)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QColor magenta(255, 0, 255);
    PlaceSloping(chart, 4, 60);
    ASSERT_EQ(chart->Trendlines().List(1).Trends().size(), 1u);
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 1);
    // No magenta before the change means that the magenta counted at the end can only come from
    // the new style.
    EXPECT_EQ(PixelsOf(chart, magenta), 0);

    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 4));
    // The new width must reach both places: the stored settings, as text, and the style the
    // placement uses for kind 1.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey, "Sloping Trendline Width"), "4");
    EXPECT_EQ(chart->Placement().Style(1).color, magenta);
    EXPECT_EQ(chart->Placement().Style(1).width, 4);
    // The charted symbol is requested again, which clears the trendlines of the old data.
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    // A line placed before the repeated request has loaded would have no bars to stand on.
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();

    PlaceSloping(chart, 4, 60);
    ASSERT_EQ(chart->Trendlines().List(1).Trends().size(), 1u);
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 100; }, kLimitMs)) << "drawn in the new colour";
}

// As a user meets it: a live tick chart, the style set in Settings, a line
// drawn; the ticks that come on move the line with the view, in its style.
TEST_F(ChartStudyWindow, ALiveTrendlineKeepsTheSettingsColourAndWidthAsTicksArrive)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("0"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QColor magenta(255, 0, 255);
    // The first round, at width 1, gives the pixel count and stroke that the width 5 round is
    // measured against, so both rounds place the line with the same arguments.
    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 1));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    PlaceSloping(chart, 10, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 100; }, kLimitMs));
    const int thin = PixelsOf(chart, magenta);
    const double thinStroke = StrokeOf(chart, magenta);

    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 5));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    PlaceSloping(chart, 10, 100);
    // Five times the width should give well over three times the pixels, which leaves room for
    // line ends and overlaps. With 300 thin pixels, more than 900 are needed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 3 * thin; }, kLimitMs))
        << thin << " pixels at width 1, " << PixelsOf(chart, magenta) << " at width 5";

    const int rows = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(60));
    // The scroll range growing past the old row count shows that the new ticks have reached the
    // view and not only the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > rows; }, kLimitMs));
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 5);
    // How much of the line stays in view depends on the prices that came.
    EXPECT_GT(StrokeOf(chart, magenta), 3 * thinStroke) << "the line keeps its colour and width";
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-trendline-style.png")));
}

TEST_F(ChartStudyWindow, ATrendlineToolsPromptStaysWhileLiveRowsArrive)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("0"));
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    chart->OnCommand(chart::ID_TRENDLINES[1]);
    const QString prompt = chart->StatusText(0);
    // The saved text must be the tool's own prompt, or the comparison after the new rows would
    // prove nothing.
    ASSERT_FALSE(prompt.contains("datapoints")) << prompt.toStdString();
    const int rows = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > rows; }, kLimitMs));
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->StatusText(0), prompt);
    // The readouts follow the bar under the marker as rows arrive.
    chart->SetCursorPoint(chart->ViewState().GetDisplayedCount());
    // Counted again, since the first step has already added rows and the old count would end the
    // next wait at once.
    const int more = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > more; }, kLimitMs));
    CHistChartDrawManager& dm = chart->DrawManager();
    // Reads the newest bar on every call. Rows may still arrive during the wait, so a price taken
    // once beforehand could already be out of date.
    const auto lastPrice = [&] { return Corewell::FormatPrice(dm.GetClose(dm.GetBarCount() - 1), dm.GetPriceFormatCode()); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return chart->PaneControl(0)->HeaderText(1).startsWith(QStringLiteral("Tick Price: %1 Time: ").arg(lastPrice())); },
        kLimitMs))
        << chart->PaneControl(0)->HeaderText(1).toStdString();
}
