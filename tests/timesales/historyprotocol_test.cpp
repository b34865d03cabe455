/*
 * Checks the text side of the history and trade feed as tables of input and expected result:
 * request lines written out, reply ids, fields, stamps and condition codes read back, and the
 * field selection for live trades. Most tests call one function on literal text, so they need no
 * connection and no order among themselves. The exception is the session's day, which comes from a
 * feed time shared through ExchangeTime; the test that sets it also forgets it.
 */
#include "controls/history/historyprotocol.h"
#include "controls/history/tradeupdatefields.h"
#include "feedwire/exchangetime.h"
#include "support/casename.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// Every value is filled in for every type, so a line also shows which ones its type leaves out.
// The range times and filter times differ, so that a swap between them would change the text.
HistoryRequestParams Params(int type)
{
    HistoryRequestParams p;
    p.type = type;
    p.symbol = "ABC";
    p.maxDatapoints = 500;
    p.interval = 60;
    p.days = 3;
    p.direction = "1";
    p.beginDate = "20240102";
    p.beginTime = "093000";
    p.endDate = "20240103";
    p.endTime = "160000";
    p.beginFilterTime = "100000";
    p.endFilterTime = "110000";
    return p;
}

} // namespace

namespace {

struct RequestLineCase {
    const char* name;
    int type;
    const char* line;
};

struct HistoryRequestLines : ::testing::TestWithParam<RequestLineCase> {};

} // namespace

TEST_P(HistoryRequestLines, OfTheType)
{
    // The 7 is the request's number. It follows the type's digit without a comma, so type 2 ends
    // its line in "27".
    EXPECT_EQ(FormatHistoryRequest(Params(GetParam().type), 7), GetParam().line);
}

// Types 1, 2, 4 and 5 keep an empty place before the filter times, and the 500 datapoints do not
// appear there. Type 7 writes its two dates without times or filters. A type outside 0 to 9 gives
// an empty line, not a partial one.
INSTANTIATE_TEST_SUITE_P(
    HistoryProtocol, HistoryRequestLines,
    ::testing::Values(RequestLineCase{"HTX", 0, "HTX,ABC,500,1,07\n"},
                      RequestLineCase{"HTD", 1, "HTD,ABC,3,,100000,110000,1,17\n"},
                      RequestLineCase{"HTT", 2, "HTT,ABC,20240102 093000,20240103 160000,,100000,110000,1,27\n"},
                      RequestLineCase{"HIX", 3, "HIX,ABC,60,500,1,37\n"},
                      RequestLineCase{"HID", 4, "HID,ABC,60,3,,100000,110000,1,47\n"},
                      RequestLineCase{"HIT", 5, "HIT,ABC,60,20240102 093000,20240103 160000,,100000,110000,1,57\n"},
                      RequestLineCase{"HDX", 6, "HDX,ABC,500,1,67\n"},
                      RequestLineCase{"HDT", 7, "HDT,ABC,20240102,20240103,,1,77\n"},
                      RequestLineCase{"HWX", 8, "HWX,ABC,500,1,87\n"},
                      RequestLineCase{"HMX", 9, "HMX,ABC,500,1,97\n"},
                      RequestLineCase{"TypeTenNone", 10, ""},
                      RequestLineCase{"NoTypeNone", -1, ""}),
    halvtest::CaseName());

TEST(HistoryProtocol, EmptyBoundsLeaveTheirPlacesEmpty)
{
    HistoryRequestParams p = Params(kHTT);
    // With date and time both empty, the blank that joins them stays, so the end bound is written
    // as " " and the later fields keep their positions. Number 12 under type 2 makes the id "212".
    p.endDate.clear();
    p.endTime.clear();
    p.beginFilterTime.clear();
    p.endFilterTime.clear();
    EXPECT_EQ(FormatHistoryRequest(p, 12), "HTT,ABC,20240102 093000, ,,,,1,212\n");
}

namespace {

// The type and number count only where ok is true; the zeros in the refused rows are fillers.
struct IdCase {
    const char* name;
    const char* field;
    bool ok;
    int type;
    uint64_t number;
};

struct HistoryRequestIds : ::testing::TestWithParam<IdCase> {};

} // namespace

TEST_P(HistoryRequestIds, Parse)
{
    const IdCase& c = GetParam();
    HistoryId id;
    // This is the way back from the id a request line ends in: the first digit is the type and all
    // the rest is the number, so "37" reads as type 3, number 7.
    EXPECT_EQ(ParseHistoryId(c.field, id), c.ok);
    if (c.ok) {
        EXPECT_EQ(id.type, c.type);
        EXPECT_EQ(id.number, c.number);
    }
}

// Zeros after the type digit are ordinary leading zeros: "0123456789" is type 0, number 123456789.
// A type alone is refused, and so is a sign, blank or letter at any of the places tried here.
INSTANTIATE_TEST_SUITE_P(HistoryProtocol, HistoryRequestIds,
                         ::testing::Values(IdCase{"TypeAndNumber", "37", true, 3, 7},
                                           IdCase{"LeadingZeroNumber", "0123456789", true, 0, 123456789},
                                           IdCase{"LargestNumber", "9999999999999999999", true, 9, 999999999999999999ULL},
                                           IdCase{"Overflow", "99999999999999999999", false, 0, 0},
                                           IdCase{"TypeWithoutNumber", "3", false, 0, 0},
                                           IdCase{"Empty", "", false, 0, 0},
                                           IdCase{"InnerMinus", "3-7", false, 0, 0},
                                           IdCase{"Sign", "-37", false, 0, 0},
                                           IdCase{"InnerBlank", "3 7", false, 0, 0},
                                           IdCase{"Letter", "A7", false, 0, 0}),
                         halvtest::CaseName());

namespace {

struct LineKindCase {
    const char* name;
    const char* line;
    HistoryLineKind kind;
};

struct HistoryReplyLines : ::testing::TestWithParam<LineKindCase> {};

} // namespace

TEST_P(HistoryReplyLines, Kind)
{
    const LineKindCase& c = GetParam();
    // The views point into the case's own line, a literal that outlives them.
    std::vector<std::string_view> fields;
    SplitHistoryFields(c.line, fields);
    // An empty line splits into no fields, so the size is checked before the second field is
    // taken; a line without one is classified with empty text in its place.
    EXPECT_EQ(ClassifyHistoryLine(c.line, fields.size() > 1 ? fields[1] : ""), c.kind);
}

// The second field alone does not decide: "!NO_DATA!" is a notice after an id, but is ignored
// after a leading "E", where no request can be matched to it.
INSTANTIATE_TEST_SUITE_P(
    HistoryProtocol, HistoryReplyLines,
    ::testing::Values(LineKindCase{"Empty", "", HistoryLineKind::Ignored},
                      LineKindCase{"ErrorWithoutId", "E,!NO_DATA!,", HistoryLineKind::Ignored},
                      LineKindCase{"SystemLine", "S,CURRENT PROTOCOL,5.2", HistoryLineKind::Ignored},
                      LineKindCase{"End", "37,!ENDMSG!,", HistoryLineKind::End},
                      LineKindCase{"ErrorReply", "37,E,Invalid symbol,", HistoryLineKind::Notice},
                      LineKindCase{"NoData", "37,!NO_DATA!,", HistoryLineKind::Notice},
                      LineKindCase{"Data", "37,2024-01-05 10:00:00,1,1,1,1,1,1,", HistoryLineKind::Data}),
    halvtest::CaseName());

TEST(HistoryProtocol, FieldsKeepEmptiesButNotATrailingOne)
{
    std::vector<std::string_view> f;
    SplitHistoryFields("a,,b,", f);
    EXPECT_EQ(f, (std::vector<std::string_view>{"a", "", "b"}));
    SplitHistoryFields(",a", f);
    EXPECT_EQ(f, (std::vector<std::string_view>{"", "a"}));
    // The vector still holds two fields from the call before, so this also shows that a split
    // replaces old contents even when it finds nothing.
    SplitHistoryFields("", f);
    EXPECT_TRUE(f.empty());
}

TEST(HistoryProtocol, DisplayCodeFromTheFirstPrice)
{
    // The code is 10 plus the digits after the point, trailing zeros included: "25.4500" has four
    // and gives 14. A price without a point gives 12, while empty text or a lone point gives 11.
    const std::pair<const char*, int> cases[] = {
        {"25.4500", 14}, {"25.5", 11}, {"25", 12}, {"102.125", 13}, {"", 11}, {".", 11}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(DisplayCodeFromPrice(text), code) << text;
}

namespace {

struct ConditionCase {
    const char* name;
    const char* hex;
    std::vector<uint8_t> codes;
};

struct HistoryConditionCodes : ::testing::TestWithParam<ConditionCase> {};

} // namespace

TEST_P(HistoryConditionCodes, LowestByteFirstUpToAZeroByte)
{
    const ConditionCase& c = GetParam();
    std::array<uint8_t, 4> codes{};
    const int n = ParseConditionCodes(c.hex, codes);
    // Only the first n entries are compared, since the array has four places however many codes
    // were read.
    EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.begin() + n), c.codes);
}

// The hex text is one number read from its low end: "3D1A" gives 1A, then 3D. In "0E00090D" the
// zero byte ends the list after 0D and 09, so 0E is dropped. Five bytes give no codes at all, not
// the lowest four.
INSTANTIATE_TEST_SUITE_P(HistoryProtocol, HistoryConditionCodes,
                         ::testing::Values(ConditionCase{"ZeroLowestByte", "1A00", {}},
                                           ConditionCase{"TwoBytes", "3D1A", {0x1A, 0x3D}},
                                           ConditionCase{"OneDigit", "1", {0x01}},
                                           ConditionCase{"FourBytes", "0E090D0C", {0x0C, 0x0D, 0x09, 0x0E}},
                                           ConditionCase{"StopsAtAZeroByte", "0E00090D", {0x0D, 0x09}},
                                           ConditionCase{"Empty", "", {}},
                                           ConditionCase{"NotHex", "zz", {}},
                                           ConditionCase{"MoreThanFourBytesIsNoList", "1FFFFFFFFF", {}}),
                         halvtest::CaseName());

TEST(HistoryProtocol, StampsAreReadInFixedPlaces)
{
    HistoryStamp s;
    // The values below mean something only if this read succeeds, so a failure stops the test
    // here.
    ASSERT_TRUE(ParseHistoryStamp("2024-01-05 10:04:59.123456", StampForm::TimeWithFraction, s));
    EXPECT_EQ(std::tie(s.year, s.month, s.day, s.hour, s.minute, s.second, s.microseconds),
              std::make_tuple(2024, 1, 5, 10, 4, 59, 123456));
    EXPECT_TRUE(ParseHistoryStamp("2024-01-05", StampForm::Date, s));
    // The form asked for must be there in full: missing seconds, a missing fraction, or a month
    // and day of one digit each are refused, not filled in.
    EXPECT_FALSE(ParseHistoryStamp("2024-01-05 10:04", StampForm::Time, s));
    EXPECT_FALSE(ParseHistoryStamp("2024-01-05 10:04:59", StampForm::TimeWithFraction, s));
    EXPECT_FALSE(ParseHistoryStamp("2024-1-5", StampForm::Date, s));
    EXPECT_FALSE(ParseHistoryStamp("20x4-01-05", StampForm::Date, s));

}

// A trade date as a feed may write it: month/day/year with or without
// leading zeros, two-digit years by the level-1 rule.
struct TradeDateCase {
    const char* name;
    const char* text;
    int year, month, day; // 0: does not read
};

class TradeDates : public ::testing::TestWithParam<TradeDateCase> {};

TEST_P(TradeDates, ReadAsTheLevelOneDatesAre)
{
    const TradeDateCase& c = GetParam();
    // No date part can be -1, so a read that reports success without setting all three fails the
    // comparison.
    int y = -1, mo = -1, d = -1;
    const bool read = ParseTradeDate(c.text, y, mo, d);
    // Year 0 in a case marks text that must be refused; the outputs are then left unchecked.
    EXPECT_EQ(read, c.year != 0);
    if (read) {
        EXPECT_EQ(std::tie(y, mo, d), std::tie(c.year, c.month, c.day));
    }
}

// Two-digit years turn at 50: 49 is 2049 and 50 is 1950. Blanks around the date are skipped, but
// not those inside it.
INSTANTIATE_TEST_SUITE_P(Table, TradeDates,
                         ::testing::Values(TradeDateCase{"Fixed", "01/05/2024", 2024, 1, 5},
                                           TradeDateCase{"NoLeadingZeros", "1/5/2026", 2026, 1, 5},
                                           TradeDateCase{"TwoDigitYear", "12/16/26", 2026, 12, 16},
                                           TradeDateCase{"Year49IsThisCentury", "1/2/49", 2049, 1, 2},
                                           TradeDateCase{"Year50IsTheLast", "1/2/50", 1950, 1, 2},
                                           TradeDateCase{"BlanksAround", " 12/16/2026 ", 2026, 12, 16},
                                           TradeDateCase{"Blank", "", 0, 0, 0},
                                           TradeDateCase{"OnlyBlanks", "   ", 0, 0, 0},
                                           TradeDateCase{"Iso", "2024-01-05", 0, 0, 0},
                                           TradeDateCase{"TwoParts", "12/16", 0, 0, 0},
                                           TradeDateCase{"TrailingText", "12/16/2026x", 0, 0, 0},
                                           TradeDateCase{"FiveDigitYear", "12/16/20260", 0, 0, 0},
                                           TradeDateCase{"ThreeDigitMonth", "012/16/2026", 0, 0, 0},
                                           TradeDateCase{"Signed", "-1/16/2026", 0, 0, 0},
                                           TradeDateCase{"InnerBlank", "12/ 16/2026", 0, 0, 0}),
                         halvtest::CaseName());

// A live trade's day: its own date when that is a day, the session's day
// (the feed's clock) when it is blank or none.
TEST(TradeDates, ADateThatDoesNotReadIsTheSessionsDay)
{
    // LiveTradeDay takes only the trade's text, so the session's day has to be set up here first.
    ASSERT_TRUE(ExchangeTime::ReportFeedTime("T,20261216 14:30:00"));
    const OleDateTime session(2026, 12, 16, 0, 0, 0);
    EXPECT_EQ(LiveTradeDay("1/5/2026"), OleDateTime(2026, 1, 5, 0, 0, 0));
    EXPECT_EQ(LiveTradeDay("12/15/26"), OleDateTime(2026, 12, 15, 0, 0, 0));
    // Some of these have the right shape but name no day, such as 02/30/2026, which must not roll
    // over into March. 01/01/1899 is a calendar day and still gives the session's.
    for (const char* none : {"", "  ", "00/00/0000", "02/30/2026", "13/01/2026", "01/01/1899", "2026-12-16", "abc"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(LiveTradeDay(none), session);
    }
    // The feed time outlives this test, so it is cleared for those that run after it.
    ExchangeTime::ForgetFeedTime();
}

TEST(TradeUpdateFields, SelectionLineNamesTheTwentyTwoInOrder)
{
    // The order matters because live lines are read by position. With the line's kind at 0 and
    // Symbol at 1, Total Volume is 2, TickID 17 and Message Contents 21, the places the seam tests
    // fill.
    EXPECT_EQ(TradeUpdateSelectionLine(),
              "S,SELECT UPDATE FIELDS,Symbol,Total Volume,Most Recent Trade Size,High,Low,Bid,Ask,Bid Size,Ask Size,"
              "Most Recent Trade Time,Open Interest,Open,Close,Most Recent Trade Date,Most Recent Trade,"
              "Fraction Display Code,TickID,Most Recent Trade Market Center,Bid Market Center,Ask Market Center,"
              "Message Contents,Most Recent Trade Conditions\n");
}
