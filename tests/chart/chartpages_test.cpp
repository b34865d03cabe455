// The settings sheet's page models without widgets: the general page's
// enabling and checks, the data page's chart rules on the shared request
// model, the upper studies' groups, kinds, width and deviations, the lower
// studies' lists, panel and MACD test, and the colour button's looks.
#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/lowerstudiespagemodel.h"
#include "controls/chart/pages/settingpagemodel.h"
#include "controls/chart/pages/upperstudiespagemodel.h"
#include "controls/history/pages/generalpagemodel.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::chart;

// Drives the model as a dialog would: values are filled in, Open prepares the page, SetScale
// changes the scale, and Check gives a message to show or nothing when the page may close.
TEST(ChartGeneralPage, GridStyleAndResetNowFollowTheirSwitches)
{
    SettingPageModel m;
    m.values = {1, 3, true, 0, 0, 1, true, 1, 20, 1};
    m.Open();
    EXPECT_FALSE(m.values.resetNow) << "Reset now starts unchecked";
    EXPECT_TRUE(m.ResetNowEnabled());
    EXPECT_TRUE(m.IncrementsEnabled());
    EXPECT_FALSE(m.PercentEnabled());

    // Scale 0 both clears and disables resetNow. Going back to 1 checks it, although Open left it
    // unchecked for the same scale, so the switch itself does the checking and not merely the
    // enabled state.
    m.SetScale(0);
    EXPECT_FALSE(m.values.resetNow);
    EXPECT_FALSE(m.ResetNowEnabled());
    m.SetScale(1);
    EXPECT_TRUE(m.values.resetNow);

    // A gridStyle of -1 stands for no choice. It is only a fault while the grid is shown, so the
    // same -1 passes here and is refused once showGrid is true.
    m.values.showGrid = false;
    m.values.gridStyle = -1;
    EXPECT_FALSE(m.GridStyleEnabled());
    EXPECT_FALSE(m.Check()) << "no grid style is needed without a grid";
    m.values.showGrid = true;
    EXPECT_EQ(m.Check(), QString::fromLatin1(kNoGridStyle));
    // Both faults are present now, the missing grid style and the missing data points. Check
    // reports only one message, and data points come first.
    m.values.dataPoints = -1;
    EXPECT_EQ(m.Check(), QString::fromLatin1(kNoDisplayPoints));
}

namespace {

struct DataPage : ::testing::Test {
    // The lambda keeps this and appends to messages, which is declared after model and so is
    // constructed later. The callback may therefore run from the constructor body on, but not
    // while model is being built.
    DataPage()
        : model([this](const QString& text, const QString& caption) { messages << caption + ": " + text; },
                history::GeneralPageRules{kChartDatapointsRange, true})
    {
        auto& v = model.values;
        v.dataType = history::kTick;
        v.intervalIndex = 0;
        v.requestType = 0;
        // Indexed by data type, like datapoints and the dates. Switching the type takes the
        // request type from here, which is where the 8 of the weekly page comes from.
        v.mostRecentRequestType = {0, 3, 6, 8, 9};
        v.datapoints = {1000, 1000, 1000, 1000, 1000};
        v.exchangeFormat = true;
        for (int d = 0; d < history::kPageDataTypes; ++d) {
            v.startDates[d] = v.stopDates[d] = "20261215";
            v.startTimes[d] = v.filterStartTimes[d] = "093000";
            v.stopTimes[d] = v.filterStopTimes[d] = "160000";
        }
        // Open works from the values, so it must follow their setup. The tests then change the
        // controls it leaves behind.
        model.Open(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    }
    // Acts like a pick in the list: the selection has to be set first, because DataTypeChange
    // takes the new type from it.
    void Switch(int d)
    {
        model.controls.dataTypeSel = d;
        model.DataTypeChange();
    }
    history::GeneralPageModel model;
    QStringList messages;
};

} // namespace

// The two inputs sit at the edges: 0 is accepted although the message speaks of 1 - 2,000,000, and
// 2000001 is one past the top. A refused number is replaced in the stored value and in the text
// box, and only that one raises a message.
TEST_F(DataPage, OutOfRangeDatapointsFallBackWithTheChartsOwnMessage)
{
    model.controls.datapointsText = "0";
    model.Apply();
    EXPECT_EQ(model.values.datapoints[0], 0) << "0 is all available data";
    model.controls.datapointsText = "2000001";
    model.Apply();
    EXPECT_EQ(model.values.datapoints[0], 1000);
    EXPECT_EQ(model.controls.datapointsText, "1000");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Invalid Setting: Datapoints outside of range (1 - 2,000,000).  Defaulting to 1000.");
}

// Walks from tick through daily to weekly, with fewer choices at each step. Daily loses the filter
// and the days mode but still has a date range without times; weekly loses the range too, so the
// radio returns to datapoints although daily was left in range mode.
TEST_F(DataPage, TheDailyFilterStaysOpenToDatapointsForTickAndMinuteOnly)
{
    EXPECT_TRUE(model.controls.filterBoxEnabled);
    Switch(history::kDaily);
    EXPECT_FALSE(model.controls.filterBoxEnabled);
    EXPECT_FALSE(model.controls.daysRadioEnabled);
    model.SetMode(history::kDateRangeMode);
    EXPECT_TRUE(model.controls.startDateEnabled);
    EXPECT_FALSE(model.controls.startTimeEnabled) << "daily ranges have no times";
    Switch(history::kWeekly);
    EXPECT_EQ(model.values.requestType, 8);
    EXPECT_EQ(model.controls.radio, history::kDatapointsMode);
    EXPECT_FALSE(model.controls.extendedEnabled);
    EXPECT_FALSE(model.controls.rangeRadioEnabled);
}

// Edits to the tick page must survive a visit to the minute page. The minute page opens on its own
// recent mode, datapoints, and coming back restores the tick page's mode, its 3 days and its
// filter.
TEST_F(DataPage, TickMinuteTickKeepsTheTickChoicesAndClearGivesOneAndFiveDays)
{
    model.SetMode(history::kDaysMode);
    model.controls.days = 3;
    model.controls.filterChecked = true;
    Switch(history::kMinute);
    EXPECT_EQ(model.controls.radio, history::kDatapointsMode);
    Switch(history::kTick);
    EXPECT_EQ(model.controls.radio, history::kDaysMode);
    EXPECT_EQ(model.controls.days, 3);
    EXPECT_TRUE(model.controls.filterChecked);

    // Clear works on more than the page in view: minute days and monthly dates change while tick
    // is shown. The dates take the day passed in, the 16th, not the 15th given to Open.
    model.Clear(QDate(2026, 12, 16));
    EXPECT_EQ(model.values.days[history::kTick], 1);
    EXPECT_EQ(model.values.days[history::kMinute], 5);
    EXPECT_EQ(model.controls.days, 1);
    EXPECT_TRUE(model.controls.saveAsDefault);
    EXPECT_EQ(model.values.startDates[history::kMonthly], "20261216");
}

namespace {

// Each kind gets its own number as colour, width 1, and a stop flag that differs only for kind 1,
// so a test can tell whose settings were loaded. Open comes last because it works from these
// values.
UpperStudiesPageModel Upper()
{
    UpperStudiesPageModel m;
    m.values.averagesShown = true;
    for (int k = 0; k < kTrendlineKinds; ++k)
        m.values.kinds[size_t(k)] = {std::uint32_t(k), 1, k != 1};
    m.Open();
    return m;
}

} // namespace

// Turning one group on turns the other off, but turning a group off does not bring the other back,
// so both may be hidden.
TEST(ChartUpperStudiesPage, OneGroupIsShownAtATime)
{
    UpperStudiesPageModel m = Upper();
    m.ShowBands(true);
    EXPECT_TRUE(m.values.bandsShown);
    EXPECT_FALSE(m.values.averagesShown);
    m.ShowAverages(true);
    EXPECT_FALSE(m.values.bandsShown);
    m.ShowAverages(false);
    EXPECT_FALSE(m.values.averagesShown);
    EXPECT_FALSE(m.values.bandsShown);
}

// The member kind is a working copy. SelectKind first stores it for the kind being left and then
// loads the next one, so edits to kind 1 show up again only after going to 4 and back.
TEST(ChartUpperStudiesPage, KindsKeepTheirEditsAndOnlyTheFirstThreeMayStop)
{
    UpperStudiesPageModel m = Upper();
    m.SelectKind(1);
    EXPECT_FALSE(m.kind.extendable) << "sloping's own flag";
    EXPECT_TRUE(m.kind.extendableEnabled);
    m.kind.color = 0x123456;
    m.kind.width = 11;
    m.SelectKind(4);
    EXPECT_TRUE(m.kind.extendable);
    EXPECT_FALSE(m.kind.extendableEnabled) << "a Fibonacci fan always runs on";
    // Written past the disabled box on purpose: the stored flag of kind 4 must still be true after
    // the next SelectKind.
    m.kind.extendable = false;
    m.SelectKind(1);
    EXPECT_EQ(m.kind.color, 0x123456u);
    EXPECT_EQ(m.kind.width, 10) << "a width of 11 becomes 10";
    EXPECT_TRUE(m.values.kinds[4].extendable);
}

// Filtering keeps the text up to the first character that cannot stay and drops the rest, so the 4
// in 12a4 goes as well. The cut is the index where it stopped, which equals the length kept: 4 for
// the fully valid 2.50.
TEST(ChartUpperStudiesPage, TheDeviationsEditKeepsDigitsAndOnePoint)
{
    const struct {
        const char* typed;
        const char* kept;
        int cut;
    } cases[] = {{"1.2.3", "1.2", 3}, {"2.50", "2.50", 4}, {"12a4", "12", 2}, {".", ".", 1}, {"-1", "", 0}};
    for (const auto& c : cases) {
        // Starts at -1, which no row expects, so a call that leaves it unset is noticed.
        int cut = -1;
        EXPECT_EQ(UpperStudiesPageModel::FilterDeviations(c.typed, &cut), c.kept) << c.typed;
        EXPECT_EQ(cut, c.cut) << c.typed;
    }
}

// The rows sit around the limits: periods 1 and 1000 are refused and 999 passes, while deviations
// of 0 and 100.5 are refused and 0.01 passes. A lone point survives the typing filter but holds no
// number, so it gets a message of its own.
TEST(ChartUpperStudiesPage, OkRefusesABadPeriodOrDeviationCount)
{
    const struct {
        const char* period;
        const char* deviations;
        const char* message; // null: accepted
    } cases[] = {
        {"1000", "2.00", kBandsPeriodRange}, {"1", "2.00", kBandsPeriodRange}, {"20", ".", kNoDeviations},
        {"20", "0", kDeviationsRange},       {"20", "100.5", kDeviationsRange}, {"999", "0.01", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh model for each row, so that values stored by one row cannot help the next.
        UpperStudiesPageModel m = Upper();
        const auto message = m.Accept(c.period, c.deviations);
        if (c.message) {
            EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.period << " " << c.deviations;
        } else {
            EXPECT_FALSE(message);
            EXPECT_EQ(m.values.bandsPeriod, 999);
            EXPECT_DOUBLE_EQ(m.values.bandsDeviations, 0.01);
        }
    }
}

namespace {

// The three arrays are indexed by study number and need one entry for each of the ten studies.
// Period and customPeriod differ for some studies, so using the wrong array shows.
LowerStudiesPageModel Lower(std::vector<int> displayed, int current)
{
    LowerStudiesPageModel m;
    m.values.displayed = std::move(displayed);
    m.values.currentStudy = current;
    m.values.period = {21, 20, 20, 9, 18, 5, 10, 14, 14, 14};
    m.values.customPeriod = {21, 20, 20, 9, 18, 5, 500, 9, 9, 10};
    m.values.preset = {1, 1, 1, 1, 1, 0, 1, 1, 1, 1};
    m.Open();
    return m;
}

} // namespace

// Up at the top and Down at the bottom wrap around, and the selected row follows the moved study:
// RSI goes from row 0 to row 2 and back.
TEST(ChartLowerStudiesPage, ListsMoveStudiesAndUpDownWrap)
{
    LowerStudiesPageModel m = Lower({kRsiStudy, kMacdStudy, kVolumeStudy}, kRsiStudy);
    EXPECT_EQ(m.Available(), (std::vector<int>{1, 2, 3, 5, 7, 8, 9}));
    EXPECT_TRUE(m.ShowChecked());
    EXPECT_TRUE(m.UpDownEnabled());
    m.Up();
    EXPECT_EQ(m.Displayed(), (std::vector<int>{kMacdStudy, kVolumeStudy, kRsiStudy})) << "the top one goes last";
    EXPECT_EQ(m.SelectedRow(), 2);
    m.Down();
    EXPECT_EQ(m.Displayed(), (std::vector<int>{kRsiStudy, kMacdStudy, kVolumeStudy})) << "the last one goes first";
    EXPECT_EQ(m.SelectedRow(), 0);

    m.Select(LowerStudiesPageModel::kAvailable, 1); // ROC
    EXPECT_FALSE(m.ShowChecked());
    EXPECT_TRUE(m.AddEnabled());
    // Available rows are 1, 2, 3, 5 and so on, so row 1 is study 2. Adding it closes the gap, and
    // the unchanged row 1 now holds study 3, which becomes the current one.
    m.Add();
    EXPECT_EQ(m.Displayed().back(), kRocStudy);
    EXPECT_EQ(m.SelectedList(), LowerStudiesPageModel::kAvailable);
    EXPECT_EQ(m.values.currentStudy, kObvStudy) << "the next available study takes the place";
}

// With a single displayed study there is nothing to reorder. Hiding it empties that list, so the
// selection has to move to the other list, where a study is neither shown nor open to presets.
TEST(ChartLowerStudiesPage, RemovingTheLastDisplayedStudySelectsTheFirstAvailable)
{
    LowerStudiesPageModel m = Lower({kMfiStudy}, kMfiStudy);
    EXPECT_FALSE(m.UpDownEnabled());
    m.ToggleShow();
    EXPECT_TRUE(m.Displayed().empty());
    EXPECT_EQ(m.SelectedList(), LowerStudiesPageModel::kAvailable);
    EXPECT_EQ(m.values.currentStudy, kRsiStudy);
    EXPECT_FALSE(m.ShowChecked());
    EXPECT_FALSE(m.PresetsEnabled());
}

// Covers two moments of storing: Accept for the study in view, and Select for the study being
// left. For MACD the signal smoothing goes into the common period array, hence 9 there while the
// other two have fields of their own.
TEST(ChartLowerStudiesPage, PresetsAndCustomPeriodsAreStoredWhenTheStudyIsLeft)
{
    LowerStudiesPageModel m = Lower({kRsiStudy, kMacdStudy}, kMacdStudy);
    m.Choose(2); // sell (12, 25, 9)
    EXPECT_FALSE(m.Accept());
    EXPECT_EQ(m.values.macdShort, 12);
    EXPECT_EQ(m.values.macdLong, 25);
    EXPECT_EQ(m.values.period[kMacdStudy], 9);
    EXPECT_EQ(m.values.preset[kMacdStudy], 2);

    m.Select(LowerStudiesPageModel::kDisplayed, 0); // RSI
    // Choice 0 is the custom period. The typed 33 is stored twice, as the period in use and as the
    // custom period to offer again later.
    m.Choose(0);
    m.panel.customText = "33";
    m.panel.upperText = "75";
    m.Select(LowerStudiesPageModel::kDisplayed, 1);
    EXPECT_EQ(m.values.period[kRsiStudy], 33);
    EXPECT_EQ(m.values.customPeriod[kRsiStudy], 33);
    EXPECT_EQ(m.values.rsiUpper, 75);
}

// Typed numbers are clamped, not refused: RSI runs from 2 to 999, while volume reaches 32767 and
// so keeps 1200. Text without a number ends at the lower limit, 2.
TEST(ChartLowerStudiesPage, TypedPeriodsAndLevelsStayWithinTheirSpins)
{
    const struct {
        int study;
        const char* typed;
        int period;
    } cases[] = {{kRsiStudy, "abc", 2}, {kRsiStudy, "1", 2}, {kRsiStudy, "5000", 999}, {kVolumeStudy, "40000", 32767},
                 {kVolumeStudy, "1200", 1200}};
    for (const auto& c : cases) {
        LowerStudiesPageModel m = Lower({c.study}, c.study);
        m.Choose(0);
        m.panel.customText = c.typed;
        m.panel.upperText = "0";
        m.StorePanel();
        EXPECT_EQ(m.values.period[size_t(c.study)], c.period) << c.typed;
        if (c.study == kRsiStudy) {
            EXPECT_EQ(m.values.rsiUpper, 2);
        }
    }
}

// A refusal leaves the typed texts in place, so correcting only the long period from 20 to 40 is
// enough for 30 and 40 to be accepted and stored as the custom pair.
TEST(ChartLowerStudiesPage, AMacdShortPeriodNotBelowTheLongOneIsRefused)
{
    LowerStudiesPageModel m = Lower({kMacdStudy}, kMacdStudy);
    m.Choose(0);
    m.panel.shortText = "30";
    m.panel.longText = "20";
    EXPECT_EQ(m.Accept(), QString::fromLatin1(kMacdOrder));
    m.panel.longText = "40";
    EXPECT_FALSE(m.Accept());
    EXPECT_EQ(m.values.macdCustomShort, 30);
    EXPECT_EQ(m.values.macdCustomLong, 40);
}

// Without the average its period has no use, so the presets go grey while the levels stay enabled.
// Volume has one colour slot, 0, and none at 1.
TEST(ChartLowerStudiesPage, VolumePeriodsFollowShowAverage)
{
    LowerStudiesPageModel m = Lower({kVolumeStudy}, kVolumeStudy);
    EXPECT_TRUE(m.PresetsEnabled());
    m.panel.showAverage = false;
    EXPECT_FALSE(m.PresetsEnabled());
    EXPECT_TRUE(m.LevelsEnabled());
    EXPECT_TRUE(m.ColorSlot(kVolumeStudy, 0));
    EXPECT_FALSE(m.ColorSlot(kVolumeStudy, 1));
}

// State and action decide together. Nothing means this notice causes no drawing: a Selected button
// ignores SelectChange, while a Focused one answers the same action by drawing itself pressed.
TEST(ChartColorButton, PressedWhileFocusedOrSelectedFlatAtRest)
{
    using B = CButtonForColor;
    const struct {
        B::ItemState state;
        B::ItemAction action;
        B::Look look;
    } cases[] = {
        {B::ItemState::None, B::ItemAction::DrawEntire, B::Look::Flat},
        {B::ItemState::None, B::ItemAction::FocusChange, B::Look::Nothing},
        {B::ItemState::Selected, B::ItemAction::DrawEntire, B::Look::Pressed},
        {B::ItemState::Selected, B::ItemAction::SelectChange, B::Look::Nothing},
        {B::ItemState::Focused, B::ItemAction::SelectChange, B::Look::Pressed},
        {B::ItemState::Default, B::ItemAction::FocusChange, B::Look::Flat},
        {B::ItemState::NoAccelNoFocusRectFocused, B::ItemAction::DrawEntire, B::Look::Pressed},
        {B::ItemState::Other, B::ItemAction::DrawEntire, B::Look::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B::LookFor(c.state, c.action), c.look) << int(c.state) << "/" << int(c.action);
}
