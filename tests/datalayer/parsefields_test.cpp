/*
 * Builds comma-separated L1 lines by field position, runs them through ParseFields with the
 * update, fundamental or regional table, and checks the values, change states and dates left in
 * the record. A test names only the positions it cares about; the others are empty, and empty
 * fields change nothing. Several lines can therefore be fed to one record, and their order matters
 * wherever a state is expected, because a state compares a new value with the one before it.
 * Market and type names come from an in-memory resolver handed to the parser by pointer.
 */
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"
#include "datalayer/timeandsalesrec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace halv;

namespace {

// A line of the given kind with count fields, each followed by a comma; the
// fields not given are empty.
std::string Line(char kind, size_t count, std::vector<std::pair<size_t, std::string>> fields)
{
    // Position 0 is the first field after the kind letter: Line('R', 3, {{1, "x"}}) gives
    // "R,,x,,". The at() below throws on a position past count, so a mistyped one fails the test
    // instead of writing out of bounds.
    std::vector<std::string> parts(count);
    for (auto& [pos, text] : fields)
        parts.at(pos) = text;
    std::string line(1, kind);
    line += ',';
    for (const auto& p : parts)
        line += p + ',';
    return line;
}

// 68, 57 and 11 are the sizes of the update, fundamental and regional tables, which SizesAndNames
// checks. A table that grows needs its count changed here too, or its last positions cannot be
// filled.
std::string Q(std::vector<std::pair<size_t, std::string>> fields) { return Line('Q', 68, std::move(fields)); }
std::string F(std::vector<std::pair<size_t, std::string>> fields) { return Line('F', 57, std::move(fields)); }
std::string R(std::vector<std::pair<size_t, std::string>> fields) { return Line('R', 11, std::move(fields)); }

// The views it returns point into the maps, so they hold only while the object lives and the
// strings are not changed. An unknown id, such as the 99 used below, gives an empty view.
class FakeNames : public CL1NameResolver {
public:
    std::map<long, std::string> markets{{1, "A"}, {7, "B"}, {11, "NYSE"}};
    std::map<long, std::string> types{{1, "STOCK"}, {2, "OPTION"}};

    std::string_view ListedMarketName(long id) const override { return find(markets, id); }
    std::string_view SecurityTypeName(long id) const override { return find(types, id); }

private:
    static std::string_view find(const std::map<long, std::string>& m, long id)
    {
        const auto it = m.find(id);
        return it == m.end() ? std::string_view() : std::string_view(it->second);
    }
};

void ParseQ(sQuoteRec& rec, const std::string& line, const CL1NameResolver* names = nullptr)
{
    ParseFields(line, L1UpdateTable(), rec, names);
}

void ExpectDate(const OleDateTime& d, int y, int m, int day, int h = 0, int mi = 0, int s = 0)
{
    // ASSERT returns from this helper only, so on an invalid date the parts are not compared but
    // the calling test goes on. With the default time, a plain date must be midnight.
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetYear(), y);
    EXPECT_EQ(d.GetMonth(), m);
    EXPECT_EQ(d.GetDay(), day);
    EXPECT_EQ(d.GetHour(), h);
    EXPECT_EQ(d.GetMinute(), mi);
    EXPECT_EQ(d.GetSecond(), s);
}

void ExpectBadDate(const OleDateTime& d)
{
    EXPECT_FALSE(d.IsValid());
}

} // namespace

TEST(QuoteRecords, DefaultsAreNeverSetWithTheStandardDate)
{
    const sQuoteRec q;
    EXPECT_EQ(q.bid.value, 0.0);
    EXPECT_EQ(q.bid.state, kQuoteNeverSet);
    EXPECT_EQ(q.totalVolume.value, 0u);
    EXPECT_TRUE(q.symbol.value.empty());
    EXPECT_EQ(q.symbol.state, kQuoteNeverSet);
    // The default is a valid date, 13:00 on 1 January 1970, so the state and not IsValid tells an
    // unset date from a real one.
    ExpectDate(q.lastDate.value, 1970, 1, 1, 13);
    EXPECT_EQ(q.lastDate.state, kQuoteNeverSet);

    const sFundamentalRec f;
    ExpectDate(f.split1.date.value, 1970, 1, 1, 13);
    EXPECT_EQ(f.split1.ratio, 0.0);

    const sRegQuoteData r;
    ExpectDate(r.bidTime.value, 1970, 1, 1, 13);
    EXPECT_EQ(r.bidTime.marker, 0);
}

TEST(QuoteRecords, CopyKeepsValuesStatesAndDateStatus)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "IBM"}, {7, "10.5"}, {45, "2/30/10"}, {67, "1/2/03"}}));
    sQuoteRec copy;
    copy = q;
    // The record holds an invalid date from 2/30/10, so the comparison has to count two invalid
    // dates as equal.
    EXPECT_EQ(copy, q);
    EXPECT_EQ(copy.symbol.value, "IBM");
    EXPECT_EQ(copy.bid.state, kQuoteFlat);
    EXPECT_FALSE(copy.settlementDate.value.IsValid());
    ExpectDate(copy.lastDate.value, 2003, 1, 2);
}

TEST(TimeAndSalesRec, TimeKeepsSeventeenCharacters)
{
    sTimeAndSalesRec t;
    // The text has 21 characters: eight for the time, the point and twelve digits. Seventeen
    // leaves room for eight of the digits. The empty text set afterwards must leave nothing of the
    // longer one behind.
    t.SetTime("09:30:00.123456789012");
    EXPECT_EQ(t.Time(), "09:30:00.12345678");
    t.SetTime("");
    EXPECT_EQ(t.Time(), "");
}

// Numeric conversions, each from a member that has never been set.
struct ConversionCase {
    size_t pos;
    std::string field;
    // One double serves every member type. 9223372036854775807 has no exact double, so in those
    // rows both sides round to 2^63 and the last digits are not compared. In refused rows 0 is the
    // default that the member still holds.
    double expected;
    bool refused = false; // no value a market gives: the member stays as it was
};

class ParseFieldConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ParseFieldConversion, ReadsTheField)
{
    const ConversionCase& c = GetParam();
    sQuoteRec q;
    ParseQ(q, Q({{c.pos, c.field}}));
    // Each row parses into a fresh record, so an accepted value has nothing to compare with and is
    // flat.
    const int state = c.refused ? kQuoteNeverSet : kQuoteFlat;
    switch (c.pos) {
    // The hex field has no refused rows: "zz" gives 0 with a flat state, so the state here is
    // fixed and not taken from the row.
    case 1: EXPECT_EQ(q.exchangeId.value, c.expected); EXPECT_EQ(q.exchangeId.state, kQuoteFlat); break;
    case 9: EXPECT_EQ(q.bidSize.value, c.expected); EXPECT_EQ(q.bidSize.state, state); break;
    case 4: EXPECT_EQ(q.totalVolume.value, c.expected); EXPECT_EQ(q.totalVolume.state, state); break;
    case 7: EXPECT_EQ(q.bid.value, c.expected); EXPECT_EQ(q.bid.state, state); break;
    case 3: EXPECT_EQ(q.percentChange.value, c.expected); EXPECT_EQ(q.percentChange.state, state); break;
    case 63: EXPECT_EQ(q.last.value, c.expected); EXPECT_EQ(q.last.state, state); break;
    case 20: EXPECT_EQ(q.netAssetValue.value, c.expected); EXPECT_EQ(q.netAssetValue.state, state); break;
    case 21: EXPECT_EQ(q.averageMaturity.value, c.expected); EXPECT_EQ(q.averageMaturity.state, state); break;
    case 43: EXPECT_EQ(q.tickId.value, c.expected); EXPECT_EQ(q.tickId.state, state); break;
    case 64: EXPECT_EQ(q.lastSize.value, c.expected); EXPECT_EQ(q.lastSize.state, state); break;
    default: ADD_FAILURE() << "no such field in the table: " << c.pos;
    }
}

// A row's name: the field and its text, spelled out.
std::string ConversionRowName(const ::testing::TestParamInfo<ConversionCase>& info)
{
    const char* field = "";
    switch (info.param.pos) {
    case 1: field = "ExchangeId"; break;
    case 9: field = "BidSize"; break;
    case 4: field = "TotalVolume"; break;
    case 7: field = "Bid"; break;
    case 3: field = "PercentChange"; break;
    case 63: field = "Last"; break;
    case 20: field = "NetAssetValue"; break;
    case 21: field = "AverageMaturity"; break;
    case 43: field = "TickId"; break;
    case 64: field = "LastSize"; break;
    }
    // GoogleTest needs names that are unique in the suite and free of punctuation other than the
    // underscore, so signs are spelled out: -0.5 at position 7 gives Bid_Minus0Dot5. A character
    // without a branch below is dropped, so two rows of one field that differ only in such a
    // character would clash.
    std::string name = std::string(field) + "_";
    for (char ch : info.param.field) {
        // The cast is needed because isalnum has undefined behaviour for a negative char.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (ch == '-')
            name += "Minus";
        else if (ch == '+')
            name += "Plus";
        else if (ch == '.')
            name += "Dot";
        else if (ch == ' ')
            name += "Blank";
        else if (ch == '"')
            name += "Quote";
        else if (ch == '/')
            name += "Slash";
    }
    return name;
}

// The kinds treat similar text differently: "12abc" is refused as a size and not read as 12,
// "0x10" is a price of 16, "10.25" gives 10 in an integer field, and "1.5" as a percentage gives
// 150. Blanks around a number do no harm, but one inside it, as in "1 5", gets it refused.
INSTANTIATE_TEST_SUITE_P(Rows, ParseFieldConversion, ::testing::ValuesIn(std::vector<ConversionCase>{
    // 1 Exchange ID (hex), 9 Bid Size (int), 4 Total Volume (count), 7 Bid
    // (price), 3 Percent Change (x100), 63 Last (trade price).
    // Sizes are never below zero and counts are whole 64-bit numbers; a price
    // that is no number, or past 1e9, is refused, and so is a number field
    // whose text is not wholly a number, blanks aside: dates, the halves of
    // a quoted "1,5" cut at its comma, numbers with more behind them.
    {1, "1A", 26},           {1, "0x1f", 31},           {1, "-a", -10},          {1, "zz", 0},
    {9, "42", 42},           {9, "-7", 0, true},        {9, "+5", 5},            {9, "12abc", 0, true},
    {9, "5\"", 0, true},     {9, "\"1", 0, true},       {9, "1 5", 0, true},     {9, "01/05/2024", 0, true},
    {9, " 42 ", 42},         {4, "5\"", 0, true},       {4, "12/30/1899", 0, true}, {4, "12 34", 0, true},
    {9, "abc", 0, true},     {9, "99999999999", 99999999999.0}, {9, "-99999999999", 0, true},
    {9, "1e308", 0, true},   {9, "nan", 0, true},       {9, "2147483647", INT_MAX},
    // Sizes and tick ids are counts as volumes are: whole 64-bit numbers up
    // to 2^63-1, past 32 bits too; "-0" is 0, and a decimal gives its
    // integer part as the C conversion reads it.
    {9, "2147483648", 2147483648.0}, {9, "4294967296", 4294967296.0},
    {9, "9223372036854775807", 9223372036854775807.0}, {9, "9223372036854775808", 0, true},
    {9, "100000000000000000000", 0, true}, {9, "-0", 0}, {9, "300.75", 300}, {9, "-0.5", 0, true},
    {64, "2147483648", 2147483648.0}, {64, "9223372036854775807", 9223372036854775807.0},
    {64, "9223372036854775808", 0, true},
    {43, "2147483647", 2147483647.0}, {43, "4294967296", 4294967296.0},
    {43, "9223372036854775807", 9223372036854775807.0}, {43, "9223372036854775808", 0, true},
    {4, "2000000000000000000", 2e18}, {4, "9223372036854775807", 9223372036854775807.0},
    {4, "9223372036854775808", 0, true}, {4, "18446744073709551616", 0, true}, {4, "-0", 0},
    // Integer fields read a decimal's integer part, as atoi does; text,
    // dates and quote marks stay refused.
    {20, "10.25", 10},       {20, "11", 11},            {20, "-3.5", -3},        {20, "12abc", 0, true},
    {20, "01/05/2024", 0, true}, {20, "\"1", 0, true},  {20, "2147483648", 0, true},
    {20, "12345678901234.5", 0, true},                  {21, "45.9", 45},        {21, " 7.0 ", 7},
    {4, "4000000000", 4000000000.0}, {4, "99999999999", 99999999999.0}, {4, "-1", 0, true},
    {4, "37969443614", 37969443614.0}, {4, " 37969443614 ", 37969443614.0}, {4, "4294967296", 4294967296.0},
    {4, "-37969443614", 0, true},
    {7, "1.25", 1.25},       {7, "-0.5", -0.5},         {7, "1e3", 1000},        {7, ".5", 0.5},
    {7, "+2.5", 2.5},        {7, "+-2", 0, true},       {7, "3.5x", 0, true},    {7, "abc", 0, true},
    {7, "00/00/0000", 0, true}, {7, "12/30/1899", 0, true}, {7, "5\"", 0, true}, {7, "\"1", 0, true},
    {7, "1 5", 0, true},     {7, " 1.25 ", 1.25},       {3, "5\"", 0, true},     {63, "00/00/0000", 0, true},
    {7, "0x10", 16},         {7, "1e999", 0, true},     {7, "nan", 0, true},     {7, "-inf", 0, true},
    {7, "1e308", 0, true},   {7, "1000000000", 0, true}, {7, "999999999.5", 999999999.5},
    {3, "1.5", 150.0},       {3, "-0.25", -25.0},       {3, "1e308", 0, true},   {3, "NaN", 0, true},
    {63, "12.5", 12.5},      {63, "inf", 0, true},
}), ConversionRowName);

TEST(ParseFields, ChangeStatesFollowThePreviousValue)
{
    struct Step {
        std::string field;
        int state;
    };
    struct Case {
        size_t pos;
        std::vector<Step> steps;
    };
    // The steps of one case share a record, so each state is relative to the last accepted value.
    // In the count row -1 is refused, which leaves 4000000000 and its up state; 2 is then compared
    // with 4000000000 and is down.
    const Case cases[] = {
        // Bid: first value flat, higher up, equal flat, lower down.
        {7, {{"10", kQuoteFlat}, {"11", kQuoteUp}, {"11", kQuoteFlat}, {"10.5", kQuoteDown}}},
        {9, {{"100", kQuoteFlat}, {"200", kQuoteUp}, {"50", kQuoteDown}, {"50", kQuoteFlat}}},
        // A count below zero is refused: value and state stay.
        {4, {{"1", kQuoteFlat}, {"4000000000", kQuoteUp}, {"-1", kQuoteUp}, {"2", kQuoteDown}}},
        {3, {{"0.5", kQuoteFlat}, {"0.25", kQuoteDown}, {"0.75", kQuoteUp}}},
        {63, {{"20", kQuoteFlat}, {"19.99", kQuoteDown}, {"20", kQuoteUp}}},
        // Hex ids and texts are always flat.
        {1, {{"1", kQuoteFlat}, {"2", kQuoteFlat}, {"1", kQuoteFlat}}},
    };
    for (const Case& c : cases) {
        sQuoteRec q;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("pos " + std::to_string(c.pos) + " field " + s.field);
            ParseQ(q, Q({{c.pos, s.field}}));
            // Position 1 takes the last branch. A case for a new position needs its own branch, or
            // it would be checked against exchangeId.
            const int state = c.pos == 7 ? q.bid.state
                              : c.pos == 9 ? q.bidSize.state
                              : c.pos == 4 ? q.totalVolume.state
                              : c.pos == 3 ? q.percentChange.state
                              : c.pos == 63 ? q.last.state
                                            : q.exchangeId.state;
            EXPECT_EQ(state, s.state);
        }
    }
}

TEST(ParseFields, AValueMemberNeverSetIsFlatEvenWhenItHoldsAValue)
{
    sQuoteRec q;
    q.bid.value = 5.0; // copied in without a state, as a regional copy does
    ParseQ(q, Q({{7, "6"}}));
    // 6 is above the 5 already there, which by value alone would be up; the never-set state
    // decides first.
    EXPECT_EQ(q.bid.state, kQuoteFlat);
}

TEST(ParseFields, AFieldIsReadOnlyWhenACommaFollowsIt)
{
    sQuoteRec q;
    // The line grows piece by piece: IBM without a comma is not read, then IBM is read but 1A is
    // not, then 1A is read as hex 26. A line cut off in mid-field thus leaves no partial value.
    ParseQ(q, "Q,IBM");
    EXPECT_EQ(q.symbol.state, kQuoteNeverSet);
    ParseQ(q, "Q,IBM,1A");
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.exchangeId.state, kQuoteNeverSet);
    ParseQ(q, "Q,IBM,1A,");
    EXPECT_EQ(q.exchangeId.value, 26);
}

TEST(ParseFields, EmptyFieldsLeaveTheMemberAsItWas)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "IBM"}, {7, "10"}, {11, "173"}, {45, "1/2/03"}}));
    // 11 after 10 makes the state up. The check below needs that: had the blank bid counted as an
    // equal value, the state would have turned flat.
    ParseQ(q, Q({{7, "11"}}));
    ASSERT_EQ(q.bid.state, kQuoteUp);
    const sQuoteRec before = q;
    ParseQ(q, Q({{0, ""}, {7, "   "}, {11, "\t"}, {45, ""}}));
    EXPECT_EQ(q, before);
    EXPECT_EQ(q.bid.state, kQuoteUp);
    EXPECT_EQ(q.tick.value, "+");
}

TEST(ParseFields, FieldsAreTrimmed)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "  IBM \t"}, {7, " 11.5 "}}));
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.bid.value, 11.5);
}

TEST(ParseFields, SkipCodesConsumeTheirPosition)
{
    using QF = sQuoteField<sQuoteRec>;
    // The skip and unused entries use up 1 and 2, so IBM reaches the text entry, and 4 meets the
    // default entry and is dropped. Comparing the whole record below shows that nothing but the
    // symbol was written.
    const QF table[] = {QF(kFieldSkip), QF(kFieldUnused), QF(kFieldText, &sQuoteRec::symbol), QF()};
    sQuoteRec q;
    ParseFields("Q,1,2,IBM,4,", std::span<const QF>(table), q);
    sQuoteRec expected;
    expected.symbol = {"IBM", kQuoteFlat};
    EXPECT_EQ(q, expected);
}

TEST(ParseFields, FieldsBeyondTheTableAreIgnored)
{
    sRegQuoteData r;
    // The regional line already ends in a comma, so 99, junk and more become positions 11 to 13,
    // past a table whose last position is 10.
    ParseFields(R({{0, "IBM"}, {10, "11"}}) + "99,junk,more,", L1RegionalTable(), r);
    EXPECT_EQ(r.symbol.value, "IBM");
    EXPECT_EQ(r.marketCenter.value, 11);

    // A table shorter than the line stops early as well.
    sQuoteRec q;
    ParseFields(Q({{0, "IBM"}, {7, "3"}}), L1UpdateTable().first(2), q);
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.bid.state, kQuoteNeverSet);
}

TEST(ParseFields, MalformedLinesChangeNothingOrOnlyWhatTheyReach)
{
    // The NUL case needs the explicit length 7, because the constructor without one would stop at
    // the NUL and leave just "Q,".
    const std::string cases[] = {"", "Q", "Q,", ",", ",,,,,,,,", "QQQQQQQQ", std::string("Q,\0IBM,", 7)};
    for (const std::string& line : cases) {
        sQuoteRec q;
        ParseQ(q, line);
        EXPECT_EQ(q, sQuoteRec()) << "line '" << line << "'";
    }
    // A NUL ends the line: the field before it has no comma of its own.
    sQuoteRec q;
    ParseQ(q, std::string("Q,IBM,1A\0,5,", 12));
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.exchangeId.state, kQuoteNeverSet);
}

TEST(ParseFields, OverlongFieldsAndLines)
{
    sQuoteRec q;
    const std::string big(100000, '9');
    // The 70000 commas at position 53 are not one field: each ends a field, so the line runs far
    // past the table's 68 entries. The 5000-character symbol must come through uncut.
    ParseQ(q, Q({{0, std::string(5000, 'X')}, {7, big}, {9, big}, {53, std::string(70000, ',')}}));
    EXPECT_EQ(q.symbol.value.size(), 5000u);
    // Numbers no market gives: refused.
    EXPECT_EQ(q.bid.state, kQuoteNeverSet);
    EXPECT_EQ(q.bidSize.state, kQuoteNeverSet);

    sRegQuoteData r;
    // Three thousand digits are no hour, so the time is invalid, but the letter after them is
    // still taken as the marker.
    ParseFields(R({{4, std::string(3000, '1') + ":" + std::string(3000, 'b')}}), L1RegionalTable(), r);
    EXPECT_EQ(r.bidTime.marker, 'b');
    EXPECT_FALSE(r.bidTime.value.IsValid());
}

TEST(ParseFields, TextFields)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "IBM"}, {19, "R"}, {49, "Cab"}, {53, "09:30:01"}}));
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.symbol.state, kQuoteFlat);
    EXPECT_EQ(q.restrictedCode.value, "R");
    EXPECT_EQ(q.messageContents.value, "Cab");
    EXPECT_EQ(q.mostRecentTradeTime.value, "09:30:01");
    // The same text again is flat, and a different one would be too: texts have no up or down.
    ParseQ(q, Q({{0, "IBM"}}));
    EXPECT_EQ(q.symbol.state, kQuoteFlat);
}

TEST(ParseFields, NotFoundTradeMarksTheRecord)
{
    for (const char* text : {"Not Found", "NOT FOUND", "not found"}) {
        sQuoteRec q;
        // Position 51 normally holds the price of mostRecentTrade. The words Not Found there are
        // stored in one spelling whatever their letter case here, and the symbol and the trade
        // become flat with an empty text and 0, although the line gave no symbol.
        ParseQ(q, Q({{51, text}}));
        EXPECT_EQ(q.tradeStatusText.value, "Not Found");
        EXPECT_EQ(q.tradeStatusText.state, kQuoteFlat);
        EXPECT_EQ(q.symbol.state, kQuoteFlat);
        EXPECT_TRUE(q.symbol.value.empty());
        EXPECT_EQ(q.mostRecentTrade.value, 0.0);
        EXPECT_EQ(q.mostRecentTrade.state, kQuoteFlat);
    }
    sQuoteRec q;
    // The whole field has to match; one letter more is neither the message nor a price.
    ParseQ(q, Q({{51, "Not Foundx"}}));
    EXPECT_EQ(q.tradeStatusText.state, kQuoteNeverSet);
}

TEST(ParseFields, Dates)
{
    struct Case {
        std::string field;
        int y, m, d; // y 0: invalid
    };
    // A two-digit year below 50 falls in the 2000s and one from 50 on in the 1900s, so 49 is 2049
    // and 50 is 1950; -60 is below 50 and gives 2000 - 60 = 1940. A missing year counts as 2000.
    // Blanks around the field are trimmed, but one inside, as in "1 /2/03", makes the date
    // invalid.
    const Case cases[] = {
        {"1/2/49", 2049, 1, 2}, {"1/2/50", 1950, 1, 2},  {"12/31/99", 1999, 12, 31}, {"6/15/2009", 2009, 6, 15},
        {"1/2/0", 2000, 1, 2},  {" 3/4/05 ", 2005, 3, 4}, {"3/4", 2000, 3, 4},        {"2/29/00", 2000, 2, 29},
        {"2/30/10", 0, 0, 0},   {"13/1/10", 0, 0, 0},    {"abc", 0, 0, 0},            {"1 /2/03", 0, 0, 0},
        {"1/2/-60", 1940, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        sQuoteRec q;
        ParseQ(q, Q({{45, c.field}}));
        // A bad date is not refused as a bad number is: it replaces the member, flat but invalid.
        EXPECT_EQ(q.settlementDate.state, kQuoteFlat);
        if (c.y)
            ExpectDate(q.settlementDate.value, c.y, c.m, c.d);
        else
            ExpectBadDate(q.settlementDate.value);
    }
}

TEST(ParseFields, RepeatedDatesGiveTheSameResult)
{
    sQuoteRec q;
    for (int i = 0; i < 2; ++i) {
        // A good and a bad date each stand in two positions, and the line is read twice on one
        // record, so a repeated text must give what its first reading gave, valid or not.
        ParseQ(q, Q({{45, "2/30/10"}, {55, "1/2/03"}, {60, "1/2/03"}, {67, "2/30/10"}}));
        ExpectBadDate(q.settlementDate.value);
        ExpectDate(q.mostRecentTradeDate.value, 2003, 1, 2);
        ExpectDate(q.extendedTradeDate.value, 2003, 1, 2);
        ExpectBadDate(q.lastDate.value);
    }
}

TEST(ParseFields, MonthDayDatesAreIn1980)
{
    struct Case {
        std::string field;
        int m, d; // m 0: invalid
    };
    // The year comes out as 1980 even when the field carries its own: 6/15/2003 gives 15 June
    // 1980. 1980 is a leap year, so 2/29 exists. A month without a day is invalid.
    const Case cases[] = {{"6/15", 6, 15}, {"2/29", 2, 29}, {"6/15/2003", 6, 15}, {"13/1", 0, 0}, {"6", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        sFundamentalRec f;
        ParseFields(F({{12, c.field}}), L1FundamentalTable(), f);
        EXPECT_EQ(f.exDivDate.state, kQuoteFlat);
        if (c.m)
            ExpectDate(f.exDivDate.value, 1980, c.m, c.d);
        else
            ExpectBadDate(f.exDivDate.value);
    }
}

TEST(ParseFields, TimesOfDayWithMarkers)
{
    struct Case {
        std::string field;
        char marker;
        int h, m, s; // h -1: invalid
    };
    // The marker letter may stand before or after the time, and without one it is t; "ta" shows
    // that the first counts, and "x" that an unknown letter does not. Letters among the digits are
    // passed over, so "o9:3o0" is o and 9:30. Missing parts are 0, so "9" is 9:00:00, while hour
    // 25 makes the time invalid.
    const Case cases[] = {
        {"9:30b", 'b', 9, 30, 0},   {"16:00:05", 't', 16, 0, 5}, {"T10:15", 'T', 10, 15, 0},
        {"a12:01:02", 'a', 12, 1, 2}, {"o9:3o0", 'o', 9, 30, 0}, {"9", 't', 9, 0, 0},
        {"ta", 't', 0, 0, 0},       {"25:00", 't', -1, 0, 0},    {"x", 't', 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        sRegQuoteData r;
        ParseFields(R({{4, c.field}, {7, c.field}}), L1RegionalTable(), r);
        for (const sQuoteTime* t : {&r.bidTime, &r.askTime}) {
            EXPECT_EQ(t->marker, c.marker);
            EXPECT_EQ(t->state, kQuoteFlat);
            if (c.h >= 0)
                ExpectDate(t->value, 1980, 1, 1, c.h, c.m, c.s);
            else
                ExpectBadDate(t->value);
        }
    }
}

TEST(ParseFields, SplitRatiosWithDates)
{
    struct Case {
        std::string field;
        double ratio;
        int state;
        int y, m, d; // y 0 with state 2: invalid date
    };
    // The ratio is kept even when the date is bad. A month or day out of range, as in 13/1 or
    // 12/0, leaves the default date and a never-set state. In 2/30 the month and the day are each
    // possible, so the date is stored flat but invalid. Without a ratio, as in "x 6/15/09", the
    // date is not taken either.
    const Case cases[] = {
        {"2.0 6/15/09", 2.0, kQuoteFlat, 2009, 6, 15},
        {"0.5   1/2/1999", 0.5, kQuoteFlat, 1999, 1, 2},
        {"0.0 0/0/0", 0.0, kQuoteNeverSet, 1970, 1, 1},
        {"1.5", 1.5, kQuoteNeverSet, 1970, 1, 1},
        {"3 13/1/2001", 3.0, kQuoteNeverSet, 1970, 1, 1},
        {"3 12/0/2001", 3.0, kQuoteNeverSet, 1970, 1, 1},
        {"2 2/30/2001", 2.0, kQuoteFlat, 0, 0, 0},
        {"x 6/15/09", 0.0, kQuoteNeverSet, 1970, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        sFundamentalRec f;
        ParseFields(F({{34, c.field}, {35, c.field}}), L1FundamentalTable(), f);
        for (const sQuoteRatioDate* s : {&f.split1, &f.split2}) {
            EXPECT_EQ(s->ratio, c.ratio);
            EXPECT_EQ(s->date.state, c.state);
            // 1970 in a row stands for the default date at 13:00 and 0 for an invalid one, so a
            // real split in 1970 cannot be written in this table.
            if (c.y == 1970)
                ExpectDate(s->date.value, 1970, 1, 1, 13);
            else if (c.y)
                ExpectDate(s->date.value, c.y, c.m, c.d);
            else
                ExpectBadDate(s->date.value);
        }
    }
    // A bad split after a good one resets the date.
    sFundamentalRec f;
    ParseFields(F({{34, "2 6/15/09"}}), L1FundamentalTable(), f);
    ParseFields(F({{34, "4 0/0/0"}}), L1FundamentalTable(), f);
    // The new ratio is taken although its date is bad; a date left at 2009 would pair it with the
    // old split.
    EXPECT_EQ(f.split1.ratio, 4.0);
    EXPECT_EQ(f.split1.date.state, kQuoteNeverSet);
    ExpectDate(f.split1.date.value, 1970, 1, 1, 13);
}

TEST(ParseFields, MonthNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1", "January"}, {"6", "June"}, {"12", "December"}, {"0", "Invalid"}, {"13", "Invalid"}, {"x", "Invalid"},
    };
    for (const auto& [field, name] : cases) {
        sFundamentalRec f;
        ParseFields(F({{21, field}}), L1FundamentalTable(), f);
        EXPECT_EQ(f.fiscYrEnd.value, name) << field;
        // "Invalid" is stored like an ordinary text: the field is not refused and the state does
        // not show the bad month.
        EXPECT_EQ(f.fiscYrEnd.state, kQuoteFlat);
    }
}

TEST(ParseFields, TickHistoryKeepsTheNewestTenMarksFirst)
{
    struct Step {
        std::string code;
        std::string text;
        int state;
    };
    // 173 adds +, 175 adds - and 183 adds a point, each at the front. An unknown code, 100 or x,
    // keeps the text but sets the state to never set, so the state speaks of the last code only.
    // The history then goes on from the kept text, to -.-++.
    const Step steps[] = {
        {"173", "+", kQuoteUp},   {"173", "++", kQuoteUp},    {"175", "-++", kQuoteDown},
        {"183", ".-++", kQuoteFlat}, {"100", ".-++", kQuoteNeverSet}, {"x", ".-++", kQuoteNeverSet},
        {"175", "-.-++", kQuoteDown},
    };
    sQuoteRec q;
    for (const Step& s : steps) {
        ParseQ(q, Q({{11, s.code}}));
        EXPECT_EQ(q.tick.value, s.text) << s.code;
        EXPECT_EQ(q.tick.state, s.state) << s.code;
    }
    // The text is five marks long here. Ten more would make fifteen, and the cut to ten drops the
    // oldest from the end, so only plus signs remain.
    for (int i = 0; i < 10; ++i)
        ParseQ(q, Q({{11, "173"}}));
    EXPECT_EQ(q.tick.value, "++++++++++");
    ParseQ(q, Q({{11, "175"}}));
    EXPECT_EQ(q.tick.value, "-+++++++++");
    // A longer text from elsewhere is cut as well.
    q.tick.value = std::string(20, '.');
    ParseQ(q, Q({{11, "173"}}));
    EXPECT_EQ(q.tick.value, "+.........");
}

TEST(ParseFields, TickWithoutHistoryIsTheMarkAlone)
{
    using QF = sQuoteField<sQuoteRec>;
    // kFieldTick replaces the text with the one mark. An unknown code clears the text here, where
    // the history kind above keeps it.
    const QF table[] = {QF(kFieldTick, &sQuoteRec::tick)};
    const std::tuple<std::string, std::string, int> steps[] = {
        {"173", "+", kQuoteUp}, {"175", "-", kQuoteDown}, {"183", ".", kQuoteFlat}, {"5", "", kQuoteNeverSet}};
    sQuoteRec q;
    for (const auto& [code, text, state] : steps) {
        ParseFields("Q," + code + ",", std::span<const QF>(table), q);
        EXPECT_EQ(q.tick.value, text) << code;
        EXPECT_EQ(q.tick.state, state) << code;
    }
}

TEST(ParseFields, ListedMarketAndSecurityTypeNames)
{
    const FakeNames names;
    sFundamentalRec f;
    ParseFields(F({{42, "2"}, {43, "7"}}), L1FundamentalTable(), f, &names);
    EXPECT_EQ(f.securityType.value, 2);
    EXPECT_EQ(f.securityType.state, kQuoteFlat);
    EXPECT_EQ(f.securityTypeName.value, "OPTION");
    EXPECT_EQ(f.securityTypeName.state, kQuoteFlat);
    EXPECT_EQ(f.listedMarket.value, 7);
    EXPECT_EQ(f.listedMarketName.value, "B");
    EXPECT_EQ(f.listedMarketName.state, kQuoteFlat);

    // Unknown ids and a missing resolver give empty names.
    ParseFields(F({{42, "300"}, {43, "9"}}), L1FundamentalTable(), f, &names);
    EXPECT_EQ(f.securityType.value, 300);
    // The record still held OPTION and B from the line before, so the empty names show that old
    // ones are overwritten; a name left in place would stand beside the wrong id.
    EXPECT_EQ(f.securityTypeName.value, "");
    EXPECT_EQ(f.listedMarketName.value, "");
    ParseFields(F({{43, "7"}}), L1FundamentalTable(), f);
    EXPECT_EQ(f.listedMarket.value, 7);
    EXPECT_EQ(f.listedMarketName.value, "");
    EXPECT_EQ(f.listedMarketName.state, kQuoteFlat);
}

TEST(ParseFields, MarketCentreNames)
{
    const FakeNames names;
    sQuoteRec q;
    ParseQ(q, Q({{46, "11"}, {47, "1"}}), &names);
    EXPECT_EQ(q.bidMarketCenter.value, 11);
    EXPECT_EQ(q.bidMarketCenterName.value, "NYSE");
    EXPECT_EQ(q.askMarketCenter.value, 1);
    EXPECT_EQ(q.askMarketCenterName.value, "A");
    EXPECT_EQ(q.askMarketCenterName.state, kQuoteFlat);

    using QF = sQuoteField<sQuoteRec>;
    // The entry names only the id member, and the parser fills tradeMarketCenterName beside it.
    const QF table[] = {QF(kFieldTradeMarketCenter, &sQuoteRec::tradeMarketCenterId)};
    ParseFields("Q,7,", std::span<const QF>(table), q, &names);
    EXPECT_EQ(q.tradeMarketCenterId.value, 7);
    EXPECT_EQ(q.tradeMarketCenterId.state, kQuoteFlat);
    EXPECT_EQ(q.tradeMarketCenterName.value, "B");

    // The trade market centre texts keep the id text; the socket names them.
    ParseQ(q, Q({{54, "11"}, {59, "7"}, {66, "1"}}), &names);
    EXPECT_EQ(q.mostRecentTradeMarketCenter.value, "11");
    EXPECT_EQ(q.lastMarketCenter.value, "1");
}

TEST(ParseFields, RegionLists)
{
    const FakeNames names;
    struct Case {
        std::string field;
        std::string regionNames;
        bool withNames;
    };
    // Empty pieces are skipped, so -1--7- gives A-B. An unknown id adds no name, but its dash
    // stays once something has been joined: 1-99-7 gives A--B, while 99-1 gives A with no dash in
    // front.
    const Case cases[] = {
        {"1-7", "A-B", true},     {"7", "B", true},        {"-1--7-", "A-B", true},
        {"1-99-7", "A--B", true}, {"99-1", "A", true},     {"1-7", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        sQuoteRec q;
        // Without an old value, the empty result of the last row could also mean that the names
        // were never written.
        q.regionNames.value = "old";
        ParseQ(q, Q({{48, c.field}}), c.withNames ? &names : nullptr);
        EXPECT_EQ(q.availableRegions.value, c.field);
        EXPECT_EQ(q.availableRegions.state, kQuoteFlat);
        EXPECT_EQ(q.regionNames.value, c.regionNames);
        EXPECT_EQ(q.regionNames.state, kQuoteFlat);
    }
}

// Lists whose names outgrow any buffer the parser joins them in: every name
// in order, an unknown id adding nothing, and the next line's list replacing it.
TEST(ParseFields, LongRegionLists)
{
    const FakeNames names;
    for (const int ids : {20, 40, 41, 100}) {
        SCOPED_TRACE(ids);
        std::string field = "99";
        std::string joined;
        for (int i = 0; i < ids; ++i) {
            // For i from 0 to 5 the ids are 1, 7, 11, 7, 1, 11, so the names are
            // A-B-NYSE-B-A-NYSE. The 99 in front is unknown and adds neither name nor dash. The
            // four lists come to 57, 118, 120 and 298 characters.
            field += i % 3 == 2 ? "-11" : i % 2 ? "-7" : "-1";
            joined += joined.empty() ? "" : "-";
            joined += i % 3 == 2 ? "NYSE" : i % 2 ? "B" : "A";
        }
        sQuoteRec q;
        ParseQ(q, Q({{48, field}}), &names);
        EXPECT_EQ(q.regionNames.value, joined);
        ParseQ(q, Q({{48, "7-1"}}), &names);
        EXPECT_EQ(q.regionNames.value, "B-A");
    }
}

TEST(ParseFields, AFullUpdateLineFillsEveryPosition)
{
    std::vector<std::pair<size_t, std::string>> fields;
    // Each position holds its number plus 1, so a value in the wrong member shows where it came
    // from: the bid at position 7 must read 8, and the percentage at 3 reads 4, stored as 400. The
    // dates and times are given real forms afterwards.
    for (size_t i = 0; i < kL1UpdateFieldCount; ++i)
        fields.emplace_back(i, std::to_string(i + 1));
    fields[0].second = "IBM";
    fields[45].second = "1/2/03";
    fields[55].second = "1/3/03";
    fields[60].second = "1/4/03";
    fields[67].second = "1/5/03";
    // The times hold times of day.
    for (const size_t time : {40, 41, 53, 58, 65})
        fields[time].second = "09:30:" + std::to_string(time - 10);
    sQuoteRec q;
    ParseQ(q, Q(fields));
    EXPECT_EQ(q.symbol.value, "IBM");
    EXPECT_EQ(q.exchangeId.value, 2);
    EXPECT_EQ(q.percentChange.value, 400.0);
    EXPECT_EQ(q.totalVolume.value, 5u);
    EXPECT_EQ(q.bid.value, 8.0);
    EXPECT_EQ(q.askSize.value, 11);
    EXPECT_EQ(q.netAssetValue.value, 21);
    EXPECT_EQ(q.averageMaturity.value, 22);
    EXPECT_EQ(q.volatility.value, 3000.0);
    EXPECT_EQ(q.tickId.value, 44u);
    EXPECT_EQ(q.messageContents.value, "50");
    EXPECT_EQ(q.mostRecentTradeConditions.value, "51");
    EXPECT_EQ(q.mostRecentTrade.value, 52.0);
    EXPECT_EQ(q.extendedTradingDifference.value, 63.0);
    EXPECT_EQ(q.last.value, 64.0);
    // The seconds are the position less 10, which keeps them below 60: position 65 gives 55.
    EXPECT_EQ(q.lastTime.value, "09:30:55");
    EXPECT_EQ(q.bidTime.value, "09:30:30");
    ExpectDate(q.settlementDate.value, 2003, 1, 2);
    ExpectDate(q.lastDate.value, 2003, 1, 5);
    // No field fills these.
    EXPECT_EQ(q.tickDirection.state, kQuoteNeverSet);
    EXPECT_EQ(q.statusText.state, kQuoteNeverSet);
    EXPECT_EQ(q.reservedPrice.state, kQuoteNeverSet);
}

TEST(ParseFields, AFullFundamentalLineFillsEveryPosition)
{
    std::vector<std::pair<size_t, std::string>> fields;
    // Position plus 1 again, with no field given a special form, so text members hold plain
    // digits: the symbol is "1".
    for (size_t i = 0; i < kL1FundamentalFieldCount; ++i)
        fields.emplace_back(i, std::to_string(i + 1));
    sFundamentalRec f;
    ParseFields(F(fields), L1FundamentalTable(), f);
    EXPECT_EQ(f.symbol.value, "1");
    EXPECT_EQ(f.pe.value, 3.0);
    EXPECT_EQ(f.shortInterest.value, 17u);
    EXPECT_EQ(f.fiscYrEnd.value, "Invalid"); // 22 is no month
    EXPECT_EQ(f.ltDebt.value, 32);
    EXPECT_EQ(f.sharesOut.value, 33u);
    EXPECT_EQ(f.text37.value, "38");
    EXPECT_EQ(f.securityType.value, 43);
    EXPECT_EQ(f.listedMarket.value, 44);
    EXPECT_EQ(f.naics.value, 54);
    EXPECT_EQ(f.exchangeRoot.value, "55");
    EXPECT_EQ(f.optionsMultipleDeliverables.value, 57);
    EXPECT_EQ(f.exchange.state, kQuoteNeverSet);
}

TEST(L1FieldTables, SizesAndNames)
{
    EXPECT_EQ(L1UpdateTable().size(), 68u);
    EXPECT_EQ(L1FundamentalTable().size(), 57u);
    EXPECT_EQ(L1RegionalTable().size(), 11u);
    // The index of a name is its position in the line; 11 is where the tick tests above write
    // their codes.
    EXPECT_EQ(L1UpdateFields.front(), "Symbol");
    EXPECT_EQ(L1UpdateFields[11], "Tick");
    EXPECT_EQ(L1UpdateFields.back(), "Last Date");
    // A skipped position still uses up its field, so the entries after it keep their place in the
    // line.
    for (size_t pos : {13u, 14u, 15u, 17u, 22u, 33u, 36u})
        EXPECT_EQ(L1FundamentalTable()[pos].type, kFieldSkip) << pos;
}

// A record keeps its last good values through a line of hostile ones, and
// takes the next good line as usual.
TEST(ParseFields, HostileValuesKeepTheLastGoodOnes)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "IBM"}, {4, "37969443614"}, {7, "120.5"}, {8, "121"}, {9, "300"}, {10, "400"},
                 {63, "120.75"}, {64, "100"}, {45, "1/2/2024"}}));
    const sQuoteRec good = q;
    // One record goes through the whole list, so each line starts from what the earlier ones left.
    // A price may be negative, so -5 can replace the good bid; hence this loop asks for finite
    // prices within the limit, and equality with the good record is left to the loops below.
    for (const char* hostile : {"nan", "NaN", "inf", "-inf", "1e308", "-1e308", "-5", "0000-00-00", "00/00/0000"}) {
        SCOPED_TRACE(hostile);
        ParseQ(q, Q({{4, hostile}, {7, hostile}, {8, hostile}, {9, hostile}, {10, hostile}, {63, hostile}, {64, hostile}}));
        EXPECT_TRUE(std::isfinite(q.bid.value) && std::isfinite(q.ask.value) && std::isfinite(q.last.value));
        EXPECT_GE(q.bidSize.value, 0);
        EXPECT_GE(q.askSize.value, 0);
        EXPECT_GE(q.lastSize.value, 0);
        EXPECT_LT(std::fabs(q.bid.value), 1e9);
    }
    // Values no market gives never replace a good one.
    for (const char* hostile : {"nan", "inf", "1e308", "-5", "abc"}) {
        sQuoteRec r = good;
        ParseQ(r, Q({{4, hostile}, {9, hostile}, {10, hostile}, {64, hostile}}));
        EXPECT_EQ(r, good) << "size or count " << hostile;
    }
    // -5 is not in this list because it is an acceptable price. 1e9 is, because the limit itself
    // is refused, while 999999999.5 is still taken.
    for (const char* hostile : {"nan", "-nan", "inf", "-inf", "1e308", "-1e308", "1e9"}) {
        sQuoteRec r = good;
        ParseQ(r, Q({{7, hostile}, {8, hostile}, {63, hostile}}));
        EXPECT_EQ(r, good) << "price " << hostile;
    }
    // A day of zeros or before 1900 is no date.
    ParseQ(q, Q({{45, "00/00/0000"}}));
    ExpectBadDate(q.settlementDate.value);
    ParseQ(q, Q({{45, "1/2/1899"}}));
    ExpectBadDate(q.settlementDate.value);
    // A size of 0 is a value and replaces the 300, unlike a refused one.
    ParseQ(q, Q({{4, "37969443615"}, {7, "120.25"}, {9, "0"}}));
    EXPECT_EQ(q.totalVolume.value, 37969443615u);
    EXPECT_EQ(q.bid.value, 120.25);
    EXPECT_EQ(q.bidSize.value, 0);
}

// One field no market gives is refused alone: the rest of its line is taken.
TEST(ParseFields, ARefusedCountLeavesTheRestOfTheLine)
{
    sQuoteRec q;
    ParseQ(q, Q({{0, "IBM"}, {7, "120.5"}, {9, "300"}, {43, "7"}, {64, "100"}}));
    ParseQ(q, Q({{7, "120.25"}, {8, "121"}, {9, "9223372036854775808"}, {10, "4294967296"}, {43, "1e20"},
                 {63, "120.3"}, {64, "2147483648"}}));
    EXPECT_EQ(q.bid.value, 120.25);
    EXPECT_EQ(q.ask.value, 121.0);
    EXPECT_EQ(q.last.value, 120.3);
    // 9223372036854775808 is 2^63, one past the largest count, so the size stays 300, and 1e20
    // leaves the tick id at 7. 4294967296 and 2147483648 are past the 32-bit unsigned and signed
    // ranges but are good counts.
    EXPECT_EQ(q.bidSize.value, 300u);
    EXPECT_EQ(q.askSize.value, 4294967296u);
    EXPECT_EQ(q.tickId.value, 7u);
    EXPECT_EQ(q.lastSize.value, 2147483648u);

    sRegQuoteData r;
    ParseFields(R({{0, "IBM"}, {2, "10.5"}, {3, "3000000000"}, {5, "10.75"}, {6, "-1"}}), L1RegionalTable(), r);
    EXPECT_EQ(r.bid.value, 10.5);
    EXPECT_EQ(r.bidSize.value, 3000000000u);
    EXPECT_EQ(r.ask.value, 10.75);
    EXPECT_EQ(r.askSize.state, kQuoteNeverSet);
}

// Avg Vol, Short Interest and Shares Out are counts as volumes are: whole
// 64-bit numbers up to 2^63-1, in either reading of a number (the short form
// read in place, and the field's own conversion past fifteen digits), moving
// up or down as unsigned numbers; past that, below zero or no number, the
// last good value stays and the rest of the line is taken.
TEST(ParseFields, FundamentalCountsAreWhole64BitNumbers)
{
    // Pointers to members let one body check the three counts; each number is the position that
    // the table has to map to that member.
    const std::pair<size_t, sQuoteCount sFundamentalRec::*> members[] = {
        {3, &sFundamentalRec::avgVol}, {16, &sFundamentalRec::shortInterest}, {32, &sFundamentalRec::sharesOut}};
    struct Case {
        const char* text;
        // 0 marks a refusal, so a real count of 0 cannot be a row here. The comparison is between
        // integers, so 9223372036854775807 is checked to its last digit.
        uint64_t value; // 0: refused
        int state;
    };
    const Case cases[] = {
        {"5000000000", 5000000000u, kQuoteUp},
        {"4294967296", 4294967296u, kQuoteUp},
        {"9223372036854775807", 9223372036854775807u, kQuoteUp},
        {" 9223372036854775807 ", 9223372036854775807u, kQuoteUp},
        {"3000000000.5", 3000000000u, kQuoteUp},
        {"2000", 2000u, kQuoteDown},
        {"9223372036854775808", 0, 0},
        {"18446744073709551616", 0, 0},
        {"-1", 0, 0},
        {"-5000000000", 0, 0},
        {"1e10", 0, 0},
        {"5000000000x", 0, 0},
        {"nan", 0, 0},
    };
    for (const auto& [pos, member] : members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(pos) + " " + c.text);
            sFundamentalRec f;
            // Each case begins from 3000, so 5000000000 is up and 2000 is down. A refused text
            // must leave 3000 with the flat state of this first line. 1e10 is refused too,
            // although it is a whole number in exponent form.
            ParseFields(F({{0, "IBM"}, {pos, "3000"}, {2, "10.5"}}), L1FundamentalTable(), f);
            ParseFields(F({{pos, c.text}, {2, "12.5"}}), L1FundamentalTable(), f);
            EXPECT_EQ((f.*member).value, c.value ? c.value : 3000u);
            EXPECT_EQ((f.*member).state, c.value ? c.state : kQuoteFlat);
            EXPECT_EQ(f.pe.value, 12.5);
        }
    }
}

// A Net Asset Value fed as 10.25, 11 and 12.50 shows 10, 11 and 12, with
// the change states of the integers it reads.
TEST(ParseFields, AnIntegerFieldTakesTheIntegerPartOfADecimal)
{
    sQuoteRec q;
    // From 12.50 to 12.99 the text rises, but both read as 12, so the state is flat: it compares
    // the stored integers. The states below are matched to these steps by index, so the two lists
    // must stay equally long.
    const std::pair<const char*, int> steps[] = {{"10.25", 10}, {"11", 11}, {"12.50", 12}, {"12.99", 12}};
    const int states[] = {kQuoteFlat, kQuoteUp, kQuoteUp, kQuoteFlat};
    for (size_t i = 0; i < std::size(steps); ++i) {
        ParseQ(q, Q({{0, "FUND"}, {20, steps[i].first}}));
        EXPECT_EQ(q.netAssetValue.value, steps[i].second) << steps[i].first;
        EXPECT_EQ(q.netAssetValue.state, states[i]) << steps[i].first;
    }
}
