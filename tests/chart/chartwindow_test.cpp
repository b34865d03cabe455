// The chart control and its window against nyrolink over real TCP on a
// manual clock: the symbol road, its status texts, data kind and interval,
// live rows, zoom and scroll, recent symbols, the host's place, refused
// symbols, the login test, two charts in one process and the lost link.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartdlg.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "feedwire/feedsymbol.h"
#include "outside/chart2d/chart2d.h"

#include "outside/corewell/corewell.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/l1relay.h"
#include "support/livetradelines.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "chart/progressturns.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace halv;
using namespace halv::chart;

namespace {

// An upper bound for the polling waits, in milliseconds. A wait ends as soon as its condition
// holds, so the large value costs time only in a case that fails.
constexpr int kLimitMs = 30000;

// Reads back what the chart wrote under its settings key, so a case can tell a change that was
// stored from one that exists only in the open window.
QString Stored(const QString& name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey, name);
}

// The fixture gives each case a running feed and a list of host windows. Clearing the list in the
// middle of a case closes the charts, which is how the cases act out a later window or the end of
// the last chart.
struct ChartWindow : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure here keeps the case body from running, so no case waits out its limits
        // against a feed that did not start.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0); // this process is the main program
    }
    // The windows go first, while the feed still runs, so their charts and requests are taken down
    // before the feed member is destroyed.
    void TearDown() override { hosts.clear(); }

    // The host is the control's parent and so owns it. The returned pointer is good until that
    // host leaves the list; later calls may grow the vector, but this moves the owning pointers
    // and not the widgets.
    CChartCtrl* Open(QSize size = QSize(900, 560))
    {
        auto host = std::make_unique<QWidget>();
        host->resize(size);
        auto* ctrl = new CChartCtrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        hosts.push_back(std::move(host));
        return ctrl;
    }
    // Clears the box first, because key clicks add to the text already there, then submits with
    // Return. It does not wait for data: follow it with WaitLoaded when rows are needed.
    static void Type(CChartDlg* chart, const QString& text)
    {
        QLineEdit* edit = chart->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand. It goes out even when the index is unchanged, which lets a case choose the same entry
    // twice.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Reads the status text, not the record. A loaded text left from an earlier request matches
    // too, so the call has a meaning only once the new request has replaced that text.
    static bool WaitLoaded(CChartDlg* chart)
    {
        static const QRegularExpression kAvailable(QStringLiteral("^\\d+ datapoints available\\.  Displaying \\d+\\.$"));
        return QTest::qWaitFor([&] { return kAvailable.match(chart->StatusText(0)).hasMatch(); }, kLimitMs);
    }
    // Until the stand-in level-1 feed has seen the watch of the symbol.
    static bool WaitWatched(L1Relay& level1, const std::string& symbol)
    {
        // The whole line has to match, ending included: for IBM that is "wIBM\r\n", so a watch on
        // a longer symbol that starts with IBM does not count.
        const std::string watch = "w" + symbol + "\r\n";
        return QTest::qWaitFor(
            [&] {
                // Fetched again at each poll, since the watch may arrive at any time during the
                // wait.
                const auto lines = level1.clientLines();
                return std::find(lines.begin(), lines.end(), watch) != lines.end();
            },
            kLimitMs);
    }
    // Keeps a picture of the window for a person to look at. The check is that the file was
    // written; the picture is compared with nothing.
    static void Save(QWidget* host, const char* file)
    {
        const QString path = halvtest::outputDir() + QLatin1Char('/') + QLatin1String(file);
        EXPECT_TRUE(host->grab().save(path, "PNG")) << file;
    }

    halvtest::TestFeed feed;
    // Owns the hosts in the order they were opened, so hosts.begin() is the oldest window and
    // hosts.back() the newest. Cases that close one chart rely on this order.
    std::vector<std::unique_ptr<QWidget>> hosts;
};

} // namespace

TEST_F(ChartWindow, ATypedSymbolLoadsDrawsAndFollowsLiveTrades)
{
    CChartDlg* chart = Open()->ChartDlg();
    ASSERT_TRUE(chart->IsInitialised());
    EXPECT_EQ(chart->StatusText(0), "Ready...");
    EXPECT_EQ(chart->StatusText(2), "Tick");
    EXPECT_FALSE(chart->Command(chart::ID_DRAW_CHART)->isEnabled());

    QTest::keyClicks(chart->SymbolBox()->lineEdit(), QStringLiteral("ibm"));
    EXPECT_EQ(chart->SymbolBox()->currentText(), "IBM");
    EXPECT_TRUE(chart->Command(chart::ID_DRAW_CHART)->isEnabled());
    QTest::keyClick(chart->SymbolBox()->lineEdit(), Qt::Key_Return);
    // Nothing waits between Return and the next checks, so the status, the title and the symbol
    // all have to be set while the key is being handled.
    EXPECT_EQ(chart->StatusText(0), "Loading Data...");
    EXPECT_EQ(chart->window()->windowTitle(), "IBM - Chart");
    EXPECT_EQ(chart->StatusText(1), "IBM");
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const int rows = chart->Request()->GetRowCount();
    // The record must hold more than the 120 rows on show, or the scroll position and the zoom out
    // button would have nothing to act on.
    EXPECT_GT(rows, 120);
    EXPECT_EQ(chart->StatusText(0), QStringLiteral("%1 datapoints available.  Displaying 120.").arg(rows));
    EXPECT_EQ(chart->ScrollBar()->value(), chart->ScrollBar()->maximum()) << "the newest ticks are shown";
    EXPECT_TRUE(chart->Command(chart::ID_ZOOM_IN)->isEnabled());
    EXPECT_TRUE(chart->Command(chart::ID_ZOOM_OUT)->isEnabled());
    EXPECT_EQ(chart->LinkState().state(), FeedLinkState::State::Live);
    EXPECT_EQ(Stored("SQ0"), "IBM");
    Save(chart->window(), "chart-window-tick.png");

    // Live trades extend the chart while its view is at the end.
    ASSERT_TRUE(feed.step(120));
    // Two waits, because the rows reach the record first and the view's scroll range catches up
    // when the chart next looks at it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Request()->GetRowCount() > rows; }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max == chart->Request()->GetRowCount(); },
                                kLimitMs));
    EXPECT_EQ(chart->ScrollBar()->value(), chart->ScrollBar()->maximum());

    // A view scrolled back stays where it is.
    chart->ScrollBar()->setValue(10);
    EXPECT_EQ(chart->ViewState().GetScroll().position, 10);
    // Counted again, since the first step has already added rows; the second wait needs a base of
    // its own.
    const int before = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Request()->GetRowCount() > before; }, kLimitMs));
    // Rows in the record do not prove that the chart has looked at them. These turns give it the
    // chance to move the view, so an unchanged position means something.
    ASSERT_TRUE(charttest::ProgressTurns(chart, 3));
    EXPECT_EQ(chart->ViewState().GetScroll().position, 10);
    // While the view is scrolled back its range is not stretched to the new rows, so it ends short
    // of the record.
    EXPECT_LT(chart->ViewState().GetScroll().max, chart->Request()->GetRowCount());
}

TEST_F(ChartWindow, ZoomMovesTheViewAndItsButtonsFollow)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    // The position at the newest ticks, kept to show that one zoom out and one zoom in bring the
    // view back to the same place.
    const int end = chart->ViewState().GetScroll().position;
    chart->Command(chart::ID_ZOOM_OUT)->trigger();
    // A fresh chart is at level 3 with 120 points; one step out gives level 4 and twice as many,
    // 240. The scroll bar's page has to follow the count.
    EXPECT_EQ(chart->ViewState().GetZoomLevel(), 4);
    EXPECT_EQ(chart->ViewState().GetDisplayedCount(), 240);
    EXPECT_EQ(chart->ScrollBar()->pageStep(), 240);
    chart->Command(chart::ID_ZOOM_IN)->trigger();
    EXPECT_EQ(chart->ViewState().GetZoomLevel(), 3);
    EXPECT_EQ(chart->ViewState().GetScroll().position, end);
    // From level 3, three steps reach level 0, the lowest, where the zoom in button goes off.
    for (int i = 0; i < 3; ++i)
        chart->Command(chart::ID_ZOOM_IN)->trigger();
    EXPECT_EQ(chart->ViewState().GetZoomLevel(), 0);
    EXPECT_FALSE(chart->Command(chart::ID_ZOOM_IN)->isEnabled());
    // The zoom level is the settings': a later window starts at it only once written.
    EXPECT_EQ(Stored("PTS INDEX"), "3");
}

TEST_F(ChartWindow, DataKindAndIntervalRequestAgainAndAreWritten)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    Choose(chart->DataTypeBox(), 1);
    EXPECT_EQ(Stored("RequestDataType"), "1");
    EXPECT_TRUE(chart->IntervalBox()->isEnabled());
    EXPECT_EQ(chart->StatusText(2), "1 - Minute");
    // Choosing a kind with a symbol in the box starts a request by itself; no Return or Draw is
    // needed.
    ASSERT_TRUE(WaitLoaded(chart));
    EXPECT_EQ(chart->Request()->GetRequestType(), 3);
    EXPECT_EQ(chart->Request()->GetInterval(), 60);

    // Entry 4 is the five-minute one: 5 times 60 gives the 300 seconds the request must carry.
    Choose(chart->IntervalBox(), 4);
    EXPECT_EQ(Stored("RequestIntervalIndex"), "4");
    EXPECT_EQ(chart->StatusText(2), "5 - Minute");
    ASSERT_TRUE(WaitLoaded(chart));
    EXPECT_EQ(chart->Request()->GetInterval(), 300);
    Save(chart->window(), "chart-window-minute.png");

    // Choosing the same kind again changes nothing.
    const CChartHistRequest* record = chart->Request();
    // Taken before the repeated choice. The checks after it run with no wait, so a request started
    // by the repeat would have to show as an incomplete record or another row count.
    const int rows = record->GetRowCount();
    Choose(chart->DataTypeBox(), 1);
    EXPECT_TRUE(record->IsComplete());
    EXPECT_EQ(record->GetRowCount(), rows);
}

TEST_F(ChartWindow, AKindChangeWithAnEmptySymbolBoxOnlyWritesTheKind)
{
    CChartDlg* chart = Open()->ChartDlg();
    Choose(chart->DataTypeBox(), 2);
    EXPECT_EQ(Stored("RequestDataType"), "2");
    EXPECT_TRUE(chart->Request()->GetSymbol().empty());
    // Kind 2 has no interval to choose, unlike kind 1, which turns the interval box on.
    EXPECT_FALSE(chart->IntervalBox()->isEnabled());
    EXPECT_EQ(chart->StatusText(0), "Ready...");
    EXPECT_TRUE(chart->window()->windowTitle().isEmpty());
}

// One refused symbol: the name that ends the case's title, the text, the road it comes by (host
// property or typing) and the status the chart must show.
struct Refused {
    const char* name;
    const char* symbol;
    bool fromHost;
    const char* status;
};

// GoogleTest finds this by the argument's type and prints the name in its messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Refused& r, std::ostream* os)
{
    *os << r.name;
}

// ChartWindow is already a GoogleTest fixture, so the parameter comes from the bare interface.
// TestWithParam would bring in a second Test base.
class ChartRefusedSymbol : public ChartWindow, public ::testing::WithParamInterface<Refused> {};

TEST_P(ChartRefusedSymbol, ClearsTheChartAndSendsNothing)
{
    const Refused& r = GetParam();
    CChartCtrl* ctrl = Open();
    CChartDlg* chart = ctrl->ChartDlg();
    // A good symbol is loaded first, so that there are rows, drawn bars and a title for the
    // refusal to clear or to keep.
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    // A trendline tool waits for its first click.
    chart->OnCommand(chart::ID_TRENDLINES[0]);
    ASSERT_NE(chart->Placement().State(), CTrendPlacement::kIdle);
    // The host's road answers S_OK even for a refused symbol. The host learns of the refusal from
    // the chart's status text, not from the return value.
    if (r.fromHost) {
        EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QString::fromLatin1(r.symbol)), S_OK);
    } else {
        Type(chart, QString::fromLatin1(r.symbol));
    }
    EXPECT_EQ(chart->StatusText(0), QString::fromLatin1(r.status));
    EXPECT_EQ(chart->Request()->GetRowCount(), 0) << "the previous chart is cleared";
    EXPECT_EQ(chart->PaneControl(0)->PointCount(1, 1), 0) << "and so are its bars";
    EXPECT_EQ(chart->PaneControl(1)->PointCount(1, 1), 0);
    EXPECT_EQ(chart->Placement().State(), CTrendPlacement::kIdle) << "no tool stays active";
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    // The two roads differ here: the host's refused text stays as the current symbol, with its
    // comma or line break, while a refused typed text does not become the current symbol.
    EXPECT_EQ(chart->CurrentSymbol().contains('\n') || chart->CurrentSymbol().contains(','), r.fromHost);
    // The title changes with an accepted symbol only, so it still names the chart that was just
    // cleared.
    EXPECT_EQ(chart->window()->windowTitle(), "IBM - Chart");
    // The record is polled from the moment a request starts.
    EXPECT_FALSE(chart->ProgressTimer().isActive()) << "no request was started";
    EXPECT_EQ(chart->Request()->GetRowCount(), 0) << "no request was sent";
}

// A watch goes out as "w", the symbol and a line end, so "IBM\r\nwMSFT" sent as it stands would
// read as two commands, wIBM and wMSFT. The names given by the lambda must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Symbols, ChartRefusedSymbol,
                         ::testing::Values(Refused{"TypedComma", "IBM,MSFT", false, chart::kNoCommas},
                                           Refused{"HostComma", "IBM,MSFT", true, chart::kNoCommas},
                                           Refused{"HostLineBreak", "IBM\r\nwMSFT", true, kUnsafeFeedSymbolText}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartWindow, APasteKeepsTheFirstThirtyCharacters)
{
    CChartDlg* chart = Open()->ChartDlg();
    // Forty small letters must come back as thirty capitals, so a paste meets both the length
    // limit and the change to upper case that typed keys get.
    QApplication::clipboard()->setText(QString(40, QLatin1Char('a')));
    chart->SymbolBox()->lineEdit()->setFocus();
    QTest::keySequence(chart->SymbolBox()->lineEdit(), QKeySequence::Paste);
    EXPECT_EQ(chart->SymbolBox()->currentText(), QString(30, QLatin1Char('A')));
}

TEST_F(ChartWindow, ATwentyFirstRecentSymbolDropsTheOldestAndItsPlace)
{
    CChartCtrl* ctrl = Open();
    CChartDlg* chart = ctrl->ChartDlg();
    // With this property on, the chart saves the host's place as symbols change. Without it there
    // would be no stored places to look for below.
    ctrl->putProperty(kDispResizeParentWindow, true);
    // Types S0 to S20 without waiting for data, as only the list matters. The list holds 20, so
    // S20 stands first at SQ0, S1 last at SQ19, and S0 has fallen out.
    for (int i = 0; i < 21; ++i)
        Type(chart, QStringLiteral("S%1").arg(i));
    EXPECT_EQ(chart->SymbolBox()->count(), 20);
    EXPECT_EQ(Stored("SQ0"), "S20");
    EXPECT_EQ(Stored("SQ19"), "S1");
    // findText matches the whole text by default, so S10 or S20 cannot be taken for S0.
    EXPECT_EQ(chart->SymbolBox()->findText("S0"), -1);
    // The chart saved each host place under its caption; the dropped one is gone.
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "RectPosition.S0 - Chart"));
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "RectPosition.S0 - Chart.Maximized"));
    // The place of S1 is still there, which shows that places were saved at all and that dropping
    // S0 did not take its neighbour's with it.
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "RectPosition.S1 - Chart"));

    // A later window lists them again, newest first.
    hosts.clear();
    // No window is left by now, so the list can come only from what was stored.
    CChartDlg* again = Open()->ChartDlg();
    EXPECT_EQ(again->SymbolBox()->count(), 20);
    EXPECT_EQ(again->SymbolBox()->itemText(0), "S20");
}

TEST_F(ChartWindow, ResizeParentWindowPlacesTheHostOnlyWhenSet)
{
    // Smaller than the 620 by 460 expected later, so that the growth of the host can be seen.
    CChartCtrl* ctrl = Open(QSize(500, 300));
    QWidget* host = ctrl->window();
    host->move(200, 150);
    const QRect before = host->geometry();
    EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, false), S_OK);
    EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM")), S_OK);
    // With the property off, a new symbol changes the host's title but neither its size nor its
    // position.
    EXPECT_EQ(host->geometry(), before);
    EXPECT_EQ(host->windowTitle(), "IBM - Chart");
    ASSERT_TRUE(WaitLoaded(ctrl->ChartDlg()));

    EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, true), S_OK);
    // No place has been saved under this caption yet, so the host gets the default size and the
    // top left corner.
    EXPECT_EQ(host->size(), QSize(620, 460));
    EXPECT_EQ(host->frameGeometry().topLeft(), QPoint(0, 0)) << "at the top left, frame on the screen";
    host->setGeometry(40, 50, 700, 480);
    // Saved under its caption at the next symbol, and found again under it.
    EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QStringLiteral("MSFT")), S_OK);
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "RectPosition.IBM - Chart"));
    // The caption is the key to the saved place. Setting it back by hand, while the chart's symbol
    // is MSFT, and then setting the property again must find the place saved for IBM.
    host->setWindowTitle("IBM - Chart");
    EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, true), S_OK);
    EXPECT_EQ(host->geometry(), QRect(40, 50, 700, 480));
}

TEST_F(ChartWindow, AStoredMaximizedFlagOfOneMaximizesTheHost)
{
    // Only the value 1 means maximized. The 2 shows that the flag is not read as just any number
    // other than zero.
    for (const uint32_t flag : {0u, 1u, 2u}) {
        SCOPED_TRACE(flag);
        RegistryStore::writeValue(RegRoot::CurrentUser, chart::kSettingsKey,
                                  RegValue::fromRect("RectPosition.Kept - Chart", QRect(40, 50, 500, 400)));
        RegistryStore::writeDword(RegRoot::CurrentUser, chart::kSettingsKey, "RectPosition.Kept - Chart.Maximized",
                                  flag);
        CChartCtrl* ctrl = Open();
        QWidget* host = ctrl->window();
        // Must equal the part of the stored name after "RectPosition.", since the place is looked
        // up by the host's caption.
        host->setWindowTitle("Kept - Chart");
        EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, true), S_OK);
        EXPECT_EQ(host->isMaximized(), flag == 1);
        if (flag != 1)
            EXPECT_EQ(host->geometry(), QRect(40, 50, 500, 400));
        // Closes this round's window, so the next round opens a new one against the place and flag
        // it writes itself.
        hosts.clear();
    }
}

TEST_F(ChartWindow, TwoChartsShareOneThreadAndEnterChartsInItsOwnWindow)
{
    // Put in the level-1 path before any chart opens, so that it sees the lines sent when the link
    // is first made.
    L1Relay& relay = feed.relayLevel1();
    CChartCtrl* first = Open();
    CChartCtrl* second = Open();
    EXPECT_EQ(CChartCtrl::InstanceCount(), 2);
    ASSERT_TRUE(CChartRequestManager::Instance().HasThread());
    Type(second->ChartDlg(), "MSFT");
    ASSERT_TRUE(WaitLoaded(second->ChartDlg()));
    // The second chart has loaded by now, and the first must show no trace of it, although both
    // use one thread.
    EXPECT_TRUE(first->ChartDlg()->CurrentSymbol().isEmpty());
    EXPECT_EQ(first->ChartDlg()->StatusText(0), "Ready...");
    Type(first->ChartDlg(), "IBM");
    ASSERT_TRUE(WaitLoaded(first->ChartDlg()));
    const auto lines = relay.clientLines();
    // The client name is sent once per link, so a count of one after both charts have loaded shows
    // that they share a single connection.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("S,SET CLIENT NAME,HalvNyro Chart\n")), 1);

    // One chart is left and the thread must live on for it. When the last chart goes, the thread
    // ends and no request record may remain.
    hosts.erase(hosts.begin());
    EXPECT_TRUE(CChartRequestManager::Instance().HasThread());
    hosts.clear();
    EXPECT_FALSE(CChartRequestManager::Instance().HasThread());
    EXPECT_EQ(CChartHistRequest::Alive(), 0);
}

TEST_F(ChartWindow, ALostLinkSaysSoAndMarksTheChartStale)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->LinkState().IsDown(); }, kLimitMs));
    EXPECT_EQ(chart->StatusText(0), FeedLinkState::LostText());
    // Goes over every pane the window has, not just the price pane and the one study pane on show,
    // so a pane shown later is marked as well.
    for (int pane = 0; pane < CChartDlg::kPanes; ++pane)
        EXPECT_TRUE(FeedLinkState::IsMarkedStale(chart->PaneControl(pane))) << "pane " << pane;
    Save(hosts.back().get(), "chart-link-lost.png");
}

// A feed that leaves a question unanswered: said and marked stale on the same
// link, and live again at its next line with no reopen.
TEST_F(ChartWindow, AFeedThatDoesNotAnswerIsSaidMarkedStaleAndLiveAgainOnTheSameLink)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    const int rows = chart->Request()->GetRowCount();
    // Sets the state directly instead of silencing the feed for 28 seconds; the number passed in
    // has to appear in the status text.
    chart->LinkState().SetUnanswered(28); // where the window's link reports
    EXPECT_EQ(chart->StatusText(0), chart->LinkState().StatusText());
    EXPECT_TRUE(chart->StatusText(0).contains("has not answered for 28 s")) << chart->StatusText(0).toStdString();
    for (int pane = 0; pane < CChartDlg::kPanes; ++pane)
        EXPECT_TRUE(FeedLinkState::IsMarkedStale(chart->PaneControl(pane))) << "pane " << pane;
    // Zooming keeps the stale text in the status.
    chart->Command(chart::ID_ZOOM_IN)->trigger();
    EXPECT_EQ(chart->StatusText(0), chart->LinkState().StatusText());
    Save(hosts.back().get(), "chart-unanswered.png");

    chart->LinkState().SetLive();
    // The zoom in above has changed the number of points on show, so the expected count is read
    // from the view instead of being written as 120.
    EXPECT_TRUE(chart->StatusText(0).endsWith(QStringLiteral("datapoints available.  Displaying %1.")
                                                  .arg(chart->ViewState().GetDisplayedCount())))
        << chart->StatusText(0).toStdString();
    for (int pane = 0; pane < CChartDlg::kPanes; ++pane)
        EXPECT_FALSE(FeedLinkState::IsMarkedStale(chart->PaneControl(pane))) << "pane " << pane;
    // New rows have to arrive on the link that was open all along, counted from before the silence
    // was set.
    ASSERT_TRUE(feed.step(120));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->Request()->GetRowCount() > rows; }, kLimitMs));
    Save(hosts.back().get(), "chart-answered-again.png");
}

namespace {

// The paint events a widget takes from the moment this is made.
class PaintCounter : public QObject {
public:
    // The filter watches the widget from here on; Qt drops it when this object is destroyed, so a
    // counter on the stack needs no removal.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints and the count does not disturb
        // what it measures.
        return false;
    }
};

} // namespace

// A chart whose link is lost has nothing new: its look at the record, turn
// after turn, draws nothing again, until a row changes.
TEST_F(ChartWindow, ALostLinkDrawsNothingAgainUntilARowChanges)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->LinkState().IsDown(); }, kLimitMs));
    // The lost state itself has to be drawn once. These turns and the event round after them get
    // that paint out of the way before the counter is attached.
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    QApplication::processEvents(); // the lost state drawn
    CChart2D* price = chart->PaneControl(0);
    PaintCounter paints(price);
    ASSERT_TRUE(charttest::ProgressTurns(chart, 8));
    // Qt queues repaints, so a redraw asked for during the turns would be counted only when the
    // events are processed.
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // A row that comes is drawn at the next turn.
    CChartHistRequest* record = chart->Request();
    // The new row takes the time of the last one plus one second, so it stays in order. It is put
    // straight into the record because the feed is down: the redraw depends on a changed row, not
    // on a live link.
    sHIST_ROW row;
    row.timeStamp = record->GetTime(record->GetRowCount() - 1);
    row.timeStamp.dateTime += OleDateTimeSpan(0, 0, 0, 1);
    row.last = row.bid = row.ask = 99.5;
    row.size = 100;
    row.basis = "C";
    ASSERT_TRUE(record->AppendRow(row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, kLimitMs));
    // Points count from 1, so the point count is also the index of the newest point.
    EXPECT_EQ(price->Y(1, 1, price->PointCount(1, 1)), 99.5);
}

TEST_F(ChartWindow, AChartOpenedAfterTheFeedCameBackHasNewLinksAndTheOldOneStaysLost)
{
    CChartRequestManager& manager = CChartRequestManager::Instance();
    CChartDlg* old = Open()->ChartDlg();
    Type(old, "IBM");
    ASSERT_TRUE(WaitLoaded(old));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return old->LinkState().IsDown(); }, kLimitMs));
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();

    // A new symbol on the lost chart says the link is lost, not "Loading Data..." for ever.
    Type(old, "MSFT");
    EXPECT_EQ(old->StatusText(0), FeedLinkState::LostText());
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(old->PaneControl(0)));

    // The feed is back on the same ports: a new chart makes its own links.
    CChartDlg* fresh = Open()->ChartDlg();
    // The lost thread stays for the old chart and a second one is made for the new chart. The two
    // are kept apart from here on.
    EXPECT_EQ(manager.ThreadCount(), 2);
    EXPECT_EQ(fresh->StatusText(0), "Ready...");
    Type(fresh, "IBM");
    ASSERT_TRUE(WaitLoaded(fresh));
    EXPECT_EQ(fresh->LinkState().state(), FeedLinkState::State::Live);
    const int rows = fresh->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->Request()->GetRowCount() > rows; }, kLimitMs));
    EXPECT_EQ(old->StatusText(0), FeedLinkState::LostText());
    EXPECT_TRUE(old->LinkState().IsDown());
    // The old chart's requests stay on its own lost thread.
    Type(old, "IBM");
    EXPECT_EQ(old->StatusText(0), FeedLinkState::LostText());
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->Request()->GetRowCount() > rows + 1; }, kLimitMs));
    // The feed is up and serves the other chart, yet nothing reaches this one, since its request
    // went to the thread whose link is gone.
    EXPECT_EQ(old->Request()->GetRowCount(), 0);

    // Another chart shares the new links; the lost thread ends with its last chart.
    CChartDlg* third = Open()->ChartDlg();
    EXPECT_EQ(manager.ThreadCount(), 2);
    Type(third, "MSFT");
    ASSERT_TRUE(WaitLoaded(third));
    Save(hosts.back().get(), "chart-after-feed-restart.png");
    // The first host holds the old chart, the only one on the lost thread, so closing it leaves
    // one thread, the one the two newer charts share.
    hosts.erase(hosts.begin());
    EXPECT_EQ(manager.ThreadCount(), 1);
    EXPECT_FALSE(manager.IsLinkLost());
    hosts.clear();
    EXPECT_FALSE(manager.HasThread());
    EXPECT_EQ(CChartHistRequest::Alive(), 0);
}

// A plain TEST and not the fixture, whose SetUp would claim the main program's name and let the
// login test pass.
TEST(ChartWindowLogin, WithoutALoginTheWindowStaysEmptyAndInert)
{
    // Nothing here holds the main program's name (an earlier case of this
    // program may have claimed it): the login test fails.
    WindowBus::instance().releaseInstance(Corewell::MainProgramName());
    // Has to exist before the control, because the message box comes up inside the control's
    // constructor.
    DialogScript script;
    QWidget host;
    auto* ctrl = new CChartCtrl(&host);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "Please login before using charts");
    EXPECT_EQ(script.last()->caption, "Login Verification Error");
    EXPECT_FALSE(ctrl->ChartDlg()->IsInitialised());
    // The properties and the Return key message are accepted but do nothing, so a host need not
    // know that the login failed.
    EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM")), S_OK);
    EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, true), S_OK);
    sendMessage(ctrl->hwnd(), WM_POPUP_RETURN_KEY);
    // The request and the symbol box do not exist in this state. Code that reaches for them must
    // ask IsInitialised first or test for null.
    EXPECT_EQ(ctrl->ChartDlg()->Request(), nullptr);
    EXPECT_EQ(ctrl->ChartDlg()->SymbolBox(), nullptr);
}

TEST_F(ChartWindow, PaneStateCommandsKeepOneVisiblePaneAndWriteEachChange)
{
    // A fresh user has the price pane and one Volume pane.
    CChartDlg* chart = Open()->ChartDlg();
    // Puts the stored state in one text: the maximized pane, a slash, then one minimized flag for
    // each pane. "1/10" means pane 1 is maximized, pane 0 is minimized and pane 1 is not; 999
    // stands for no maximized pane.
    const auto state = [&] {
        return Stored("Maximized Chart Index") + "/" + Stored("Chart 0 Minimized") + Stored("Chart 1 Minimized");
    };
    chart->SetCurrentPane(0);
    chart->OnCommand(chart::ID_MINIMIZE_CHART);
    EXPECT_EQ(state(), "1/10") << "the one pane left open becomes the maximized one";
    // Starts from 1/10. Minimizing pane 1 would leave nothing open, so pane 0 loses its flag and
    // becomes the maximized one: 0/01.
    chart->SetCurrentPane(1);
    chart->OnCommand(chart::ID_MINIMIZE_CHART);
    EXPECT_EQ(state(), "0/01") << "minimizing the maximized pane opens the other";
    chart->OnCommand(chart::ID_RESTORE_CHART);
    EXPECT_EQ(state(), "999/00") << "restoring beside a maximized pane leaves those two open";
    // Maximizing pane 1 stores its index but leaves the flag of pane 0 at 0, so 1/00 and 1/10 are
    // different states although pane 1 is the maximized one in both.
    chart->OnCommand(chart::ID_MAXIMIZE_CHART);
    EXPECT_EQ(state(), "1/00");
    chart->OnCommand(chart::ID_RESTORE_CHART);
    EXPECT_EQ(state(), "999/00");
}

TEST(ChartWindowProgress, WhileTheHistoryIsHeldTheWindowSaysWhatItReceived)
{
    // This case needs a feed of its own, started so that it holds the history back until
    // releaseHistory. The host is declared after it and so is destroyed before it.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess,
                            {"--manual-clock", "--news-interval", "0", "--hold-history"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0);
    QWidget host;
    host.resize(900, 560);
    auto* ctrl = new CChartCtrl(&host);
    ctrl->setGeometry(host.rect());
    host.show();
    CChartDlg* chart = ctrl->ChartDlg();
    EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM")), S_OK);
    EXPECT_EQ(host.windowTitle(), "IBM - Chart");
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->StatusText(0) == "Retrieving Tick Data (0 Ticks Received)"; },
                                kLimitMs))
        << chart->StatusText(0).toStdString();
    // The Draw command stays off while a request is under way, even though a symbol is set.
    EXPECT_FALSE(chart->Command(chart::ID_DRAW_CHART)->isEnabled());
    ASSERT_TRUE(feed.releaseHistory());
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->StatusText(0).endsWith("Displaying 120."); }, kLimitMs));
}

TEST_F(ChartWindow, SettingsOkChangesTheOpenChartAtOnceAndSurvivesAReopen)
{
    CChartDlg* chart = Open()->ChartDlg();
    // Chosen before the symbol, so the first request already asks for this kind and the settings
    // sheet must open with it.
    Choose(chart->DataTypeBox(), 2);
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    EXPECT_EQ(chart->PaneControl(0)->ChartType(1), 8) << "candlesticks by default";

    DialogScript script;
    const QColor black(0, 0, 0), white(255, 255, 255);
    // The colour answers are used in the order the buttons are clicked: black for the first, white
    // for the second, then five more whites.
    script.answerColor(black).answerColor(white);
    // Labels and study lines in white too, so the black chart reads.
    for (int i = 0; i < 5; ++i)
        script.answerColor(white);
    // The settings command does not return until the dialog closes, so the steps to take inside it
    // have to be in place beforehand. The children are found by their object names, which are
    // numbers.
    ModalWatcher watcher([&](QWidget* dialog) {
        auto* sheet = qobject_cast<chart::CSettingSheet*>(dialog);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->m_dataPage.values().dataType, 2) << "the kind of the data-settings bar";
        sheet->SetActivePage(0);
        sheet->m_generalPage.findChild<QComboBox*>("231")->setCurrentIndex(0);
        sheet->SetActivePage(3);
        QWidget* lower = &sheet->m_lowerPage;
        lower->findChild<QListWidget*>("329")->setCurrentRow(0);
        lower->findChild<QPushButton*>("340")->click(); // Volume out
        lower->findChild<QListWidget*>("328")->setCurrentRow(0);
        lower->findChild<QPushButton*>("330")->click(); // RSI in
        // A row is a position in the list as it stands at that moment, not a study type: row 3
        // here gives the study with type 4, as checked below.
        lower->findChild<QListWidget*>("328")->setCurrentRow(3);
        lower->findChild<QPushButton*>("330")->click(); // MACD in
        sheet->SetActivePage(4);
        QTest::mouseClick(sheet->m_colorPage.findChild<chart::CButtonForColor*>("251"), Qt::LeftButton);
        QTest::mouseClick(sheet->m_colorPage.findChild<chart::CButtonForColor*>("253"), Qt::LeftButton);
        QTest::mouseClick(sheet->m_colorPage.findChild<chart::CButtonForColor*>("252"), Qt::LeftButton);
        // These are study types, 0 for RSI and 4 for MACD. Two buttons for each make four colour
        // dialogs, which with the three clicks above use up the seven answers.
        for (int study : {0, 4}) {
            sheet->m_colorPage.findChild<QComboBox*>("344")->setCurrentIndex(study);
            QTest::mouseClick(sheet->m_colorPage.findChild<chart::CButtonForColor*>("264"), Qt::LeftButton);
            QTest::mouseClick(sheet->m_colorPage.findChild<chart::CButtonForColor*>("259"), Qt::LeftButton);
        }
        sheet->PressButton(PSBTN_OK);
    });
    chart->OnCommand(chart::ID_SETTINGS);
    // Without this check a dialog that did not open would skip the whole lambda, and the checks
    // inside it would be missed in silence.
    ASSERT_TRUE(watcher.fired());
    EXPECT_EQ(script.count(DialogKind::Color), 7);
    ASSERT_TRUE(WaitLoaded(chart));

    // Used for the open chart and again for a new one, so the same facts are proved once from the
    // live change and once from the stored settings.
    const auto expectApplied = [&](CChartDlg* c) {
        EXPECT_EQ(c->DisplayedStudyCount(), 2);
        EXPECT_EQ(c->StudyType(0), 0);
        EXPECT_EQ(c->StudyType(1), 4);
        // Pane 0 is the price, and study n is shown in pane n + 1. Two studies therefore fill
        // panes 1 and 2 and leave pane 3 hidden.
        EXPECT_TRUE(c->PaneControl(1)->isVisible());
        EXPECT_TRUE(c->PaneControl(2)->isVisible());
        EXPECT_FALSE(c->PaneControl(3)->isVisible());
        EXPECT_EQ(c->PaneControl(0)->BackgroundColor(), QColor(0, 0, 0));
        EXPECT_EQ(c->PaneControl(2)->BackgroundColor(), QColor(0, 0, 0));
        EXPECT_EQ(c->Settings().priceData, QColor(255, 255, 255));
        EXPECT_EQ(c->PaneControl(0)->ChartType(1), 7) << "H/L/O/C";
    };
    expectApplied(chart);
    EXPECT_EQ(Stored("Background Color"), "0");
    // Colours are stored as decimal numbers: white is 255 * 65536 + 255 * 256 + 255 = 16777215,
    // and black is 0.
    EXPECT_EQ(Stored("PriceData Color"), "16777215");
    EXPECT_EQ(Stored("Candle Price Chart Style"), "0");
    EXPECT_EQ(Stored("Number of displayed study charts"), "2");
    EXPECT_EQ(Stored("Type of study chart 0"), "0");
    EXPECT_EQ(Stored("Type of study chart 1"), "4");
    Save(chart->window(), "chart-settings-applied.png");

    // No kind is chosen in this window, so the 2 in its box has to come from the settings.
    CChartDlg* again = Open()->ChartDlg();
    EXPECT_EQ(again->DataTypeBox()->currentIndex(), 2);
    Type(again, "IBM");
    ASSERT_TRUE(WaitLoaded(again));
    expectApplied(again);
    Save(again->window(), "chart-settings-reopened.png");
}

TEST_F(ChartWindow, SettingsCancelChangesNothing)
{
    CChartDlg* chart = Open()->ChartDlg();
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart));
    const CChartHistRequest* record = chart->Request();
    const int rows = record->GetRowCount();
    DialogScript script;
    ModalWatcher watcher([&](QWidget* dialog) {
        auto* sheet = qobject_cast<chart::CSettingSheet*>(dialog);
        ASSERT_TRUE(sheet);
        // A real change in the sheet, so that Cancel has something to throw away. The stored style
        // must still be 1 afterwards.
        sheet->m_generalPage.findChild<QComboBox*>("231")->setCurrentIndex(0);
        sheet->PressButton(PSBTN_CANCEL);
    });
    chart->OnCommand(chart::ID_SETTINGS);
    ASSERT_TRUE(watcher.fired());
    EXPECT_EQ(Stored("Candle Price Chart Style"), "1");
    EXPECT_EQ(chart->StatusText(0), QStringLiteral("%1 datapoints available.  Displaying 120.").arg(rows));
    // Complete at once and with the same rows, so closing the sheet with Cancel did not start the
    // request again.
    EXPECT_TRUE(record->IsComplete());
    EXPECT_EQ(chart->Request()->GetRowCount(), rows);
}

TEST_F(ChartWindow, SettingsWithoutASymbolLayTheNewStudyPanesOutAndRequestNothing)
{
    CChartDlg* chart = Open()->ChartDlg();
    ASSERT_TRUE(chart->PaneControl(1)->isVisible()) << "a fresh user's Volume pane";
    DialogScript script;
    ModalWatcher watcher([&](QWidget* dialog) {
        auto* sheet = qobject_cast<chart::CSettingSheet*>(dialog);
        ASSERT_TRUE(sheet);
        sheet->SetActivePage(3);
        QWidget* lower = &sheet->m_lowerPage;
        lower->findChild<QListWidget*>("328")->setCurrentRow(0);
        lower->findChild<QPushButton*>("330")->click(); // RSI under Volume
        sheet->SetActivePage(0);
        // Level 5 shows 480 points, following on from 120 at level 3 and 240 at level 4.
        sheet->m_generalPage.findChild<QComboBox*>("232")->setCurrentIndex(5);
        sheet->PressButton(PSBTN_OK);
    });
    chart->OnCommand(chart::ID_SETTINGS);
    ASSERT_TRUE(watcher.fired());
    // Volume, type 6, keeps its place, and the added RSI, type 0, goes below it into pane 2.
    EXPECT_EQ(chart->StudyType(0), 6);
    EXPECT_EQ(chart->StudyType(1), 0);
    EXPECT_TRUE(chart->PaneControl(2)->isVisible());
    EXPECT_EQ(chart->ViewState().GetDisplayedCount(), 480);
    EXPECT_EQ(Stored("PTS INDEX"), "5");
    // RSI takes the last third, so the older panes share the upper two thirds. The top of pane 1
    // was at 0.66, and 0.66 * 2 / 3 = 0.44; pane 2 begins at 2 / 3.
    EXPECT_EQ(Stored("Top of chart 1"), "0.440000") << "the old shares scaled to leave RSI a third";
    EXPECT_EQ(Stored("Top of chart 2"), "0.666667");
    EXPECT_TRUE(chart->Request()->GetSymbol().empty());
    EXPECT_EQ(chart->StatusText(0), "Ready...");
}

// Live trades from a stand-in level-1 feed (history from nyrolink) with a
// time without seconds, a bid size below zero (which the chart does not
// draw), a tick id and a size past 32 bits: each is a tick, kept whole, and
// the newest is drawn. A trade whose price no market gives is no tick.
TEST_F(ChartWindow, TradesOutOfTheCommonAreTicks)
{
    L1Relay level1; // plays the level-1 feed: the key, then what the test sends
    halvtest::writeFeedPorts(level1.port(), feed.level2, feed.lookup, feed.admin);
    CChartDlg* chart = Open()->ChartDlg();
    EXPECT_EQ(chart->StatusText(2), "Tick");
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    // Loaded history does not mean that the watch has gone out. The trades are sent once the chart
    // has asked for the symbol.
    ASSERT_TRUE(WaitWatched(level1, "IBM"));
    CChartHistRequest* record = chart->Request();
    const int rows = record->GetRowCount();
    // The trades take the date of the newest history row, so they follow on from the history
    // whatever day the feed plays.
    const OleDateTime day = record->GetTime(rows - 1).dateTime;
    std::string lines;
    for (const auto& t : halvtest::kMustShowTrades)
        lines += halvtest::MustShowLine(t, day.Format("%m/%d/%Y"));
    level1.sendToClient(lines);
    // The table also holds trades that must not become rows, so the expected number is counted
    // from its tick marks. The next check pins it to 4, the size of the array and of the loop
    // below.
    const int ticks = int(std::count_if(std::begin(halvtest::kMustShowTrades), std::end(halvtest::kMustShowTrades),
                                        [](const auto& t) { return t.tick; }));
    ASSERT_EQ(ticks, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->GetRowCount() >= rows + ticks; }, kLimitMs))
        << "ticks added: " << record->GetRowCount() - rows;
    // The newest trade came last: every line before it was read.
    EXPECT_EQ(record->GetRowCount(), rows + ticks);
    sHIST_ROW tick[4];
    for (int i = 0; i < 4; ++i)
        record->GetRow(rows + i, tick[i]);
    EXPECT_EQ(tick[0].last, 101.25);
    // The time sent without seconds is read as the full minute.
    EXPECT_EQ(tick[0].timeStamp.dateTime.Format("%H:%M:%S"), "15:30:00");
    EXPECT_EQ(tick[1].last, 101.5);
    EXPECT_EQ(tick[1].askSize, 400);
    // Above 4294967296, the range of 32 bits. A value cut to 32 bits would come out as 705032704.
    EXPECT_EQ(tick[2].tickId, 5000000000);
    EXPECT_EQ(tick[3].size, 5000000000);
    EXPECT_EQ(tick[3].last, 102);
    EXPECT_EQ(record->GetSizeAt(rows + 3), 5000000000);

    // Drawn: the newest price ends the price pane, its size the volume pane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max == record->GetRowCount(); },
                                kLimitMs));
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    QApplication::processEvents();
    CChart2D* price = chart->PaneControl(0);
    EXPECT_EQ(price->Y(1, 1, price->PointCount(1, 1)), 102);
    CChart2D* volume = chart->PaneControl(1);
    // The volume pane works in doubles, which hold five thousand million exactly, so a plain
    // comparison will do.
    EXPECT_EQ(volume->Y(1, 1, volume->PointCount(1, 1)), 5000000000.0);
    Save(chart->window(), "chart-live-trades.png");
}

// Trades whose time does not read (blank, 25:00, 24:00:00, 12abc) from a
// stand-in level-1 feed: their price and size are real, so a minute chart
// counts them in its current bar; none opens a bar at a made-up time.
TEST_F(ChartWindow, TradesWhoseTimeDoesNotReadCountInTheCurrentBar)
{
    L1Relay level1;
    halvtest::writeFeedPorts(level1.port(), feed.level2, feed.lookup, feed.admin);
    CChartDlg* chart = Open()->ChartDlg();
    // Set before the symbol is typed, so the chart loads minute bars from its first request.
    Choose(chart->DataTypeBox(), 1);
    Type(chart, "IBM");
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    ASSERT_TRUE(WaitWatched(level1, "IBM"));
    CChartHistRequest* record = chart->Request();
    ASSERT_EQ(record->GetRequestType(), 3);
    const int rows = record->GetRowCount();
    ASSERT_GT(rows, 0);
    // The newest bar's volume and the day's running volume before the trades. The checks and the
    // made-up trades both build on these.
    const int64_t volume = record->GetSizeAt(rows - 1);
    const int64_t dayVolume = record->GetTotalVolumeAt(rows - 1);
    const std::string date = record->GetTime(rows - 1).dateTime.Format("%m/%d/%Y");
    // Prices near the bar's own, so the bar drawn stays in its pane's range.
    const double close = std::round(record->GetCloseAt(rows - 1) * 100) / 100;
    std::string lines;
    int64_t added = 0;
    int n = 0;
    // Trade n costs 0.05 * (n + 1) above the close and has size 1000 + n. Four trades have sizes
    // 1000, 1001, 1002 and 1003, which add 4006 to the bar.
    for (const char* time : halvtest::kUnreadTradeTimes) {
        auto f = halvtest::GoodTradeFields();
        f[14] = date;
        f[10] = time;
        f[15] = QString::number(close + 0.05 * (n + 1), 'f', 2).toStdString();
        f[3] = std::to_string(1000 + n);
        // Here n moves on, after its last use in this round, so when the loop ends it equals the
        // number of trades.
        added += 1000 + n++;
        // The day's volume grows past the history's: these trades are after it.
        f[2] = std::to_string(dayVolume + added);
        lines += halvtest::TradeLineOf(f) + "\n";
    }
    level1.sendToClient(lines);
    // Waits for the exact sum, so a trade that is dropped or counted twice ends in a timeout that
    // prints the volume reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->GetSizeAt(rows - 1) == volume + added; }, kLimitMs))
        << "the bar's volume: " << record->GetSizeAt(rows - 1) << ", was " << volume;
    // No trade opened a bar of its own: the volume went up while the row count stayed.
    EXPECT_EQ(record->GetRowCount(), rows);
    // The last trade was priced with n + 1, which is n after the loop, so the bar must close at
    // that price. The small tolerance covers the rounding between the text sent and the sum made
    // here.
    EXPECT_NEAR(record->GetCloseAt(rows - 1), close + 0.05 * n, 1e-9);
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    QApplication::processEvents();
    Save(chart->window(), "chart-live-trades-without-a-time.png");
}
