// The ticks of a list without a window: which feed lines become ticks, what
// a tick says, the queue and the scroll arithmetic.
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickertape.h"
#include "tickerlines.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::ticker;
using tickertest::QuoteLine;
using tickertest::Trade;

namespace {

// Runs a tape without a window, from feed line to scrolled tick. Feed builds a quote line and
// hands it to UpdateQuote, which accepts or refuses the trade, updates the symbol's record and may
// queue a tick; ScrollStep later takes ticks from the queue and moves them in. A trade is refused
// when its time equals that of the last accepted one, so tests give each trade that must count a
// new second. How long ticks have waited is measured by a separate clock, which SetClock replaces.
class TickerTape : public testing::Test {
protected:
    void SetUp() override { tape.SetSymbols({"IBM", "MSFT", "INTC"}); }
    CTickerTape::Outcome Feed(const Trade& t) { return tape.UpdateQuote(QuoteLine(t), displayDecimal, filter); }
    const USTick& Record(const char* symbol) const
    {
        // The symbol has to be in the list: FindListSymbol answers -1 for others, and the cast
        // would turn that into an index far past the end.
        return tape.Records()[size_t(tape.FindListSymbol(QString::fromLatin1(symbol)))];
    }

    CTickerTape tape;
    CTickerFilter filter;
    bool displayDecimal = true;
};

TEST_F(TickerTape, RecordsAndWatchesAreInReverseFileOrderWithoutUnsafeSymbols)
{
    // Requests are lines ended by a newline, so "B\nwEVIL" would send a second command of its own.
    // Such a symbol, like one with a comma, is left out whole rather than trimmed.
    tape.SetSymbols({"A", "B\nwEVIL", "C,D", "C"});
    EXPECT_EQ(tape.RecordSymbols(), (QStringList{"C", "A"}));
    EXPECT_EQ(tape.WatchRequest(true), QStringLiteral("wC\nwA\n"));
    EXPECT_EQ(tape.WatchRequest(false), QStringLiteral("rC\nrA\n"));
    // An empty list yields an empty request, not a bare command letter.
    tape.SetSymbols({});
    EXPECT_TRUE(tape.WatchRequest(true).isEmpty());
}

TEST_F(TickerTape, OnlyTradesOfListedSymbolsWithFortyNineFieldsCount)
{
    struct Case {
        const char* name;
        Trade trade;
        bool accepted;
    };
    Trade short48;
    short48.fields = 48;
    Trade noMarker;
    noMarker.time = QStringLiteral("14:30:05");
    Trade unknown;
    unknown.symbol = QStringLiteral("ORCL");
    Trade noSymbol;
    noSymbol.symbol.clear();
    Trade big;
    big.fields = 60;
    // A later second than the plain trade, which is accepted just before it and would otherwise
    // block this one. The capital T shows that the marker's case does not matter.
    big.time = QStringLiteral("14:30:06T");
    // The refused lines come first and mostly carry the same second as the "49 fields" trade. Its
    // acceptance shows that a refused line does not use up its second.
    const Case cases[] = {{"48 fields", short48, false},    {"no trade marker", noMarker, false},
                          {"not in the list", unknown, false}, {"empty symbol", noSymbol, false},
                          {"49 fields", Trade{}, true},      {"more fields", big, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Feed(c.trade).accepted, c.accepted) << c.name;
    }
    EXPECT_EQ(tape.Queued(), 2);
    // The marker letter is cut off the time that is kept.
    EXPECT_EQ(tape.Queue().front().time, QStringLiteral("14:30:05"));
    EXPECT_EQ(tape.LastTradeTime(), QStringLiteral("14:30:06"));
}

TEST_F(TickerTape, ATradeSaysItsSizePriceChangeAndWhichWayTheyMoved)
{
    ASSERT_TRUE(Feed(Trade{}).accepted);
    const USTick& first = Record("IBM");
    EXPECT_EQ(first.size, QStringLiteral("1,000"));
    EXPECT_EQ(first.price, QStringLiteral("121.50"));
    EXPECT_EQ(first.change, QStringLiteral("0.25"));
    EXPECT_EQ(first.priceDirection, QStringLiteral("UP"));  // from "0"
    EXPECT_EQ(first.changeDirection, QStringLiteral("SAME")); // "UNCH." before reads as no number

    Trade next;
    next.time = QStringLiteral("14:30:07t");
    next.price = QStringLiteral("121.25");
    next.size = QStringLiteral("1200");
    // As the new change "UNCH." counts as 0, so it can move UP or DOWN; as the previous change it
    // is no number and the direction is SAME. The two sides are not treated alike.
    next.change = QStringLiteral("UNCH.");
    ASSERT_TRUE(Feed(next).accepted);
    const USTick& second = Record("IBM");
    EXPECT_EQ(second.priceDirection, QStringLiteral("DOWN"));
    EXPECT_EQ(second.sizeDirection, QStringLiteral("UP"));
    EXPECT_EQ(second.change, QStringLiteral("UNCH."));
    EXPECT_EQ(second.changeDirection, QStringLiteral("DOWN")); // 0 after 0.25

    next.time = QStringLiteral("14:30:08t");
    // Sizes are kept grouped, and ParseNumberText refuses a comma. Without taking the commas out
    // before comparing, 1,000 after 1,200 would read as SAME.
    next.size = QStringLiteral("1000");
    next.change = QStringLiteral("-0.25");
    ASSERT_TRUE(Feed(next).accepted);
    EXPECT_EQ(Record("IBM").sizeDirection, QStringLiteral("DOWN")); // 1,000 after 1,200
    next.time = QStringLiteral("14:30:09t");
    next.change = QStringLiteral("UNCH.");
    ASSERT_TRUE(Feed(next).accepted);
    EXPECT_EQ(Record("IBM").changeDirection, QStringLiteral("UP")); // unchanged after -0.25
}

TEST_F(TickerTape, TheFeedsDisplayCodeCountsOnlyWhenPricesAreNotForcedToDecimals)
{
    Trade t;
    t.price = QStringLiteral("121.875");
    t.code = QStringLiteral("1"); // eighths
    t.decimals = QStringLiteral("3");
    // Feed passes this flag along with each trade, so a change of it takes effect from the next
    // trade on.
    displayDecimal = false;
    ASSERT_TRUE(Feed(t).accepted);
    EXPECT_EQ(Record("IBM").price, QStringLiteral("121 7/8"));
    displayDecimal = true;
    t.time = QStringLiteral("14:30:06t");
    ASSERT_TRUE(Feed(t).accepted);
    EXPECT_EQ(Record("IBM").price, QStringLiteral("121.875"));
    // The record held "121 7/8" and now gets "121.875": the comparison is by value, so a mere
    // change of notation is no movement.
    EXPECT_EQ(Record("IBM").priceDirection, QStringLiteral("SAME"));
}

TEST_F(TickerTape, OneTradeASecondForTheWholeList)
{
    ASSERT_TRUE(Feed(Trade{}).accepted);
    Trade again;
    again.price = QStringLiteral("130");
    EXPECT_FALSE(Feed(again).accepted); // same symbol, same second
    EXPECT_EQ(Record("IBM").price, QStringLiteral("121.50"));
    Trade other;
    other.symbol = QStringLiteral("MSFT");
    other.price = QStringLiteral("27.5");
    EXPECT_FALSE(Feed(other).accepted); // another symbol in that second
    // A refused trade leaves no trace: the record still has its starting price.
    EXPECT_EQ(Record("MSFT").price, QStringLiteral("0"));
    other.time = QStringLiteral("14:30:06t");
    EXPECT_TRUE(Feed(other).accepted); // the next second
    EXPECT_EQ(Record("MSFT").price, QStringLiteral("27.50"));
    EXPECT_EQ(tape.Queued(), 2);
    EXPECT_EQ(tape.LastTradeTime(), QStringLiteral("14:30:06"));
}

TEST_F(TickerTape, TicksLeftWaitingBehindNewerOnesAreDroppedOldestFirst)
{
    qint64 now = 1000000;
    // The clock reads the local variable, so waiting times follow from the additions below and not
    // from the speed of the test.
    tape.SetClock([&now] { return now; });
    const auto feedAt = [&](int second) {
        Trade t;
        t.time = QString::asprintf("14:30:%02dt", second);
        t.size = QString::number(second);
        return Feed(t).queued;
    };
    // The strip is busy with a tick while a trade a second comes in.
    ASSERT_TRUE(feedAt(0));
    // Takes tick 0 from the queue and starts it, which returns false. The queue is empty before
    // the loop, so the counts below concern ticks 1 to 8 alone.
    EXPECT_FALSE(tape.ScrollStep(85, 4, 2));
    for (int s = 1; s <= 8; ++s) {
        now += 1000;
        ASSERT_TRUE(feedAt(s));
    }
    // Ticks 1 and 2 waited longer than the limit while newer ones waited.
    EXPECT_EQ(tape.Queued(), 6);
    // At the last trade tick 2 has waited 6,000 and is gone, while tick 3 has waited 5,000 and
    // stays.
    EXPECT_EQ(tape.Queue().front().size, QStringLiteral("3"));
    EXPECT_EQ(tape.Dropped(), 2);
    // When the strip takes the next tick, what has gone stale meanwhile goes too.
    now += 2500;
    // True means a step was drawn. The loop ends with the false that comes when tick 0 is through
    // and the next tick starts.
    while (tape.ScrollStep(85, 4, 2)) {
    }
    EXPECT_TRUE(tape.TickStarted());
    // By now ticks 3, 4 and 5 have waited 7,500, 6,500 and 5,500 and are dropped, which makes five
    // in all. Tick 6, at 4,500, is taken, and 7 and 8 remain.
    EXPECT_EQ(tape.CurrentTickTime(), QStringLiteral("14:30:06"));
    EXPECT_EQ(tape.Queued(), 2);
    EXPECT_EQ(tape.Dropped(), 5);
    // The newest waits whatever its age: it is still the latest trade.
    now += 60000;
    // Tick 7 is dropped as stale, the sixth. The loop can end only because tick 8, just as old by
    // the limit, is kept as the newest.
    while (!tape.TickStarted() || tape.CurrentTickTime() != QStringLiteral("14:30:08"))
        tape.ScrollStep(85, 4, 2);
    EXPECT_EQ(tape.Queued(), 0);
    EXPECT_EQ(tape.Dropped(), 6);
}

TEST_F(TickerTape, ALongListFindsEachSymbolAndATwiceListedOneByItsFirstRecord)
{
    QStringList symbols;
    for (int i = 0; i < 20000; ++i)
        symbols << QString::asprintf("S%05d", i);
    // With 20,002 symbols, file position i becomes record 20001 - i. This IBM at position 10 is
    // record 19991, and the one appended last is record 0.
    symbols.insert(10, QStringLiteral("IBM"));
    symbols << QStringLiteral("IBM");
    tape.SetSymbols(symbols);
    ASSERT_EQ(tape.Records().size(), 20002u);
    EXPECT_EQ(tape.FindListSymbol(QStringLiteral("IBM")), 0); // the records run in reverse file order
    EXPECT_EQ(tape.FindListSymbol(QStringLiteral("S00000")), 20001);
    EXPECT_EQ(tape.FindListSymbol(QStringLiteral("S20000")), -1);
    ASSERT_TRUE(Feed(Trade{}).accepted);
    EXPECT_EQ(tape.Records().front().price, QStringLiteral("121.50"));
    EXPECT_EQ(tape.Records()[20001 - 10].price, QStringLiteral("0")); // the other IBM record stays
    Trade last;
    last.symbol = QStringLiteral("S00000");
    last.time = QStringLiteral("14:30:06t");
    EXPECT_TRUE(Feed(last).accepted);
    // The lookup has to be emptied together with the records, or IBM would still lead to a record
    // that is gone.
    tape.ClearRecords();
    EXPECT_EQ(tape.FindListSymbol(QStringLiteral("IBM")), -1);
}

TEST_F(TickerTape, AFilteredTradeUpdatesItsRecordButIsNotQueued)
{
    filter.mode = 1;
    filter.andFlag = 1;
    filter.columns = {"Size"};
    filter.operators = {">"};
    filter.values = {"500"};
    Trade small;
    small.size = QStringLiteral("300");
    const CTickerTape::Outcome dropped = Feed(small);
    // Accepted and queued are separate answers: 300 > 500 fails, so the trade stays off the strip,
    // yet its record is updated and its text is made.
    EXPECT_TRUE(dropped.accepted);
    EXPECT_FALSE(dropped.queued);
    EXPECT_EQ(dropped.tradeText, QStringLiteral("IBM 300 @ 121.50    (0.25)"));
    EXPECT_EQ(Record("IBM").size, QStringLiteral("300"));
    Trade large;
    large.time = QStringLiteral("14:30:06t");
    large.size = QStringLiteral("1000");
    EXPECT_TRUE(Feed(large).queued); // 1,000 passes: its comma is taken out
    EXPECT_EQ(tape.Queued(), 1);
}

TEST_F(TickerTape, TheQueueKeepsItsNewestTradesAndCountsWhatItDropped)
{
    const int total = ticker::kMaxQueuedTicks + 25;
    for (int i = 0; i < total; ++i) {
        Trade t;
        // Each trade gets its own second from 10:00:00 on, carried into minutes and hours, since a
        // repeated time would be refused.
        t.time = QString::asprintf("%02d:%02d:%02dt", 10 + i / 3600, (i / 60) % 60, i % 60);
        t.size = QString::number(i + 1);
        ASSERT_TRUE(Feed(t).accepted) << i;
    }
    EXPECT_EQ(tape.Queued(), ticker::kMaxQueuedTicks);
    EXPECT_EQ(tape.Dropped(), 25);
    // Sizes are numbered from 1, so with the 25 oldest gone the front holds 26.
    EXPECT_EQ(tape.Queue().front().size, QStringLiteral("26"));
}

TEST_F(TickerTape, ATickMovesInOverItsCellWidthDividedByTheShift)
{
    // Shift 4 over an 85-pixel cell: 20 drawn steps, the last 5 pixels jumped.
    struct Case {
        int cell, shift, direction, drawn, lastOffset;
    };
    // Drawn steps are the whole quotient less one: 85 / 4 = 21 gives 20, 85 / 1 gives 84, and 10 /
    // 20 = 0 gives none. Direction 2 counts the offset up, 20 * 4 = 80; direction 1 counts it down
    // from the cell width, 85 - 80 = 5.
    const Case cases[] = {{85, 4, 2, 20, 80}, {85, 4, 1, 20, 5}, {85, 1, 2, 84, 84}, {10, 20, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " pixels by " << c.shift << ", direction " << c.direction);
        CTickerTape strip;
        strip.SetSymbols({"IBM"});
        Trade one, two;
        two.time = QStringLiteral("14:30:06t");
        strip.UpdateQuote(QuoteLine(one), true, filter);
        strip.UpdateQuote(QuoteLine(two), true, filter);
        EXPECT_FALSE(strip.ScrollStep(c.cell, c.shift, c.direction)); // the first tick starts
        EXPECT_TRUE(strip.TickStarted());
        EXPECT_EQ(strip.CurrentTickTime(), QStringLiteral("14:30:05"));
        int drawn = 0;
        while (strip.ScrollStep(c.cell, c.shift, c.direction))
            ++drawn;
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_TRUE(strip.TickStarted()); // the step after the last drawn one starts the next tick
        EXPECT_EQ(strip.Display().size(), 2u);
        EXPECT_EQ(strip.CurrentTickTime(), QStringLiteral("14:30:06"));
        // The second tick has no successor, so the false that ends this loop starts nothing and
        // the offset stays at its last drawn place.
        while (strip.ScrollStep(c.cell, c.shift, c.direction)) {
        }
        EXPECT_EQ(strip.ScrollOffset(), c.lastOffset);
        EXPECT_FALSE(strip.ScrollStep(c.cell, c.shift, c.direction)); // an empty queue stands still
        EXPECT_EQ(strip.ScrollOffset(), c.lastOffset);
    }
}

TEST_F(TickerTape, TheScreenIsCutBackToThirtyTicksAtTheNextTrade)
{
    for (int i = 0; i < 31; ++i) {
        Trade t;
        t.time = QString::asprintf("14:30:%02dt", i);
        Feed(t);
        // A step of 20 over a cell of 10 leaves nothing to draw, so one call per trade puts each
        // tick on the display.
        tape.ScrollStep(10, 20, 2); // every step starts the next tick
    }
    // Scrolling itself does not trim, so the display may stand one or more ticks over the limit
    // until a trade arrives.
    EXPECT_EQ(tape.Display().size(), 31u);
    Trade next;
    next.time = QStringLiteral("14:31:00t");
    Feed(next);
    EXPECT_EQ(tape.Display().size(), 30u);
    // The newest ticks are at the front. The cut took 14:30:00 from the back, and the trade just
    // fed is still queued, not shown.
    EXPECT_EQ(tape.Display().back().time, QStringLiteral("14:30:01"));
}

} // namespace
