// A history and the live lines that come while it loads are one record: the
// key of the history's newest row, which held lines it already holds, the
// bound of what is held, and the rows of a reply asked again.
#include "controls/history/historygap.h"
#include "controls/history/historymark.h"
#include "controls/history/historymarks.h"
#include "controls/history/historyseam.h"
#include "controls/history/livetradereader.h"
#include "controls/timesales/engine/tnslog.h"
#include "support/livetradelines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace halv;

namespace {

sTIME_W_MICROSECONDS Stamp(int y, int mo, int d, int h, int mi, int s)
{
    return {OleDateTime(y, mo, d, h, mi, s), 0};
}

// A live line read as the request threads read it.
struct Held {
    explicit Held(std::initializer_list<std::pair<int, const char*>> fields)
        : Held(std::vector<std::pair<int, const char*>>(fields))
    {
    }
    explicit Held(const std::vector<std::pair<int, const char*>>& fields)
    {
        auto f = halvtest::GoodTradeFields();
        for (const auto& [n, value] : fields)
            f[size_t(n)] = value;
        text = halvtest::TradeLineOf(f);
        SplitHistoryFields(text, split);
        LiveTradeReader reader(lcTimeSales);
        read = reader.Read(split, trade);
    }
    std::string text;
    std::vector<std::string_view> split;
    LiveTrade trade;
    bool read = false;
};

struct HoldsCase {
    const char* what;
    HistoryGroup group;
    std::initializer_list<std::pair<int, const char*>> fields; // 2 volume, 3 size, 14 date, 17 tick id, 21 contents
    bool holds;   // held while it loaded: the history holds it
    bool repeats; // after the end line: a repeat
};

} // namespace

// Held lines: ticks by their id within a day, bars and days by the day's
// volume, which held lines and the history saw at the same time; a new day
// is after any history of the day before, whatever its counts. After the end
// line only a tick id is evidence: one that reads and is not 0 (an empty
// field is no id, and a day's volume may stay, fall or be always 0).
TEST(HistoryMark, WhichLinesTheHistoryHolds)
{
    HistoryMark ticks, bars, midnight, days, noVolume;
    ticks.Note(HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 4, 58), 8999);
    ticks.Note(HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 4, 59), 9000);
    ticks.Note(HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 5, 0), 0); // no id: places nothing
    ticks.Note(HistoryGroup::Ticks, Stamp(2024, 1, 4, 19, 59, 0), 99999); // an older day's row, whatever order
    bars.Note(HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), 5000);
    bars.Note(HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 4, 0), 4000);
    // A bar ending at midnight is the last of its day.
    midnight.Note(HistoryGroup::Intervals, Stamp(2024, 1, 6, 0, 0, 0), 5000);
    days.Note(HistoryGroup::Days, Stamp(2024, 1, 5, 0, 0, 0), 5000);
    noVolume.Note(HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), 0);
    const HoldsCase cases[] = {
        {"the last row's trade", HistoryGroup::Ticks, {{17, "9000"}}, true, true},
        {"an earlier trade", HistoryGroup::Ticks, {{17, "42"}}, true, true},
        {"the next trade", HistoryGroup::Ticks, {{17, "9001"}}, false, false},
        {"a quote after the last trade", HistoryGroup::Ticks, {{17, "9000"}, {21, "ba"}}, false, false},
        {"a quote before it", HistoryGroup::Ticks, {{17, "8999"}, {21, "b"}}, true, true},
        {"a quote of no id", HistoryGroup::Ticks, {{17, ""}, {2, ""}, {21, "b"}}, false, false},
        {"the next day's first trade", HistoryGroup::Ticks, {{17, "1"}, {14, "01/06/2024"}}, false, false},
        {"the day before's trade", HistoryGroup::Ticks, {{17, "100000"}, {14, "01/04/2024"}}, true, true},
        {"the day before's trade of no id", HistoryGroup::Ticks, {{17, ""}, {14, "01/04/2024"}}, true, true},
        {"a tick id that does not read", HistoryGroup::Ticks, {{17, "-5"}}, false, false},
        {"an empty tick id", HistoryGroup::Ticks, {{17, ""}}, false, false},
        {"a blank tick id", HistoryGroup::Ticks, {{17, "  "}}, false, false},
        {"a tick id of 0", HistoryGroup::Ticks, {{17, "0"}}, false, false},
        {"a trade in the bar", HistoryGroup::Intervals, {{2, "5000"}}, true, false},
        {"a trade before", HistoryGroup::Intervals, {{2, "4900"}}, true, false},
        {"a trade after", HistoryGroup::Intervals, {{2, "5100"}}, false, false},
        {"a print of no size at the bar's volume", HistoryGroup::Intervals, {{2, "5000"}, {3, "0"}}, false, false},
        {"the next day's first trade in bars", HistoryGroup::Intervals, {{2, "100"}, {14, "01/06/2024"}}, false, false},
        {"the day before's trade in bars", HistoryGroup::Intervals, {{2, "100"}, {14, "01/04/2024"}}, true, true},
        {"a volume that does not read", HistoryGroup::Intervals, {{2, "12abc"}}, false, false},
        {"an empty volume", HistoryGroup::Intervals, {{2, ""}}, false, false},
        {"a volume of 0", HistoryGroup::Intervals, {{2, "0"}}, false, false},
        {"a trade in the day", HistoryGroup::Days, {{2, "4000"}}, true, false},
        {"a trade after the day's last", HistoryGroup::Days, {{2, "5001"}}, false, false},
    };
    for (const HoldsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Held line(c.fields);
        ASSERT_TRUE(line.read);
        const HistoryMark& mark = c.group == HistoryGroup::Ticks ? ticks : c.group == HistoryGroup::Days ? days : bars;
        EXPECT_EQ(mark.Holds(c.group, line.trade), c.holds);
        EXPECT_EQ(mark.Repeats(c.group, line.trade), c.repeats);
    }
    // The midnight bar: its own day's later trades are after it, earlier ones in it.
    EXPECT_FALSE(midnight.Holds(HistoryGroup::Intervals, Held({{2, "5100"}}).trade));
    EXPECT_TRUE(midnight.Holds(HistoryGroup::Intervals, Held({{2, "4000"}}).trade));
    EXPECT_FALSE(midnight.Holds(HistoryGroup::Intervals, Held({{2, "100"}, {14, "01/06/2024"}}).trade));
    // A symbol that counts no volume: nothing places its trades in the bars.
    for (const char* volume : {"0", "", "100"}) {
        EXPECT_FALSE(noVolume.Holds(HistoryGroup::Intervals, Held({{2, volume}}).trade)) << volume;
        EXPECT_FALSE(noVolume.Repeats(HistoryGroup::Intervals, Held({{2, volume}}).trade)) << volume;
    }
    // An empty history holds nothing.
    EXPECT_FALSE(HistoryMark().Holds(HistoryGroup::Ticks, Held({{17, "1"}}).trade));
}

// Bars have no tick ids: a held line the history holds lends them its own.
// After the end line a trade at or below it, that day, is a repeat; one
// after it, of no id, or of the next day is not, whatever its volume.
TEST(HistoryMark, BarsLearnTheTickIdsOfTheHeldLinesTheHistoryHolds)
{
    HistoryMark bars;
    bars.Note(HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), 5000);
    const Held after({{2, "5100"}, {17, "9002"}});
    ASSERT_FALSE(bars.Holds(HistoryGroup::Intervals, after.trade));
    bars.NoteHeld(Held({{2, "4800"}, {17, "8999"}}).trade);
    bars.NoteHeld(Held({{2, "5000"}, {17, "9001"}}).trade);
    bars.NoteHeld(Held({{2, "4900"}, {17, "9000"}}).trade); // an older one changes nothing
    bars.NoteHeld(Held({{2, "4900"}, {17, "99999"}, {21, "b"}}).trade); // a quote change places no trade
    const struct {
        std::initializer_list<std::pair<int, const char*>> fields;
        bool repeats;
    } lines[] = {
        {{{17, "9001"}}, true},
        {{{17, "8000"}, {2, "9999"}}, true},
        {{{17, "9002"}, {2, "4000"}}, false},
        {{{17, ""}, {2, "4000"}}, false},
        {{{17, "0"}, {2, "4000"}}, false},
        {{{17, "5"}, {2, "10"}, {14, "01/06/2024"}}, false},
    };
    for (const auto& l : lines) {
        const Held line(l.fields);
        EXPECT_EQ(bars.Repeats(HistoryGroup::Intervals, line.trade), l.repeats) << line.text;
    }
}

// At the bound every line is kept; one past it, none is: what was held no
// longer meets the history, and the seam says how many it lost.
TEST(HistorySeam, KeepsUpToItsBoundAndIsMarkedPastIt)
{
    HistorySeam seam;
    EXPECT_EQ(seam.Limit(), HistorySeam::kLineLimit);
    seam.SetLimit(3);
    for (const char* line : {"Q,IBM,1", "Q,IBM,2", "Q,IBM,3"})
        seam.Hold(line);
    EXPECT_EQ(seam.Size(), 3u);
    EXPECT_FALSE(seam.Overflowed());
    EXPECT_EQ(seam.Take(), (std::vector<std::string>{"Q,IBM,1", "Q,IBM,2", "Q,IBM,3"}));
    EXPECT_EQ(seam.Size(), 0u);

    for (const char* line : {"Q,IBM,1", "Q,IBM,2", "Q,IBM,3", "Q,IBM,4"})
        seam.Hold(line);
    EXPECT_TRUE(seam.Overflowed());
    EXPECT_EQ(seam.Size(), 0u);
    EXPECT_EQ(seam.Lost(), 4u);
    seam.Hold("Q,IBM,5");
    EXPECT_EQ(seam.Lost(), 5u);
    EXPECT_EQ(seam.Size(), 0u);
    seam.Reset();
    EXPECT_FALSE(seam.Overflowed());
    seam.Hold("Q,IBM,6");
    EXPECT_EQ(seam.Take(), std::vector<std::string>{"Q,IBM,6"});
}

// A reply asked again shows only the rows after the reply before; its own
// mark covers every row it had, also the ones shown already.
TEST(HistoryMarks, AReplyAskedAgainAddsOnlyItsNewRows)
{
    HistoryMarks marks;
    // A reply row's split fields; its stamp as the thread reads it.
    const auto row = [&](uint64_t number, HistoryGroup group, sTIME_W_MICROSECONDS stamp, const char* count) {
        const std::string id = (group == HistoryGroup::Ticks ? "0" : "3") + std::to_string(number);
        const std::string line = group == HistoryGroup::Ticks ? id + ",stamp,1,1,1,1,1," + count + ",C,"
                                                              : id + ",stamp,1,1,1,1," + count + ",1,";
        std::vector<std::string_view> f;
        SplitHistoryFields(line, f);
        return marks.Row(number, group, f, stamp);
    };
    EXPECT_TRUE(row(7, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 1), "1"));
    EXPECT_TRUE(row(7, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 2), "2"));
    EXPECT_FALSE(marks.Again(7));
    marks.AskedAgain(8, {.floor = marks.End(7).mark});
    EXPECT_TRUE(marks.Again(8));
    EXPECT_FALSE(row(8, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 1), "1"));
    EXPECT_FALSE(row(8, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 2), "2"));
    EXPECT_TRUE(row(8, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 3), "3"));
    EXPECT_TRUE(row(8, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 30, 0), "1")) << "a new day's ids start again";
    const HistoryMark mark = marks.End(8).mark;
    EXPECT_FALSE(marks.Again(8));
    EXPECT_TRUE(mark.Holds(HistoryGroup::Ticks, Held({{17, "1"}, {14, "01/06/2024"}}).trade));
    EXPECT_FALSE(mark.Holds(HistoryGroup::Ticks, Held({{17, "2"}, {14, "01/06/2024"}}).trade));

    // Bars: the bar that grew since has more volume, and is not covered.
    EXPECT_TRUE(row(9, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), "5000"));
    marks.AskedAgain(10, {.floor = marks.End(9).mark});
    EXPECT_FALSE(row(10, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 4, 0), "4000"));
    EXPECT_TRUE(row(10, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), "5300"));
    EXPECT_TRUE(marks.Again(10));

    // Replies that never end are forgotten once many wait.
    for (uint64_t n = 100; n < 200; ++n)
        row(n, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, 1), "1");
    marks.Prune([](uint64_t n) { return n == 150; });
    EXPECT_TRUE(marks.End(150).mark.IsSet());
    EXPECT_FALSE(marks.End(151).mark.IsSet());

    const int jan6 = HistoryMark::DayKey(OleDateTime(2024, 1, 6, 0, 0, 0));
    // A reply asked again whose oldest row comes after the rows shown (ticks
    // 1-2) and after the first print held (tick 4) fell short: none of its
    // rows is taken, and its end says so.
    marks.AskedAgain(20, {.floor = mark, .firstDay = jan6, .firstTick = 4});
    EXPECT_FALSE(row(20, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 31, 0), "6"));
    EXPECT_FALSE(row(20, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 32, 0), "7"));
    const HistoryMarks::Ended fell = marks.End(20);
    ASSERT_TRUE(fell.reach);
    EXPECT_TRUE(fell.reach->fellShort);
    EXPECT_FALSE(fell.reach->gap);
    // One that begins at the first print held reaches back, past the rows shown too.
    marks.AskedAgain(21, {.floor = mark, .firstDay = jan6, .firstTick = 4});
    EXPECT_TRUE(row(21, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 30, 30), "4"));
    EXPECT_TRUE(row(21, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 31, 0), "6"));
    EXPECT_FALSE(marks.End(21).reach->fellShort);
    // The last try is taken all the same, and its end says it left a gap.
    marks.AskedAgain(22, {.floor = mark, .firstDay = jan6, .firstTick = 4, .last = true});
    EXPECT_TRUE(row(22, HistoryGroup::Ticks, Stamp(2024, 1, 6, 9, 31, 0), "6"));
    const HistoryMarks::Ended taken = marks.End(22);
    EXPECT_FALSE(taken.reach->fellShort);
    EXPECT_TRUE(taken.reach->gap);
}

// A reply asked again is judged where it joins the rows shown, not by its
// first row: rows of an earlier day followed by a hole fall short; one that
// has the newest row shown, or its bar grown since, joins. Bars are placed
// by their stamps: a symbol that counts no volume keeps its new bars.
TEST(HistoryMarks, AReplyAskedAgainIsJudgedWhereItJoinsTheRowsShown)
{
    HistoryMarks marks;
    uint64_t next = 1;
    const auto row = [&](uint64_t number, HistoryGroup group, sTIME_W_MICROSECONDS stamp, const char* count,
                         const char* period = "100") {
        const std::string id = (group == HistoryGroup::Ticks ? "0" : "3") + std::to_string(number);
        const std::string line = group == HistoryGroup::Ticks ? id + ",stamp,1,1,1,1,1," + count + ",C,"
                                                              : id + ",stamp,1,1,1,1," + count + "," + period + ",";
        std::vector<std::string_view> f;
        SplitHistoryFields(line, f);
        return marks.Row(number, group, f, stamp);
    };
    // Ticks 4007-4016 of 01/05 are shown; the first print held was 4020.
    const uint64_t shown = next++;
    for (int id = 4007; id <= 4016; ++id)
        row(shown, HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 0, id - 4000), std::to_string(id).c_str());
    const HistoryMarks::Reach reach{.floor = marks.End(shown).mark,
                                    .firstDay = HistoryMark::DayKey(OleDateTime(2024, 1, 5, 0, 0, 0)),
                                    .firstTick = 4020};
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> rows; // day of January 2024, tick id
        bool last;
        std::vector<bool> taken;
        bool fellShort, gap;
    } cases[] = {
        {"the day before, then a hole", {{4, 799}, {4, 800}, {5, 35201}}, false, {false, false, false}, true, false},
        {"the same, on the last try", {{4, 800}, {5, 35201}}, true, {false, true}, false, true},
        {"the day before, then the first print held", {{4, 800}, {5, 4020}, {5, 4021}}, false, {false, true, true},
         false, false},
        {"the rows shown, then the next", {{4, 800}, {5, 4015}, {5, 4016}, {5, 4017}}, false,
         {false, false, false, true}, false, false},
        {"the rows shown but the newest, then a hole", {{5, 4015}, {5, 35201}}, false, {false, false}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t number = next++;
        HistoryMarks::Reach r = reach;
        r.last = c.last;
        marks.AskedAgain(number, r);
        std::vector<bool> taken;
        for (const auto& [day, id] : c.rows)
            taken.push_back(row(number, HistoryGroup::Ticks, Stamp(2024, 1, day, 10, 0, 0), std::to_string(id).c_str()));
        EXPECT_EQ(taken, c.taken);
        const HistoryMarks::Ended ended = marks.End(number);
        ASSERT_TRUE(ended.reach);
        EXPECT_EQ(ended.reach->fellShort, c.fellShort);
        EXPECT_EQ(ended.reach->gap, c.gap);
    }

    // Minute bars of a symbol whose day's volume is always 0: the bars shown
    // are not taken again, the newest (grown since) and the new ones are.
    const uint64_t bars = next++;
    for (int minute = 1; minute <= 4; ++minute)
        row(bars, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, minute, 0), "0");
    const HistoryMark barsShown = marks.End(bars).mark;
    const uint64_t barsAgain = next++;
    marks.AskedAgain(barsAgain, {.floor = barsShown});
    EXPECT_FALSE(row(barsAgain, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 3, 0), "0"));
    EXPECT_TRUE(row(barsAgain, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 4, 0), "0"));
    EXPECT_TRUE(row(barsAgain, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), "0"));
    EXPECT_FALSE(marks.End(barsAgain).reach->fellShort);

    // Bars with a volume: a reply without the newest bar shown joins only by
    // a bar that begins at or before it.
    const uint64_t volume = next++;
    row(volume, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 4, 0), "5000");
    const HistoryMark volumeShown = marks.End(volume).mark;
    for (const auto& [total, joins] : {std::pair{"5100", true}, std::pair{"9000", false}}) {
        const uint64_t number = next++;
        marks.AskedAgain(number, {.floor = volumeShown});
        EXPECT_FALSE(row(number, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 3, 0), "4000"));
        EXPECT_EQ(row(number, HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 6, 0), total), joins) << total;
        EXPECT_EQ(marks.End(number).reach->fellShort, !joins) << total;
    }
}

// Asked again, a request for the last rows asks for as many more as it
// missed, so its reply reaches back to the reply before; a range, or all
// rows, reaches back by itself.
TEST(HistorySeam, ARequestAskedAgainReachesBackPastWhatItMissed)
{
    const struct {
        int type, points;
        uint64_t missed;
        int asked;
    } cases[] = {{kHTX, 100, 50, 150}, {kHIX, 5, 20001, 20006}, {kHDX, 30, 1, 31}, {kHTX, 0, 50, 0},
                 {kHTD, 100, 50, 100}, {kHTX, 1999990, 50, 2000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.points));
        HistoryRequestParams params;
        params.type = c.type;
        params.symbol = "IBM";
        params.maxDatapoints = c.points;
        const HistoryRequestParams again = HistorySeam::AskAgain(params, c.missed);
        EXPECT_EQ(again.maxDatapoints, c.asked);
        EXPECT_EQ(again.symbol, "IBM");
    }
}

// What a seam missed, in each unit a request counts: every print (of any
// kind, used or not), a bar for each run of prints in one bar (a print
// without a time joins the bar before), a day for each run in one day.
// Quote changes count in none; a reset starts again.
TEST(HistorySeam, CountsWhatItMissedInTicksBarsAndDays)
{
    const struct {
        const char* date;
        const char* time;
        const char* contents;
    } lines[] = {
        {"01/05/2024", "", "C"},                // no time: the bar before
        {"01/05/2024", "10:00:05.000000", "C"}, // bar 10:01
        {"01/05/2024", "10:00:59.000000", "E"},
        {"01/05/2024", "10:01:00.000000", "b"}, // a quote change
        {"01/05/2024", "10:01:00.000000", "O"}, // bar 10:02
        {"01/05/2024", "10:03:00.000000", "S"}, // bar 10:04
        {"01/08/2024", "10:03:00.000000", "C"}, // a new day's bar 10:04
        {"01/08/2024", "10:03:30.000000", "a"},
    };
    HistorySeam seam;
    for (const auto& l : lines)
        seam.Count(Held({{14, l.date}, {10, l.time}, {21, l.contents}}).trade, 60);
    EXPECT_EQ(seam.Missed(HistoryGroup::Ticks), 6u);
    EXPECT_EQ(seam.Missed(HistoryGroup::Intervals), 5u);
    EXPECT_EQ(seam.Missed(HistoryGroup::Days), 2u);
    EXPECT_EQ(seam.Missed(HistoryGroup::None), 0u);
    seam.Reset();
    seam.Count(Held({{21, "ba"}}).trade, 60);
    EXPECT_EQ(seam.Missed(HistoryGroup::Ticks), 0u);
    EXPECT_EQ(seam.Missed(HistoryGroup::Intervals), 0u);
    EXPECT_EQ(seam.Missed(HistoryGroup::Days), 0u);
    seam.Count(Held({{10, "10:00:05.000000"}}).trade, 60);
    EXPECT_EQ(seam.Missed(HistoryGroup::Intervals), 1u);
}

namespace {

struct GapCase {
    const char* what;
    HistoryGroup group;
    // The live lines, oldest first (0 the kind, 2 volume, 3 size, 14 date, 17 tick id, 21 contents).
    std::vector<std::vector<std::pair<int, const char*>>> lines;
    uint64_t missing; // the trades in neither the history nor the watch
    bool judged;      // a line past the history's newest row came (or one that ends the judging)
};

} // namespace

// A watch made for a load may begin after its history was made: the first
// line past the history's newest row says whether trades came between them.
// Lines the history holds say nothing yet; a print without an id, another
// day, or bars (a day's volume proves nothing) end the judging without a
// gap. Judged alike at the end line (the lines of the load) and line by line
// after it.
TEST(HistoryGap, TheFirstLinePastTheHistorysNewestRowShowsAGap)
{
    HistoryMark ticks, bars, days;
    ticks.Note(HistoryGroup::Ticks, Stamp(2024, 1, 5, 10, 4, 59), 9000);
    bars.Note(HistoryGroup::Intervals, Stamp(2024, 1, 5, 10, 5, 0), 5000);
    days.Note(HistoryGroup::Days, Stamp(2024, 1, 5, 0, 0, 0), 5000);
    const auto T = HistoryGroup::Ticks, B = HistoryGroup::Intervals, D = HistoryGroup::Days;
    const GapCase cases[] = {
        {"the next trade", T, {{{17, "9001"}}}, 0, true},
        {"trades the history holds, then the next", T,
         {{{17, "8999"}}, {{17, "9000"}}, {{17, "9000"}, {21, "b"}}, {{17, "9001"}}}, 0, true},
        {"a trade three past the next", T, {{{17, "8990"}}, {{17, "9004"}}}, 3, true},
        {"a quote change after two trades not told", T, {{{17, "9002"}, {21, "ba"}}}, 2, true},
        {"a summary of a later trade", T, {{{0, "P"}, {17, "9003"}}}, 3, true},
        {"the next trade, then a watch's summary of it", T, {{{17, "9001"}}, {{0, "P"}, {17, "9001"}}}, 0, true},
        {"the next trade, then a watch's summary of a later one", T, {{{17, "9001"}}, {{0, "P"}, {17, "9004"}}}, 3,
         true},
        {"a quote change without an id", T, {{{17, ""}, {21, "b"}}}, 0, false},
        {"a print without an id ends the judging", T, {{{17, ""}}, {{17, "9005"}}}, 0, true},
        {"a print of id 0 likewise", T, {{{17, "0"}}, {{17, "9005"}}}, 0, true},
        {"the next day", T, {{{17, "3"}, {14, "01/06/2024"}}}, 0, true},
        {"the day before, then a gap", T, {{{17, "99999"}, {14, "01/04/2024"}}, {{17, "9002"}}}, 1, true},
        {"bars: a day's volume grown is no evidence", B, {{{2, "5300"}, {3, "100"}}}, 0, true},
        {"days likewise", D, {{{2, "5600"}, {21, "b"}}}, 0, true},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<Held>> lines;
        for (const auto& fields : c.lines) {
            lines.push_back(std::make_unique<Held>(fields));
            ASSERT_TRUE(lines.back()->read);
        }
        const HistoryMark& mark = c.group == HistoryGroup::Ticks ? ticks : c.group == HistoryGroup::Days ? days : bars;
        const auto kind = [](const Held& h) { return h.text[0]; };
        HistoryGap atEnd;
        atEnd.Arm(100);
        for (const auto& line : lines)
            atEnd.Note(kind(*line), line->trade);
        EXPECT_EQ(atEnd.AtEnd(c.group, mark, true), c.missing);
        EXPECT_EQ(atEnd.Armed(), !c.judged);
        HistoryGap after;
        after.Arm(100);
        EXPECT_EQ(after.AtEnd(c.group, mark, true), 0u);
        uint64_t missing = 0;
        for (const auto& line : lines)
            missing = std::max(missing, after.After(c.group, kind(*line), line->trade));
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(after.Armed(), !c.judged);
    }
    // An empty history has no newest row to judge by; past the bound of lines
    // noted nothing is judged.
    HistoryGap empty, full;
    empty.Arm(100);
    EXPECT_EQ(empty.AtEnd(HistoryGroup::Ticks, HistoryMark(), true), 0u);
    EXPECT_EQ(empty.After(HistoryGroup::Ticks, 'Q', Held({{17, "9005"}}).trade), 0u);
    EXPECT_FALSE(empty.Armed());
    full.Arm(1);
    full.Note('Q', Held({{17, "8000"}}).trade);
    full.Note('Q', Held({{17, "9005"}}).trade);
    EXPECT_EQ(full.AtEnd(HistoryGroup::Ticks, ticks, true), 0u);
    EXPECT_FALSE(full.Armed());
    // A summary is judged whenever it comes, against the newest row shown:
    // a trade shown since the history is no gap, one past it is.
    HistoryGap later;
    later.Arm(100);
    later.AtEnd(HistoryGroup::Ticks, ticks, true);
    EXPECT_EQ(later.After(HistoryGroup::Ticks, 'Q', Held({{17, "9001"}}).trade), 0u);
    EXPECT_EQ(later.After(HistoryGroup::Ticks, 'Q', Held({{17, "9002"}}).trade), 0u);
    EXPECT_EQ(later.After(HistoryGroup::Ticks, 'P', Held({{0, "P"}, {17, "9002"}}).trade), 0u);
    EXPECT_EQ(later.After(HistoryGroup::Ticks, 'P', Held({{0, "P"}, {17, "9005"}}).trade), 3u);
    EXPECT_EQ(later.Shown().Count(), 9002) << "what a history asked again must reach";
}
