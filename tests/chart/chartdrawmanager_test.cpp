// The draw manager over a history record, without the chart window: bar
// values by data kind, texts and data tips, marking the data modified, and an
// empty completion.

#include "chart/chartpanesfixture.h"

#include <climits>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

namespace {

using chart2d::Axis;

// ------------------------------------------------------------ bar values

struct ValueCase {
    // Names the case in the test's output, through the name function passed to
    // INSTANTIATE_TEST_SUITE_P below.
    const char* name;
    int dataType;
    double high, low, open, close;
    // Wide enough for a daily total past the range of int, such as the 3,000,000,000 in the last
    // case.
    int64_t volume;
};

class BarValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BarValues, ByDataKind)
{
    const ValueCase& c = GetParam();
    Record rec(c.dataType);
    // The row under test is index 1. A getter that read one row too early would answer from this
    // row's price of 9 and fail.
    rec.Add(9);
    // Size and total volume differ on purpose, so the volume read back shows which of the two
    // columns the data kind uses.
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

// The expected bar follows from the one price given to Add: 10.5 gives high 11.5, low 9.5 and open
// 10. A tick has no range, so all four values are its price.
INSTANTIATE_TEST_SUITE_P(
    DrawManager, BarValues,
    ::testing::Values(ValueCase{"TickIsTheLastPriceAndTheTradeSize", DM::Tick, 10.5, 10.5, 10.5, 10.5, 300},
                      ValueCase{"MinuteBarsAndTheirSize", DM::Minute, 11.5, 9.5, 10, 10.5, 300},
                      ValueCase{"DailyVolumeIsTheWide64BitTotal", DM::Daily, 11.5, 9.5, 10, 10.5, 3000000000LL}),
    [](const auto& info) { return std::string(info.param.name); });

// The manager answers in 64 bits while the price pane answers an int. 3,000,000,000 is above
// INT_MAX (2,147,483,647), so the pane must stop there; a plain narrowing would typically come out
// negative.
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
    // Without a request the manager still answers, with fixed texts and a bar of zero close,
    // whatever index is asked for.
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
    // The record's days start at 2026/01/01, so label 0 is already one bar ahead, while
    // GetTimeText(2) below answers bar 2 itself, 2026/01/03.
    EXPECT_EQ(dm.GetDateLabel(0), "2026/01/02"); // bar 1
    EXPECT_EQ(dm.GetDateLabel(5), "2026/01/05"); // the last bar
    EXPECT_EQ(dm.GetTimeText(2, true), "2026/01/03");
    EXPECT_DOUBLE_EQ(dm.GetBar(99).close, 14); // past the end: the last bar

    Record ticks(DM::Tick);
    ticks.Add(10, 100, 0, 123);
    ticks.Add(10, 100, 0, 45);
    // The same manager takes a second record and kind, so texts must follow the current request
    // and not the daily one before it.
    dm.SetRequest(&ticks.request);
    dm.SetDataType(DM::Tick);
    // The flag adds the microseconds, padded to six digits: 45 becomes .000045. Without the
    // padding it would read as .45.
    EXPECT_EQ(dm.GetTimeText(1, true), "09:31:00.000045");
    EXPECT_EQ(dm.GetTimeText(1, false), "09:31:00");
    EXPECT_EQ(dm.GetTimeLabel(0), "09:31:00 min");
}

// ------------------------------------------------------------ data tips

TEST(DrawManager, DataTipsOfTicksAndDays)
{
    // Points count from 1 and rows from 0, so point 1 shows the first tick added, with its 1,500
    // and 123 microseconds.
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
    // Closes repeat 20, 21, 22, and each day's volume ends in its own index, so a tip shows which
    // bar it came from: 2,500,002 is bar 2.
    for (int i = 0; i < 30; ++i)
        days.Add(20 + i % 3, 0, 2500000LL + i);
    ChartPaneSettings averages;
    averages.averagesShown = true;
    // The middle average is off and must leave no part in the tip; the two left on appear as MA5
    // and MA15.
    averages.averageSelected = {true, false, true};
    Pane dayPane(days, DM::Daily, averages);
    // Point 3 is bar 2, with three closes so far. That is too few for either average, so the tip
    // ends at the date.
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
    EXPECT_TRUE(bandPane.dm().GetDataTipText(4).endsWith(
        QString::asprintf("\nBands: lower: %.2f  middle: 21.00  upper: %.2f", 21 - d, 21 + d)))
        << bandPane.dm().GetDataTipText(4).toStdString();
}

TEST(DrawManager, RemoveBarMarksTheDataModifiedUntilTheNextCompletion)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 5; ++i)
        rec.Add(10 + i);
    Pane pane(rec, DM::Minute);
    // Takes out the bar with close 11; the later bars move down one, so index 1 then answers 12.
    pane.dm().RemoveBar(1);
    EXPECT_TRUE(pane.dm().IsModified());
    EXPECT_EQ(pane.dm().GetBarCount(), 4);
    EXPECT_DOUBLE_EQ(pane.dm().GetClose(1), 12);
    pane.dm().OnRequestComplete();
    EXPECT_FALSE(pane.dm().IsModified());
}

} // namespace

TEST(DrawManager, AnEmptyCompletionEmptiesEveryPane)
{
    Record days{DM::Daily};
    for (int i = 0; i < 60; ++i)
        days.Add(50 + i % 4, 0, 1000 + i);
    Pane pane(days, DM::Daily);
    pane.host.SetStudies({DM::Volume, DM::MACD});
    pane.dm().CreateStudyCharts();
    pane.host.SetCursorPoint(3);
    // Fills the panes first. The assertion after it makes sure there are points to lose, or the
    // checks for zero would prove nothing.
    pane.dm().OnRequestComplete();
    ASSERT_GT(pane.chart().PointCount(1, 1), 0);
    // Only the record is emptied here; the panes are checked after the completion that follows has
    // drawn them from no rows.
    days.request.ResetData();
    pane.dm().OnRequestComplete();
    // Pane 0 is the price pane, 1 and 2 are the two studies set above.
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
