// The chart's history record: parameters, filter, rows and their getters.
#include "controls/chart/engine/charthistrequest.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halv;
using namespace halv::chart;

namespace {

// Sets the last price as well as open, high, low and close, so one helper serves tick and bar
// requests alike. Size (100) and total volume (1000) differ so that a test can tell which one was
// read.
sHIST_ROW Row(int y, int mo, int d, int h, int mi, int s, double price = 10)
{
    sHIST_ROW r;
    r.timeStamp.dateTime = OleDateTime(y, mo, d, h, mi, s);
    r.last = r.open = r.high = r.low = r.close = price;
    r.size = 100;
    r.totalVolume = 1000;
    r.basis = "C";
    return r;
}

} // namespace

TEST(ChartHistRequest, FreshRecord)
{
    CChartHistRequest r;
    // -1 means no request type yet. AppendRow at the end of this test is refused for that reason
    // alone, as the row itself is a sane one.
    EXPECT_EQ(r.GetRequestType(), -1);
    EXPECT_EQ(r.GetDataDirection(), "0");
    EXPECT_EQ(r.GetPriceFormatCode(), 14);
    EXPECT_TRUE(r.HasOwner());
    EXPECT_FALSE(r.IsComplete());
    for (int column = 0; column < CChartHistRequest::ColumnCount; ++column)
        EXPECT_EQ(r.GetRowCount(column), 0);
    // No request type stores nothing.
    EXPECT_FALSE(r.AppendRow(Row(2024, 1, 5, 10, 0, 0)));
}

namespace {

struct FilterCase {
    const char* name;
    // Dates are year, month, day and times are hour, minute, second, without separators. An empty
    // string sets no bound on that side.
    const char* beginDate;
    const char* endDate;
    const char* beginFilter;
    const char* endFilter;
    sHIST_ROW row;
    bool passes;
};

struct ChartHistRequestFilter : ::testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(ChartHistRequestFilter, ByDatesAndTimesOfDay)
{
    const FilterCase& c = GetParam();
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    r.SetBeginDate(c.beginDate);
    r.SetEndDate(c.endDate);
    r.SetBeginFilterTime(c.beginFilter);
    r.SetEndFilterTime(c.endFilter);
    // The filter is asked directly first, then through AppendRow. Both must agree, and a row that
    // fails must leave the record empty.
    EXPECT_EQ(r.PassesFilter(c.row), c.passes);
    EXPECT_EQ(r.AppendRow(c.row), c.passes);
    EXPECT_EQ(r.GetRowCount(), c.passes ? 1 : 0);
}

// Both ends are inclusive, in dates and in times: 09:30:00 and 16:00:00 pass, 09:29:59 and
// 16:00:01 do not. The end date covers its whole day, up to 23:59:59.
INSTANTIATE_TEST_SUITE_P(
    ChartHistRequest, ChartHistRequestFilter,
    ::testing::Values(
        FilterCase{"BeforeTheBeginDate", "20150105", "20150106", "", "", Row(2015, 1, 4, 12, 0, 0), false},
        FilterCase{"OnTheBeginDate", "20150105", "20150106", "", "", Row(2015, 1, 5, 0, 0, 0), true},
        FilterCase{"OnTheEndDate", "20150105", "20150106", "", "", Row(2015, 1, 6, 23, 59, 59), true},
        FilterCase{"AfterTheEndDate", "20150105", "20150106", "", "", Row(2015, 1, 7, 0, 0, 0), false},
        FilterCase{"BeforeTheFilter", "", "", "093000", "160000", Row(2015, 1, 5, 9, 29, 59), false},
        FilterCase{"AtTheFiltersBegin", "", "", "093000", "160000", Row(2015, 1, 5, 9, 30, 0), true},
        FilterCase{"AtTheFiltersEnd", "", "", "093000", "160000", Row(2015, 1, 5, 16, 0, 0), true},
        FilterCase{"AfterTheFilter", "", "", "093000", "160000", Row(2015, 1, 5, 16, 0, 1), false},
        FilterCase{"NoBounds", "", "", "", "", Row(1990, 1, 1, 0, 0, 0), true}),
    halvtest::CaseName());

// Getters of a whole row or bar clamp the index to the rows there are, while those of a single
// value answer zero, or a fixed time, outside them. Callers that loop past the ends depend on
// which kind they use.
TEST(ChartHistRequest, GettersClampOrAnswerZero)
{
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    for (int i = 0; i < 3; ++i)
        r.AppendRow(Row(2024, 1, 5, 10, 0, i, 10 + i));
    EXPECT_EQ(r.GetRowCount(CChartHistRequest::ColLast), 3);
    EXPECT_EQ(r.GetRowCount(CChartHistRequest::ColOpen), 0); // not a tick column
    EXPECT_EQ(r.GetLastIndex(), 2);

    sHIST_DATA bar;
    // A value no row has, so the 100 read below proves that GetBar writes the volume of a tick,
    // taken from its size.
    bar.volume = -1;
    r.GetBar(5, bar); // past the end: the last row
    EXPECT_EQ(bar.open, 12);
    EXPECT_EQ(bar.high, 12);
    EXPECT_EQ(bar.close, 12);
    EXPECT_EQ(bar.volume, 100);
    // Below the start it clamps to the first row, price 10. A tick's one price stands for open,
    // high, low and close.
    r.GetBar(-1, bar);
    EXPECT_EQ(bar.low, 10);

    EXPECT_EQ(r.GetLastAt(-1), 0);
    EXPECT_EQ(r.GetLastAt(3), 0);
    EXPECT_EQ(r.GetHighAt(0), 0); // ticks have no high column
    EXPECT_EQ(r.GetTotalVolumeAt(1), 1000);
    // Three rows end at index 2, so index 3 answers the fixed stamp instead of the last row's
    // time.
    EXPECT_EQ(r.GetTime(3).dateTime, OleDateTime(1980, 1, 1, 12, 0, 0));
    EXPECT_EQ(r.GetTime(-1).microseconds, 0);

    // The columns are stored side by side, so a removal must shorten each of them by one;
    // otherwise later rows would pair one trade's price with another's time.
    r.RemoveRow(0);
    for (int column : {CChartHistRequest::ColTime, CChartHistRequest::ColLast, CChartHistRequest::ColBasis,
                       CChartHistRequest::ColText, CChartHistRequest::ColTotalVolume})
        EXPECT_EQ(r.GetRowCount(column), 2);
    EXPECT_EQ(r.GetLastAt(0), 11);

    sHIST_ROW row;
    // Index 9 clamps to the last of the two rows left, price 12.
    r.GetRow(9, row);
    EXPECT_EQ(row.last, 12);
    EXPECT_EQ(row.basis, "C");

    // A reset drops the rows but keeps the request type: the append after it succeeds without
    // setting the type again.
    r.ResetData();
    EXPECT_EQ(r.GetRowCount(), 0);
    EXPECT_TRUE(r.AppendRow(Row(2024, 1, 5, 10, 0, 0)));
    EXPECT_EQ(r.GetRowCount(), 1);
}

TEST(ChartHistRequest, DailyBarsLeaveTheVolumeToTheCaller)
{
    CChartHistRequest r;
    r.SetRequestType(kHDX);
    sHIST_ROW day = Row(2024, 1, 5, 0, 0, 0);
    day.open = 1, day.high = 4, day.low = 0.5, day.close = 3, day.totalVolume = 6000000000LL, day.openInterest = 9;
    r.AppendRow(day);
    sHIST_DATA bar;
    // GetBar must leave this 7 alone for daily bars. The day's total can pass an int, as
    // 6,000,000,000 does here, and is read through GetTotalVolumeAt instead.
    bar.volume = 7;
    r.GetBar(0, bar);
    EXPECT_EQ(bar.volume, 7);
    EXPECT_EQ(bar.high, 4);
    EXPECT_EQ(r.GetTotalVolumeAt(0), 6000000000LL);
    // A type changed without a reset reads no row past its own columns.
    r.SetRequestType(kHTX);
    sHIST_ROW row;
    // The marker must survive: with the type now a tick's, GetRow finds no row to read and leaves
    // the caller's row untouched.
    row.last = -1;
    r.GetRow(0, row);
    EXPECT_EQ(row.last, -1);
}

TEST(ChartHistRequest, AReplyKeepsNoMoreRowsThanTheRequestAskedFor)
{
    // Ticks of a 100-point request answered with 3,000,000 rows, oldest
    // first: the newest 100 stay.
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    // The record is never set complete here, so these rows count as the reply and the requested
    // 100 is the limit, not kLiveRowLimit.
    r.SetMaxDatapoints(100);
    constexpr int kRows = 3000000;
    sHIST_ROW row = Row(2024, 1, 5, 10, 0, 0);
    for (int i = 0; i < kRows; ++i) {
        // The stamp is the same for all rows, so the tick id alone tells which ones stayed:
        // 2,999,900 to 2,999,999.
        row.tickId = i;
        row.last = 10 + i % 1000 * 0.01;
        r.AppendRow(row);
    }
    EXPECT_EQ(r.GetRowCount(), 100);
    EXPECT_EQ(r.GetRowCount(CChartHistRequest::ColText), 100);
    sHIST_ROW first;
    r.GetRow(0, first);
    EXPECT_EQ(first.tickId, kRows - 100);
    sHIST_ROW last;
    r.GetRow(99, last);
    EXPECT_EQ(last.tickId, kRows - 1);
}

TEST(ChartHistRequest, LiveRowsPastTheLimitPushTheOldestOut)
{
    for (const int type : {kHTX, kHIX, kHTD}) {
        SCOPED_TRACE(type);
        CChartHistRequest r;
        r.SetRequestType(type);
        r.SetMaxDatapoints(100);
        for (int i = 0; i < 50; ++i)
            r.AppendRow(Row(2024, 1, 5, 10, 0, 0, 1 + i));
        // Completion ends the reply. From here the 100 asked for no longer limits the record, and
        // rows are kept up to kLiveRowLimit.
        r.SetComplete(true);
        const size_t limit = CChartHistRequest::kLiveRowLimit;
        // With the 50 reply rows, limit + 1050 rows come in and 1050 must leave: the 50 priced 1
        // to 50, then 1000 live ones. A first price of 2000 or more shows that the oldest went.
        for (size_t i = 0; i < limit + 1000; ++i)
            r.AppendRow(Row(2024, 1, 5, 11, 0, 0, 2000 + double(i % 7)));
        EXPECT_EQ(size_t(r.GetRowCount()), limit);
        // The reply's rows went first.
        EXPECT_GE(type == kHIX ? r.GetCloseAt(0) : r.GetLastAt(0), 2000);
    }
}

// A count from the settings past what the request page takes keeps no more
// rows than the page's largest.
TEST(ChartHistRequest, AHugeCountFromTheSettingsIsHeldToTheLargestThePageTakes)
{
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    // The count is set straight on the record, so the cap has to be applied there and cannot rely
    // on the page's own check.
    r.SetMaxDatapoints(10000000);
    r.SetComplete(true);
    const int most = halv::history::kMaxDatapoints;
    sHIST_ROW row = Row(2024, 1, 5, 10, 0, 0);
    for (int i = 0; i < most + 1000; ++i)
        ASSERT_TRUE(r.AppendRow(row));
    EXPECT_EQ(r.GetRowCount(), most);
}

// The volume sums, kept as rows come and go, against the rows read one by
// one: at the bound, past it, after a row is rewritten or removed and after
// a reset; every row, the last few, a middle stretch and ranges past the ends.
TEST(ChartHistRequest, VolumeSumsEqualTheRowsReadOneByOne)
{
    using C = CChartHistRequest;
    const int limit = int(C::kLiveRowLimit);
    for (const int type : {kHTX, kHIX, kHDX}) {
        SCOPED_TRACE(type);
        C r;
        r.SetRequestType(type);
        r.SetComplete(true);
        // Runs on across calls of add, even after the reset, so later rows bring new volumes. It
        // is 64 bits wide because n * 104729 passes the range of int once n is above 20,505.
        int64_t n = 0;
        const auto add = [&](int count) {
            for (int i = 0; i < count; ++i, ++n) {
                sHIST_ROW row = Row(2024, 1, 5, 10, 0, 0);
                // The remainder is taken before the 100 is added. Row 0 has size 100, row 1 has
                // 8019 and row 13 has 3047, so neighbouring rows differ and a sum shifted by a row
                // shows.
                row.size = int(100 + n * 7919 % 100000);
                row.totalVolume = 1000000 + n * 104729 % 900000000;
                ASSERT_TRUE(r.AppendRow(row));
            }
        };
        const auto expectSums = [&](const char* when) {
            const int rows = r.GetRowCount();
            // In order: all rows, the last 50, a middle stretch, one that runs half a record past
            // the end, one that overhangs both ends, and an empty one. With the 3 rows after the
            // reset, the second starts at -47.
            const struct { int first, count; } ranges[] = {
                {0, rows}, {rows - 50, 50}, {rows / 3, rows / 2}, {rows / 2, rows}, {-10, rows + 20}, {5, 0}};
            for (const auto& range : ranges)
                for (const int column : {int(C::ColSize), int(C::ColTotalVolume)}) {
                    double plain = 0;
                    // The getters answer 0 outside the rows, so the plain sum counts just the rows
                    // inside the range, which is what SumOf must do too.
                    for (int i = range.first; i < range.first + range.count; ++i)
                        plain += column == C::ColSize ? double(r.GetSizeAt(i)) : double(r.GetTotalVolumeAt(i));
                    // Exact comparison of doubles works because the volumes are whole numbers.
                    // With totals below 901,000,000 a row, it would take nearly ten million rows
                    // to pass 2^53, where doubles stop holding each whole number.
                    EXPECT_EQ(r.SumOf(column, range.first, range.count), plain)
                        << when << ": column " << column << ", rows " << range.first << " + " << range.count;
                }
        };
        add(limit);
        expectSums("at the bound");
        add(5000);
        ASSERT_EQ(r.GetRowCount(), limit);
        expectSums("past the bound");
        sHIST_ROW changed = Row(2024, 1, 5, 10, 0, 0);
        changed.size = 77;
        changed.totalVolume = 5;
        // One change in the middle, one next to the end and one at the front, after rows have
        // already left the front. Each must correct the kept sums for the ranges that include it.
        r.SetRow(limit / 2, changed);
        r.RemoveRow(limit - 2);
        r.RemoveRow(0);
        expectSums("after a row rewritten and two removed");
        r.ResetData();
        // Asks for the old full range on an empty record: sums left over from the dropped rows
        // would show here.
        EXPECT_EQ(r.SumOf(C::ColSize, 0, limit), 0);
        EXPECT_EQ(r.SumOf(C::ColTotalVolume, 0, limit), 0);
        add(3);
        expectSums("after a reset");
    }
}

// A serial is a row's number by order of arrival and does not change when older rows leave. Its
// index is the serial less the rows dropped: with 600 gone, serial 1000 is at index 400.
TEST(ChartHistRequest, RowsThatLeaveTheFrontAreCountedSoEachRowKeepsItsNumber)
{
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    r.SetComplete(true);
    const int limit = int(CChartHistRequest::kLiveRowLimit);
    sHIST_ROW row = Row(2024, 1, 5, 10, 0, 0);
    for (int i = 0; i < limit; ++i) {
        row.tickId = i;
        ASSERT_TRUE(r.AppendRow(row));
    }
    // Exactly at the limit nothing has left yet, so serial and index are still equal.
    EXPECT_EQ(r.DroppedRows(), 0);
    const int64_t serial = 1000; // the row of tick 1000
    EXPECT_EQ(r.IndexOfSerial(serial), 1000);
    // Live trades at the bound: each is taken, the oldest leaves.
    for (int i = 0; i < 600; ++i) {
        row.tickId = limit + i;
        ASSERT_TRUE(r.AppendRow(row));
    }
    const CChartHistRequest::Extent extent = r.GetExtent();
    EXPECT_EQ(extent.rows, limit);
    EXPECT_EQ(extent.dropped, 600);
    // End is dropped plus rows, the serial the next row will get. Valid serials therefore run from
    // 600 to limit + 599, and the two checks for -1 below sit just outside.
    EXPECT_EQ(extent.End(), limit + 600);
    sHIST_ROW read;
    r.GetRow(r.IndexOfSerial(serial), read);
    EXPECT_EQ(read.tickId, 1000);
    r.GetRow(limit - 1, read);
    EXPECT_EQ(read.tickId, limit + 599) << "the newest trade is the last row";
    EXPECT_EQ(r.IndexOfSerial(599), -1) << "left";
    EXPECT_EQ(r.IndexOfSerial(limit + 600), -1) << "not yet come";
    // A row the user removes is no drop at the front.
    r.RemoveRow(5);
    EXPECT_EQ(r.DroppedRows(), 600);
    r.ResetData();
    // Numbering starts again from 0, so a serial taken before a reset must not be used after it.
    EXPECT_EQ(r.GetExtent().dropped, 0);
}

TEST(ChartHistRequest, TheEmptyTextColumnHoldsNothingUntilATextComes)
{
    CChartHistRequest r;
    r.SetRequestType(kHTX);
    for (int i = 0; i < 3; ++i)
        r.AppendRow(Row(2024, 1, 5, 10, 0, i, 10 + i));
    // The text comes in the fourth row, after three without one, so the column has to line up with
    // rows stored before it held anything.
    sHIST_ROW texted = Row(2024, 1, 5, 10, 0, 3, 13);
    texted.text = "note";
    r.AppendRow(texted);
    r.AppendRow(Row(2024, 1, 5, 10, 0, 4, 14));
    // The count covers the rows without a text too, not just the one that has it.
    EXPECT_EQ(r.GetRowCount(CChartHistRequest::ColText), 5);
    sHIST_ROW row;
    r.GetRow(3, row);
    EXPECT_EQ(row.text, "note");
    // The same row object still holds "note" from the read above, so GetRow has to write the empty
    // text and not skip it.
    r.GetRow(4, row);
    EXPECT_EQ(row.text, "");
    // Removing a row ahead of the text must move it along with its row, from index 3 to 2.
    r.RemoveRow(0);
    r.GetRow(2, row);
    EXPECT_EQ(row.text, "note");
    EXPECT_EQ(r.GetRowCount(CChartHistRequest::ColText), 4);
    // A row read back into a record with a text is emptied where it had none.
    r.GetRow(0, row);
    EXPECT_EQ(row.text, "");
}

namespace {

struct HostileCase {
    const char* name;
    int type;
    sHIST_ROW row;
};

// Takes the row by value and the price as a pointer to member, so a case can spoil one field and
// keep the rest sane. A refusal then comes from that field alone.
sHIST_ROW With(sHIST_ROW row, double sHIST_ROW::*price, double value)
{
    row.*price = value;
    return row;
}

// The prices stay sane, so the stamp is the only reason for refusal.
sHIST_ROW ZeroStamp()
{
    sHIST_ROW row = Row(2024, 1, 5, 10, 0, 0);
    row.timeStamp.dateTime = OleDateTime(); // what "0000-00-00 00:00:00" reads as
    return row;
}

struct ChartHistRequestHostile : ::testing::TestWithParam<HostileCase> {};

} // namespace

TEST_P(ChartHistRequestHostile, RowsNoMarketGivesAreRefused)
{
    const HostileCase& c = GetParam();
    CChartHistRequest r;
    r.SetRequestType(c.type);
    // A sane row goes in first, to show that the type accepts rows and to give SetRow something it
    // must not overwrite.
    ASSERT_TRUE(r.AppendRow(Row(2024, 1, 5, 9, 0, 0, 10)));
    EXPECT_FALSE(r.AppendRow(c.row));
    EXPECT_EQ(r.GetRowCount(), 1);
    // Nor does one overwrite a sane row.
    r.SetRow(0, c.row);
    // Ticks keep their price in the last column and bars in close, so the check reads the one the
    // type fills.
    EXPECT_EQ(c.type == kHTX ? r.GetLastAt(0) : r.GetCloseAt(0), 10);
    EXPECT_EQ(r.GetTime(0).dateTime, OleDateTime(2024, 1, 5, 9, 0, 0));
    // Both attempts count, the append and the overwrite.
    EXPECT_EQ(r.RefusedRows(), 2);
}

// Each case spoils a field its type uses: last, bid or ask for ticks; high, low or close for bars;
// the stamp for both. 1e308 is finite, so a test for NaN and infinity alone would let it through;
// the size of the price must be checked as well.
INSTANTIATE_TEST_SUITE_P(
    ChartHistRequest, ChartHistRequestHostile,
    ::testing::Values(
        HostileCase{"NanLast", kHTX, With(Row(2024, 1, 5, 10, 0, 0), &sHIST_ROW::last, std::nan(""))},
        HostileCase{"InfiniteBid", kHTX, With(Row(2024, 1, 5, 10, 0, 0), &sHIST_ROW::bid, HUGE_VAL)},
        HostileCase{"HugeAsk", kHTX, With(Row(2024, 1, 5, 10, 0, 0), &sHIST_ROW::ask, 1e308)},
        HostileCase{"HugeHigh", kHIX, With(Row(2024, 1, 5, 10, 0, 0), &sHIST_ROW::high, 1e308)},
        HostileCase{"NegativeInfiniteLow", kHDX, With(Row(2024, 1, 5, 0, 0, 0), &sHIST_ROW::low, -HUGE_VAL)},
        HostileCase{"NanClose", kHDX, With(Row(2024, 1, 5, 0, 0, 0), &sHIST_ROW::close, std::nan(""))},
        HostileCase{"ZeroStampTick", kHTX, ZeroStamp()},
        HostileCase{"ZeroStampBar", kHIX, ZeroStamp()}),
    halvtest::CaseName());
