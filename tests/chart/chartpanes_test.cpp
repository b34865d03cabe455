// The draw manager and the price pane over a history record, without the
// chart window: bar values by data kind, texts and data tips, the averages
// and bands, the price and time axes, and the redraw of all panes.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/chartpanehost.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/panes/histrsichart.h"
#include "controls/chart/studies/studycalculator.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

using namespace halv;
using namespace halv::chart;
using chart2d::Axis;

namespace {

using DM = CHistChartDrawManager;

// The data type serves directly as an index, so it must lie between 0 and 4, and the entries must
// stay in the order of the data types.
int RequestTypeOf(int dataType)
{
    const int types[] = {kHTX, kHIX, kHDX, kHWX, kHMX};
    return types[dataType];
}

// A record of one data kind whose bar i opens at close(i) - 0.5, ranges a
// point around it and closes at close(i); one bar a minute (a day for daily
// and longer) from 2026-12-14 09:30.
struct Record {
    CChartHistRequest request;
    // Price format code 12 is also the one the axis label test formats its expected texts with, so
    // the two must change together.
    explicit Record(int dataType) { request.SetRequestType(RequestTypeOf(dataType)); request.SetPriceFormatCode(12); }
    // The assertion sits in a helper, so a refused row ends only Add and not the calling test.
    // Ticks and minute bars take their volume from size, daily bars from total, which is why a
    // test passes one or the other.
    void Add(double close, int size = 100, int64_t total = 0, int micro = 0)
    {
        // The row count before the append is the index of the new bar, and the timestamp is built
        // from it.
        const int i = request.GetRowCount();
        // Relies on the request types for days and longer being numbered from kHDX upwards. These
        // bars start on 2026-01-01 at midnight, so bar i is dated 1 January plus i days.
        const bool days = request.GetRequestType() >= kHDX;
        sHIST_ROW row;
        row.timeStamp.dateTime = days ? OleDateTime(2026, 1, 1, 0, 0, 0) + OleDateTimeSpan(i, 0, 0, 0)
                                      : OleDateTime(2026, 12, 14, 9, 30, 0) + OleDateTimeSpan(0, 0, i, 0);
        row.timeStamp.microseconds = micro;
        row.last = row.close = close;
        row.open = close - 0.5;
        row.high = close + 1;
        row.low = close - 1;
        row.size = size;
        row.totalVolume = total;
        ASSERT_TRUE(request.AppendRow(row));
    }
};

// A host whose draw manager reads rec, redrawn as when the request completes.
struct Pane {
    CChartPaneHost host;
    // The order follows a real completion: the zoom is set, the manager gets its record and data
    // type, the price pane is set up, the view learns the row count, and only then is everything
    // drawn. The manager works on the caller's record through a pointer, so the record must
    // outlive the pane, and rows added later are visible to it.
    Pane(Record& rec, int dataType, const ChartPaneSettings& settings = {}, int zoom = 3, int width = 1200)
        : host(settings, QSize(width, 700))
    {
        // Replaces the whole view state, so it has to come before OnFirstCompletion, which would
        // otherwise be lost. The default zoom of 3 shows 120 bars.
        host.ViewState() = CChartViewState(zoom);
        DM& dm = host.DrawManager();
        dm.SetRequest(&rec.request);
        dm.SetDataType(dataType);
        dm.GetPriceChart().SetupPane();
        host.ViewState().OnFirstCompletion(rec.request.GetRowCount());
        dm.OnRequestComplete();
    }
    DM& dm() { return host.DrawManager(); }
    CHistPriceChart& price() { return host.DrawManager().GetPriceChart(); }
    // Control 0 belongs to the price pane; the study panes follow from 1.
    CChart2D& chart() { return *host.PaneControl(0); }
    std::vector<std::pair<double, QString>> Labels(Axis a) { return chart().ValueLabels(a); }
};

// ------------------------------------------------------------ bar values

struct ValueCase {
    const char* name;
    int dataType;
    double high, low, open, close;
    int64_t volume;
};

class BarValues : public ::testing::TestWithParam<ValueCase> {};

// Reads bar 1, not bar 0, so that a wrong index shows as the close of 9. For a close of 10.5 the
// record holds open 10, high 11.5 and low 9.5; a tick ignores these and gives the last price four
// times.
TEST_P(BarValues, ByDataKind)
{
    const ValueCase& c = GetParam();
    Record rec(c.dataType);
    rec.Add(9);
    rec.Add(10.5, 300, 3000000000LL);
    DM dm;
    dm.SetRequest(&rec.request);
    dm.SetDataType(c.dataType);
    EXPECT_EQ(dm.GetBarCount(), 2);
    EXPECT_DOUBLE_EQ(dm.GetHigh(1), c.high);
    EXPECT_DOUBLE_EQ(dm.GetLow(1), c.low);
    EXPECT_DOUBLE_EQ(dm.GetOpen(1), c.open);
    EXPECT_DOUBLE_EQ(dm.GetClose(1), c.close);
    EXPECT_EQ(dm.GetVolume(1), c.volume);
}

INSTANTIATE_TEST_SUITE_P(
    DrawManager, BarValues,
    ::testing::Values(ValueCase{"TickIsTheLastPriceAndTheTradeSize", DM::Tick, 10.5, 10.5, 10.5, 10.5, 300},
                      ValueCase{"MinuteBarsAndTheirSize", DM::Minute, 11.5, 9.5, 10, 10.5, 300},
                      ValueCase{"DailyVolumeIsTheWide64BitTotal", DM::Daily, 11.5, 9.5, 10, 10.5, 3000000000LL}),
    [](const auto& info) { return std::string(info.param.name); });

// The manager keeps 64 bits, while the price pane hands out an int. 3,000,000,000 exceeds
// 2,147,483,647 and must stop there rather than wrap to a negative volume.
TEST(DrawManager, PricePaneVolumeStopsAtTheLargestInt)
{
    Record rec(DM::Daily);
    rec.Add(10, 0, 3000000000LL);
    Pane pane(rec, DM::Daily);
    EXPECT_EQ(pane.dm().GetVolume(0), 3000000000LL);
    EXPECT_EQ(pane.price().GetVolume(0), INT_MAX);
}

TEST(DrawManager, LabelsAndTimeTexts)
{
    // Without a request the manager still answers: fixed texts and a bar with a fixed date and
    // zero prices, so callers need no check of their own before the first data arrives.
    DM none;
    EXPECT_EQ(none.GetDateLabel(3), "1900/01/01");
    EXPECT_EQ(none.GetTimeLabel(3), "00:00:00");
    EXPECT_EQ(none.GetTimeText(3, true), "00:00:00");
    const sHIST_DATA empty = none.GetBar(0);
    EXPECT_EQ(empty.dateTime.Format("%Y-%m-%d %H:%M:%S"), "1980-12-30 13:00:00");
    EXPECT_EQ(empty.close, 0);

    Record daily(DM::Daily);
    for (int i = 0; i < 5; ++i)
        daily.Add(10 + i);
    DM dm;
    dm.SetRequest(&daily.request);
    dm.SetDataType(DM::Daily);
    // Labels read one bar past the position given, and a position at or beyond the end falls back
    // to the last bar. GetTimeText below has no such shift: index 2 is the third bar, 3 January.
    EXPECT_EQ(dm.GetDateLabel(0), "2026/01/02"); // bar 1
    EXPECT_EQ(dm.GetDateLabel(5), "2026/01/05"); // the last bar
    EXPECT_EQ(dm.GetTimeText(2, true), "2026/01/03");
    EXPECT_DOUBLE_EQ(dm.GetBar(99).close, 14); // past the end: the last bar

    Record ticks(DM::Tick);
    // The numbers 123 and 45 have fewer than six digits, so the microseconds must be padded with
    // zeroes: 45 becomes .000045, not .45.
    ticks.Add(10, 100, 0, 123);
    ticks.Add(10, 100, 0, 45);
    // One manager can be moved to another record, but the data type has to be set along with it,
    // since it decides how the rows are read and their times written.
    dm.SetRequest(&ticks.request);
    dm.SetDataType(DM::Tick);
    EXPECT_EQ(dm.GetTimeText(1, true), "09:31:00.000045");
    EXPECT_EQ(dm.GetTimeText(1, false), "09:31:00");
    EXPECT_EQ(dm.GetTimeLabel(0), "09:31:00 min");
}

// ------------------------------------------------------------ data tips

TEST(DrawManager, DataTipsOfTicksAndDays)
{
    // Tip points count from 1, so point 1 is the first tick. The second tick has size 0 to show
    // that the volume part disappears while price and time remain.
    Record ticks(DM::Tick);
    ticks.Add(10.5, 1500, 0, 123);
    ticks.Add(10.25, 0, 0, 7);
    Pane tickPane(ticks, DM::Tick);
    EXPECT_EQ(tickPane.dm().GetDataTipText(1), "Price: 10.50\nVolume: 1,500  Time: 09:30:00.000123");
    // No volume, no volume part.
    EXPECT_EQ(tickPane.dm().GetDataTipText(2), "Price: 10.25\nTime: 09:31:00.000007");
    // Past the points there are: no bar, no tip.
    for (int point : {0, 3, -1000000})
        EXPECT_EQ(tickPane.dm().GetDataTipText(point), QString()) << point;

    Record days(DM::Daily);
    for (int i = 0; i < 30; ++i)
        days.Add(20 + i % 3, 0, 2500000LL + i);
    ChartPaneSettings averages;
    // Averages 0 and 2 are on, with periods 5 and 15; the one between is off and must not appear.
    // Point 3 is too early for either, so its tip has no line for averages at all.
    averages.averagesShown = true;
    averages.averageSelected = {true, false, true};
    Pane dayPane(days, DM::Daily, averages);
    // Closes run 20, 21, 22 and repeat. Bars 15 to 19 close at 20, 21, 22, 20, 21, which add up to
    // 104 and give 20.80; bars 5 to 19 are five whole rounds and give 21.00.
    EXPECT_EQ(dayPane.dm().GetDataTipText(3), "Hi: 23.00, Low: 21.00, Open: 21.50, Close: 22.00\n"
                                              "Volume: 2,500,002  Date: 2026/01/03");
    // Point 20 is bar 19: the mean of closes 15..19 and of 5..19.
    EXPECT_EQ(dayPane.dm().GetDataTipText(20), "Hi: 22.00, Low: 20.00, Open: 20.50, Close: 21.00\n"
                                               "Volume: 2,500,019  Date: 2026/01/20\n"
                                               "MA5: 20.80  MA15: 21.00  ");

    ChartPaneSettings bands;
    bands.bandsShown = true;
    bands.bandsPeriod = 3;
    Pane bandPane(days, DM::Daily, bands);
    EXPECT_TRUE(bandPane.dm().GetDataTipText(2).endsWith("Date: 2026/01/02\nBands:")); // before the period
    // Bar 3: closes 20, 21, 22 give s 21, d sqrt(2/3).
    const double d = std::sqrt(2.0 / 3.0) * 2;
    // Point 4 is bar 3, whose period of 3 covers bars 1 to 3. The squares are divided by 3 and not
    // by 2, so d is 0.816 and the bands lie at 19.37 and 22.63.
    EXPECT_TRUE(bandPane.dm().GetDataTipText(4).endsWith(
        QString::asprintf("\nBands: lower: %.2f  middle: 21.00  upper: %.2f", 21 - d, 21 + d)))
        << bandPane.dm().GetDataTipText(4).toStdString();
}

// ------------------------------------------------------------ studies

// A study that counts its fills and writes one value per point.
class FakeStudy : public CStudyChart {
public:
    explicit FakeStudy(int type) : m_type(type) {}
    double GetHigh(int) const override { return 0; }
    double GetLow(int) const override { return 0; }
    double GetOpen(int) const override { return 0; }
    double GetClose(int) const override { return 0; }
    std::int64_t GetVolume(int) const override { return 0; }
    int GetBarCount() const override { return 0; }
    // The throw comes before the count, so a failed fill is not counted. Only point 2 of the four
    // gets values, leaving the others as holes, and 55.04 with 0.1 shows how many decimals each
    // study's tip uses.
    void Fill() override
    {
        if (throws)
            throw std::runtime_error("broken study");
        ++fills;
        // The flag is read from the owner during the fill, because the manager sets it for one
        // pane at a time and its later value says nothing about this study.
        collapsedAtFill = m_owner->IsCollapsed();
        m_chart->SetSeriesCount(1, 2);
        m_chart->SetPointCount(1, 1, 4);
        m_chart->SetPointCount(1, 2, 4);
        m_chart->SetY(1, 1, 2, 55.04);
        m_chart->SetY(1, 2, 2, 0.1);
    }
    // Adds up the new rows reported, so a test can tell an append passed on to the study from a
    // complete Fill.
    void SetXRange(int newCount) override { appended += newCount; }
    QString GetHeaderText() const override { return QStringLiteral("fake"); }
    void UpdateHeader() override { ++headers; }
    int GetStudyIndex() const override { return m_type; }

    int fills = 0, appended = 0, headers = 0;
    bool collapsedAtFill = false;
    bool throws = false;

private:
    int m_type;
};

// The cast is unchecked, so it is valid only when Factory was called before CreateStudyCharts. An
// index without a study gives null.
FakeStudy* Study(DM& dm, int i) { return static_cast<FakeStudy*>(dm.GetStudyCharts()[size_t(i)].get()); }

struct StudyPanes : ::testing::Test {
    // Shared by the tests below. With 200 minute bars against the 120 that fit at zoom 3, the
    // panes show only a part and a scroll position matters.
    Record rec{DM::Minute};
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            rec.Add(50 + std::sin(i / 10.0));
    }
    // Must run before CreateStudyCharts, which asks the factory for one chart per displayed study
    // type.
    static void Factory(DM& dm)
    {
        dm.SetStudyFactory([](int type) { return std::make_unique<FakeStudy>(type); });
    }
};

// The slots for studies exist even when nothing is displayed, and each holds null. The cursor
// marker then appears in the price pane alone, since control 1 has no study.
TEST_F(StudyPanes, NoneDisplayedLeavesEveryPaneEmpty)
{
    Pane pane(rec, DM::Minute);
    Factory(pane.dm());
    pane.dm().CreateStudyCharts();
    for (const auto& study : pane.dm().GetStudyCharts())
        EXPECT_EQ(study, nullptr);
    pane.host.SetCursorPoint(7);
    pane.dm().RedrawAll(0);
    EXPECT_EQ(pane.chart().MarkerPoint(), 7);
    EXPECT_EQ(pane.host.PaneControl(1)->MarkerPoint(), chart2d::kMarkerOff);
}

TEST_F(StudyPanes, RedrawFillsEachWithItsCollapsedFlagAndOneMarker)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI, DM::MACD, DM::Stochastics});
    Factory(pane.dm());
    pane.dm().CreateStudyCharts();
    ASSERT_NE(Study(pane.dm(), 2), nullptr);
    EXPECT_EQ(Study(pane.dm(), 3), nullptr);
    // Study i draws in control i + 1, because control 0 is the price pane. Pane numbers passed to
    // the host count the same way, so minimizing pane 2 below concerns study 1.
    EXPECT_EQ(Study(pane.dm(), 1)->GetChart(), pane.host.PaneControl(2));
    EXPECT_EQ(Study(pane.dm(), 1)->GetOwner(), &pane.host);

    pane.host.SetPaneMinimized(2, true);
    pane.host.SetRescale(true);
    pane.host.SetCursorPoint(12);
    pane.dm().RedrawAll(0);
    EXPECT_FALSE(Study(pane.dm(), 0)->collapsedAtFill);
    EXPECT_TRUE(Study(pane.dm(), 1)->collapsedAtFill);
    // A rescale request lasts for one redraw, which clears it. Drawing is suspended meanwhile, and
    // each suspend must be matched by a resume, hence a depth of 0 afterwards.
    EXPECT_FALSE(pane.host.IsRescale());
    for (int p = 0; p <= 3; ++p)
        EXPECT_EQ(pane.host.PaneControl(p)->MarkerPoint(), 12) << p;
    EXPECT_EQ(pane.host.SuspendDepth(), 0);

    // The maximized pane is filled open although minimized; the others collapse.
    pane.host.SetMaximizedPane(2);
    pane.dm().RedrawAll(0);
    EXPECT_TRUE(Study(pane.dm(), 0)->collapsedAtFill);
    EXPECT_FALSE(Study(pane.dm(), 1)->collapsedAtFill);

    // Completion updates each study's header once, whereas the two redraws before it did not touch
    // the headers. It also removes the marker, as the old cursor point may belong to other bars.
    pane.dm().OnRequestComplete();
    EXPECT_EQ(Study(pane.dm(), 0)->headers, 1);
    EXPECT_EQ(pane.chart().MarkerPoint(), chart2d::kMarkerOff);

    // Each displayed study adds one line in pane order and with its own precision: 55.04 reads
    // 55.0 for RSI but 55.040 for MACD. Point 2 is the only one the fake study fills.
    EXPECT_TRUE(pane.dm().GetDataTipText(2).endsWith("\nRSI: 55.0\nMACD: 55.040 Signal: 0.100\nSlow STO%K: 55.0 STO%D: 0.1"))
        << pane.dm().GetDataTipText(2).toStdString();
    // A hole in series 1: no line for the study.
    EXPECT_FALSE(pane.dm().GetDataTipText(3).contains("RSI"));
}

TEST_F(StudyPanes, AppendedRowsReachThePanesAndAFailureStillResumesDrawing)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI});
    Factory(pane.dm());
    pane.dm().CreateStudyCharts();
    FakeStudy* study = Study(pane.dm(), 0);

    // Only the last bar changed: it is rewritten, the studies are left alone.
    sHIST_ROW row;
    // Row 199 is the newest of the 200. Its high is raised along with the close, so that the bar
    // stays consistent and both series can be compared.
    rec.request.GetRow(199, row);
    row.close = 80;
    row.high = 81;
    rec.request.SetRow(199, row);
    // A count of 0 means that no row was added and the newest one changed. In the price chart
    // series 1 is the high and series 4 the close.
    pane.dm().OnDataAppended(0);
    const int last = pane.chart().PointCount(1, 1);
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, last), 80);
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 1, last), 81);
    EXPECT_EQ(study->fills, 0);

    rec.Add(60);
    // The scroll state is brought up to 201 bars before the manager hears of the new one. The
    // append then refills the study and shows bar 200, the newest, at the right edge.
    pane.host.ViewState().SetScroll(0, 201, 120, 201);
    pane.dm().OnDataAppended(1);
    EXPECT_EQ(study->fills, 1);
    EXPECT_EQ(pane.host.ViewState().GetLastVisibleIndex(), 200);

    // The exception from Fill must not leave OnDataAppended, and drawing must resume all the same;
    // otherwise the panes would stay frozen after one broken study.
    study->throws = true;
    pane.dm().OnDataAppended(1);
    EXPECT_EQ(pane.host.SuspendDepth(), 0);

    Record ticks(DM::Tick);
    for (int i = 0; i < 10; ++i)
        ticks.Add(10 + i);
    Pane tickPane(ticks, DM::Tick);
    tickPane.host.SetStudies({DM::Momentum});
    Factory(tickPane.dm());
    tickPane.dm().CreateStudyCharts();
    // Ticks take the shorter way: the study is told of 3 new rows through SetXRange. No rows are
    // really added here, as the fake only records the number.
    tickPane.dm().OnDataAppended(3);
    EXPECT_EQ(Study(tickPane.dm(), 0)->appended, 3);
}

// Removing bar 1, which closed at 11, moves the next bar into its place, so index 1 now gives 12.
// The modified flag stays until a completion brings in data again.
TEST(DrawManager, RemoveBarMarksTheDataModifiedUntilTheNextCompletion)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 5; ++i)
        rec.Add(10 + i);
    Pane pane(rec, DM::Minute);
    pane.dm().RemoveBar(1);
    EXPECT_TRUE(pane.dm().IsModified());
    EXPECT_EQ(pane.dm().GetBarCount(), 4);
    EXPECT_DOUBLE_EQ(pane.dm().GetClose(1), 12);
    pane.dm().OnRequestComplete();
    EXPECT_FALSE(pane.dm().IsModified());
}

// ------------------------------------------------------------ averages and bands

struct AverageCase {
    const char* name;
    int period;
    bool exponential;
    int firstValue; // the first bar with a value
    int bar;
    double expected;
};

class Averages : public ::testing::TestWithParam<AverageCase> {};

// Closes 1, 2, 3, ... (bar i closes at i + 1).
TEST_P(Averages, HolesThenValues)
{
    const AverageCase& c = GetParam();
    Record rec(DM::Daily);
    for (int i = 0; i < 40; ++i)
        rec.Add(i + 1);
    ChartPaneSettings settings;
    settings.averagePoints[0] = c.period;
    Pane pane(rec, DM::Daily, settings);
    // Cannot be mistaken for a result, because the closes are positive and so are their averages.
    const double hole = -1;
    // Both forms use average 0, whose period the case sets, so they differ only in the function
    // called.
    auto average = [&](int i) {
        return c.exponential ? pane.price().ExponentialAverage(0, i, hole) : pane.price().SimpleAverage(0, i, hole);
    };
    // Bar 0 is left out of the averages: with a period of 5 the first value comes at bar 5, from
    // bars 1 to 5, although five closes exist at bar 4.
    for (int i = 0; i < c.firstValue; ++i)
        EXPECT_EQ(average(i), hole) << i;
    EXPECT_NE(average(c.firstValue), hole);
    EXPECT_NEAR(average(c.bar), c.expected, 1e-9);
}

// The exponential weight is 2 / (5 + 1), a third. At bar 6 this gives 7 / 3 + 8 / 3 = 5; at bar 30
// it is 31 / 3 plus two thirds of 28, which is the simple mean of bars 25 to 29.
INSTANTIATE_TEST_SUITE_P(
    PricePane, Averages,
    ::testing::Values(
        // Bar 5: the mean of the closes of bars 1-5 (2 .. 6).
        AverageCase{"SimpleFirstAtThePeriod", 5, false, 5, 5, 4.0},
        AverageCase{"SimpleLater", 5, false, 5, 20, 19.0},
        // Bar 6: close 7 x 1/3 + the mean of bars 1-5 x 2/3, not recursive.
        AverageCase{"ExponentialFromTheSimpleBefore", 5, true, 6, 6, 7.0 / 3 + 4.0 * 2 / 3},
        AverageCase{"ExponentialLater", 5, true, 6, 30, 31.0 / 3 + 28.0 * 2 / 3},
        AverageCase{"PeriodOfOne", 1, false, 1, 7, 8.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, AnAverageSwitchedOffLeavesOnlyHoles)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 50; ++i)
        rec.Add(10 + i);
    ChartPaneSettings settings;
    settings.averagesShown = true;
    Pane pane(rec, DM::Minute, settings);
    // Counts the points of one average that have a place on the screen, since PointToPixel fails
    // for a hole. The averages are in chart group 2, where series 1 has period 5 and series 2
    // period 10.
    auto drawn = [&](int series) {
        int n = 0, x = 0, y = 0;
        for (int p = 1; p <= 50; ++p)
            n += pane.chart().PointToPixel(2, series, p, x, y);
        return n;
    };
    EXPECT_EQ(drawn(2), 40); // period 10: bars 10 .. 49
    // The setting is edited first, and ShowMovingAverage then rewrites just that average from it.
    // Series 1 keeps its 45 points, bars 5 to 49.
    pane.host.EditSettings().averageSelected[1] = false;
    pane.price().ShowMovingAverage(1);
    EXPECT_EQ(drawn(2), 0);
    EXPECT_EQ(drawn(1), 45);
    pane.host.EditSettings().averageSelected[1] = true;
    pane.host.EditSettings().averagesExponential = true;
    pane.price().ShowMovingAverage(1);
    EXPECT_EQ(drawn(2), 39); // the exponential form starts a bar later
}

// Equal closes have no spread, so the three lines must meet exactly. A variance rounded to
// slightly below zero would give NaN from the square root. Bar 19 is the last one without a value
// at the default period of 20.
TEST(PricePane, BandsOfEqualClosesAreTheCloseFromThePeriodOn)
{
    Record rec(DM::Daily);
    for (int i = 0; i < 30; ++i)
        rec.Add(42);
    Pane pane(rec, DM::Daily);
    double upper = 0, middle = 0, lower = 0;
    pane.price().Bollinger(19, upper, middle, lower, -1);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(lower, -1);
    for (int i : {20, 29}) {
        pane.price().Bollinger(i, upper, middle, lower, -1);
        EXPECT_DOUBLE_EQ(upper, 42);
        EXPECT_DOUBLE_EQ(middle, 42);
        EXPECT_DOUBLE_EQ(lower, 42);
    }
}

TEST(PricePane, BandsLeaveTheLeadingPointsUndrawnAndWidenTheRange)
{
    Record rec(DM::Daily);
    // Closes alternate between 95 and 105, a mean of 100 with a deviation of 5. The highs and lows
    // reach only 94 and 106, so the axis gets to 90 and 110 only if the bands count towards the
    // range.
    for (int i = 0; i < 60; ++i)
        rec.Add(100 + (i % 2 ? 5 : -5));
    ChartPaneSettings settings;
    settings.bandsShown = true;
    Pane pane(rec, DM::Daily, settings);
    // 60 bars, first visible 0: t = 20 - 0 + 1.
    std::vector<int> undrawn;
    int x = 0, y = 0;
    for (int p = 1; p <= 60; ++p)
        if (!pane.chart().PointToPixel(2, 1, p, x, y))
            undrawn.push_back(p);
    // One more than the 20 bars that lack a value: the point of bar 20 stays undrawn as well.
    EXPECT_EQ(undrawn.size(), 21u);
    // Bands of +-5 around 100 at two deviations reach 90 and 110, past the bars.
    const auto labels = pane.Labels(Axis::Y);
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.front().first, 90);
    EXPECT_GE(labels.back().first, 110);
}

// ------------------------------------------------------------ price axis

struct YRangeCase {
    const char* name;
    double max, min;
    double bottom, top;
    std::vector<const char*> labels;
};

class YRange : public ::testing::TestWithParam<YRangeCase> {};

TEST_P(YRange, StepsAndLabels)
{
    const YRangeCase& c = GetParam();
    Record rec(DM::Minute);
    rec.Add(10);
    Pane pane(rec, DM::Minute);
    // The maximum is the first argument. The single bar at 10 only gets the pane set up; the range
    // under test replaces whatever that bar produced.
    pane.price().SetYRange(c.max, c.min);
    const auto [lo, hi] = pane.chart().AxisShownRange(Axis::Y);
    EXPECT_DOUBLE_EQ(lo, c.bottom);
    EXPECT_DOUBLE_EQ(hi, c.top);
    std::vector<std::string> texts;
    for (const auto& [value, text] : pane.Labels(Axis::Y)) {
        texts.push_back(text.toStdString());
        EXPECT_EQ(text, Corewell::FormatPrice(value, 12));
    }
    EXPECT_EQ(texts, std::vector<std::string>(c.labels.begin(), c.labels.end()));
    // Labels belong to one side at a time, so the right axis must stay empty while the left one is
    // in use.
    EXPECT_TRUE(pane.Labels(Axis::Y2).empty());
}

// The top goes one step past the maximum: 12 with a step of 0.50 ends at 12.50, and 150 with a
// step of 10 at 160. Equal prices of 100 first widen to 99 and 101 and then gain the same extra
// half. The narrow ranges have no label at their bottom, while the wide one keeps 100.00.
INSTANTIATE_TEST_SUITE_P(
    PricePane, YRange,
    ::testing::Values(
        YRangeCase{"SmallRangeInQuarters", 12, 10, 10, 12.5, {"10.50", "11.00", "11.50", "12.00", "12.50"}},
        YRangeCase{"WideRangeRounded", 150, 100, 100, 160,
                   {"100.00", "110.00", "120.00", "130.00", "140.00", "150.00", "160.00"}},
        // One price: a percent either side instead of a step of 0.
        YRangeCase{"EqualPrices", 100, 100, 99, 101.5, {"99.50", "100.00", "100.50", "101.00", "101.50"}},
        YRangeCase{"EqualZeroes", 0, 0, -1, 1.5, {"-0.50", "0.00", "0.50", "1.00", "1.50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, InvertedOrEndlessRangeChangesNothing)
{
    Record rec(DM::Minute);
    rec.Add(10);
    Pane pane(rec, DM::Minute);
    pane.price().SetYRange(12, 10);
    // Taken after a valid range, so the comparison below has real labels to lose.
    const auto before = pane.Labels(Axis::Y);
    pane.price().SetYRange(10, 12);
    pane.price().SetYRange(HUGE_VAL, 1);
    // NaN compares false with any number, so a plain test for max below min would let it through;
    // it needs a check of its own.
    pane.price().SetYRange(NAN, 1);
    EXPECT_EQ(pane.Labels(Axis::Y), before);
    EXPECT_DOUBLE_EQ(pane.chart().AxisShownRange(Axis::Y).second, 12.5);
}

// The range of 100 to 150 gives the same seven labels as on the left, now held by the second axis,
// and the first axis is hidden as well as empty.
TEST(PricePane, LabelsOnTheRightWithTheOrientation)
{
    Record rec(DM::Minute);
    rec.Add(10);
    ChartPaneSettings settings;
    settings.yAxisRight = true;
    Pane pane(rec, DM::Minute, settings);
    pane.price().SetYRange(150, 100);
    EXPECT_TRUE(pane.Labels(Axis::Y).empty());
    EXPECT_EQ(pane.Labels(Axis::Y2).size(), 7u);
    EXPECT_TRUE(pane.chart().IsAxisShown(Axis::Y2));
    EXPECT_FALSE(pane.chart().IsAxisShown(Axis::Y));
}

// ------------------------------------------------------------ visible range

struct XRangeCase {
    const char* name;
    int bars, zoom, position;
    int first, last, displayed;
    bool scrollBar;
};

class XRange : public ::testing::TestWithParam<XRangeCase> {};

// The requested position is limited so that the screen stays full: with 300 bars and 120 shown,
// 290 falls back to 180 and the last bar is 299. With 50 bars the count shown shrinks instead.
TEST_P(XRange, VisibleBars)
{
    const XRangeCase& c = GetParam();
    Record rec(DM::Minute);
    for (int i = 0; i < c.bars; ++i)
        rec.Add(10 + i % 7);
    Pane pane(rec, DM::Minute, {}, c.zoom);
    pane.price().SetXRange(c.position);
    const CChartViewState& view = pane.host.ViewState();
    EXPECT_EQ(view.GetFirstVisibleIndex(), c.first);
    EXPECT_EQ(view.GetLastVisibleIndex(), c.last);
    EXPECT_EQ(view.GetDisplayedCount(), c.displayed);
    // The scroll bar appears as soon as the bars fill the screen, so exactly 120 bars already show
    // it although there is nowhere to scroll.
    EXPECT_EQ(pane.host.IsScrollBarShown(), c.scrollBar);
    EXPECT_EQ(pane.chart().PointCount(1, 4), c.displayed);
    // Point p is bar first + p - 1.
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, 1), 10 + c.first % 7);
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, c.displayed), 10 + c.last % 7);
}

INSTANTIATE_TEST_SUITE_P(
    PricePane, XRange,
    ::testing::Values(XRangeCase{"FewerBarsThanDisplayed", 50, 3, 0, 0, 49, 50, false},
                      XRangeCase{"FromThePosition", 300, 3, 100, 100, 219, 120, true},
                      XRangeCase{"PastTheEndShowsTheNewest", 300, 3, 290, 180, 299, 120, true},
                      XRangeCase{"ExactlyOneScreen", 120, 3, 0, 0, 119, 120, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, FixedScaleKeepsItsRangeUntilARescale)
{
    Record rec(DM::Minute);
    // The first half lies at 10 and the second at 50, so a screen of 120 bars from position 0 sees
    // only the low half. Reaching past 50 shows that the rescale looked at the whole record.
    for (int i = 0; i < 300; ++i)
        rec.Add(i < 150 ? 10 : 50);
    ChartPaneSettings settings;
    settings.fixedScale = true;
    Pane pane(rec, DM::Minute, settings);
    pane.host.SetRescale(true);
    pane.price().SetXRange(0); // with rescale: every bar counts
    const auto all = pane.chart().AxisShownRange(Axis::Y);
    EXPECT_LT(all.first, 10);
    EXPECT_GT(all.second, 50);
    pane.host.SetRescale(false);
    // A range set by hand marks the axis. Position 180 shows only bars at 50, far above it, and
    // the fixed scale must still leave the top at 12.5.
    pane.price().SetYRange(12, 10);
    pane.price().SetXRange(180);
    EXPECT_DOUBLE_EQ(pane.chart().AxisShownRange(Axis::Y).second, 12.5);
}

// ------------------------------------------------------------ time axis

TEST(PricePane, TimeLabelsKeepTheirSpacingAndNameADateOnce)
{
    // With 600 bars the view opens on the newest 120, bars 480 to 599. Point 2 is therefore bar
    // 481, which is 8 hours and 1 minute after 09:30.
    Record rec(DM::Minute);
    for (int i = 0; i < 600; ++i)
        rec.Add(10);
    Pane pane(rec, DM::Minute);
    const auto labels = pane.Labels(Axis::X);
    ASSERT_GE(labels.size(), 3u);
    const double barWidth = CChartViewState::GetBarWidth(120, 1200);
    // The first label at int(1 / bar width), at least 1, plus 1.
    EXPECT_DOUBLE_EQ(labels.front().first, 2);
    EXPECT_EQ(labels.front().second, "2026/12/14 17:31:00"); // bar 480 + 1
    for (size_t k = 1; k < labels.size(); ++k) {
        const auto& [pos, text] = labels[k];
        const auto& [prevPos, prevText] = labels[k - 1];
        // Two neighbours need room for half of each text plus a gap of 12 pixels, turned into
        // bars. Between the first label of 19 characters and a time of 8 this is 42.75 + 18 + 12 =
        // 72.75 pixels.
        EXPECT_GT(pos - prevPos, (2.25 * double(text.size()) + 2.25 * double(prevText.size()) + 12) / barWidth);
        EXPECT_EQ(text.size(), 8) << text.toStdString(); // the same day: the time alone
    }

    Record days(DM::Daily);
    for (int i = 0; i < 40; ++i)
        days.Add(10);
    Pane dayPane(days, DM::Daily);
    // Daily labels carry the full date. The expected text comes from the record itself: the label
    // position is a point counted from 1, so its bar is one less, as the 40 bars are shown from
    // bar 0.
    for (const auto& [pos, text] : dayPane.Labels(Axis::X))
        EXPECT_EQ(text, QStringLiteral("2026/%1").arg(QString::fromStdString(
                            days.request.GetTime(int(pos) - 1).dateTime.Format("%m/%d"))));
}

TEST(PricePane, CrowdedLabelsAreThinned)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 600; ++i)
        rec.Add(10);
    // 120 bars in 300 pixels: a label every 24 bars would touch the next.
    Pane pane(rec, DM::Minute, {}, 3, 300);
    std::vector<double> positions;
    for (const auto& label : pane.Labels(Axis::X))
        positions.push_back(label.first);
    // The step doubles from 24 to 48 bars. A fourth label would come at 146, past the last of the
    // 120 points.
    EXPECT_EQ(positions, (std::vector<double>{2, 50, 98}));
}

// ------------------------------------------------------------ header

TEST(PricePane, HeaderShowsTheBarUnderTheMarker)
{
    // Point 10 is bar 9, closing at 29. Its five closes 25 to 29 give an MA5 of 27, while the
    // averages over 10 and 15 bars have no value yet and are left out.
    Record rec(DM::Minute);
    for (int i = 0; i < 30; ++i)
        rec.Add(20 + i);
    ChartPaneSettings settings;
    settings.averagesShown = true;
    Pane pane(rec, DM::Minute, settings);
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: ");
    pane.host.SetCursorPoint(10);
    pane.price().UpdateHeader();
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: Hi: 30.00 Low: 28.00 Open: 28.50 Close: 29.00 "
                                          "Time: 09:39:00 MA5: 27.00   ");
    pane.host.SetPaneMinimized(0, true);
    pane.price().UpdateHeader();
    EXPECT_TRUE(pane.chart().HeaderText(1).endsWith("  (Minimized) "));
    // Switching the price bar off leaves the bare title, and the minimized note goes with it
    // although the pane is still minimized.
    pane.host.EditSettings().showPriceBar = false;
    pane.price().UpdateHeader();
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: ");
}

} // namespace

// ------------------------------------------------------------ study panes

namespace {

// Other study types get null, so only RSI panes are built and the cast in the helper below can
// succeed.
std::unique_ptr<CStudyChart> MakeRsi(int type)
{
    return type == DM::RSI ? std::make_unique<CHistRSIChart>() : nullptr;
}

// Each RSI point equals a fresh walk over the pane's own bars.
void ExpectOwnRsi(Pane& pane)
{
    // The type is checked because the calculator below reads its bars from this chart. A failed
    // assertion here ends only the helper, not the test that called it.
    auto* rsi = dynamic_cast<CHistRSIChart*>(pane.dm().GetStudyCharts()[0].get());
    ASSERT_NE(rsi, nullptr);
    CChart2D& chart = *pane.host.PaneControl(1);
    const int first = pane.host.ViewState().GetFirstVisibleIndex();
    const int n = pane.host.ViewState().GetDisplayedCount();
    ASSERT_EQ(chart.PointCount(1, 1), n);
    for (int p = 1; p <= n; ++p) {
        // A new calculator for each point has nothing stored from an earlier bar, so agreement
        // shows that values carried along by the pane match a walk from the start. A negative
        // result means no value, which the pane stores as a hole.
        CStudyCalculator fresh(*rsi, chart.HoleValue(1));
        const double v = fresh.ComputeRSI(first + p - 1);
        EXPECT_DOUBLE_EQ(chart.Y(1, 1, p), v < 0 ? chart.HoleValue(1) : v) << p;
        EXPECT_EQ(chart.Y(1, 2, p), 70);
    }
}

} // namespace

// Two charts with different prices are drawn in turn, and the first once more. If the studies
// shared any running state, the second chart's bars would leak into the first one's values.
TEST_F(StudyPanes, RsiPanesOfTwoChartsEachFollowTheirOwnBars)
{
    Record other{DM::Minute};
    for (int i = 0; i < 200; ++i)
        other.Add(80 + std::cos(i / 7.0) * 3);
    Pane a(rec, DM::Minute), b(other, DM::Minute);
    for (Pane* pane : {&a, &b}) {
        pane->host.SetStudies({DM::RSI});
        pane->dm().SetStudyFactory(MakeRsi);
        pane->dm().CreateStudyCharts();
    }
    a.dm().RedrawAll(a.host.ViewState().GetScroll().Limit());
    b.dm().RedrawAll(b.host.ViewState().GetScroll().Limit());
    ExpectOwnRsi(a);
    ExpectOwnRsi(b);
    a.dm().RedrawAll(a.host.ViewState().GetScroll().Limit());
    ExpectOwnRsi(a);

    // The three labels include 50 in the middle, between the two levels named in the header, 70
    // and 30.
    const auto labels = a.host.PaneControl(1)->ValueLabels(Axis::Y);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1].second, "50");
    a.host.SetCursorPoint(a.host.ViewState().GetDisplayedCount());
    a.dm().GetStudyCharts()[0]->UpdateHeader();
    const QString header = a.host.PaneControl(1)->HeaderText(1);
    EXPECT_TRUE(header.startsWith("RSI, lookback period - 21, levels - 70, 30 RSI: ")) << header.toStdString();
}

TEST_F(StudyPanes, TickAppendsPastTheZoomCapacityShiftTheOldPoints)
{
    Record ticks{DM::Tick};
    for (int i = 0; i < 40; ++i)
        ticks.Add(50 + (i % 5));
    // Zoom 0 holds 30 points, so the 40 ticks already fill the screen and bar 39 is at point 30.
    Pane pane(ticks, DM::Tick, {}, 0);
    pane.host.SetStudies({DM::RSI});
    pane.dm().SetStudyFactory(MakeRsi);
    pane.dm().CreateStudyCharts();
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    ASSERT_EQ(chart.PointCount(1, 1), 30);
    const double last = chart.Y(1, 1, 30);
    for (int i = 0; i < 5; ++i)
        ticks.Add(60 + i);
    // Calls the study directly with the number of new ticks. The count stays at 30, the former
    // last value moves from point 30 to 25, the axis now starts at 6 instead of 1, and the new
    // last point is bar 44.
    pane.dm().GetStudyCharts()[0]->SetXRange(5);
    EXPECT_EQ(chart.PointCount(1, 1), 30);
    EXPECT_DOUBLE_EQ(chart.Y(1, 1, 25), last);
    EXPECT_DOUBLE_EQ(chart.AxisShownRange(Axis::X).first, 6);
    CStudyCalculator fresh(*dynamic_cast<CHistRSIChart*>(pane.dm().GetStudyCharts()[0].get()), chart.HoleValue(1));
    EXPECT_DOUBLE_EQ(chart.Y(1, 1, 30), fresh.ComputeRSI(44));
}

struct StudyHeaderCase {
    const char* name;
    int type;
    const char* header;
};
class StudyPaneFills : public ::testing::TestWithParam<StudyHeaderCase> {};
// No factory is set, so the real study charts are built with their default periods, which the
// expected headers contain.
TEST_P(StudyPaneFills, HeaderAndFiniteValues)
{
    Record rec{DM::Daily};
    // The first 40 closes are equal and the rest move, so each study passes through a stretch
    // without any change, where a ratio of gains and losses has nothing to divide by.
    for (int i = 0; i < 120; ++i)
        rec.Add(i < 40 ? 50 : 50 + std::sin(i / 6.0) * 4, 100 + i, 1000 + 10 * i);
    Pane pane(rec, DM::Daily);
    pane.host.SetStudies({GetParam().type});
    pane.dm().CreateStudyCharts();
    ASSERT_NE(pane.dm().GetStudyCharts()[0], nullptr);
    pane.host.SetCursorPoint(pane.host.ViewState().GetDisplayedCount());
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    const int n = pane.host.ViewState().GetDisplayedCount();
    ASSERT_EQ(chart.PointCount(1, 1), n);
    int defined = 0;
    for (int s = 1; s <= chart.SeriesCount(1); ++s)
        for (int p = 1; p <= n; ++p) {
            const double v = chart.Y(1, s, p);
            EXPECT_TRUE(std::isfinite(v)) << s << " " << p;
            // Counts real values in the first series only. Without it a study that wrote nothing
            // but holes would pass, as a hole is a finite number too.
            defined += s == 1 && v != chart.HoleValue(1);
        }
    EXPECT_GT(defined, 0);
    pane.dm().GetStudyCharts()[0]->UpdateHeader();
    EXPECT_TRUE(chart.HeaderText(1).startsWith(GetParam().header)) << chart.HeaderText(1).toStdString();
    EXPECT_FALSE(chart.ValueLabels(Axis::Y).empty());
}
INSTANTIATE_TEST_SUITE_P(
    Types, StudyPaneFills,
    ::testing::Values(StudyHeaderCase{"rsi", DM::RSI, "RSI, lookback period - 21, levels - 70, 30 RSI: "},
                      StudyHeaderCase{"momentum", DM::Momentum, "MOM, lookback period - 20 MOM - "},
                      StudyHeaderCase{"roc", DM::ROC, "ROC, lookback period - 20 ROC: "},
                      StudyHeaderCase{"obv", DM::OBV, "OBV, smoothing period - 9 OBV: "},
                      StudyHeaderCase{"stochastics", DM::Stochastics, "Slow STO, lookback period - 5, levels - 80, 20 %K: "},
                      StudyHeaderCase{"moneyFlow", DM::MoneyFlow, "Money Flow, lookback period - 14 MF: "},
                      StudyHeaderCase{"mfi", DM::MFI, "Money Flow Index, lookback period - 14, levels - 80, 20 MFI: "},
                      StudyHeaderCase{"macd", DM::MACD, "MACD (custom), periods: short - 8, long - 17, signal smoothing - 18 MACD: "},
                      StudyHeaderCase{"volume", DM::Volume, "Volume, average: "},
                      StudyHeaderCase{"adx", DM::ADX, "ADX, Smoothing period - 14 ADX: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VolumePane, VolumesBeyond32BitsAreShownInTens)
{
    Record rec{DM::Daily};
    // One bar exceeds the 32-bit limit and the others lie far below it, which shows that the scale
    // applies to the whole pane: 3,000,000,000 becomes 300,000,000 and 1,000,000 becomes 100,000.
    for (int i = 0; i < 20; ++i)
        rec.Add(50 + i, 100, i == 10 ? 3000000000LL : 1000000 + i);
    Pane pane(rec, DM::Daily);
    pane.host.SetStudies({DM::Volume});
    pane.dm().CreateStudyCharts();
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    const int first = pane.host.ViewState().GetFirstVisibleIndex();
    EXPECT_EQ(chart.Y(1, 1, 10 - first + 1), 300000000);
    EXPECT_EQ(chart.Y(1, 1, 0 - first + 1), 100000);
    EXPECT_TRUE(chart.HeaderText(1).contains(" in 10s")) << chart.HeaderText(1).toStdString();
    EXPECT_EQ(chart.ChartType(1), chart2d::kBars);
}

// ------------------------------------------------------------ panes together

TEST(PricePane, TicksOfOneSecondNameTheirTimeOnce)
{
    Record rec(DM::Tick);
    // Ten ticks a second: a label step of 24 ticks often lands in one second twice.
    for (int i = 0; i < 400; ++i) {
        // Built by hand, since Record::Add puts its rows a minute apart. Tick i belongs to second
        // i / 30, so ticks 31 and 55, a step of 24 apart, both read 10:00:01.
        sHIST_ROW row;
        row.timeStamp.dateTime = OleDateTime(2026, 12, 14, 10, 0, 0) + OleDateTimeSpan(0, 0, 0, i / 30);
        row.timeStamp.microseconds = (i % 30) * 1000;
        row.last = row.close = 10 + (i % 7) * 0.01;
        row.size = 100;
        ASSERT_TRUE(rec.request.AppendRow(row));
    }
    Pane pane(rec, DM::Tick, {}, 3, 1600);
    const auto labels = pane.Labels(Axis::X);
    ASSERT_GE(labels.size(), 2u);
    for (size_t k = 1; k < labels.size(); ++k)
        EXPECT_NE(labels[k].second, labels[k - 1].second) << labels[k].second.toStdString();
}

// The minimized note must come from the pane's own state. If it came from a flag left by the last
// fill, pane 3 would pass its note on to panes 1 and 2 when their headers are rewritten later.
TEST_F(StudyPanes, EachPaneSaysMinimizedOnlyForItself)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI, DM::Momentum, DM::ROC});
    pane.dm().CreateStudyCharts();
    // The last pane filled is the minimized one.
    pane.host.SetPaneMinimized(3, true);
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    // Headers rewritten outside a fill, as a mouse move does.
    pane.host.SetCursorPoint(5);
    for (const auto& study : pane.dm().GetStudyCharts())
        if (study)
            study->UpdateHeader();
    EXPECT_FALSE(pane.host.PaneControl(1)->HeaderText(1).contains("(Minimized)"));
    EXPECT_FALSE(pane.host.PaneControl(2)->HeaderText(1).contains("(Minimized)"));
    EXPECT_TRUE(pane.host.PaneControl(3)->HeaderText(1).endsWith(" (Minimized)"));
    // Another pane maximized: every other one is drawn minimized.
    pane.host.SetMaximizedPane(3);
    // Pane 3 is still marked minimized, but being maximized takes precedence, so its note goes
    // while pane 1 gains one without having been minimized itself.
    pane.dm().GetStudyCharts()[0]->UpdateHeader();
    pane.dm().GetStudyCharts()[2]->UpdateHeader();
    EXPECT_TRUE(pane.host.PaneControl(1)->HeaderText(1).endsWith(" (Minimized)"));
    EXPECT_FALSE(pane.host.PaneControl(3)->HeaderText(1).contains("(Minimized)"));
}

TEST_F(StudyPanes, StudyPanesShareThePricePlotAndItsDateLabelsOnEitherSide)
{
    // Runs once with the price axis on the left and once on the right, because the space taken by
    // the labels changes sides and the study plots must follow.
    for (bool right : {false, true}) {
        ChartPaneSettings settings;
        settings.yAxisRight = right;
        Record days{DM::Daily};
        for (int i = 0; i < 200; ++i)
            days.Add(50 + std::sin(i / 9.0) * 5, 100, 300000 + i * 1000);
        Pane pane(days, DM::Daily, settings);
        pane.host.SetStudies({DM::Volume, DM::ROC, DM::RSI});
        pane.dm().CreateStudyCharts();
        pane.dm().OnRequestComplete();
        const CChart2D& price = pane.chart();
        ASSERT_FALSE(price.ValueLabels(Axis::X).empty());
        const Axis shown = right ? Axis::Y2 : Axis::Y, hidden = right ? Axis::Y : Axis::Y2;
        for (int p = 1; p <= 3; ++p) {
            const CChart2D& study = *pane.host.PaneControl(p);
            // Equal left and right edges keep a bar at the same horizontal place in all panes, so
            // a date below fits the studies above it.
            EXPECT_EQ(study.PlotRect().left(), price.PlotRect().left()) << p << " right " << right;
            EXPECT_EQ(study.PlotRect().right(), price.PlotRect().right()) << p << " right " << right;
            EXPECT_TRUE(study.IsAxisShown(shown));
            EXPECT_FALSE(study.IsAxisShown(hidden));
            EXPECT_FALSE(study.ValueLabels(shown).empty()) << p;
            EXPECT_TRUE(study.ValueLabels(hidden).empty()) << p;
            EXPECT_EQ(study.ValueLabels(Axis::X), price.ValueLabels(Axis::X)) << "dates, not point numbers";
        }
        // The volume pane's own texts, not the control's numbers.
        for (const auto& [value, text] : pane.host.PaneControl(1)->ValueLabels(shown))
            EXPECT_TRUE(text.endsWith('K')) << text.toStdString();
    }
}

// The size is 0, so the axis can only come from the daily totals. These go up to 4,000,000 + 12 x
// 100,000 = 5,200,000, and the top must hold that bar without leaving half of the pane empty.
TEST(VolumePane, AFixedScaleOfDailyBarsHoldsTheTallestBar)
{
    ChartPaneSettings settings;
    settings.fixedScale = true;
    Record days{DM::Daily};
    for (int i = 0; i < 200; ++i)
        days.Add(50 + (i % 9), 0, 4000000 + (i % 13) * 100000);
    Pane pane(days, DM::Daily, settings);
    pane.host.SetStudies({DM::Volume});
    pane.dm().CreateStudyCharts();
    pane.dm().OnRequestComplete();
    const CChart2D& chart = *pane.host.PaneControl(1);
    const double top = chart.AxisShownRange(Axis::Y).second;
    double tallest = 0;
    for (int p = 1; p <= chart.PointCount(1, 1); ++p)
        tallest = std::max(tallest, chart.Y(1, 1, p));
    EXPECT_DOUBLE_EQ(tallest, 5200000);
    EXPECT_GE(top, tallest);
    EXPECT_LT(top, 2 * tallest);
    // A scroll under the fixed scale keeps the axis.
    pane.dm().RedrawAll(0);
    EXPECT_DOUBLE_EQ(chart.AxisShownRange(Axis::Y).second, top);
}

TEST(DrawManager, AnEmptyCompletionEmptiesEveryPane)
{
    Record days{DM::Daily};
    for (int i = 0; i < 60; ++i)
        days.Add(50 + i % 4, 0, 1000 + i);
    Pane pane(days, DM::Daily);
    pane.host.SetStudies({DM::Volume, DM::MACD});
    pane.dm().CreateStudyCharts();
    pane.host.SetCursorPoint(3);
    pane.dm().OnRequestComplete();
    // Makes sure there was something to remove; otherwise the empty panes below would prove
    // nothing.
    ASSERT_GT(pane.chart().PointCount(1, 1), 0);
    // Only the rows go, while the request, the settings and the studies stay. The completion that
    // follows must clear points, labels, headers and marker, or the old chart would remain on the
    // screen.
    days.request.ResetData();
    pane.dm().OnRequestComplete();
    for (int p = 0; p <= 2; ++p) {
        const CChart2D& chart = *pane.host.PaneControl(p);
        for (int group = 1; group <= 2; ++group)
            for (int s = 1; s <= chart.SeriesCount(group); ++s)
                EXPECT_EQ(chart.PointCount(group, s), 0) << p;
        EXPECT_TRUE(chart.ValueLabels(Axis::X).empty()) << p;
        EXPECT_TRUE(chart.HeaderText(1).isEmpty()) << chart.HeaderText(1).toStdString();
        EXPECT_EQ(chart.MarkerPoint(), chart2d::kMarkerOff);
    }
}

// Rows that leave the studies nothing to divide by, or too little, or a
// full screen at the widest zoom, at the shortest and longest periods.
struct BadInputCase {
    const char* name;
    int rows;
    bool flat;
    int zoom;
    int period;
};
class StudyPanesBadInput : public ::testing::TestWithParam<BadInputCase> {};

// A single row is too little for most calculations, equal rows give changes of zero, and 15360
// rows fill the widest screen. Each is tried with periods of 1 and 999, the longest being more
// than the 300 equal rows can serve.
TEST_P(StudyPanesBadInput, AllTenStudiesDrawOnlyNumbersOrHoles)
{
    const BadInputCase& c = GetParam();
    Record rec{DM::Daily};
    for (int i = 0; i < c.rows; ++i)
        rec.Add(c.flat ? 25 : 50 + std::sin(i / 5.0) * 3, 0, c.flat ? 1000 : 1000 + i % 17);
    ChartPaneSettings settings;
    // Gives all studies the same period, so each case tests its period on the ten of them
    // together.
    settings.studyPeriods.fill(c.period);
    Pane pane(rec, DM::Daily, settings, c.zoom);
    pane.host.SetStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    pane.dm().CreateStudyCharts();
    pane.host.SetCursorPoint(1);
    pane.dm().OnRequestComplete();
    for (int p = 1; p <= 10; ++p) {
        const CChart2D& chart = *pane.host.PaneControl(p);
        // Points exist even where a study has no value: one row must still give one point, and a
        // full screen exactly as many as the zoom shows.
        ASSERT_EQ(chart.PointCount(1, 1), std::min(c.rows, CChartViewState::DisplayedPointsOf(c.zoom))) << p;
        for (int group = 1; group <= 2; ++group)
            for (int s = 1; s <= chart.SeriesCount(group); ++s)
                for (double v : chart.ReadY(group, s))
                    EXPECT_TRUE(std::isfinite(v)) << "pane " << p << " series " << s;
        // Both axes are checked, the hidden one included. The lower end must be strictly below the
        // upper, because a range of no height leaves nothing to scale by when equal values are
        // drawn.
        for (Axis a : {Axis::Y, Axis::Y2}) {
            const auto [low, high] = chart.AxisShownRange(a);
            EXPECT_TRUE(std::isfinite(low) && std::isfinite(high) && low < high) << p;
        }
        EXPECT_FALSE(chart.HeaderText(1).isEmpty()) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StudyPanesBadInput,
    ::testing::Values(BadInputCase{"OneRowPeriodOne", 1, false, 3, 1}, BadInputCase{"OneRowPeriod999", 1, false, 3, 999},
                      BadInputCase{"EqualRowsPeriodOne", 300, true, 3, 1},
                      BadInputCase{"EqualRowsPeriod999", 300, true, 3, 999},
                      BadInputCase{"FullScreenAtZoomTenPeriodOne", 15360, false, 10, 1},
                      BadInputCase{"FullScreenAtZoomTenPeriod999", 15360, false, 10, 999}),
    [](const auto& info) { return std::string(info.param.name); });
