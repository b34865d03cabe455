// The snap quote's display formatting without a widget: values by kind,
// colours by direction, tick arrows, the cell cache and the bad lines that
// must change nothing.
#include "controls/snapquote/snapquotefieldtable.h"
#include "controls/snapquote/snapquoteformatter.h"
#include "controls/snapquote/snapquotefundamentals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace halv::snapquote;

namespace {

// Feeds hand-built comma-separated lines to CSnapQuoteFormatter and checks the cell writes it
// hands back. quoteLine lays values out in the field table's order, the fixture's feed passes the
// line to OnFeedLine, and the returned writes are applied to a Cells grid that accumulates over
// the lines of a test. Expectations read that grid, so a refused value shows as an unchanged cell,
// while the count in last tells whether a line wrote anything at all. The fixture maps the field
// positions and sets the symbol before the first line. Two parameterised suites repeat the pattern
// of a good line followed by a doubtful one.
constexpr std::uint32_t kUp = kDefaultUpward;
constexpr std::uint32_t kDown = kDefaultDownward;
constexpr std::uint32_t kFg = kDefaultForeground;

// A grid stand-in: the last text and colour written to each cell.
struct Cells {
    QString text[kGridRows][kGridColumns];
    std::uint32_t fg[kGridRows][kGridColumns] = {};
    // A write carries text, colour or both, and the part it lacks leaves the cell as it was. A
    // colour-only write therefore keeps the text already shown.
    void apply(const std::vector<SnapQuoteCellWrite>& writes)
    {
        for (const auto& w : writes) {
            if (w.text)
                text[w.row][w.column] = *w.text;
            if (w.foreground)
                fg[w.row][w.column] = *w.foreground;
        }
    }
};

// A quote line in the table's own order: values by feed name.
QString quoteLine(char kind, const QString& symbol, std::initializer_list<std::pair<const char*, QString>> values,
                  const QString& contents = QStringLiteral("b"), const QString& precision = QStringLiteral("2"))
{
    // Fields no caller names stay empty but keep their commas, so each value remains at the
    // position the remap gave it. The four header fields go in first, which lets a named value
    // override them.
    QStringList fields(kFieldCount);
    fields[0] = symbol;
    fields[1] = QStringLiteral("14");
    fields[2] = precision;
    fields[3] = contents;
    for (const auto& [name, value] : values)
        for (int i = 0; i < kFieldCount; ++i)
            if (SnapQuoteFieldTable[size_t(i)].feedName == name)
                fields[i] = value;
    // For kind 'P', symbol IBM and the defaults this gives "P,IBM,14,2,b," followed by the
    // remaining fields.
    return QString(QLatin1Char(kind)) + QLatin1Char(',') + fields.join(QLatin1Char(','));
}

class Formatter : public ::testing::Test {
protected:
    // The two callbacks stand in for the price formatter and the market lookup. The first echoes
    // its arguments, so "fp(101.25,14)" in a cell proves which value and fraction code were
    // passed; the second knows market 7 alone and returns an empty string for other codes.
    Formatter() : f([](double v, int code) { return QStringLiteral("fp(%1,%2)").arg(v).arg(code); },
                    [](unsigned code) { return code == 7 ? QStringLiteral("NYSE") : QString(); })
    {
        // Both calls have to precede the first line: values are found by mapped position, and a
        // line for a symbol other than the one set writes nothing.
        f.RemapFieldPositions(QString::fromLatin1(SnapQuoteUpdateFields()));
        f.SetSymbol(QStringLiteral("IBM"));
    }
    SnapQuoteLineEffects feed(const QString& line)
    {
        // A fresh vector for each line makes last the number of writes from that line alone, which
        // the tests for repeated and refused lines depend on.
        std::vector<SnapQuoteCellWrite> writes;
        const auto fx = f.OnFeedLine(line, writes);
        last = writes.size();
        cells.apply(writes);
        return fx;
    }
    CSnapQuoteFormatter f;
    // Carries over from line to line, like the real grid, so a test can see that an old value
    // stayed.
    Cells cells;
    size_t last = 0;
};

TEST(SnapQuoteFieldTable, SelectionHoldsAllNamesInOrder)
{
    const QStringList names = QString::fromLatin1(SnapQuoteUpdateFields()).split(QLatin1Char(','));
    ASSERT_EQ(names.size(), kFieldCount);
    EXPECT_EQ(names.first(), "Symbol");
    EXPECT_EQ(names[1], "Fraction Display Code");
    EXPECT_EQ(names.last(), "Close Range 2");
    // Every displayed value has its own cell with a label cell to its left.
    std::set<std::pair<int, int>> cellsUsed;
    // A negative row marks a field that is fed but not displayed. insert(...).second turns false
    // on a cell already taken, which catches two fields drawn over each other.
    for (const auto& field : SnapQuoteFieldTable)
        if (field.row >= 0) {
            EXPECT_TRUE(cellsUsed.insert({field.row, field.column}).second) << field.feedName;
            EXPECT_TRUE(field.column == 1 || field.column == 3);
        }
    // The same set is reused, so a fundamental placed on a quote field's cell fails as well as one
    // placed on another fundamental.
    for (const auto& cell : SnapQuoteFundamentalCells)
        EXPECT_TRUE(cellsUsed.insert({cell.row, cell.column}).second) << cell.label;
}

TEST_F(Formatter, ValuesByKindAndDirection)
{
    // With raw set, Change is written with the line's precision, 2, so "+0.5000" becomes "+0.50";
    // without it the price callback gets 0.5 and code 14. Percentages arrive as fractions: 0.0123
    // shows as "+1.23%". Volatility takes neither sign nor direction colour, and Percent Off
    // Average Volume has three decimals. An empty Change From Open counts as zero.
    struct Case {
        const char* name;
        QString value;
        bool raw;
        QString text;
        std::uint32_t colour;
    } cases[] = {
        {"Change", "+0.5000", true, "+0.50", kUp},
        {"Change", "+0.5000", false, "+fp(0.5,14)", kUp},
        {"Change", "-1.2", true, "-1.20", kDown},
        {"Change", "0", true, "+0.00", kFg},
        {"Percent Change", "0.0123", true, "+1.23%", kUp},
        {"Percent Change", "-0.5", true, "-50.00%", kDown},
        {"Change From Open", "", true, "+0.00", kFg},
        {"Volatility", "0.25", true, "25.00%", kFg},
        {"Percent Off Average Volume", "0.1", true, "+10.000%", kUp},
        {"Total Volume", "123456", true, "123456", kFg},
        {"Bid Size", " 12 ", true, "12", kFg},
        {"Bid", "101.25", false, "fp(101.25,14)", kFg},
        {"Bid", "101.25", true, "101.25", kFg},
        {"Extended Trade Market Center", "7", true, "NYSE", kFg},
        {"Extended Trade Market Center", "300", true, "", kFg},
        {"Delay", "15", true, "15", kFg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toStdString());
        f.SetRawPrices(c.raw);
        // Reset leaves the symbol and the field mapping in place, since the lines that follow are
        // taken without setting them again.
        f.Reset();
        // cells outlives the loop, so a line of blanks goes first to replace what the previous
        // case left, such as the "NYSE" before the case that expects an empty text. Both lines are
        // 'P', which is why Bid keeps the foreground colour here.
        feed(quoteLine('P', "IBM", {}));
        feed(quoteLine('P', "IBM", {{c.name, c.value}}));
        const auto* field = std::find_if(SnapQuoteFieldTable.begin(), SnapQuoteFieldTable.end(),
                                         [&](const SNAPQUOTE_FIELD& x) { return x.feedName == c.name; });
        EXPECT_EQ(cells.text[field->row][field->column], c.text);
        EXPECT_EQ(cells.fg[field->row][field->column], c.colour);
    }
}

// A bitmap is returned just when the direction differs from the last one shown. Going from 1 to 2
// is still upward, so the result is 0 and the button is left alone.
TEST_F(Formatter, TrendButtonFollowsTheChangeSign)
{
    EXPECT_EQ(feed(quoteLine('Q', "IBM", {{"Change", "1"}})).trendBitmap, kTrendUp);
    EXPECT_EQ(feed(quoteLine('Q', "IBM", {{"Change", "2"}})).trendBitmap, 0);
    EXPECT_EQ(feed(quoteLine('Q', "IBM", {{"Change", "-2"}})).trendBitmap, kTrendDown);
    EXPECT_EQ(feed(quoteLine('Q', "IBM", {{"Change", "0"}})).trendBitmap, kTrendUnchanged);
}

// On a 'Q' line the message contents decide whether Last is taken: "ba" leaves the cell at 10,
// while "Cb" lets 12 through. A 'P' line writes it with the default contents "b".
TEST_F(Formatter, LastOnlyWithATradeOrASummary)
{
    feed(quoteLine('P', "IBM", {{"Last", "10"}}));
    EXPECT_EQ(cells.text[2][1], "10");
    feed(quoteLine('Q', "IBM", {{"Last", "11"}}, "ba"));
    EXPECT_EQ(cells.text[2][1], "10");
    feed(quoteLine('Q', "IBM", {{"Last", "12"}}, "Cb"));
    EXPECT_EQ(cells.text[2][1], "12");
    // 12 is above both the 10 on display and the 11 that was held back, so either comparison gives
    // the upward colour.
    EXPECT_EQ(cells.fg[2][1], kUp);
}

// A 'Q' line compares the bid with the one before it: 11 after 10 is up, 9 after 11 is down. The
// closing 'P' line repeats 9 and still changes the cell, because a summary puts the colour back to
// the foreground.
TEST_F(Formatter, BidColouredAgainstThePreviousOnUpdatesOnly)
{
    feed(quoteLine('P', "IBM", {{"Bid", "10"}}));
    feed(quoteLine('Q', "IBM", {{"Bid", "11"}}));
    EXPECT_EQ(cells.fg[4][1], kUp);
    feed(quoteLine('Q', "IBM", {{"Bid", "9"}}));
    EXPECT_EQ(cells.fg[4][1], kDown);
    feed(quoteLine('P', "IBM", {{"Bid", "9"}}));
    EXPECT_EQ(cells.fg[4][1], kFg);
}

TEST_F(Formatter, TickHistoryNewestFirstCutAtTen)
{
    feed(quoteLine('Q', "IBM", {{"Tick", "173"}}));
    feed(quoteLine('Q', "IBM", {{"Tick", "173"}}));
    feed(quoteLine('Q', "IBM", {{"Tick", "175"}}));
    // 173 draws 0xAD and 175 draws 0xAF. Each line adds an arrow at the front, even when the tick
    // repeats, so 173, 173, 175 reads as one 0xAF followed by two 0xAD.
    EXPECT_EQ(cells.text[3][1], QString(QChar(0xAF)) + QChar(0xAD) + QChar(0xAD));
    EXPECT_EQ(cells.fg[3][1], kDown);
    // Eight more arrows on top of three make eleven, and the cut at ten drops the first 173 at the
    // back. One 0xAD is left, in last place, behind the 0xAF of 175.
    for (int i = 0; i < 8; ++i)
        feed(quoteLine('Q', "IBM", {{"Tick", "183"}}));
    EXPECT_EQ(cells.text[3][1].size(), 10);
    EXPECT_EQ(cells.text[3][1].back(), QChar(0xAD)); // the oldest up arrow is gone
    EXPECT_EQ(cells.text[3][1].count(QChar(0xAD)), 1);
    feed(quoteLine('Q', "IBM", {{"Tick", ""}}));
    EXPECT_EQ(last, 0u) << "an empty tick leaves the cell";
}

// The formatter remembers what each cell shows and leaves out a write that would change neither
// text nor colour. The line has no Tick on purpose: a repeated tick lengthens the arrow history
// and so would write again.
TEST_F(Formatter, RepeatedLineWritesNothing)
{
    const QString line = quoteLine('P', "IBM", {{"Bid", "10"}, {"Ask", "11"}, {"Change", "0.5"}});
    feed(line);
    EXPECT_GT(last, 0u);
    feed(line);
    EXPECT_EQ(last, 0u);
}

TEST_F(Formatter, BadLinesChangeNothing)
{
    feed(quoteLine('P', "IBM", {{"Bid", "10"}}));
    // quoteLine already fills every mapped position, so one more value puts the line past the
    // limit and the whole of it is dropped, its valid Bid of 99 included.
    QString tooMany = quoteLine('Q', "IBM", {{"Bid", "99"}}) + QStringLiteral(",1");
    QStringList fundamentals(40);
    // Field 24 is the company name, which a full line of 56 fields puts in the top row. If the
    // short line were taken, that write would make last nonzero.
    fundamentals[0] = "F", fundamentals[1] = "IBM", fundamentals[24] = "Intl Bus Mach";
    const QString cases[] = {
        tooMany,                                   // 49 values
        quoteLine('Q', "MSFT", {{"Bid", "99"}}),  // another symbol
        QStringLiteral("Q,IBM"),                   // no comma after the symbol
        QStringLiteral("Q,IBM,1,2"),               // under four values
        fundamentals.join(','),                    // 'F' with 40 fields
        QStringLiteral("T,IBM,x"),
        QString(),
    };
    for (const QString& line : cases) {
        feed(line);
        EXPECT_EQ(last, 0u) << line.toStdString();
    }
    EXPECT_EQ(cells.text[4][1], "10");
}

// The precision comes from the feed and sets how many decimals are written, so it is clamped at
// both ends. Two billion yields a short run of zeros instead of a huge string; -9 becomes 0
// decimals, which rounds 1.5 to "+2".
TEST_F(Formatter, HugePrecisionIsBounded)
{
    feed(quoteLine('P', "IBM", {{"Change", "1.5"}}, "b", QStringLiteral("2000000000")));
    EXPECT_EQ(cells.text[1][1], "+1.500000000000000");
    feed(quoteLine('P', "IBM", {{"Change", "1.5"}}, "b", QStringLiteral("-9")));
    EXPECT_EQ(cells.text[1][1], "+2");
}

TEST_F(Formatter, FundamentalsFillTheirCells)
{
    QStringList v(56);
    // Indexes count from the "F" itself, so the symbol is field 1. Fields 22 and 39 both hold "12"
    // and supply the month name December and the fraction code. Field 9 is already in percent: 1.5
    // shows as "1.5000%", not multiplied by 100 as the quote's percentages are.
    v[0] = "F", v[1] = "IBM", v[4] = "1500", v[9] = "1.5", v[22] = "12", v[24] = "Intl Bus Mach", v[39] = "12",
    v[40] = "3", v[44] = "7", v[5] = "150.5";
    std::vector<SnapQuoteCellWrite> writes;
    const auto fx = f.OnFeedLine(v.join(','), writes);
    cells.apply(writes);
    EXPECT_EQ(cells.text[0][1], "Intl Bus Mach");
    EXPECT_EQ(cells.text[34][3], "December");
    EXPECT_EQ(cells.text[30][1], "1.5000%");
    EXPECT_EQ(cells.text[37][3], "1500");
    EXPECT_EQ(cells.text[21][1], "150.5");
    // The status comes from the market lookup given to the constructor: code 7 in field 44 becomes
    // "NYSE".
    EXPECT_EQ(fx.status, QStringLiteral("NYSE"));
    EXPECT_EQ(f.FractionCode(), 12);
    EXPECT_EQ(f.DecimalPrecision(), 3);
}

// The ex-dividend date comes as month and day ("10/15"), as the watch list
// shows it; a full date shows too. One that names no day keeps the last
// good one.
TEST_F(Formatter, TheExDividendDateIsAMonthAndADay)
{
    // The order of the cases matters, because a refused date shows the last accepted one: "13/45"
    // still shows "02/29", and "2/30" still shows "10/15/2024". "02/29" passes since no year is
    // there to rule it out. The final empty field is not a refusal and clears the cell.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"10/15", "10/15"},           {"1/5", "1/5"},     {"02/29", "02/29"}, {"13/45", "02/29"},
                 {"10/15/2024", "10/15/2024"}, {"12abc", "10/15/2024"}, {"10/", "10/15/2024"},
                 {"2/30", "10/15/2024"},       {"", ""}};
    QStringList v(56);
    v[0] = "F", v[1] = "IBM";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        v[kExDivDateField] = c.text;
        std::vector<SnapQuoteCellWrite> writes;
        f.OnFeedLine(v.join(','), writes);
        cells.apply(writes);
        EXPECT_EQ(cells.text[30][3], c.shown);
    }
}

// Whatever is not a whole number from 1 to 12 gives an empty string, never an index outside the
// month names. MonthName is static, so no fixture is needed.
TEST(SnapQuoteMonthName, Table)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""}, {"1", "January"}, {"12", "December"}, {"13", ""}, {"0", ""}, {"x", ""}, {"-1", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CSnapQuoteFormatter::MonthName(in), out) << in.toStdString();
}

TEST_F(Formatter, RemapFollowsTheFeedsOrder)
{
    // Replaces the mapping made by the constructor with a list of seven names, one of them
    // unknown. The return value lists the grid cells that draw tick arrows, here the one for Tick.
    const auto arrows = f.RemapFieldPositions(QStringLiteral("Symbol,Fraction Display Code,Decimal Precision,"
                                                             "Message Contents,Bid,Bogus,Tick"));
    // PositionRow answers with a row of the field table, not of the grid: Bid is 10 here but is
    // drawn in grid row 4. The unknown name at position 5 and the position past the end both give
    // -1.
    EXPECT_EQ(f.PositionRow(4), 10);
    EXPECT_EQ(f.PositionRow(5), -1);
    EXPECT_EQ(f.PositionRow(6), 8);
    EXPECT_EQ(f.PositionRow(7), -1);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0], std::make_pair(3, 1));
    // By the new order 42.5 is the bid, 77 falls under the unknown name and is skipped, and 173 is
    // the tick. Under the fixture's first mapping the same values would belong to other fields.
    feed(QStringLiteral("Q,IBM,14,2,b,42.5,77,173"));
    EXPECT_EQ(cells.text[4][1], "42.5");
    EXPECT_EQ(cells.text[3][1], QString(QChar(0xAD)));
}

TEST_F(Formatter, ClearingKeepsLabels)
{
    std::vector<SnapQuoteCellWrite> writes;
    f.SetCell(2, 0, FieldKindText, QString(), 0, writes); // a label cell, never written through the cache
    // Clearing a cell the formatter has never filled returns a write without text, so the label on
    // the grid survives.
    EXPECT_TRUE(!writes.empty() && !writes[0].text);
    feed(quoteLine('P', "IBM", {{"Bid", "10"}}));
    writes.clear();
    // This cell was filled with "10" by the line above, so clearing it does send a text, and that
    // text is empty.
    f.SetCell(4, 1, FieldKindText, QString(), 0, writes);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].text, QString());
    writes.clear();
    // A row past the end, a column past the end and negative indexes are ignored without a write,
    // so a caller cannot make SetCell reach outside its cache.
    f.SetCell(41, 0, FieldKindText, QStringLiteral("x"), 0, writes);
    f.SetCell(0, 4, FieldKindText, QStringLiteral("x"), 0, writes);
    f.SetCell(-1, -1, FieldKindText, QStringLiteral("x"), 0, writes);
    EXPECT_TRUE(writes.empty());
}

} // namespace

// A feed value no market gives never reaches a cell: the cell keeps its last
// good value. Volumes past 2^32 show whole.
TEST_F(Formatter, HostileValuesKeepTheLastGoodOneAndVolumesShowWhole)
{
    const char* const names[] = {"Total Volume", "Previous Day Volume", "Bid", "Bid Size", "Change",
                                 "Percent Change", "Volatility", "Percent Off Average Volume",
                                 "Extended Trade Date", "Open Interest"};
    const auto cell = [&](const char* name) {
        const auto* field = std::find_if(SnapQuoteFieldTable.begin(), SnapQuoteFieldTable.end(),
                                         [&](const SNAPQUOTE_FIELD& x) { return x.feedName == name; });
        return cells.text[field->row][field->column];
    };
    f.SetRawPrices(true);
    feed(quoteLine('P', "IBM",
                   {{"Total Volume", "37969443614"}, {"Previous Day Volume", "4294967296"}, {"Bid", "101.25"},
                    {"Bid Size", "300"}, {"Change", "0.5"}, {"Percent Change", "0.01"}, {"Volatility", "0.25"},
                    {"Percent Off Average Volume", "0.1"}, {"Extended Trade Date", "01/05/2024"},
                    {"Open Interest", "12"}}));
    // Both volumes need more than 32 bits. Cut to 32 bits, 37969443614 would show as 3609705246
    // and 4294967296 as 0.
    EXPECT_EQ(cell("Total Volume"), "37969443614");
    EXPECT_EQ(cell("Previous Day Volume"), "4294967296");
    // The shown texts are captured instead of spelt out, since each kind formats its value
    // differently. Every later comparison is against this snapshot.
    std::vector<QString> good;
    for (const char* name : names)
        good.push_back(cell(name));

    // "1e9" is finite, so a check for NaN and infinity alone would not be enough. The one text
    // goes into all ten fields, and each kind has to refuse it by its own rule.
    for (const QString hostile : {"nan", "NaN", "-nan", "inf", "-inf", "1e308", "-1e308", "1e9"}) {
        SCOPED_TRACE(hostile.toStdString());
        // The array behind a named initializer_list lives as long as the variable, so quoteLine
        // can still read it in the call below.
        std::initializer_list<std::pair<const char*, QString>> values = {
            {"Total Volume", hostile}, {"Previous Day Volume", hostile}, {"Bid", hostile}, {"Bid Size", hostile},
            {"Change", hostile}, {"Percent Change", hostile}, {"Volatility", hostile},
            {"Percent Off Average Volume", hostile}, {"Extended Trade Date", hostile}, {"Open Interest", hostile}};
        feed(quoteLine('Q', "IBM", values));
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(cell(names[i]), good[i]) << names[i];
    }
    // Sizes below zero and days of zeros are refused. (An empty field empties
    // its cell, as ever.)
    feed(quoteLine('Q', "IBM", {{"Total Volume", "-5"}, {"Bid Size", "-5"}, {"Open Interest", "-1"},
                                {"Extended Trade Date", "00/00/0000"}}));
    EXPECT_EQ(cell("Total Volume"), "37969443614");
    EXPECT_EQ(cell("Bid Size"), "300");
    EXPECT_EQ(cell("Open Interest"), "12");
    EXPECT_EQ(cell("Extended Trade Date"), "01/05/2024");
    // The same all-zero date with the year first, so the refusal does not hang on one layout.
    feed(quoteLine('Q', "IBM", {{"Extended Trade Date", "0000-00-00"}}));
    EXPECT_EQ(cell("Extended Trade Date"), "01/05/2024");
    // Good values still come through after them.
    feed(quoteLine('Q', "IBM", {{"Total Volume", "37969443615"}, {"Extended Trade Date", "1/6/24"}}));
    EXPECT_EQ(cell("Total Volume"), "37969443615");
    EXPECT_EQ(cell("Extended Trade Date"), "1/6/24");
    // Sweeps the whole grid, so a "nan" or "inf" that reached a cell outside the ten names is
    // found too.
    for (const auto& row : cells.text)
        for (const QString& text : row)
            EXPECT_FALSE(text.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                         || text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
                << text.toStdString();

    // Fundamentals too.
    QStringList v(56);
    v[0] = "F", v[1] = "IBM", v[4] = "1500", v[5] = "150.5";
    std::vector<SnapQuoteCellWrite> writes;
    f.OnFeedLine(v.join(','), writes);
    cells.apply(writes);
    // Field 4 is a count and field 5 a price, so the line tries a negative count and a NaN price
    // together.
    v[4] = "-7", v[5] = "nan";
    // Emptied so that apply replays the second line's writes alone; the first line's good values
    // would otherwise hide a missing refusal.
    writes.clear();
    f.OnFeedLine(v.join(','), writes);
    cells.apply(writes);
    EXPECT_EQ(cells.text[37][3], "1500");
    EXPECT_EQ(cells.text[21][1], "150.5");
}

namespace {

// shown can differ from text even when the value is taken: "-0" becomes "0", and "300.75" loses
// its fraction.
struct CountCase {
    const char* text;
    const char* shown; // null: refused, the cell keeps its last good value
};

class FormatterCounts : public Formatter, public ::testing::WithParamInterface<CountCase> {};

} // namespace

// Sizes, volumes, tick ids, and the fundamentals' Avg Vol, Short Interest and
// shares out are whole 64-bit counts in the snap quote as in every window: up
// to 2^63-1 they show as sent, 2^63 and past it are refused.
TEST_P(FormatterCounts, ShowUpTo2To63Less1)
{
    const CountCase& c = GetParam();
    const char* const names[] = {"Total Volume", "Bid Size", "Ask Size", "TickID", "Extended Trade Size"};
    const auto cell = [&](const char* name) {
        const auto* field = std::find_if(SnapQuoteFieldTable.begin(), SnapQuoteFieldTable.end(),
                                         [&](const SNAPQUOTE_FIELD& x) { return x.feedName == name; });
        return cells.text[field->row][field->column];
    };
    // The baseline of 100 is what a refused count has to leave behind. Bid moves from 10.5 to
    // 10.75 in the next line to show that one bad count does not discard the whole line.
    feed(quoteLine('P', "IBM", {{"Total Volume", "100"}, {"Bid Size", "100"}, {"Ask Size", "100"}, {"TickID", "100"},
                                {"Extended Trade Size", "100"}, {"Bid", "10.5"}}));
    const QString text = QString::fromLatin1(c.text);
    feed(quoteLine('Q', "IBM", {{"Total Volume", text}, {"Bid Size", text}, {"Ask Size", text}, {"TickID", text},
                                {"Extended Trade Size", text}, {"Bid", "10.75"}}));
    for (const char* name : names)
        EXPECT_EQ(cell(name), QString::fromLatin1(c.shown ? c.shown : "100")) << name;
    // The rest of the line is taken.
    EXPECT_EQ(cell("Bid"), "10.75");

    // The counts are found by label through the fundamentals table, so the test follows the table
    // if a field's position or cell changes.
    const std::string_view labels[] = {"Avg Vol:", "Short Interest:", "Cmn Shr Out:"};
    const auto fundamentalsLine = [&](const QString& count, const QString& beta) {
        QStringList v(56);
        v[0] = "F", v[1] = "IBM", v[27] = beta;
        for (const SnapQuoteFundamental& x : SnapQuoteFundamentalCells)
            if (std::find(std::begin(labels), std::end(labels), x.label) != std::end(labels))
                v[x.field] = count;
        return v.join(',');
    };
    feed(fundamentalsLine("100", "0.9"));
    // Beta changes together with the counts. Seeing 1.1 proves the second line was processed, so a
    // count still at 100 was refused and not merely unread.
    feed(fundamentalsLine(text, "1.1"));
    for (const SnapQuoteFundamental& x : SnapQuoteFundamentalCells) {
        if (x.label == "Beta:") {
            EXPECT_EQ(cells.text[x.row][x.column], "1.1");
        } else if (std::find(std::begin(labels), std::end(labels), x.label) != std::end(labels)) {
            EXPECT_EQ(cells.text[x.row][x.column], QString::fromLatin1(c.shown ? c.shown : "100")) << x.label;
        }
    }
}

// The values straddle the signed 32-bit limit, hit 2^32 exactly and end on both sides of 2^63. A
// double cannot tell 9223372036854775807 from 9223372036854775808, so getting one shown and the
// other refused takes integer parsing. "1e3" is refused although it equals 1000. Tests are named
// by index: Case8 is the first value past the limit, and inserting a case renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Table, FormatterCounts,
                         ::testing::Values(CountCase{"2147483647", "2147483647"}, CountCase{"2147483648", "2147483648"},
                                           CountCase{"4294967296", "4294967296"},
                                           CountCase{"5000000000", "5000000000"},
                                           CountCase{"2000000000000000000", "2000000000000000000"},
                                           CountCase{"9223372036854775807", "9223372036854775807"},
                                           CountCase{"-0", "0"}, CountCase{"300.75", "300"},
                                           CountCase{"9223372036854775808", nullptr},
                                           CountCase{"100000000000000000000", nullptr},
                                           CountCase{"-5", nullptr}, CountCase{"1e3", nullptr}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

namespace {

// Text that is not wholly a number (or a time, or a date) in a value field
// is refused like NaN: the cell keeps its last good value.
struct NotANumberCase {
    const char* field;
    const char* hostile;
};

class FormatterNotANumber : public Formatter, public ::testing::WithParamInterface<NotANumberCase> {};

TEST_P(FormatterNotANumber, KeepsTheLastGoodValue)
{
    const NotANumberCase& c = GetParam();
    f.SetRawPrices(true);
    // Every field named in the case table needs a good value here. A new case for a field left out
    // would stop at the check for an empty text below, as there would be nothing to keep.
    feed(quoteLine('P', "IBM",
                   {{"Change", "0.5"}, {"Bid", "121.25"}, {"Close", "121.50"}, {"Low", "120.61"},
                    {"Extended Trade Time", "10:15:00"}, {"Ask Time", "10:15:01"}, {"Delay", "15"},
                    {"Tick", "173"}, {"Total Volume", "5000"}, {"Bid Size", "300"},
                    {"Extended Trade Date", "01/05/2024"}, {"Extended Trade Market Center", "7"}}));
    const auto* field = std::find_if(SnapQuoteFieldTable.begin(), SnapQuoteFieldTable.end(),
                                     [&](const SNAPQUOTE_FIELD& x) { return x.feedName == c.field; });
    ASSERT_NE(field, SnapQuoteFieldTable.end());
    const QString good = cells.text[field->row][field->column];
    ASSERT_FALSE(good.isEmpty());
    // The fields not named are empty in this line and may clear their own cells, so just the field
    // under test is compared.
    feed(quoteLine('Q', "IBM", {{c.field, QString::fromLatin1(c.hostile)}}, QStringLiteral("C")));
    EXPECT_EQ(cells.text[field->row][field->column], good);
}

// The texts are chosen to defeat a parser that stops at the first bad character: "120.61x" and
// "12abc" begin with valid numbers, and "10:15:00x" with a valid time. Blanks inside a number, as
// in "3 00", are refused, though blanks around it are trimmed, as " 12 " is in the kinds test.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatterNotANumber,
    ::testing::Values(NotANumberCase{"Change", "5\""}, NotANumberCase{"Change", "01/05/2024"},
                      NotANumberCase{"Bid", "5\""}, NotANumberCase{"Bid", "1 5"},
                      NotANumberCase{"Close", "\"1"}, NotANumberCase{"Close", "00/00/0000"},
                      NotANumberCase{"Low", "\"1"}, NotANumberCase{"Low", "12/30/1899"},
                      NotANumberCase{"Low", "120.61x"}, NotANumberCase{"Total Volume", "5\""},
                      NotANumberCase{"Total Volume", "12abc"}, NotANumberCase{"Bid Size", "\"1"},
                      NotANumberCase{"Bid Size", "3 00"}, NotANumberCase{"Bid Size", "01/05/2024"},
                      NotANumberCase{"Extended Trade Time", "5\""}, NotANumberCase{"Extended Trade Time", "01/05/2024"},
                      NotANumberCase{"Extended Trade Time", "10:15:00x"}, NotANumberCase{"Ask Time", "\"1"},
                      NotANumberCase{"Delay", "\"1"}, NotANumberCase{"Delay", "15 min"},
                      NotANumberCase{"Tick", "5\""}, NotANumberCase{"Extended Trade Date", "5\""},
                      NotANumberCase{"Extended Trade Market Center", "\"1"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A line whose fields carry the quoted "1,5": the comma cuts each into "\"1"
// and "5\"", so every later field shifts by one. No cell of a number, time
// or date shows a half, and the prices stay. (The two codes of free text
// show what comes.)
TEST_F(Formatter, QuotedCommasShiftNothingIntoTheCells)
{
    f.SetRawPrices(false);
    feed(quoteLine('P', "IBM",
                   {{"Change", "0.5"}, {"Bid", "121.25"}, {"Close", "121.50"}, {"Low", "120.61"},
                    {"Extended Trade Time", "10:15:00"}, {"Delay", "15"}, {"Tick", "173"}}));
    // A copy of the whole grid, so cells the first line left blank or at a default are held to
    // their old text as well.
    Cells before = cells;
    // The symbol and 23 pairs make 47 values, one short of the full set. Position 1, the fraction
    // code, receives "\"1", position 2, the precision, receives "5\"", and the halves go on
    // alternating through the displayed fields.
    QStringList values{QStringLiteral("IBM")};
    for (int i = 0; i < 23; ++i)
        values << QStringLiteral("\"1") << QStringLiteral("5\"");
    feed(QStringLiteral("Q,") + values.join(QLatin1Char(',')));
    for (const SNAPQUOTE_FIELD& field : SnapQuoteFieldTable) {
        if (field.row < 0 || field.feedName == "Restricted Code" || field.feedName == "Financial Status Indicator")
            continue;
        const QString& text = cells.text[field.row][field.column];
        EXPECT_FALSE(text.contains(QLatin1Char('"'))) << field.feedName;
        // Stricter than the check for a quote mark: it also fails if a half was read as 1 or 5, or
        // if a cell was blanked.
        EXPECT_EQ(text, before.text[field.row][field.column]) << field.feedName;
    }
    // Neither half is wholly a number, so the codes from the first line stand. Had 5 been taken as
    // the precision, later changes would be written with the wrong number of decimals.
    EXPECT_EQ(f.FractionCode(), 14);
    EXPECT_EQ(f.DecimalPrecision(), 2);
}

} // namespace
