// The one reader of live trades that time and sales and the chart share:
// every position of a trade line refused alone, and the time forms a feed
// writes.
#include "controls/history/livetradereader.h"
#include "controls/timesales/engine/tnslog.h"
#include "feedwire/exchangetime.h"
#include "support/casename.h"
#include "support/livetradelines.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace halv;
namespace TUF = TradeUpdateField;

namespace {

std::vector<std::string_view> Split(const std::string& line)
{
    std::vector<std::string_view> f;
    SplitHistoryFields(line, f);
    return f;
}

// Every value of a trade, so two reads compare whole.
auto Values(const LiveTrade& t)
{
    return std::make_tuple(t.price, t.bid, t.ask, t.high, t.low, t.open, t.close, t.size, t.totalVolume, t.bidSize,
                           t.askSize, t.tickId, t.openInterest, t.fractionDisplayCode, t.tradeMarketCenter,
                           t.bidMarketCenter, t.askMarketCenter, std::string(t.conditions), t.hour, t.minute,
                           t.second, t.microseconds, t.timed, t.dated, std::string(t.contents));
}

struct RefusedField : ::testing::TestWithParam<halvtest::RefusedFieldCase> {};

} // namespace

TEST(LiveTradeReader, AGoodTradeReadsWhole)
{
    LiveTradeReader reader(lcTimeSales);
    LiveTrade t;
    const std::string line = halvtest::TradeLineOf(halvtest::GoodTradeFields());
    ASSERT_TRUE(reader.Read(Split(line), t));
    EXPECT_EQ(t.refused, 0u);
    EXPECT_EQ(Values(t), std::make_tuple(100.5, 100.4, 100.6, 101.0, 99.0, 99.5, 99.0, int64_t{100}, int64_t{5000},
                                         int64_t{300}, int64_t{400}, int64_t{9001}, int64_t{77}, 14, 7, 8, 9,
                                         std::string("1A"), 10, 4, 59, 250, true, true, std::string("C")));
    EXPECT_EQ(t.Stamp(), OleDateTime(2024, 1, 5, 10, 4, 59));
    EXPECT_TRUE(t.IsTrade(false));
}

// A value no market gives in any one position is refused alone: its bit is
// set, it reads as 0 or empty, and every other value of the line is read as
// in the good line. Only a refused price or time costs the trade its tick.
TEST_P(RefusedField, IsRefusedAloneAndTheRestReads)
{
    const halvtest::RefusedFieldCase& c = GetParam();
    LiveTradeReader reader(lcTimeSales);
    LiveTrade good, t;
    const std::string goodLine = halvtest::TradeLineOf(halvtest::GoodTradeFields());
    ASSERT_TRUE(reader.Read(Split(goodLine), good));
    auto fields = halvtest::GoodTradeFields();
    fields[size_t(c.field)] = c.text;
    const std::string line = halvtest::TradeLineOf(fields);
    ASSERT_TRUE(reader.Read(Split(line), t));
    EXPECT_EQ(t.refused, 1u << c.field);
    EXPECT_EQ(t.Priced() && t.Timed(), c.keepsTick);
    // Put the good value back: the two reads are then the same.
    LiveTrade mended = t;
    const auto mend = [&](auto member, auto empty) {
        EXPECT_EQ(t.*member, empty);
        mended.*member = good.*member;
    };
    switch (c.field) {
    case TUF::TotalVolume: mend(&LiveTrade::totalVolume, int64_t{0}); break;
    case TUF::TradeSize: mend(&LiveTrade::size, int64_t{0}); break;
    case TUF::High: mend(&LiveTrade::high, 0.0); break;
    case TUF::Low: mend(&LiveTrade::low, 0.0); break;
    case TUF::Bid: mend(&LiveTrade::bid, 0.0); break;
    case TUF::Ask: mend(&LiveTrade::ask, 0.0); break;
    case TUF::BidSize: mend(&LiveTrade::bidSize, int64_t{0}); break;
    case TUF::AskSize: mend(&LiveTrade::askSize, int64_t{0}); break;
    case TUF::TradeTime:
        mend(&LiveTrade::timed, false);
        for (auto member : {&LiveTrade::hour, &LiveTrade::minute, &LiveTrade::second, &LiveTrade::microseconds})
            mend(member, 0);
        break;
    case TUF::OpenInterest: mend(&LiveTrade::openInterest, int64_t{0}); break;
    case TUF::Open: mend(&LiveTrade::open, 0.0); break;
    case TUF::Close: mend(&LiveTrade::close, 0.0); break;
    case TUF::TradePrice: mend(&LiveTrade::price, 0.0); break;
    case TUF::FractionDisplayCode: mend(&LiveTrade::fractionDisplayCode, 0); break;
    case TUF::TickId: mend(&LiveTrade::tickId, int64_t{0}); break;
    case TUF::TradeMarketCenter: mend(&LiveTrade::tradeMarketCenter, -1); break;
    case TUF::BidMarketCenter: mend(&LiveTrade::bidMarketCenter, -1); break;
    case TUF::AskMarketCenter: mend(&LiveTrade::askMarketCenter, -1); break;
    case TUF::TradeConditions: mend(&LiveTrade::conditions, std::string_view()); break;
    default: FAIL() << "no case for field " << c.field;
    }
    EXPECT_EQ(Values(mended), Values(good));
    EXPECT_EQ(t.day, good.day);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedField, ::testing::ValuesIn(halvtest::kRefusedFieldCases),
                         halvtest::CaseName());

// The symbol names the watch, the contents are letters of which any may
// stand, and a date that does not read is the session's day: none of the
// three is refused, and the trade stays.
TEST(LiveTradeReader, SymbolContentsAndDateAreNeverRefused)
{
    ExchangeTime::ReportFeedTime("T,20261216 14:30:00");
    LiveTradeReader reader(lcTimeSales);
    auto fields = halvtest::GoodTradeFields();
    fields[TUF::Symbol] = "12abc";
    fields[TUF::MessageContents] = "Cxyz";
    fields[TUF::TradeDate] = "12abc";
    LiveTrade t;
    ASSERT_TRUE(reader.Read(Split(halvtest::TradeLineOf(fields)), t));
    EXPECT_EQ(t.refused, 0u);
    EXPECT_FALSE(t.dated);
    EXPECT_EQ(t.day, OleDateTime(2026, 12, 16, 0, 0, 0));
    EXPECT_TRUE(t.IsTrade(false));
    // Read after a good date, a bad one is still no date.
    fields[TUF::TradeDate] = "01/05/2024";
    ASSERT_TRUE(reader.Read(Split(halvtest::TradeLineOf(fields)), t));
    EXPECT_TRUE(t.dated);
    fields[TUF::TradeDate] = "";
    ASSERT_TRUE(reader.Read(Split(halvtest::TradeLineOf(fields)), t));
    EXPECT_FALSE(t.dated);
    EXPECT_EQ(t.day, OleDateTime(2026, 12, 16, 0, 0, 0));
    ExchangeTime::ForgetFeedTime();
}

TEST(LiveTradeReader, ALineWithoutItsContentsIsNoTrade)
{
    LiveTradeReader reader(lcTimeSales);
    LiveTrade t;
    EXPECT_FALSE(reader.Read(Split("Q,IBM,5000,100,101,99,100.4,100.6,300,400,10:04:59,77,99.5,99,01/05/2024,100.5,14,"
                                   "9001,7,8,9"),
                             t));
    // The conditions, last of all, may be left off.
    EXPECT_TRUE(reader.Read(Split("Q,IBM,5000,100,101,99,100.4,100.6,300,400,10:04:59,77,99.5,99,01/05/2024,100.5,14,"
                                  "9001,7,8,9,C"),
                            t));
    EXPECT_EQ(t.refused, 0u);
}

namespace {

struct TimeCase {
    const char* name;
    const char* text;
    bool reads;
    int hour, minute, second, microseconds;
};

struct TradeTimes : ::testing::TestWithParam<TimeCase> {};

} // namespace

// A time of day with or without its seconds, with a fraction of any length,
// with a marker as times of day may carry.
TEST_P(TradeTimes, ReadAsAFeedWritesThem)
{
    const TimeCase& c = GetParam();
    auto fields = halvtest::GoodTradeFields();
    fields[TUF::TradeTime] = c.text;
    LiveTradeReader reader(lcTimeSales);
    LiveTrade t;
    ASSERT_TRUE(reader.Read(Split(halvtest::TradeLineOf(fields)), t));
    EXPECT_EQ(t.Timed(), c.reads);
    EXPECT_EQ(t.Refused(TUF::TradeTime), !c.reads && *c.text);
    if (c.reads)
        EXPECT_EQ(std::make_tuple(t.hour, t.minute, t.second, t.microseconds),
                  std::make_tuple(c.hour, c.minute, c.second, c.microseconds));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TradeTimes,
    ::testing::Values(TimeCase{"HoursAndMinutes", "15:30", true, 15, 30, 0, 0},
                      TimeCase{"OneDigitHour", "9:30", true, 9, 30, 0, 0},
                      TimeCase{"OnePlace", "15:30:00.5", true, 15, 30, 0, 500000},
                      TimeCase{"Seconds", "15:30:00", true, 15, 30, 0, 0},
                      TimeCase{"SixPlaces", "15:30:00.123456", true, 15, 30, 0, 123456},
                      TimeCase{"NinePlaces", "15:30:00.123456789", true, 15, 30, 0, 123456},
                      TimeCase{"Marker", "9:30b", true, 9, 30, 0, 0},
                      TimeCase{"Blanks", " 15:30:01 ", true, 15, 30, 1, 0},
                      TimeCase{"Empty", "", false, 0, 0, 0, 0},
                      TimeCase{"Hour24", "24:00", false, 0, 0, 0, 0},
                      TimeCase{"OneDigitMinute", "15:3", false, 0, 0, 0, 0},
                      TimeCase{"Second60", "15:30:60", false, 0, 0, 0, 0},
                      TimeCase{"Points", "15.30", false, 0, 0, 0, 0},
                      TimeCase{"PointWithoutPlaces", "15:30:00.", false, 0, 0, 0, 0},
                      TimeCase{"TenPlaces", "15:30:00.1234567890", false, 0, 0, 0, 0},
                      TimeCase{"NoColon", "1530", false, 0, 0, 0, 0},
                      TimeCase{"TrailingText", "15:30:00x", false, 0, 0, 0, 0}),
    halvtest::CaseName());
