// Cell texts: the price text by display code and the text rule of each kind.
#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace halv;

namespace {

// Looks the row up by name, so the tests survive a reordering of the catalogue. An unknown name
// records a failure and gives -1, for which QuoteCellText returns an empty text, so the test can
// run on.
int QuoteRow(const char* name)
{
    for (size_t i = 0; i < ColumnCatalog.size(); ++i)
        if (ColumnCatalog[i].name == name)
            return int(i);
    ADD_FAILURE() << name;
    return -1;
}

// Searches the fundamental catalogue, whose rows are numbered separately: a row from here must go
// to FundamentalCellText, not to QuoteCellText.
int FundamentalRow(const char* name)
{
    for (size_t i = 0; i < FundamentalColumnCatalog.size(); ++i)
        if (FundamentalColumnCatalog[i].name == name)
            return int(i);
    ADD_FAILURE() << name;
    return -1;
}

// Takes the exchange flag before the state pointer, the reverse of QuoteCellText, so that most
// calls can leave both out.
QString Cell(const sQuoteRec& q, const char* column, int precision, bool exchange = false, int* state = nullptr)
{
    return QuoteCellText(q, QuoteRow(column), precision, state, exchange);
}

// Flat by default because a number still marked kQuoteNeverSet gives an empty cell.
sQuoteValue Set(double v, int state = kQuoteFlat)
{
    return {v, state};
}

} // namespace

TEST(FormatPriceText, ByCode)
{
    // The codes choose a denominator or a number of decimals. Code 3 counts 32nds without
    // reducing: 0.25 * 32 = 8 gives "8/32". A remainder stays in the numerator: 0.3 * 8 = 2.4
    // gives "12 2.4/8". A whole part of zero is left out and the sign moves to the fraction, and a
    // fraction of zero leaves the whole number alone. Code 0 cuts towards zero, so -5.99 gives
    // "-5".
    const struct {
        double value;
        int code;
        const char* text;
    } cases[] = {
        {12.375, 1, "12 3/8"},    {-3.25, 3, "-3 8/32"},     {-0.5, 2, "-2/4"},      {0.25, 9, "8/32"},
        {12.0, 1, "12"},          {12.3, 1, "12 2.4/8"},     {2.5, 6, "2.5"},        {5.99, 0, "5"},
        {-5.99, 0, "-5"},         {1.23456, 14, "1.2346"},   {2.5, 21, "2.5"},       {2.5, -1, "2.5"},
        {0.75, 7, "48/64"},       {101.15625, 3, "101 5/32"}, {1.5, 10, "1 128/256"}, {-0.25, 10, "-64/256"},
        {3.0, 10, "3"},           {1.5, 20, "1.5000000000"}, {1.5, 11, "1.5"},       {1234567.0, 5, "1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPriceText(c.value, c.code), QString::fromLatin1(c.text)) << c.value << " code " << c.code;
}

TEST(FormatPriceText, WholePartBeyondTheIntRange)
{
    // Code 10 and code 0 print the whole part without going through an int.
    EXPECT_EQ(FormatPriceText(5e12 + 0.5, 10), QStringLiteral("5000000000000 128/256"));
    // These values lie beyond a 32-bit int, and converting such a double to int is undefined in
    // C++. For infinity and NaN the test asks for no more than some text.
    EXPECT_EQ(FormatPriceText(-3e10, 0), QStringLiteral("-30000000000"));
    EXPECT_EQ(FormatPriceText(3e10, 10), QStringLiteral("30000000000"));
    EXPECT_FALSE(FormatPriceText(INFINITY, 10).isEmpty());
    EXPECT_FALSE(FormatPriceText(NAN, 0).isEmpty());
}

TEST(CellText, SignsPercentAndExchangeFormatting)
{
    sQuoteRec q;
    // A change above zero gets a plus sign and zero gets none; a negative zero loses its minus.
    // With the exchange flag set the precision is ignored and the record's fraction code decides,
    // so 101.15625 shows as "101 5/32" despite a precision of 4.
    const struct {
        const char* column;
        double value;
        int precision;
        bool exchange;
        const char* text;
    } cases[] = {
        {"Change", 0.5, 2, false, "+0.50"},     {"Change", -0.5, 2, false, "-0.50"},
        {"Change", 0.0, 2, false, "0.00"},      {"% Chg", 1.5, 2, false, "+1.50%"},
        {"% Chg", 0.0, 2, false, "0.00%"},      {"% Chg", -0.25, 2, false, "-0.25%"},
        {"% OffAvgVol", 12.5, 1, false, "+12.5%"}, {"Bid", 101.15625, 4, true, "101 5/32"},
        {"Bid", 101.15625, 0, false, "101"},    {"Last", 12.5, 3, false, "12.500"},
        {"Volatility", -0.0, 2, false, "0.00%"}, {"ET Chg", -1.25, 2, true, "-1 8/32"},
    };
    // Code 3 stands for 32nds and has an effect just on the cases with the exchange flag.
    q.fractionDisplayCode = {3, kQuoteFlat};
    for (const auto& c : cases) {
        // The same value goes into several fields at once, and the column name decides which one
        // is read. A new column in the table must have its field added here.
        q.change = q.percentChange = q.percentOffAverageVolume = q.bid = q.last = q.volatility =
            q.extendedTradingChange = Set(c.value);
        EXPECT_EQ(Cell(q, c.column, c.precision, c.exchange), QString::fromLatin1(c.text))
            << c.column << " " << c.value;
    }
}

TEST(CellText, StatesAndEmptyCells)
{
    sQuoteRec q;
    // Starts at a value outside the expected states, so the check below proves that the call has
    // written it, even for an empty cell.
    int state = -1;
    EXPECT_EQ(Cell(q, "Last", 2, false, &state), QString());
    EXPECT_EQ(state, kQuoteNeverSet);
    q.last = Set(10.0, kQuoteUp);
    EXPECT_EQ(Cell(q, "Last", 2, false, &state), QStringLiteral("10.00"));
    EXPECT_EQ(state, kQuoteUp);
    q.delay = {15, kQuoteFlat};
    EXPECT_EQ(Cell(q, "Delay", 6), QStringLiteral("15 min"));
    // Above 2^31-1, so a signed 32-bit step on the way to the text would spoil it.
    q.totalVolume = {3000000000u, kQuoteUp};
    EXPECT_EQ(Cell(q, "Volume", 6, false, &state), QStringLiteral("3000000000"));
    EXPECT_EQ(state, kQuoteUp);
    // Texts show whatever their state.
    q.lastMarketCenter = {"NYSE", kQuoteNeverSet};
    EXPECT_EQ(Cell(q, "Trade Market Center", 6), QStringLiteral("NYSE"));
    // Unused catalogue rows and rows beyond the catalogue are empty.
    EXPECT_EQ(QuoteCellText(q, 80, 2, nullptr, false), QString());
    EXPECT_EQ(QuoteCellText(q, 500, 2, nullptr, false), QString());
    EXPECT_EQ(QuoteCellText(q, -1, 2, nullptr, false), QString());
}

// A watch list cell of a count, from the feed's field through the record:
// sizes, volumes and tick ids up to 2^63-1 show as sent; 2^63 and past it
// are refused and the cell keeps its last good value; integer fields show a
// decimal's integer part.
TEST(CellText, CountsFromTheFeedShowUpTo2To63Less1)
{
    // "100" in the second column marks a refused text, since 100 is the value stored first. "-0"
    // passes as 0 and "250.5" is cut to 250, while "-7" and "12abc" are refused.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"2147483647", "2147483647"}, {"2147483648", "2147483648"}, {"4294967296", "4294967296"},
        {"5000000000", "5000000000"}, {"9223372036854775807", "9223372036854775807"}, {"-0", "0"}, {"250.5", "250"},
        {"9223372036854775808", "100"}, {"100000000000000000000", "100"}, {"-7", "100"}, {"12abc", "100"},
    };
    // Volume 4, Bid Size 9, Ask Size 10, TickID 43, Last Size 64 of an update line;
    // Avg Vol 3, Short Interest 16, Shares Out 32 of a fundamental line.
    const auto line = [](char kind, const std::string& value) {
        std::string text = std::string(1, kind) + ",IBM";
        // The symbol is position 0 here, so each round adds the field whose number is pos.
        // Positions that are not counts stay empty but keep their commas, because the parser tells
        // fields apart by place.
        for (int pos = 1; pos < (kind == 'Q' ? 68 : 57); ++pos) {
            const bool count = kind == 'Q' ? pos == 4 || pos == 9 || pos == 10 || pos == 43 || pos == 64
                                           : pos == 3 || pos == 16 || pos == 32;
            text += "," + (count ? value : std::string());
        }
        return text + ",";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sQuoteRec q;
        unsigned named = 0;
        // The good value goes in first and the tested one into the same record, so a refusal shows
        // up as the old 100.
        ParseQuoteFields(line('Q', "100"), q, nullptr, named);
        ParseQuoteFields(line('Q', c.text), q, nullptr, named);
        for (const char* column : {"Volume", "B Size", "A Size", "Tick ID", "Tick Vol"})
            EXPECT_EQ(Cell(q, column, 2), QString::fromLatin1(c.shown)) << column;
        sFundamentalRec f;
        ParseFields(line('F', "100"), L1FundamentalTable(), f);
        ParseFields(line('F', c.text), L1FundamentalTable(), f);
        for (const char* column : {"Avg Vol", "Short Interest", "Shares Out"})
            EXPECT_EQ(FundamentalCellText(f, FundamentalRow(column), 6, nullptr, false), QString::fromLatin1(c.shown))
                << column;
    }
    sQuoteRec q;
    // The twenty commas after the symbol put 10.25 in position 20 and 45.9 in position 21. The
    // integer part is cut and not rounded, hence 45, and the precision of 2 adds no decimals.
    unsigned named = 0;
    // Net Asset Value 20, Average Maturity 21.
    ParseQuoteFields("Q,FUND" + std::string(20, ',') + "10.25,45.9,", q, nullptr, named);
    EXPECT_EQ(Cell(q, "NAV", 2), QStringLiteral("10"));
    EXPECT_EQ(Cell(q, "Avg Mat", 2), QStringLiteral("45"));
}

TEST(CellText, TypeTickTrendAndNotFound)
{
    sQuoteRec q;
    // The letters are read from last to first and their words joined with a slash: "bC" gives
    // TRADE for C, then BID for b. An unknown letter stands for itself, as the x does, and the
    // word SUMMARY is not taken apart.
    const struct {
        const char* contents;
        const char* text;
    } types[] = {{"bC", "TRADE/BID"}, {"SUMMARY", "SUMMARY"}, {"Ox", "x/OTHER TRADE"}, {"", ""},
                 {"Eachlos", "SETTLEMENT/OPEN/LOW/HIGH/CLOSE/ASK/EXTENDED TRADE"}};
    for (const auto& t : types) {
        q.messageContents = {t.contents, kQuoteFlat};
        EXPECT_EQ(Cell(q, "Type", 6), QString::fromLatin1(t.text)) << t.contents;
    }
    q.tick = {"+-.", kQuoteFlat};
    // The three marks keep their order here, unlike the letters of the type, and each becomes one
    // character.
    EXPECT_EQ(Cell(q, "Tick Trend", 6), QString(QChar(0xAD)) + QChar(0xAF) + QChar(0xB7));

    q.symbol = {"ZZZZQ", kQuoteFlat};
    // This status takes the place of the symbol in its own cell; the stored symbol is untouched
    // and shows again once the status is cleared.
    q.statusText = {"Not Found", kQuoteFlat};
    EXPECT_EQ(Cell(q, "Symbol", 6), QStringLiteral("Not Found"));
    EXPECT_EQ(Cell(q, "Last", 2), QString());
    q.statusText = {"", kQuoteFlat};
    EXPECT_EQ(Cell(q, "Symbol", 6), QStringLiteral("ZZZZQ"));
}

TEST(CellText, FundamentalKinds)
{
    sFundamentalRec f;
    f.exDivDate = {OleDateTime(1980, 6, 15, 0, 0, 0), kQuoteFlat};
    f.balDate = {OleDateTime(2023, 11, 29, 0, 0, 0), kQuoteFlat};
    f.eps = {0.0, kQuoteFlat};
    f.divAmt = {0.123456, kQuoteFlat};
    f.split1 = {2.0, {OleDateTime(2020, 8, 31, 0, 0, 0), kQuoteFlat}};
    // The date is left at its default on purpose, to go with a ratio that is present.
    f.split2 = {3.0, {}};
    f.name = {"INTL BUSINESS MACHINES CORP", kQuoteFlat};
    auto cell = [&](const char* column, int precision, bool exchange = false) {
        return FundamentalCellText(f, FundamentalRow(column), precision, nullptr, exchange);
    };
    // The ex-dividend date shows without a year, the balance date with two digits of it. A date
    // that was not set leaves the cell empty, whereas an EPS of zero is a real value and shows as
    // 0.00.
    EXPECT_EQ(cell("Ex Div Date", 6), QStringLiteral("06/15"));
    EXPECT_EQ(cell("Bal Date", 6), QStringLiteral("11/29/23"));
    EXPECT_EQ(cell("Div Pay Date", 6), QString());
    EXPECT_EQ(cell("EPS", 2), QStringLiteral("0.00"));
    // This column keeps four decimals whatever precision is asked for: 0.123456 is rounded to
    // 0.1235.
    EXPECT_EQ(cell("Div Amt", 2), QStringLiteral("0.1235"));
    EXPECT_EQ(cell("Split1 Ratio", 2), QStringLiteral("2.00"));
    EXPECT_EQ(cell("Split1 Date", 6), QStringLiteral("08/31/20"));
    // A ratio without a valid split date shows nothing.
    EXPECT_EQ(cell("Split2 Ratio", 2), QString());
    EXPECT_EQ(cell("Name", 6), QStringLiteral("INTL BUSINESS MACHINES CORP"));
    // The fraction code for fundamental prices. Code 1 counts eighths, so 0.875 * 8 = 7 gives "172
    // 7/8"; without the exchange flag the precision of 4 applies.
    f.value38 = {1, kQuoteFlat};
    f.high52wk = {172.875, kQuoteFlat};
    EXPECT_EQ(cell("52wk High", 4, true), QStringLiteral("172 7/8"));
    EXPECT_EQ(cell("52wk High", 4, false), QStringLiteral("172.8750"));
}

TEST(CellText, LongTextsAreCut)
{
    sQuoteRec q;
    q.mostRecentTradeConditions = {std::string(1000, 'x'), kQuoteFlat};
    // A cell text ends after 254 characters, however long the record's text is.
    EXPECT_EQ(Cell(q, "MRT Conditions", 6).size(), 254);
}

TEST(ColumnCatalog, Shape)
{
    // Unused rows stay in the catalogue with an empty name so that the rows after them keep their
    // numbers. The size of the catalogue is therefore not the number of columns.
    int used = 0;
    for (const auto& def : ColumnCatalog)
        used += !def.name.empty();
    EXPECT_EQ(used, 74);
    EXPECT_EQ(FundamentalColumnCatalog.size(), 49u);
    // Column 0 is named with a single space, not with an empty text.
    EXPECT_EQ(BuiltInColumnName(0), QStringLiteral(" "));
    EXPECT_EQ(BuiltInColumnName(1), QStringLiteral("Symbol"));
    EXPECT_EQ(BuiltInColumnName(139), QStringLiteral("Options Multiple Deliverables"));
    EXPECT_EQ(BuiltInColumnName(143), QStringLiteral("Latest Headline"));
    EXPECT_EQ(ColumnDescription(1), QStringLiteral("Symbol"));
    EXPECT_EQ(ColumnDescription(80), QString());
    EXPECT_EQ(ColumnDescription(142), QStringLiteral("Number of News stories for the current day"));
    // A description may run over several lines, so whatever shows it must cope with a line break.
    EXPECT_TRUE(ColumnDescription(14).contains(QLatin1Char('\n')));
    EXPECT_EQ(DefaultAlignment(140, QStringLiteral("Alerts")), qb::kCenter);
    // Called with a number and a name: "Bid Tick" is centred under 200 just as "Alerts" is under
    // 140. Being numeric does not make a column right-aligned: "Last" is, "Div Amt" is not.
    EXPECT_EQ(DefaultAlignment(200, QStringLiteral("Bid Tick")), qb::kCenter);
    EXPECT_EQ(DefaultAlignment(2, QStringLiteral("Last")), qb::kRight);
    EXPECT_EQ(DefaultAlignment(1, QStringLiteral("Symbol")), qb::kLeft);
    EXPECT_EQ(DefaultAlignment(101, QStringLiteral("Div Amt")), qb::kLeft);
}
