// The chart settings against the user's chart key: a fresh user's defaults
// written back, unreadable values falling back, the study periods carried
// over from their older values, the study pane list cut at a bad pane.
#include "controls/chart/window/chartsettings.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::chart;

namespace {

// Plants texts in the user's chart key, loads a settings object from it, and checks both the
// object's fields and what the load left in the key. Store has to come before Loaded, since Load
// reads the key at that moment and may write to it. Each test counts on the key holding nothing
// but what it stored itself.
QString Stored(const QString& name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey, name);
}

void Store(const QString& name, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, text);
}

CChartSettings Loaded()
{
    // A fixed date, so that the default request dates are known: 20261215 whatever day the test
    // runs.
    CChartSettings settings(QDate(2026, 12, 15));
    settings.Load();
    return settings;
}

} // namespace

TEST(ChartSettings, AFreshUserGetsEveryDefaultWrittenBack)
{
    const CChartSettings s = Loaded();
    // Everything is compared as stored text: flags as 0 or 1, fractions with six decimals, study
    // periods as one list with commas.
    const struct {
        const char* name;
        const char* text;
    } expected[] = {
        {"Show Price Bar", "1"},          {"PTS INDEX", "3"},
        {"GRID", "1"},                    {"GRID STYLE", "0"},
        {"SCROLLING BY ITEMS", "1"},      {"SCROLL ITEMS", "1"},
        {"SCROLL PERCENT", "20"},         {"Y Axis Orientation", "0"},
        {"Price Bar Show/Hide", "0"},     {"Candle Price Chart Style", "1"},
        {"RequestDataType", "0"},         {"ReqestType", "0"},
        {"RequestIntervalIndex", "0"},    {"RequestUseExchangeFormat", "1"},
        {"Moving Average 2 Color", "16711680"}, {"Moving Average 3 Points", "15"},
        {"BB DIVIATIONS NUMBER", "2.000000"},   {"BB Color", "13553358"},
        {"Andrew's Pitchfork Trendline Color", "5198559"}, {"Speed Resistance Trendline Extendable", "1"},
        {"STUDY AVG PERIOD", "21,20,20,9,18,5,10,14,14,14"},
        {"STUDY CUSTOM AVG PERIOD", "21,20,20,9,18,5,500,9,9,10"},
        {"MACD Custom Long Period", "78"}, {"STO %D Line Color", "8388863"},
        {"Number of displayed study charts", "1"}, {"Type of study chart 0", "6"},
        {"Top of chart 1", "0.660000"},   {"Top of chart 2", "1.000000"},
        {"Maximized Chart Index", "999"}, {"Chart 0 Minimized", "0"}, {"Chart 1 Minimized", "0"},
        {"Background Color", "16777215"}, {"Price Up Candle Color", "65280"},
        {"Study Data Color 9", "0"},      {"Study Label Color 0", "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Stored(QString::fromLatin1(e.name)).toStdString(), e.text) << e.name;
    EXPECT_EQ(s.studyTypes, std::vector<int>{6});
    // One more edge than the key holds: the leading 0.0 is not stored, "Top of chart 1" is the
    // 0.66.
    EXPECT_EQ(s.paneTops, (std::vector<double>{0.0, 0.66, 1.0}));
    EXPECT_EQ(s.pane.averageColor[2], QColor(255, 255, 0));
    EXPECT_EQ(s.beginDate.size(), 5);
    EXPECT_EQ(s.beginDate[4], "20261215");
    // Lists and texts without a stored value write nothing.
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "RequestDatapoints"));
}

struct BadValue {
    const char* name;
    const char* stored;
    const char* written; // nullptr: left as it is
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of BadValue.
// Without it a failing case is described by the raw bytes of its pointers.
void PrintTo(const BadValue& v, std::ostream* os)
{
    *os << v.name << "=" << v.stored;
}

class ChartSettingsBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(ChartSettingsBadValue, FallsBackToItsDefault)
{
    const BadValue& v = GetParam();
    Store(QString::fromLatin1(v.name), QString::fromLatin1(v.stored));
    const CChartSettings s = Loaded();
    // All five fields are checked in every case: the bad value must fall back and must not disturb
    // the other four.
    EXPECT_EQ(s.zoomLevel, 3);
    EXPECT_TRUE(s.scrollByItems);
    EXPECT_EQ(s.pane.bandsDeviations, 2.0);
    EXPECT_EQ(s.dataType, 0);
    EXPECT_EQ(s.pane.bandsPeriod, 20);
    EXPECT_EQ(Stored(QString::fromLatin1(v.name)).toStdString(), v.written ? v.written : v.stored);
}

// Two ways to fall back: the first three cases have their text in the key replaced by the default,
// while "PTS INDEX" and "RequestDataType" use the default in memory and keep the bad text stored.
INSTANTIATE_TEST_SUITE_P(
    Values, ChartSettingsBadValue,
    ::testing::Values(BadValue{"BB AVG PERIOD", "1234567890", "20"}, BadValue{"SCROLLING BY ITEMS", "2", "1"},
                      BadValue{"BB DIVIATIONS NUMBER", "-1", "2.000000"},
                      BadValue{"PTS INDEX", "11", nullptr}, BadValue{"RequestDataType", "5", nullptr}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "BB AVG PERIOD" becomes
        // BBAVGPERIOD. The cast matters because isalnum is undefined for negative char values.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

TEST(ChartSettings, AnOldStudyPeriodIsCarriedOverOnceAndDeleted)
{
    Store("STUDY AVG PERIOD 4", "33");
    const CChartSettings s = Loaded();
    EXPECT_EQ(s.studyPeriods[4], 33);
    // Only entry 4, counted from 0, changes from its default 18 to 33.
    EXPECT_EQ(Stored("STUDY AVG PERIOD"), "21,20,20,9,33,5,10,14,14,14");
    // With the old value gone, a later load cannot put 33 back over a newer period.
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, "STUDY AVG PERIOD 4"));
}

TEST(ChartSettings, TheStudyPaneListEndsAtTheFirstBadPane)
{
    Store("Number of displayed study charts", "3");
    Store("Type of study chart 0", "4");
    Store("Top of chart 1", "0.5");
    // Type 12 is the bad entry. Everything from this pane on is dropped, its top of 0.7 included.
    Store("Type of study chart 1", "12");
    Store("Top of chart 2", "0.7");
    const CChartSettings s = Loaded();
    EXPECT_EQ(s.studyTypes, std::vector<int>{4});
    // The pane that is left keeps its upper edge at 0.5 and is stretched down to 1.0, and the
    // count in the key is corrected to match.
    EXPECT_EQ(s.paneTops, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(Stored("Number of displayed study charts"), "1");
}

TEST(ChartSettings, AStoredListReplacesOnlyItsFirstEntries)
{
    Store("RequestBeginDate", "20240102,20240103");
    // Seven entries for five places: the last two are ignored. The shorter lists around it leave
    // the remaining places at their defaults.
    Store("RequestDatapoints", "50,60,70,80,90,100,110");
    Store("RequestFilterOn", "0,1");
    const CChartSettings s = Loaded();
    EXPECT_EQ(s.beginDate, (QStringList{"20240102", "20240103", "20261215", "20261215", "20261215"}));
    EXPECT_EQ(s.datapoints, (std::array<int, 5>{50, 60, 70, 80, 90}));
    EXPECT_EQ(s.filterOn, (std::array<bool, 5>{false, true, false, false, false}));
}
