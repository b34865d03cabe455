// The level-1 strip's row as a function of plain records: every column kind,
// its colour, and feed text that must not break the row.
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/level1table.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"

#include <gtest/gtest.h>
#include <functional>

using namespace halv;
using namespace halv::depth;

namespace {

// Turns quote and fundamental records into cells of text and colour, and feeds hand-made level-1
// update lines into a quote record to see what reaches the row. Column finds a position by header,
// and that index goes to CLevel1Table::Format, while FormatRow gives the whole row. Cases that
// need a record filled by the parser go through UpdateLine and Parse, which is called again on the
// same record, so a refused field can be told by the earlier value still standing.
int Column(const char* header)
{
    const auto& columns = CLevel1Table::Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (std::string_view(columns[i].header) == header)
            return int(i);
    ADD_FAILURE() << "no column " << header;
    return -1;
}

sQuoteDate Date(int y, int m, int d)
{
    sQuoteDate date;
    date.value = OleDateTime(y, m, d, 0, 0, 0);
    date.state = kQuoteFlat;
    return date;
}

} // namespace

TEST(Level1Table, ColumnsAndAlignment)
{
    const auto& columns = CLevel1Table::Columns();
    // Positions are fixed here because Format takes an index: 40 columns, the blank one at 40,
    // then 36 more.
    ASSERT_EQ(columns.size(), 77u);
    EXPECT_STREQ(columns[0].header, "Symbol");
    EXPECT_STREQ(columns[39].header, "Tick ID");
    EXPECT_STREQ(columns[40].header, "");
    EXPECT_EQ(columns[40].kind, Level1Kind::Blank);
    EXPECT_STREQ(columns[41].header, "Exchange");
    EXPECT_STREQ(columns[76].header, "Cal Low Date");
    EXPECT_EQ(CLevel1Table::kTickColumn, Column("Tick Trend"));
    for (const Level1Column& c : columns) {
        // Text columns show the feed's text as it is.
        if (c.kind == Level1Kind::Text) {
            EXPECT_STREQ(c.format, "%s") << c.header;
        }
        EXPECT_EQ(CLevel1Table::LeftAligned(c.kind), c.kind == Level1Kind::Text || c.kind == Level1Kind::Blank);
    }
}

TEST(Level1Table, EveryKindFormatsAndColours)
{
    const int keep = CLevel1Table::kKeepColor;
    struct Case {
        const char* header;
        std::function<void(sQuoteRec&, sFundamentalRec&)> set;
        // Expected text in UTF-8. The sign is forced on for changes, 0.25 giving +0.2500; ET Diff
        // rounds to two places, -0.126 to -0.13; an unset date is N/A, and Ex Div drops the year.
        // Large counts must come through digit by digit: 9223372036854775807 is 2^63-1, which a
        // double would round up by one.
        const char* text;
        // Follows the field's state and not its sign: Tot Assets at -7 with kQuoteUp has the up
        // colour, and a flat price or count gives kColorOpen. Dates, Type, the split ratio and the
        // blank column yield kKeepColor; Type does so even with kQuoteUp.
        int color;
    };
    // The Type texts are built from the last letter to the first and joined by slashes, so "Ch"
    // gives HIGH/TRADE. Case counts, o being OPEN and O being OTHER TRADE; an unknown letter such
    // as x stays itself, and the word SUMMARY is left whole. For Tick Trend, + and - become arrows
    // and the dot a bullet, in feed order.
    const Case cases[] = {
        {"Symbol", [](sQuoteRec& q, sFundamentalRec&) { q.symbol = {"IBM", kQuoteFlat}; }, "IBM", kColorOpen},
        {"Ask", [](sQuoteRec& q, sFundamentalRec&) { q.ask = {120.5, kQuoteUp}; }, "120.5000", kColorUpTick},
        {"Change", [](sQuoteRec& q, sFundamentalRec&) { q.change = {-0.9, kQuoteDown}; }, "-0.9000",
         kColorDownTick},
        {"Change", [](sQuoteRec& q, sFundamentalRec&) { q.change = {0.25, kQuoteFlat}; }, "+0.2500", kColorOpen},
        {"% Chg", [](sQuoteRec& q, sFundamentalRec&) { q.percentChange = {1.25, kQuoteUp}; }, "+1.2500%",
         kColorUpTick},
        {"ET Diff", [](sQuoteRec& q, sFundamentalRec&) { q.extendedTradingDifference = {-0.126, kQuoteDown}; },
         "-0.13", kColorDownTick},
        {"Volatility", [](sQuoteRec& q, sFundamentalRec&) { q.volatility = {31.5, kQuoteFlat}; }, "31.50%",
         kColorOpen},
        {"Delay", [](sQuoteRec& q, sFundamentalRec&) { q.delay = {15, kQuoteFlat}; }, "15 min", kColorOpen},
        {"B Size", [](sQuoteRec& q, sFundamentalRec&) { q.bidSize = {900, kQuoteDown}; }, "900", kColorDownTick},
        {"Tot Assets", [](sQuoteRec& q, sFundamentalRec&) { q.netAssetValue = {-7, kQuoteUp}; }, "-7",
         kColorUpTick},
        {"Volume", [](sQuoteRec& q, sFundamentalRec&) { q.totalVolume = {4294967295u, kQuoteUp}; }, "4294967295",
         kColorUpTick},
        {"Tick Trend", [](sQuoteRec& q, sFundamentalRec&) { q.tick = {"+-.+", kQuoteUp}; },
         "\u2191\u2193\u2022\u2191", kColorUpTick},
        {"Tick Trend", [](sQuoteRec& q, sFundamentalRec&) { q.tick = {"-", kQuoteDown}; }, "\u2193",
         kColorDownTick},
        {"Trade Date", [](sQuoteRec& q, sFundamentalRec&) { q.extendedTradeDate = Date(2024, 1, 5); }, "01/05/24",
         keep},
        {"Trade Date", [](sQuoteRec&, sFundamentalRec&) {}, "N/A", keep},
        {"Split1 Date", [](sQuoteRec&, sFundamentalRec&) {}, "N/A", keep},
        {"Split2 Date", [](sQuoteRec&, sFundamentalRec& f) { f.split2.date = Date(1999, 5, 27); }, "05/27/99",
         keep},
        {"Ex Div", [](sQuoteRec&, sFundamentalRec& f) { f.exDivDate = Date(1980, 11, 8); }, "11/08", keep},
        {"Split1 Ratio", [](sQuoteRec&, sFundamentalRec& f) { f.split1.ratio = 2; }, "2.00", keep},
        {"Type", [](sQuoteRec& q, sFundamentalRec&) { q.messageContents = {"Ch", kQuoteUp}; }, "HIGH/TRADE", keep},
        {"Type", [](sQuoteRec& q, sFundamentalRec&) { q.messageContents = {"SUMMARY", kQuoteFlat}; }, "SUMMARY",
         keep},
        {"Type", [](sQuoteRec& q, sFundamentalRec&) { q.messageContents = {"cEOabhlosCx", kQuoteFlat}; },
         "x/TRADE/SETTLEMENT/OPEN/LOW/HIGH/BID/ASK/OTHER TRADE/EXTENDED TRADE/CLOSE", keep},
        {"Type", [](sQuoteRec&, sFundamentalRec&) {}, "", keep},
        {"", [](sQuoteRec& q, sFundamentalRec&) { q.symbol = {"IBM", kQuoteFlat}; }, "", keep},
        {"Name", [](sQuoteRec&, sFundamentalRec& f) { f.name = {"INTL BUSINESS MACHINES", kQuoteFlat}; },
         "INTL BUSINESS MACHINES", kColorOpen},
        {"Exchange", [](sQuoteRec&, sFundamentalRec&) {}, "", kColorOpen},
        {"% Held", [](sQuoteRec&, sFundamentalRec& f) { f.pctHeld = {58.1, kQuoteFlat}; }, "58.1000%", kColorOpen},
        {"Avg Vol", [](sQuoteRec&, sFundamentalRec& f) { f.avgVol = {4200000, kQuoteFlat}; }, "4200000",
         kColorOpen},
        {"Avg Vol", [](sQuoteRec&, sFundamentalRec& f) { f.avgVol = {5000000000u, kQuoteUp}; }, "5000000000",
         kColorUpTick},
        {"Shares Out", [](sQuoteRec&, sFundamentalRec& f) { f.sharesOut = {9223372036854775807u, kQuoteFlat}; },
         "9223372036854775807", kColorOpen},
        {"SIC", [](sQuoteRec&, sFundamentalRec& f) { f.sic = {3571, kQuoteUp}; }, "3571", kColorUpTick},
        {"Cal Low Date", [](sQuoteRec&, sFundamentalRec& f) { f.calLowDate = Date(2024, 1, 2); }, "01/02/24", keep},
    };
    for (const Case& c : cases) {
        sQuoteRec quote;
        sFundamentalRec fundamentals;
        c.set(quote, fundamentals);
        const Level1Cell cell = CLevel1Table::Format(Column(c.header), quote, fundamentals);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.header;
        EXPECT_EQ(cell.color, c.color) << c.header << " " << c.text;
    }

    // The row is the columns in order, from nothing but the two records.
    sQuoteRec quote;
    sFundamentalRec fundamentals;
    quote.symbol = {"IBM", kQuoteFlat};
    const std::vector<Level1Cell> row = CLevel1Table::FormatRow(quote, fundamentals);
    ASSERT_EQ(row.size(), 77u);
    EXPECT_EQ(row[0].text, QStringLiteral("IBM"));
    // Unlike a date, an unset price has a text of its own, zero with four decimals.
    EXPECT_EQ(row[1].text, QStringLiteral("0.0000"));
    EXPECT_EQ(row[1].color, kColorOpen); // never set: neither up nor down
    EXPECT_EQ(row[40], Level1Cell{});
}

TEST(Level1Table, FeedTextOfAnyLengthOrContentStaysOneCell)
{
    std::string text(1000, 'A');
    text[3] = '\t';
    text[4] = '\0';
    text[5] = '\x7f';
    sQuoteRec quote;
    sFundamentalRec fundamentals;
    quote.symbol = {text, kQuoteFlat};
    fundamentals.name = {std::string(300, 'N') + "\r\n", kQuoteFlat};
    // Each C expands to TRADE, so 400 letters would make 2399 characters with their slashes: the
    // limit has to hold after expansion, not just on the feed text.
    quote.messageContents = {std::string(400, 'C'), kQuoteFlat};
    quote.tick = {std::string(300, '+'), kQuoteUp};

    for (const char* header : {"Symbol", "Name", "Type", "Tick Trend"}) {
        const QString cell = CLevel1Table::Format(Column(header), quote, fundamentals).text;
        EXPECT_LE(cell.size(), CLevel1Table::kMaxText) << header;
        // The lower bound shows that long text is cut short and not dropped.
        EXPECT_GT(cell.size(), 200) << header;
        for (QChar c : cell)
            EXPECT_GE(c.unicode(), 0x20) << header;
    }
    // Three control characters become three spaces, one for one, and the NUL does not end the
    // text.
    EXPECT_EQ(CLevel1Table::Format(0, quote, fundamentals).text.left(8), QStringLiteral("AAA   AA"));
    // Cut between the halves of a pair, the broken half goes too.
    const QString pairs = CLevel1Table::CellText(QString::fromUtf8("\U0001F600").repeated(200));
    // This emoji takes two UTF-16 units, so 200 of them are 400; a cut at kMaxText would end on a
    // high half, and dropping it leaves one unit less.
    EXPECT_EQ(pairs.size(), CLevel1Table::kMaxText - 1);
    EXPECT_TRUE(pairs.back().isLowSurrogate());
    // A huge number is cut like a text.
    quote.ask = {1e300, kQuoteUp};
    EXPECT_LE(CLevel1Table::Format(1, quote, fundamentals).text.size(), CLevel1Table::kMaxText);
}

namespace {

// A level-1 update line as the feed sends it: the 68 fields, each followed
// by a comma; fields not given are empty.
std::string UpdateLine(const std::vector<std::pair<size_t, std::string>>& fields)
{
    std::vector<std::string> parts(68);
    parts[0] = "IBM";
    // Positions count from the symbol that follows "Q,", so 15 is the sixteenth field; at() throws
    // for a position past 67.
    for (const auto& [pos, text] : fields)
        parts.at(pos) = text;
    std::string line = "Q,";
    for (const std::string& part : parts)
        line += part + ',';
    return line;
}

// The record is not reset, so a second call works on what the first one left; the tests of kept
// values depend on it.
void Parse(sQuoteRec& quote, const std::string& line)
{
    ParseFields(line, L1UpdateTable(), quote);
}

// A quote row's cell whose field brings text that is not wholly a number
// (or a time) keeps its last good value.
struct NotANumberCase {
    const char* header;
    // Has to be the field that header shows: with another one neither line would touch the cell,
    // and the comparison would hold without testing it.
    size_t pos; // in the update line
    const char* good;
    const char* hostile;
};

class Level1TableNotANumber : public ::testing::TestWithParam<NotANumberCase> {};

TEST_P(Level1TableNotANumber, KeepsTheLastGoodValue)
{
    const NotANumberCase& c = GetParam();
    const int column = Column(c.header);
    // ADD_FAILURE in Column lets the test run on, so -1 is stopped here before it is used as an
    // index.
    ASSERT_GE(column, 0);
    sQuoteRec quote;
    const sFundamentalRec fundamentals;
    Parse(quote, UpdateLine({{c.pos, c.good}}));
    // The formatted good line is the reference, since 121.50 from the feed shows as 121.5000.
    const QString good = CLevel1Table::Format(column, quote, fundamentals).text;
    ASSERT_FALSE(good.isEmpty());
    Parse(quote, UpdateLine({{c.pos, c.hostile}}));
    EXPECT_EQ(CLevel1Table::Format(column, quote, fundamentals).text, good);
}

// A value counts only if the whole text is one: read by its leading digits, 12/30/1899 would turn
// High from 122 to 12. Blanks inside, as in "3 00", are refused too. Cases are named by index
// because headers such as "% Chg" hold characters a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Table, Level1TableNotANumber,
    ::testing::Values(NotANumberCase{"Close", 15, "121.50", "\"1"}, NotANumberCase{"Low", 6, "120.61", "\"1"},
                      NotANumberCase{"Bid", 7, "121.25", "5\""}, NotANumberCase{"Change", 2, "0.5", "5\""},
                      NotANumberCase{"Open", 14, "121", "00/00/0000"}, NotANumberCase{"High", 5, "122", "12/30/1899"},
                      NotANumberCase{"Last", 63, "121.4", "12/30/1899"}, NotANumberCase{"Ask", 8, "121.3", "121.3x"},
                      NotANumberCase{"% Chg", 3, "0.01", "1 5"}, NotANumberCase{"Delay", 18, "15", "\"1"},
                      NotANumberCase{"Delay", 18, "15", "15 min"}, NotANumberCase{"B Size", 9, "300", "5\""},
                      NotANumberCase{"A Size", 10, "200", "3 00"}, NotANumberCase{"Tick Vol", 64, "100", "\"1"},
                      NotANumberCase{"Volume", 4, "5000", "12/30/1899"}, NotANumberCase{"Prev Vol", 34, "7000", "5\""},
                      NotANumberCase{"T Time", 58, "10:15:00", "5\""},
                      NotANumberCase{"T Time", 58, "10:15:00", "01/05/2024"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Level1Table, BlanksAroundAValueAreTaken)
{
    sQuoteRec quote;
    const sFundamentalRec fundamentals;
    Parse(quote, UpdateLine({{15, " 121.50 "}, {9, " 300"}, {58, "10:15:00 "}}));
    EXPECT_EQ(CLevel1Table::Format(Column("Close"), quote, fundamentals).text, "121.5000");
    EXPECT_EQ(CLevel1Table::Format(Column("B Size"), quote, fundamentals).text, "300");
    EXPECT_EQ(CLevel1Table::Format(Column("T Time"), quote, fundamentals).text, "10:15:00");
}

// Every field of a line carrying the quoted "1,5", which the comma cuts into
// "\"1" and "5\"": no number or time cell of the row changes; a good line
// after it is taken.
TEST(Level1Table, QuotedCommasShiftNothingIntoTheRow)
{
    sQuoteRec quote;
    const sFundamentalRec fundamentals;
    Parse(quote, UpdateLine({{2, "0.5"}, {6, "120.61"}, {7, "121.25"}, {15, "121.50"}, {18, "15"}, {58, "10:15:00"},
                             {9, "300"}, {4, "5000"}, {67, "01/05/2024"}}));
    const std::vector<Level1Cell> before = CLevel1Table::FormatRow(quote, fundamentals);
    std::vector<std::pair<size_t, std::string>> halves;
    // Starts at 1 to leave the symbol alone; odd positions get the first half and even ones the
    // second, so Close at 15 gets "1 and Low at 6 gets 5".
    for (size_t pos = 1; pos < 68; ++pos)
        halves.emplace_back(pos, pos % 2 ? "\"1" : "5\"");
    Parse(quote, UpdateLine(halves));
    const std::vector<Level1Cell> after = CLevel1Table::FormatRow(quote, fundamentals);
    const auto& columns = CLevel1Table::Columns();
    // Only the quote columns are compared, as Parse fills nothing but the quote record.
    for (int c = 0; c < CLevel1Table::kQuoteColumns; ++c) {
        const Level1Kind kind = columns[size_t(c)].kind;
        const std::string_view header = columns[size_t(c)].header;
        // Text columns are passed over because they show feed text as it is, quotes included; T
        // Time is let in by its header.
        if (kind != Level1Kind::Price && kind != Level1Kind::Number && kind != Level1Kind::Count
            && header != "T Time")
            continue;
        EXPECT_EQ(after[size_t(c)].text, before[size_t(c)].text) << header;
        EXPECT_FALSE(after[size_t(c)].text.contains(QLatin1Char('"'))) << header;
    }
    // Blanks around a number or a time are no part of it.
    Parse(quote, UpdateLine({{15, " 121.25 "}, {9, " 400"}, {58, "10:16:00 "}}));
    // 121.25 now replaces 121.50, so the refused fields did not block later ones.
    EXPECT_EQ(CLevel1Table::Format(Column("Close"), quote, fundamentals).text, "121.2500");
    EXPECT_EQ(CLevel1Table::Format(Column("B Size"), quote, fundamentals).text, "400");
    EXPECT_EQ(CLevel1Table::Format(Column("T Time"), quote, fundamentals).text, "10:16:00");
}

} // namespace
