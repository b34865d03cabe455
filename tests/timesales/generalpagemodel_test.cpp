// The "General" page's logic without its widgets: opening, Store and Show
// per data type, the request modes, the range check and Clear.
#include "controls/history/pages/generalpagemodel.h"
#include "generalpagevalues.h"
#include "support/casename.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace halv::history;

namespace {

// A fixed moment handed to Open keeps the results repeatable. It reappears as the stop date 14
// December 2026 and, where a stored text cannot be read, as "112233" and "20261214".
const QDateTime kNow(QDate(2026, 12, 14), QTime(11, 22, 33));

// Drives the page model the way a window would: a test sets fields in controls, calls a model
// method, then reads controls, values and the collected messages.
class GeneralModel : public ::testing::Test {
protected:
    // The callback joins caption and text, which gives the "Invalid Setting: ..." form the tests
    // compare. Since messages is declared after model, it does not exist yet while the model is
    // being constructed, so reports may only come later.
    GeneralModel()
        : model([this](const QString& text, const QString& caption) { messages.push_back(caption + ": " + text); })
    {
        halvtest::FillAsWindow(model.values);
    }
    // The selection has to be set first, because DataTypeChange takes the new type from the
    // controls.
    void switchTo(int d)
    {
        model.controls.dataTypeSel = d;
        model.DataTypeChange();
    }
    GeneralPageModel model;
    std::vector<QString> messages;
};

} // namespace

TEST_F(GeneralModel, OpenShowsTheDataTypeAndEnablesItsControls)
{
    model.Open(kNow);
    const GeneralPageControls& c = model.controls;
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(c.datapointsText, "1000");
    EXPECT_EQ(c.radio, kDatapointsMode);
    EXPECT_EQ(c.unitLabel, "Ticks");
    EXPECT_EQ(c.fontDescription, "Arial,Size: 8");
    EXPECT_EQ(c.startTime, QTime(9, 30));
    EXPECT_EQ(c.stopDate, QDate(2026, 12, 14));
    EXPECT_TRUE(c.datapointsEnabled);
    EXPECT_FALSE(c.daysEnabled);
    EXPECT_FALSE(c.startDateEnabled);
    EXPECT_FALSE(c.intervalEnabled);
    EXPECT_FALSE(c.saveAsDefault);
    EXPECT_EQ(model.values.requestType, 0);
}

TEST_F(GeneralModel, SwitchingDataTypesKeepsWhatWasTyped)
{
    model.Open(kNow);
    model.controls.datapointsText = "4321";
    // The switch itself stores 4321 for the type being left and then shows the stored 1000 of the
    // new one. No Apply is needed, and the way back stores 77 for minutes in the same manner.
    switchTo(kMinute);
    EXPECT_EQ(model.controls.datapointsText, "1000");
    EXPECT_EQ(model.controls.unitLabel, "Intervals");
    EXPECT_TRUE(model.controls.intervalEnabled);
    model.controls.datapointsText = "77";
    switchTo(kTick);
    EXPECT_EQ(model.controls.datapointsText, "4321");
    EXPECT_EQ(model.values.datapoints[kTick], 4321);
    EXPECT_EQ(model.values.datapoints[kMinute], 77);
}

namespace {

struct ModeCase {
    const char* name;
    int dataType;
    int mode;
    bool days, range, extended, rangeTimes;
    // One number holds both data type and mode. For minutes, 3 is datapoints and 5 is a date
    // range; for daily data these are 6 and 7.
    int requestType;
};

struct GeneralModelModes : GeneralModel, ::testing::WithParamInterface<ModeCase> {};

} // namespace

TEST_P(GeneralModelModes, EnableTheDataTypesModesAndRequestTypes)
{
    const ModeCase& c = GetParam();
    model.Open(kNow);
    switchTo(c.dataType);
    // The mode is set after the switch, because switching selects the mode from the new type's own
    // stored request type.
    model.SetMode(c.mode);
    const auto& k = model.controls;
    EXPECT_EQ(k.daysRadioEnabled, c.days);
    EXPECT_EQ(k.rangeRadioEnabled, c.range);
    EXPECT_EQ(k.extendedEnabled, c.extended);
    EXPECT_EQ(k.startTimeEnabled, c.rangeTimes);
    EXPECT_EQ(model.values.requestType, c.requestType);
    model.Apply();
    // Apply files the current request type under its data type, so a later switch back can restore
    // the mode.
    EXPECT_EQ(model.values.mostRecentRequestType[c.dataType], c.requestType);
}

// Daily data offers no days mode, and weekly and monthly data offer datapoints only. Start times
// open up for the minute date range but not for the daily one, which works in whole dates.
INSTANTIATE_TEST_SUITE_P(
    GeneralModel, GeneralModelModes,
    ::testing::Values(ModeCase{"TickDays", kTick, kDaysMode, true, true, true, false, 1},
                      ModeCase{"MinuteDateRange", kMinute, kDateRangeMode, true, true, true, true, 5},
                      ModeCase{"DailyDateRange", kDaily, kDateRangeMode, false, true, true, false, 7},
                      ModeCase{"DailyDatapoints", kDaily, kDatapointsMode, false, true, true, false, 6},
                      ModeCase{"WeeklyDatapoints", kWeekly, kDatapointsMode, false, false, false, false, 8},
                      ModeCase{"MonthlyDatapoints", kMonthly, kDatapointsMode, false, false, false, false, 9}),
    halvtest::CaseName());

TEST_F(GeneralModel, ARequestTypeOfAnotherDataTypeFallsBackToDatapoints)
{
    model.values.mostRecentRequestType[kMinute] = 0; // a stored tick form for "Minute"
    // Opening shows ticks, so the bad entry for minutes goes unnoticed here. It is examined only
    // when minutes are selected.
    model.Open(kNow);
    EXPECT_TRUE(messages.empty());
    switchTo(kMinute);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Invalid Setting: Unknown request type Selected.\r\nDefaulting to datapoints request.");
    EXPECT_EQ(model.controls.radio, kDatapointsMode);
    EXPECT_EQ(model.values.requestType, 3);
}

namespace {

struct DatapointsCase {
    const char* name;
    const char* typed;
    int stored;
    bool message;
};

struct GeneralModelDatapoints : GeneralModel, ::testing::WithParamInterface<DatapointsCase> {};

} // namespace

// A value outside the range is replaced by 1000 both in the stored values and in the edit text,
// with one message. Both ends of the range are accepted.
TEST_P(GeneralModelDatapoints, RangeCheck)
{
    const DatapointsCase& c = GetParam();
    model.Open(kNow);
    model.controls.datapointsText = QString::fromLatin1(c.typed);
    model.Apply();
    EXPECT_EQ(model.values.datapoints[kTick], c.stored);
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
        EXPECT_EQ(messages[0], "Invalid Setting: Datapoints outside of range (0 - 2,000,000).  Defaulting to 1000.");
        EXPECT_EQ(model.controls.datapointsText, "1000");
    }
}

// Text is read as a leading number: " 12x" gives 12, and "abc" gives 0, which is in range and so
// draws no message. The overlong number does not fit an int and must be treated as out of range,
// not wrapped into it.
INSTANTIATE_TEST_SUITE_P(GeneralModel, GeneralModelDatapoints,
                         ::testing::Values(DatapointsCase{"Zero", "0", 0, false},
                                           DatapointsCase{"Largest", "2000000", 2000000, false},
                                           DatapointsCase{"AboveTheRange", "2000001", 1000, true},
                                           DatapointsCase{"Negative", "-1", 1000, true},
                                           DatapointsCase{"NoNumber", "abc", 0, false},
                                           DatapointsCase{"Overflow", "99999999999999", 1000, true},
                                           DatapointsCase{"LeadingNumber", " 12x", 12, false}),
                         halvtest::CaseName());

TEST_F(GeneralModel, StoredTextsThatDoNotParseLeaveThePickers)
{
    model.values.startTimes[kTick] = "";        // empty: the picker keeps the time it was created with
    model.values.stopTimes[kTick] = "25xx00";    // not a time
    model.values.startDates[kTick] = "20261399"; // not a date
    model.Open(kNow);
    model.Apply();
    // Apply writes back what the pickers hold, so the unreadable texts are replaced by the opening
    // moment.
    EXPECT_EQ(model.values.startTimes[kTick], "112233");
    EXPECT_EQ(model.values.stopTimes[kTick], "112233");
    EXPECT_EQ(model.values.startDates[kTick], "20261214");
}

TEST_F(GeneralModel, DaysUseTheFullRange)
{
    // Cut to 16 bits, 70000 would become 4464, so a narrowing anywhere between values and controls
    // would show.
    model.values.days[kTick] = 70000; // above 16 bits
    model.values.requestType = 1;
    model.values.mostRecentRequestType[kTick] = 1;
    model.Open(kNow);
    EXPECT_EQ(model.controls.days, 70000);
    model.Apply();
    EXPECT_EQ(model.values.days[kTick], 70000);
}

TEST_F(GeneralModel, ClearResetsValuesButKeepsTheRequestForms)
{
    // The starting values differ from what Clear sets, so the checks below cannot pass on values
    // left untouched. The request types are the exception and must survive as they are.
    model.values.mostRecentRequestType = {2, 4, 7, 8, 9};
    model.values.datapoints = {5, 6, 7, 8, 9};
    model.values.filterFlags = {true, true, true, true, true};
    model.values.quoteUpdates = true;
    model.values.exchangeFormat = false;
    model.values.requestType = 2;
    model.Open(kNow);
    model.Clear(QDate(2027, 1, 2));
    model.Apply();
    const GeneralPageValues& v = model.values;
    EXPECT_TRUE(v.saveAsDefault);
    EXPECT_TRUE(v.exchangeFormat);
    EXPECT_FALSE(v.quoteUpdates);
    EXPECT_EQ(v.days[kMinute], 5);
    EXPECT_EQ(v.days[kTick], 1);
    EXPECT_EQ(v.datapoints[kDaily], 1000);
    EXPECT_EQ(v.mostRecentRequestType, (std::array<int, 5>{2, 4, 7, 8, 9}));
    // The date comes from the argument of Clear, not from the moment given to Open.
    EXPECT_EQ(v.startDates[kWeekly], "20270102");
    EXPECT_EQ(v.filterStopTimes[kMonthly], "160000");
    EXPECT_FALSE(v.filterFlags[kTick]);
    EXPECT_EQ(model.controls.radio, kDateRangeMode);
}

namespace {

struct FontCase {
    const char* name;
    QString face;
    bool bold, italic, underline, strike;
    float size;
    QString expected;
};

struct GeneralModelFonts : GeneralModel, ::testing::WithParamInterface<FontCase> {};

} // namespace

TEST_P(GeneralModelFonts, Description)
{
    const FontCase& c = GetParam();
    GeneralPageValues& v = model.values;
    // Assigns five fields in one step, so both lists must keep the same order. The four flags are
    // all bool, and a swapped pair would still compile.
    std::tie(v.bold, v.italic, v.underline, v.strikeOut, v.pointSize) =
        std::tuple{c.bold, c.italic, c.underline, c.strike, c.size};
    v.fontFace = c.face;
    model.Open(kNow);
    EXPECT_EQ(model.controls.fontDescription, c.expected);
}

// Styles follow the face in a fixed order and the size comes last, without decimals when it is
// whole. A face of 40 characters is cut to 31.
INSTANTIATE_TEST_SUITE_P(
    GeneralModel, GeneralModelFonts,
    ::testing::Values(FontCase{"Plain", "Arial", false, false, false, false, 8, "Arial,Size: 8"},
                      FontCase{"EveryStyle", "Courier New", true, true, true, true, 10.5f,
                               "Courier New,BOLD,Italic,Underline,StrikeOut,Size: 10.5"},
                      FontCase{"LongFaceCut", QString(40, 'F'), false, true, false, false, 12,
                               QString(31, 'F') + ",Italic,Size: 12"}),
    halvtest::CaseName());

TEST_F(GeneralModel, AnUnknownDataTypeChangesNothingMore)
{
    model.Open(kNow);
    // Cleared so that the count below covers the switch alone. The values per data type have five
    // entries, so 7 must be turned away before it is used as an index.
    messages.clear();
    switchTo(7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Invalid Setting: Invalid Data Type Selection!");
}
