/*
 * Checks a CTNSDataStore through its public calls: rows go in with AppendRow or SetRow, pass or
 * fail the column filter, and come back as records or as formatted, coloured cells. Data indexes
 * count from 0 at the oldest row, while screen rows count from 1 at the newest, so most
 * expectations convert between the two. A request type must be set before rows are appended,
 * because it decides whether a row is stored and which columns exist. Helpers build tick and bar
 * records and find cells by column title. The later tests fill a store past its row limit and
 * follow what is dropped, what a scrolled view still shows and how rows are found by arrival
 * number.
 */
#include "controls/timesales/engine/tnsdatastore.h"
#include "support/casename.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

// Builds a tick whose fields are fixed except for the arguments. The second also becomes the tick
// id and the tail of the total volume, so a row can be recognised after others have moved it. Bid
// and ask stay 0 unless given.
TNS_TRADE_RECORD Tick(int second, double price, const char* info, double bid = 0, double ask = 0)
{
    TNS_TRADE_RECORD r;
    r.timeStamp.dateTime = OleDateTime(2024, 1, 5, 10, 0, second);
    // Shown as six digits after the seconds, so second 5 reads 10:00:05.000250 in the Time column
    // and in filters.
    r.timeStamp.microseconds = 250;
    r.price = price;
    r.size = 100;
    r.bid = bid;
    r.ask = ask;
    // Starts above 2^32 (4294967296), so a total volume cut to 32 bits anywhere on the way would
    // show up in the cell and filter tests.
    r.totalVolume = 5000000000LL + second;
    r.tickId = unsigned(second);
    r.info = info;
    r.marketCenter = "NYSE";
    r.tradeConditions = "REGULAR";
    r.bidSize = 3;
    r.askSize = 4;
    return r;
}

// Builds a bar at midnight of a January 2024 day. Price, bid, ask and the text fields are left as
// the record's constructor has them, which is why a filter on Price has nothing to work on here.
TNS_TRADE_RECORD Bar(int day, double close)
{
    TNS_TRADE_RECORD r;
    r.timeStamp.dateTime = OleDateTime(2024, 1, day, 0, 0, 0);
    // One value for all four prices keeps the row to a single number, and up or down colouring
    // then depends only on the neighbouring bar.
    r.open = r.high = r.low = r.close = close;
    r.size = 10;
    r.totalVolume = 1000;
    r.openInterest = 7;
    return r;
}

// One filter line as a test writes it. The operator is a plain int so that a case can pass a
// number outside the store's operators.
struct Condition {
    const char* column;
    int op;
    const char* value;
};

// Asks a fresh store for its verdict on one record without appending it. SetFilter takes three
// parallel lists, so each condition must add exactly one entry to columns, ops and values.
bool Passes(int type, std::vector<Condition> conditions, bool matchAll, const TNS_TRADE_RECORD& r)
{
    CTNSDataStore store;
    store.SetRequestType(type);
    std::vector<std::string> columns, values;
    std::vector<int> ops;
    for (const Condition& c : conditions) {
        columns.push_back(c.column);
        ops.push_back(c.op);
        values.push_back(c.value);
    }
    store.SetFilter(columns, ops, values, matchAll, true);
    return store.PassesFilter(r);
}

// Finds the column by its title, so tests don't depend on column order, and returns the text of
// that screen row. Pass out to look at the colours as well.
QString Cell(const CTNSDataStore& store, const char* title, int row, CELL* out = nullptr)
{
    for (int column = 0; column < store.GetDisplayedColumnCount(); ++column) {
        if (store.GetColumnTitle(column) == QLatin1String(title)) {
            // A new cell for each lookup matters because GetCellText can leave its argument
            // untouched, as it does on an empty store; a reused cell would then report old text.
            CELL cell;
            store.GetCellText(column, row, cell);
            if (out)
                *out = cell;
            return cell.text;
        }
    }
    // Marks the test failed but lets it go on. Without this, a misspelt title would return an
    // empty string and satisfy a check that expects an empty cell.
    ADD_FAILURE() << "no column " << title;
    return {};
}

} // namespace

namespace {

// Selects which helper call builds the record of a filter case. Tick and Extended differ in the
// info code, "C" against "E", and Extended also has no bid or ask.
enum class Record { Tick, Extended, Bar };

// One row of the filter table: the conditions, whether all or any of them must hold, and the
// expected verdict. The name becomes part of the test's name through halvtest::CaseName.
struct FilterCase {
    const char* name;
    int type;
    std::vector<Condition> conditions;
    bool matchAll;
    Record record;
    bool passes;
};

struct TNSDataStoreFilters : ::testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(TNSDataStoreFilters, Passes)
{
    const FilterCase& c = GetParam();
    const TNS_TRADE_RECORD record = c.record == Record::Tick       ? Tick(5, 25.5, "C", 25.4, 25.6)
                                    : c.record == Record::Extended ? Tick(5, 25.5, "E")
                                                                   : Bar(5, 25.5);
    EXPECT_EQ(Passes(c.type, c.conditions, c.matchAll, record), c.passes);
}

// A condition on a column that doesn't apply to the record counts as not met: for a bar, Price
// above 10 fails while Close equal to 25.5 holds, so "any" passes and "all" rejects. An unknown
// title is stricter and rejects even under "any" with Price above 0 met. Numbers are never blank.
// The volume case compares 5000000005 with 4294967296; cut to 32 bits it would be 705032709 and
// fail. Text is ordered by its characters, so NYSE is less than NYSF.
INSTANTIATE_TEST_SUITE_P(
    TNSDataStore, TNSDataStoreFilters,
    ::testing::Values(
        FilterCase{"NoConditions", 0, {}, true, Record::Tick, true},
        FilterCase{"PriceAbove10", 0, {{"Price", CTNSDataStore::Greater, "10"}}, true, Record::Tick, true},
        FilterCase{"PriceOfABarNeverApplies", 3, {{"Price", CTNSDataStore::Greater, "10"}}, true, Record::Bar, false},
        FilterCase{"AnyOfTwoOneMet", 3, {{"Price", CTNSDataStore::Greater, "10"}, {"Close", CTNSDataStore::Equal, "25.5"}}, false, Record::Bar, true},
        FilterCase{"AllOfTwoOneMet", 3, {{"Price", CTNSDataStore::Greater, "10"}, {"Close", CTNSDataStore::Equal, "25.5"}}, true, Record::Bar, false},
        FilterCase{"UnknownTitleRejects", 0, {{"Nope", CTNSDataStore::Equal, "1"}, {"Price", CTNSDataStore::Greater, "0"}}, false, Record::Tick, false},
        FilterCase{"DateOfADailyBar", 6, {{"Date", CTNSDataStore::Equal, "2024-01-05"}}, true, Record::Bar, true},
        FilterCase{"TimeWithMicroseconds", 0, {{"Time", CTNSDataStore::Equal, "10:00:05.000250"}}, true, Record::Tick, true},
        FilterCase{"TimeOfADailyBarNeverApplies", 6, {{"Time", CTNSDataStore::NotBlank, ""}}, true, Record::Bar, false},
        FilterCase{"InfoTrade", 0, {{"Info", CTNSDataStore::Equal, "Trade"}}, true, Record::Tick, true},
        FilterCase{"InfoTradeOnExtended", 0, {{"Info", CTNSDataStore::Equal, "Trade"}}, true, Record::Extended, false},
        FilterCase{"InfoExtendedTrade", 0, {{"Info", CTNSDataStore::Equal, "Extended Trade"}}, true, Record::Extended, true},
        FilterCase{"VolumeAbove32Bits", 0, {{"Volume", CTNSDataStore::Greater, "4294967296"}}, true, Record::Tick, true},
        FilterCase{"OpenInterestOfDays", 6, {{"Open Int", CTNSDataStore::GreaterEqual, "7"}}, true, Record::Bar, true},
        FilterCase{"TextBlank", 0, {{"Mkt Center", CTNSDataStore::Blank, ""}}, true, Record::Tick, false},
        FilterCase{"TextNotBlank", 0, {{"Trade Conditions", CTNSDataStore::NotBlank, ""}}, true, Record::Tick, true},
        FilterCase{"NumberBLANKNever", 0, {{"Price", CTNSDataStore::Blank, ""}}, true, Record::Tick, false},
        FilterCase{"NumberNOTBLANKAlways", 0, {{"Bid", CTNSDataStore::NotBlank, ""}}, true, Record::Tick, true},
        FilterCase{"OperatorOutOfRange", 0, {{"Price", 8, "1"}}, true, Record::Tick, false},
        FilterCase{"TextLess", 0, {{"Mkt Center", CTNSDataStore::Less, "NYSF"}}, true, Record::Tick, true}),
    halvtest::CaseName());

TEST(TNSDataStore, ApplyFilterRemovesRowsThatFail)
{
    CTNSDataStore store;
    store.SetRequestType(kHTX);
    for (int i = 0; i < 6; ++i)
        store.AppendRow(Tick(i, 10 + i, "C"));
    // The prices are 10 to 15, so above 12.5 leaves 13, 14 and 15. The survivors are renumbered
    // from 0, which makes 13 the new data index 0.
    store.SetFilter({"Price"}, {CTNSDataStore::Greater}, {"12.5"}, true, true);
    store.ApplyFilter();
    ASSERT_EQ(store.GetRowCount(), 3);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.price, 13);
    // The filter stays in force after ApplyFilter: a new row with price 1 is turned away on
    // arrival, and the count stays 3.
    store.AppendRow(Tick(9, 1, "C")); // fails the filter
    EXPECT_EQ(store.GetRowCount(), 3);
}

TEST(TNSDataStore, TickCells)
{
    CTNSDataStore store;
    store.SetRequestType(kHTX);
    // Code 12 gives two decimals here, so 25.5 is expected as 25.50.
    store.SetPriceDisplayCode(12);
    store.AppendRow(Tick(1, 25.5, "C", 25.4, 25.6));  // data index 0, shown last
    store.AppendRow(Tick(2, 25.6, "C", 25.5, 25.6));  // up; ask equals price
    store.AppendRow(Tick(3, 0, "b", 25.4, 25.7));     // a quote row
    store.AppendRow(Tick(4, 25.4, "S", 25.3, 25.5));  // settle
    ASSERT_EQ(store.GetRowCount(), 4);
    const auto colours = store.GetColours();
    CELL cell;

    // With four rows, screen row r shows data index 4 - r, so row 4 is the first tick appended and
    // row 1 the settle.
    EXPECT_EQ(Cell(store, "Time", 4), "10:00:01.000250");
    EXPECT_EQ(Cell(store, "Date", 4), "2024-01-05");
    EXPECT_EQ(Cell(store, "Price", 4, &cell), "25.50");
    EXPECT_EQ(cell.textColour, colours[CTNSDataStore::Text]); // the oldest row never moves
    EXPECT_EQ(cell.background, colours[CTNSDataStore::EvenBackground]);
    EXPECT_EQ(Cell(store, "Volume", 4), "5000000001");
    EXPECT_EQ(Cell(store, "Info", 4), "Trade");

    // Data index 1 rose from 25.5 to 25.6, hence the up colour.
    EXPECT_EQ(Cell(store, "Price", 3, &cell), "25.60");
    EXPECT_EQ(cell.textColour, colours[CTNSDataStore::UpText]);
    EXPECT_EQ(cell.background, colours[CTNSDataStore::OddBackground]);
    // The ask equals the trade price of 25.6 and gets the << mark; the bid of 25.5 differs from it
    // and stays plain.
    EXPECT_EQ(Cell(store, "Ask", 3), "25.60<<");
    EXPECT_EQ(Cell(store, "Bid", 3), "25.50");

    // A quote has no trade of its own, so the price and the trade columns are blank although the
    // record carries a time, volume and tick id. The quote sizes still show.
    EXPECT_EQ(Cell(store, "Price", 2, &cell), "");
    EXPECT_EQ(cell.background, colours[CTNSDataStore::QuoteBackground]);
    for (const char* title : {"Date", "Time", "Inc Vol", "Volume", "TickID"})
        EXPECT_EQ(Cell(store, title, 2), "") << title;
    EXPECT_EQ(Cell(store, "Info", 2), "Quote");
    EXPECT_EQ(Cell(store, "B Size", 2), "3");

    EXPECT_EQ(Cell(store, "Info", 1, &cell), "Settle");
    EXPECT_EQ(cell.background, colours[CTNSDataStore::ExtendedBackground]);
    EXPECT_EQ(Cell(store, "Mkt Center", 1), "NYSE");
    EXPECT_EQ(Cell(store, "Trade Conditions", 1), "REGULAR");

    // Rows past either end show the nearest row.
    EXPECT_EQ(Cell(store, "Time", 0), "10:00:04.000250");
    EXPECT_EQ(Cell(store, "Time", 99), "10:00:01.000250");
}

// A bar's period volume is 64-bit as every volume: past 2^31 and 2^32 it
// is kept, shown (and so exported) and filtered whole.
TEST(TNSDataStore, ABarsPeriodVolumePast32BitsIsKeptWhole)
{
    CTNSDataStore store;
    store.SetRequestType(kHIX);
    TNS_TRADE_RECORD bar = Bar(3, 10);
    // Does not fit in 32 bits: the low half alone would read 3609705246, so a narrowing in
    // storage, display or filter changes the number.
    bar.size = 37969443614;
    store.AppendRow(bar);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.size, 37969443614);
    EXPECT_EQ(Cell(store, "Inc Vol", 1), "37969443614");
    // One more than the largest signed 32-bit value, where a signed int would turn negative.
    // SetRow overwrites data index 0 in place, so the bar is still on screen row 1.
    bar.size = 2147483648;
    store.SetRow(0, bar);
    EXPECT_EQ(Cell(store, "Inc Vol", 1), "2147483648");
    // 2147483648 is just above the first bound and below the second, so the pair of checks pins
    // the comparison from both sides.
    EXPECT_TRUE(Passes(kHIX, {{"Inc Vol", CTNSDataStore::Greater, "2147483647"}}, true, bar));
    EXPECT_FALSE(Passes(kHIX, {{"Inc Vol", CTNSDataStore::Greater, "4294967296"}}, true, bar));
}

TEST(TNSDataStore, BarCellsAndFrozenView)
{
    CTNSDataStore store;
    store.SetRequestType(kHDX);
    store.SetPriceDisplayCode(11);
    store.AppendRow(Bar(3, 10));
    store.AppendRow(Bar(4, 9.5));
    CELL cell;
    // The close fell from 10 to 9.5, and code 11 shows one decimal.
    EXPECT_EQ(Cell(store, "Close", 1, &cell), "9.5");
    EXPECT_EQ(cell.textColour, store.GetColours()[CTNSDataStore::DownText]);
    EXPECT_EQ(Cell(store, "Date", 1), "2024-01-04");
    EXPECT_EQ(Cell(store, "Open Int", 1), "7");
    EXPECT_EQ(store.GetColumnTitle(99), "");

    // Offset 0 freezes the view at the rows now on screen, while -1 follows the newest row. Each
    // append then raises a frozen offset by one: after two bars it is 2, and screen row 1 maps to
    // data index 4 - 1 - 2 = 1, still the bar of January 4.
    store.SetViewOffset(0);
    store.AppendRow(Bar(5, 11));
    store.AppendRow(Bar(8, 12));
    EXPECT_EQ(store.GetViewOffset(), 2);
    EXPECT_EQ(Cell(store, "Date", 1), "2024-01-04"); // the rows on screen stay
    store.SetViewOffset(-1);
    EXPECT_EQ(Cell(store, "Date", 1), "2024-01-08");
}

TEST(TNSDataStore, EmptyStoreLeavesTheCellAndUnknownTypesStoreNothing)
{
    CTNSDataStore store;
    // A new store has request type -1, and under it AppendRow drops the row instead of storing it.
    store.AppendRow(Tick(1, 1, "C")); // request type -1
    EXPECT_EQ(store.GetRowCount(), 0);
    store.SetRequestType(kHTX);
    CELL cell;
    // A marker text: with no rows there is no nearest row to fall back on, so GetCellText must
    // return without writing to the cell.
    cell.text = "kept";
    store.GetCellText(0, 1, cell);
    EXPECT_EQ(cell.text, "kept");
}

// Bounds set before the first type survive it, so the kHIT request counts as closed. The switch to
// kHID then empties the end date, and the store is open-ended again.
TEST(TNSDataStore, ANewRequestTypeEmptiesStaleEndBounds)
{
    CTNSDataStore store;
    store.SetEndDate("20240103");
    store.SetEndTime("160000");
    store.SetRequestType(kHIT);
    EXPECT_FALSE(store.IsOpenEnded());
    // A later day-based request no longer carries the stale end bounds.
    store.SetRequestType(kHID);
    EXPECT_EQ(store.GetEndDate(), "");
    EXPECT_TRUE(store.IsOpenEnded());
}

namespace {

// A request type with its three possible end bounds, and whether the store should then count as
// open-ended. An empty string means that bound is not set.
struct OpenEndedCase {
    const char* name;
    int type;
    const char* endDate;
    const char* endTime;
    const char* endFilter;
    bool open;
};

struct TNSDataStoreOpenEnded : ::testing::TestWithParam<OpenEndedCase> {};

} // namespace

TEST_P(TNSDataStoreOpenEnded, ByTypeAndEnd)
{
    const OpenEndedCase& c = GetParam();
    CTNSDataStore s;
    // The type goes first because a change of type can empty end bounds that were set earlier.
    s.SetRequestType(c.type);
    s.SetEndDate(c.endDate);
    s.SetEndTime(c.endTime);
    s.SetEndFilterTime(c.endFilter);
    EXPECT_EQ(s.IsOpenEnded(), c.open);
}

// For the types that can be open, one end bound that is not empty closes the request, even a bare
// "1". kHWX, kHMX and a store with no request are closed without a bound.
INSTANTIATE_TEST_SUITE_P(TNSDataStore, TNSDataStoreOpenEnded,
                         ::testing::Values(OpenEndedCase{"HTX", kHTX, "", "", "", true},
                                           OpenEndedCase{"HTDOpen", kHTD, "", "", "", true},
                                           OpenEndedCase{"HTDEndFilter", kHTD, "", "", "110000", false},
                                           OpenEndedCase{"HTTOpen", kHTT, "", "", "", true},
                                           OpenEndedCase{"HTTEndFilter", kHTT, "", "", "1", false},
                                           OpenEndedCase{"HTTEndDate", kHTT, "20240103", "", "", false},
                                           OpenEndedCase{"HIX", kHIX, "", "", "", true},
                                           OpenEndedCase{"HITEndTime", kHIT, "", "1", "", false},
                                           OpenEndedCase{"HDX", kHDX, "", "", "", true},
                                           OpenEndedCase{"HDTEndDate", kHDT, "20240103", "", "", false},
                                           OpenEndedCase{"HDTOpen", kHDT, "", "", "", true},
                                           OpenEndedCase{"HWX", kHWX, "", "", "", false},
                                           OpenEndedCase{"HMX", kHMX, "", "", "", false},
                                           OpenEndedCase{"NoRequest", -1, "", "", "", false}),
                         halvtest::CaseName());

// Pins the defaults other tests build on: without a request type no row is stored, and price code
// 14 applies until a test sets its own.
TEST(TNSHistRequest, StartsEmptyWithDirectionZero)
{
    CTNSDataStore store;
    EXPECT_EQ(store.GetDataDirection(), "0");
    EXPECT_EQ(store.GetSymbol(), "");
    EXPECT_EQ(store.GetBeginDate(), "");
    EXPECT_EQ(store.GetRequestType(), -1);
    EXPECT_EQ(store.GetPriceDisplayCode(), 14);
    EXPECT_TRUE(store.IsOwned());
    EXPECT_FALSE(store.IsComplete());
}

namespace {

// A request type with the datapoints asked for, and the number of rows the store may then hold.
struct LimitCase {
    const char* name;
    int type;
    int datapoints;
    int limit;
};

class TNSDataStoreRowLimit : public ::testing::TestWithParam<LimitCase> {};

} // namespace

TEST_P(TNSDataStoreRowLimit, ByRequest)
{
    const LimitCase& c = GetParam();
    CTNSDataStore store;
    store.SetRequestType(c.type);
    store.SetMaxDatapoints(c.datapoints);
    EXPECT_EQ(store.RowLimit(), c.limit);
}

// For kHTX and kHDX the limit is the number asked for, but no less than kLiveRowLimit and no more
// than 2000000: 1000 and -5 are raised, 500000 stands, 50000000 is cut. kHTD and kHTT ignore the
// number, so 900000 still gives kLiveRowLimit.
INSTANTIATE_TEST_SUITE_P(
    Requests, TNSDataStoreRowLimit,
    ::testing::Values(LimitCase{"LastThousandTicks", kHTX, 1000, CTNSDataStore::kLiveRowLimit},
                      LimitCase{"MoreTicksThanTheLimit", kHTX, 500000, 500000},
                      LimitCase{"PastWhatThePageTakes", kHTX, 50000000, 2000000},
                      LimitCase{"NegativeFromTheRegistry", kHTX, -5, CTNSDataStore::kLiveRowLimit},
                      LimitCase{"DaysOfTicks", kHTD, 0, CTNSDataStore::kLiveRowLimit},
                      LimitCase{"RangeOfTicks", kHTT, 900000, CTNSDataStore::kLiveRowLimit},
                      LimitCase{"DailyBars", kHDX, 300000, 300000}),
    halvtest::CaseName());

TEST(TNSDataStore, AFullStoreDropsItsOldestRowsAndAFrozenViewKeepsItsRows)
{
    CTNSDataStore store;
    store.SetRequestType(kHTX);
    store.SetMaxDatapoints(1000);
    // Read back from the store, since the 1000 asked for is below kLiveRowLimit and is raised to
    // it.
    const int limit = store.RowLimit();
    for (int i = 0; i < limit; ++i)
        store.AppendRow(Tick(i, 10 + i % 7, "C"));
    ASSERT_EQ(store.GetRowCount(), limit);
    EXPECT_EQ(Cell(store, "TickID", limit), "0") << "the oldest row, at the bottom";

    // The view leaves the top: its rows are counted from the newest row then.
    store.SetViewOffset(0);
    // Screen row 5 is the fifth newest, and the newest tick id is limit - 1, so it shows limit -
    // 5. The row near the bottom shows tick id 10, which is among those dropped below.
    const QString fifth = Cell(store, "TickID", 5);
    EXPECT_EQ(fifth, QString::number(limit - 5));
    const QString nearBottom = Cell(store, "TickID", limit - 10);
    const int more = 25000; // past a segment's worth, so whole segments go
    for (int i = limit; i < limit + more; ++i)
        store.AppendRow(Tick(i, 10 + i % 7, "C"));
    EXPECT_EQ(store.GetRowCount(), limit) << "a full store keeps its bound";
    // Counts the rows ever taken, so it keeps growing while the row count stays at the limit.
    EXPECT_EQ(store.GetAppendCount(), uint64_t(limit + more));
    EXPECT_EQ(Cell(store, "TickID", 5), fifth) << "a frozen row shows the row it showed";
    EXPECT_EQ(Cell(store, "TickID", limit - 10), "") << "a dropped row shows empty, not another row";
    EXPECT_FALSE(nearBottom.isEmpty());

    // Back at the top: the newest rows, the oldest kept one at the bottom.
    store.SetViewOffset(-1);
    // Ids 0 to 24999 are gone, so the view runs from limit + more - 1 at the top down to more at
    // the bottom, and data index 0 is now that same bottom row.
    EXPECT_EQ(Cell(store, "TickID", 1), QString::number(limit + more - 1));
    EXPECT_EQ(Cell(store, "TickID", limit), QString::number(more));
    TNS_TRADE_RECORD oldest;
    store.GetRow(0, oldest);
    EXPECT_EQ(oldest.tickId, unsigned(more));
    EXPECT_EQ(oldest.marketCenter, "NYSE");
    // Memory stays that of the bound: at most two spare segments per column.
    const size_t full = store.RowBytes();
    // Three times as many rows again must not grow the memory: dropped segments have to be
    // released or reused, with an eighth of slack allowed.
    for (int i = 0; i < 3 * more; ++i)
        store.AppendRow(Tick(i, 11, "C"));
    EXPECT_LE(store.RowBytes(), full + full / 8);
}

// A reader that goes by the order rows were taken in (the history tool)
// finds each row where later ones and the bound have put it.
TEST(TNSDataStore, RowsAreFoundByTheOrderTheyWereTaken)
{
    CTNSDataStore store;
    store.SetRequestType(kHTX);
    store.SetMaxDatapoints(10);
    const int limit = store.RowLimit();
    // Looked up by hand because Cell goes by screen row, while this test needs the column number
    // for a call that goes by arrival number.
    int tickId = -1;
    for (int column = 0; column < store.GetDisplayedColumnCount(); ++column)
        if (store.GetColumnTitle(column) == QLatin1String("TickID"))
            tickId = column;
    // Stops the test here, so that -1 is never passed on as a column.
    ASSERT_GE(tickId, 0);
    // Arrival numbers count from 1 while tick ids start at 0, so row number n holds tick id n - 1.
    // A false return, for a row not yet taken or already dropped, reads as "gone".
    const auto taken = [&](uint64_t number) {
        CELL cell;
        return store.GetCellTextOfRowTaken(tickId, number, cell) ? cell.text : QStringLiteral("gone");
    };
    CELL cell;
    EXPECT_FALSE(store.GetCellTextOfRowTaken(tickId, 1, cell)) << "nothing taken yet";
    for (int i = 0; i < 3; ++i)
        store.AppendRow(Tick(i, 10, "C"));
    EXPECT_EQ(taken(1), "0");
    EXPECT_EQ(taken(3), "2");
    EXPECT_EQ(taken(4), "gone") << "not taken yet";
    EXPECT_EQ(taken(0), "gone");
    for (int i = 3; i < limit + 5; ++i)
        store.AppendRow(Tick(i, 10, "C"));
    // limit + 5 rows were taken, so numbers 1 to 5 have left. Number 6 is the oldest one kept, and
    // the others keep their numbers although their data indexes moved.
    EXPECT_EQ(taken(5), "gone") << "left the full store";
    EXPECT_EQ(taken(6), "5");
    EXPECT_EQ(taken(uint64_t(limit) + 5), QString::number(limit + 4));
}

TEST(TNSDataStore, BarsPastTheBoundDropTheirOldestToo)
{
    CTNSDataStore store;
    store.SetRequestType(kHDX);
    store.SetMaxDatapoints(10);
    const int limit = store.RowLimit();
    // The day wraps after 28 to stay within January, so dates repeat, and the rising close is what
    // identifies a bar.
    for (int i = 0; i < limit + 3; ++i)
        store.AppendRow(Bar(1 + i % 28, 100 + i));
    EXPECT_EQ(store.GetRowCount(), limit);
    TNS_TRADE_RECORD oldest;
    store.GetRow(0, oldest);
    // Three bars too many push out closes 100, 101 and 102, leaving 103 as the oldest.
    EXPECT_DOUBLE_EQ(oldest.close, 103);
    TNS_TRADE_RECORD newest;
    store.GetRow(limit - 1, newest);
    EXPECT_DOUBLE_EQ(newest.close, 100 + limit + 2);
}
