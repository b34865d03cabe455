#include "controls/timesales/history/historyprotocol.h"
#include "controls/timesales/history/tradeupdatefields.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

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

TEST(HistoryProtocol, RequestLinesOfTheTenTypes)
{
    const struct {
        int type;
        const char* line;
    } cases[] = {
        {0, "HTX,ABC,500,1,07\n"},
        {1, "HTD,ABC,3,,100000,110000,1,17\n"},
        {2, "HTT,ABC,20240102 093000,20240103 160000,,100000,110000,1,27\n"},
        {3, "HIX,ABC,60,500,1,37\n"},
        {4, "HID,ABC,60,3,,100000,110000,1,47\n"},
        {5, "HIT,ABC,60,20240102 093000,20240103 160000,,100000,110000,1,57\n"},
        {6, "HDX,ABC,500,1,67\n"},
        {7, "HDT,ABC,20240102,20240103,,1,77\n"},
        {8, "HWX,ABC,500,1,87\n"},
        {9, "HMX,ABC,500,1,97\n"},
        {10, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatHistoryRequest(Params(c.type), 7), c.line) << "type " << c.type;
}

TEST(HistoryProtocol, EmptyBoundsLeaveTheirPlacesEmpty)
{
    HistoryRequestParams p = Params(kHTT);
    p.endDate.clear();
    p.endTime.clear();
    p.beginFilterTime.clear();
    p.endFilterTime.clear();
    EXPECT_EQ(FormatHistoryRequest(p, 12), "HTT,ABC,20240102 093000, ,,,,1,212\n");
}

TEST(HistoryProtocol, RequestIds)
{
    const struct {
        const char* field;
        bool ok;
        int type;
        uint64_t number;
    } cases[] = {
        {"37", true, 3, 7},
        {"0123456789", true, 0, 123456789},
        {"9999999999999999999", true, 9, 999999999999999999ULL},
        {"99999999999999999999", false, 0, 0}, // overflows
        {"3", false, 0, 0},
        {"", false, 0, 0},
        {"3-7", false, 0, 0},
        {"-37", false, 0, 0},
        {"3 7", false, 0, 0},
        {"A7", false, 0, 0},
    };
    for (const auto& c : cases) {
        HistoryId id;
        EXPECT_EQ(ParseHistoryId(c.field, id), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(id.type, c.type) << c.field;
            EXPECT_EQ(id.number, c.number) << c.field;
        }
    }
}

TEST(HistoryProtocol, KindsOfReplyLines)
{
    const struct {
        const char* line;
        HistoryLineKind kind;
    } cases[] = {
        {"", HistoryLineKind::Ignored},
        {"E,!NO_DATA!,", HistoryLineKind::Ignored},
        {"S,CURRENT PROTOCOL,5.2", HistoryLineKind::Ignored},
        {"37,!ENDMSG!,", HistoryLineKind::End},
        {"37,E,Invalid symbol,", HistoryLineKind::Notice},
        {"37,!NO_DATA!,", HistoryLineKind::Notice},
        {"37,2024-01-05 10:00:00,1,1,1,1,1,1,", HistoryLineKind::Data},
    };
    std::vector<std::string_view> fields;
    for (const auto& c : cases) {
        SplitHistoryFields(c.line, fields);
        EXPECT_EQ(ClassifyHistoryLine(c.line, fields.size() > 1 ? fields[1] : ""), c.kind) << c.line;
    }
}

TEST(HistoryProtocol, FieldsKeepEmptiesButNotATrailingOne)
{
    std::vector<std::string_view> f;
    SplitHistoryFields("a,,b,", f);
    EXPECT_EQ(f, (std::vector<std::string_view>{"a", "", "b"}));
    SplitHistoryFields(",a", f);
    EXPECT_EQ(f, (std::vector<std::string_view>{"", "a"}));
    SplitHistoryFields("", f);
    EXPECT_TRUE(f.empty());
}

TEST(HistoryProtocol, DisplayCodeFromTheFirstPrice)
{
    const std::pair<const char*, int> cases[] = {
        {"25.4500", 14}, {"25.5", 11}, {"25", 12}, {"102.125", 13}, {"", 11}, {".", 11}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(DisplayCodeFromPrice(text), code) << text;
}

TEST(HistoryProtocol, ConditionCodesLowestByteFirstUpToAZeroByte)
{
    const struct {
        const char* hex;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"1A00", {}},
        {"3D1A", {0x1A, 0x3D}},
        {"1", {0x01}},
        {"0E090D0C", {0x0C, 0x0D, 0x09, 0x0E}},
        {"0E00090D", {0x0D, 0x09}},
        {"", {}},
        {"zz", {}},
        {"1FFFFFFFFF", {}}, // more than four bytes is no code list
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 4> codes{};
        const int n = ParseConditionCodes(c.hex, codes);
        EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.begin() + n), c.codes) << c.hex;
    }
}

TEST(HistoryProtocol, StampsAreReadInFixedPlaces)
{
    HistoryStamp s;
    ASSERT_TRUE(ParseHistoryStamp("2024-01-05 10:04:59.123456", StampForm::TimeWithFraction, s));
    EXPECT_EQ(std::tie(s.year, s.month, s.day, s.hour, s.minute, s.second, s.microseconds),
              std::make_tuple(2024, 1, 5, 10, 4, 59, 123456));
    EXPECT_TRUE(ParseHistoryStamp("2024-01-05", StampForm::Date, s));
    EXPECT_FALSE(ParseHistoryStamp("2024-01-05 10:04", StampForm::Time, s));
    EXPECT_FALSE(ParseHistoryStamp("2024-01-05 10:04:59", StampForm::TimeWithFraction, s));
    EXPECT_FALSE(ParseHistoryStamp("2024-1-5", StampForm::Date, s));
    EXPECT_FALSE(ParseHistoryStamp("20x4-01-05", StampForm::Date, s));

    int y, mo, d, h, mi, sec, us;
    EXPECT_TRUE(ParseTradeDate("01/05/2024", y, mo, d));
    EXPECT_EQ(std::tie(y, mo, d), std::make_tuple(2024, 1, 5));
    EXPECT_FALSE(ParseTradeDate("1/5/2024", y, mo, d));
    EXPECT_TRUE(ParseTradeTime("23:59:30.000250", h, mi, sec, us));
    EXPECT_EQ(std::tie(h, mi, sec, us), std::make_tuple(23, 59, 30, 250));
    EXPECT_TRUE(ParseTradeTime("10:05:00", h, mi, sec, us));
    EXPECT_EQ(us, 0);
}

TEST(TradeUpdateFields, SelectionLineNamesTheTwentyTwoInOrder)
{
    EXPECT_EQ(TradeUpdateSelectionLine(),
              "S,SELECT UPDATE FIELDS,Symbol,Total Volume,Most Recent Trade Size,High,Low,Bid,Ask,Bid Size,Ask Size,"
              "Most Recent Trade Time,Open Interest,Open,Close,Most Recent Trade Date,Most Recent Trade,"
              "Fraction Display Code,TickID,Most Recent Trade Market Center,Bid Market Center,Ask Market Center,"
              "Message Contents,Most Recent Trade Conditions\n");
}
