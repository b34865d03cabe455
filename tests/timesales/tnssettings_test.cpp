// The window's settings over a temporary registry: defaults, short lists,
// older values, columns, untrusted texts and what a save writes.
#include "common/appsetting.h"
#include "controls/timesales/window/appsetting.h"
#include "controls/timesales/window/tnssettings.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace halv;
using namespace halv::timesales;

namespace {

// Passed to Load as today's date, so the default begin dates compare exactly on whatever day the
// test runs.
const QString kToday = QStringLiteral("20261214");

struct TNSSettingsTest : ::testing::Test {
    // Empties the settings key, so no value stored by an earlier test is loaded by this one.
    void SetUp() override
    {
        const QString key = timesales::kSettingsKey;
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, key))
            RegistryStore::deleteValue(RegRoot::CurrentUser, key, v.name);
    }
    // Writes the given values and loads a new settings object. The key is not cleared first, so
    // values from an earlier call in the same test still count, and Loaded({}) reads just what is
    // already stored.
    static CTNSSettings Loaded(const std::vector<std::pair<const char*, const char*>>& stored)
    {
        for (const auto& [name, text] : stored)
            WriteAppSetting(timesales::kSettingsKey, QString::fromLatin1(name), QString::fromLatin1(text));
        CTNSSettings s;
        s.Load(kToday);
        return s;
    }
};

using Five = std::array<int, 5>;

} // namespace

TEST_F(TNSSettingsTest, AnEmptyKeyGivesTheDefaults)
{
    const CTNSSettings s = Loaded({});
    EXPECT_EQ(s.fontFace, "Arial");
    EXPECT_EQ(s.pointSize, 8.0f);
    EXPECT_FALSE(s.bold);
    EXPECT_EQ(s.colours[1], 14803425u);
    EXPECT_TRUE(s.symbols.isEmpty());
    EXPECT_EQ(s.datapoints, (Five{1000, 1000, 0, 0, 0}));
    EXPECT_EQ(s.days, (Five{1, 1, 0, 0, 0}));
    EXPECT_EQ(s.recentTypes, (Five{0, 3, 6, 8, 9}));
    EXPECT_EQ(s.beginDate[3], kToday);
    EXPECT_EQ(s.beginTime[1], "093000");
    EXPECT_EQ(s.endTime[2], "");
    EXPECT_TRUE(s.exchangeFormat);
    EXPECT_EQ(s.quoteUpdates, 0);
    EXPECT_EQ(s.dataType, 0);
    const auto& tick = s.views[CTNSSettings::TickView];
    EXPECT_EQ(tick.visible, 13);
    EXPECT_EQ(tick.names.first(), "Time");
    EXPECT_EQ(tick.ids.front(), 1);
    EXPECT_EQ(tick.widths.first(), "67");
    EXPECT_EQ(s.views[CTNSSettings::HistoryView].names.last(), "Open Int");
}

// The values to store before the load and what the settings must then hold. The row text names the
// test case, so no two may be alike.
struct ShortListCase {
    const char* row;
    std::vector<std::pair<const char*, const char*>> stored;
    Five datapoints, days;
    bool exchangeFormat;
};

class TNSSettingsShortList : public TNSSettingsTest, public ::testing::WithParamInterface<ShortListCase> {};

TEST_P(TNSSettingsShortList, LoadsAsTheWindowUsesIt)
{
    const ShortListCase& c = GetParam();
    const CTNSSettings s = Loaded(c.stored);
    EXPECT_EQ(s.datapoints, c.datapoints);
    EXPECT_EQ(s.days, c.days);
    EXPECT_EQ(s.exchangeFormat, c.exchangeFormat);
}

// An older RequestTickDatapoints of 300 replaces entry 0, and an older day, week and month value
// of 50 fills entries 2 to 4 unless RequestDatapoints is stored too. Empty or absent entries of a
// short datapoints list become 0: "500,,7" gives 500, 0, 7, 0, 0, without the default 1000 in
// second place. A short days list differs: "2" gives 2, 5, 0, 0, 0, although an empty key gives 1,
// 1, 0, 0, 0. DisplayDecimal works the opposite way to ExchangeFormat: 1 turns the exchange format
// off.
INSTANTIATE_TEST_SUITE_P(
    Rows, TNSSettingsShortList,
    ::testing::ValuesIn(std::vector<ShortListCase>{
        {"OlderDays", {{"RequestDays", "2"}}, {1000, 1000, 0, 0, 0}, {2, 5, 0, 0, 0}, true},
        {"ShortDatapoints", {{"RequestDatapoints", "500,,7"}}, {500, 0, 7, 0, 0}, {1, 1, 0, 0, 0}, true},
        {"OlderTickDatapoints", {{"RequestTickDatapoints", "300"}}, {300, 1000, 0, 0, 0}, {1, 1, 0, 0, 0}, true},
        {"OlderDayWeekMonthDatapoints", {{"RequestDayWeekMonthDatapoints", "50"}}, {1000, 1000, 50, 50, 50},
         {1, 1, 0, 0, 0}, true},
        {"DatapointsOverOlderValues", {{"RequestDayWeekMonthDatapoints", "50"}, {"RequestDatapoints", "1,2,3,4,5"}},
         {1, 2, 3, 4, 5}, {1, 1, 0, 0, 0}, true},
        {"ExchangeFormatOff", {{"ExchangeFormat", "0"}}, {1000, 1000, 0, 0, 0}, {1, 1, 0, 0, 0}, false},
        {"DisplayDecimalOn", {{"DisplayDecimal", "1"}}, {1000, 1000, 0, 0, 0}, {1, 1, 0, 0, 0}, false},
        {"DisplayDecimalOff", {{"DisplayDecimal", "0"}}, {1000, 1000, 0, 0, 0}, {1, 1, 0, 0, 0}, true},
    }),
    [](const ::testing::TestParamInfo<ShortListCase>& info) { return std::string(info.param.row); });

TEST_F(TNSSettingsTest, OlderValuesStayWhereTheyAre)
{
    // They are read at every load.
    Loaded({{"RequestTickDays", "4"}});
    // This call stores nothing and the default is 1, so the 4 can only come from the
    // RequestTickDays value that the first load left in the registry.
    EXPECT_EQ(Loaded({}).days[0], 4);
}

TEST_F(TNSSettingsTest, ColumnListsAreCompletedAndUntrustedOnesBounded)
{
    CTNSSettings s = Loaded({{"TickColumnList", "Price,Time"}, {"NumVisibleTickCols", "2"}, {"TickColumnWidths", "80,60"},
                             {"HistoryColumnList", "Date,Open Int"}, {"NumVisibleHistoryCols", "2"},
                             {"HistoryColumnWidths", "1,2"}});
    const auto& tick = s.views[CTNSSettings::TickView];
    EXPECT_EQ(tick.names.size(), 13);
    EXPECT_EQ(tick.names.mid(0, 2), (QStringList{"Price", "Time"}));
    // The names are filled up to all 13 columns, but ids and widths cover just the two visible
    // ones, in the stored order.
    EXPECT_EQ(tick.ids, (std::vector<int>{6, 1}));
    EXPECT_EQ(tick.widths, (QStringList{"80", "60"}));
    // QStringList::contains compares whole entries, so "Open Int" alone does not count as "Open"
    // here.
    EXPECT_FALSE(s.views[CTNSSettings::HistoryView].names.contains("Open")) << "found inside \"Open Int\"";

    // Loaded only adds values, so the ones stored above have to be cleared first.
    SetUp();
    s = Loaded({{"TickColumnList", "Nope,Price,Price,Time,Bogus,Date"}, {"NumVisibleTickCols", "400"},
                {"TickColumnWidths", "x,80"}, {"FontFace", "AVeryLongFaceNameThatGoesOnAndOnAndOn"},
                {"ColorUpTick", "notanumber"}});
    const auto& bad = s.views[CTNSSettings::TickView];
    EXPECT_LE(bad.visible, 13);
    EXPECT_EQ(int(bad.ids.size()), bad.visible);
    // Nope and Bogus match no column and the second Price is a repeat, which leaves Price, Time
    // and Date in their stored order.
    EXPECT_EQ(bad.names.mid(0, 3), (QStringList{"Price", "Time", "Date"}));
    // There is one width for each visible column, although two were stored and the first is not a
    // number.
    EXPECT_EQ(bad.widths.size(), bad.visible);
    // The stored name has 37 characters and is cut to 31.
    EXPECT_EQ(s.fontFace.size(), 31);
    EXPECT_EQ(s.colours[3], 44800u); // not a colour: the default up-tick green
}

TEST_F(TNSSettingsTest, SaveWritesColumnsAlwaysAndRequestValuesOnlyWhenAsked)
{
    CTNSSettings s = Loaded({{"RequestDays", "9,9,9,9,9"}});
    s.days = {1, 2, 3, 4, 5};
    s.symbols = {"IBM", "", "MSFT"};
    s.Save(CTNSSettings::TickView, {100, 90}, true);
    QString text;
    ASSERT_TRUE(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("RequestDays"), text));
    // Request saving was off, so the nines stay in the registry although the object holds 1 to 5.
    EXPECT_EQ(text, "9,9,9,9,9");
    ReadAppSetting(timesales::kSettingsKey, QStringLiteral("Symbols"), text);
    EXPECT_EQ(text, "IBM,MSFT");
    ReadAppSetting(timesales::kSettingsKey, QStringLiteral("TickColumnWidths"), text);
    // The two widths passed in are written with six decimals; the third column, given none, is
    // written as plain 59.
    EXPECT_TRUE(text.startsWith("100.000000,90.000000,59,")) << text.toStdString();

    s.saveRequestSettings = true;
    s.Save(CTNSSettings::IntervalView, {}, true);
    ReadAppSetting(timesales::kSettingsKey, QStringLiteral("RequestDays"), text);
    EXPECT_EQ(text, "1,2,3,4,5");
}

TEST_F(TNSSettingsTest, AppSettingsReadUpTo4095Characters)
{
    QString text = QStringLiteral("stale");
    // A missing value gives false and also clears the text, so the stale content is gone.
    EXPECT_FALSE(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("Missing"), text));
    EXPECT_TRUE(text.isEmpty());
    WriteAppSetting(timesales::kSettingsKey, QStringLiteral("Empty"), QString());
    EXPECT_TRUE(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("Empty"), text));
    for (const auto& [chars, readable] : {std::pair{4095, true}, std::pair{4096, false}}) {
        WriteAppSetting(timesales::kSettingsKey, QStringLiteral("Long"), QString(chars, u'x'));
        EXPECT_EQ(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("Long"), text), readable) << chars;
        // One character over the limit gives an empty text, not the first 4095 characters.
        EXPECT_EQ(text.size(), readable ? chars : 0);
    }
    WriteAppSetting(timesales::kSettingsKey, QStringLiteral("Twice"), QStringLiteral("a"));
    WriteAppSetting(timesales::kSettingsKey, QStringLiteral("Twice"), QStringLiteral("b"));
    // The call names no key, and the value under the settings key is still there afterwards,
    // holding the second write.
    DeleteAppSetting(QStringLiteral("Twice"));
    ASSERT_TRUE(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("Twice"), text));
    EXPECT_EQ(text, "b");
}
