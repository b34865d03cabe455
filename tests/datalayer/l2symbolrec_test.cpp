// Book orders of the level-2 record: the nine arrays, the spread rules, the
// closed-position and zero-ask rules, and the name results of new entries.
#include "datalayer/l2symbolrec.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace halv;

namespace {

// The rows below fill this by position: id, bid, ask, bidSize, askSize, bidTime, askTime, then the
// condition and the quoted flags, which may be left at their defaults. A field inserted in the
// middle would shift the values of every row after it.
struct Quote {
    const char* id;
    double bid, ask;
    int bidSize, askSize;
    int64_t bidTime, askTime;
    char cond = 'O';
    bool bidQuoted = true, askQuoted = true;
};

CL2MMIDRec Entry(const Quote& q)
{
    CL2MMIDRec e;
    e.SetMMID(q.id);
    e.bid = q.bid;
    e.ask = q.ask;
    e.bidSize = q.bidSize;
    e.askSize = q.askSize;
    e.bidTime = q.bidTime;
    e.askTime = q.askTime;
    e.SetCondition(q.cond);
    e.bidQuoted = q.bidQuoted;
    e.askQuoted = q.askQuoted;
    return e;
}

// Walks one array from index 0 until GetEntry returns null and joins the ids with commas, so an
// empty array gives an empty string.
std::string Order(const CL2SymbolRec& r, int list)
{
    std::string out;
    for (int i = 0; CL2MMIDRec* e = r.GetEntry(list, i); ++i) {
        if (i)
            out += ',';
        out += e->mmid;
    }
    return out;
}

// With no names in the map, a new entry's name is unknown, so UpdateEntry returns true for it.
const MarketMakerNames kNoNames;

} // namespace

TEST(CL2SymbolRec, SortOrdersTable)
{
    struct Case {
        const char* what;
        bool spread;
        std::vector<Quote> quotes;
        // In the rows, 0 is the id order, 1 to 4 are the ask orders and 5 to 8 the bid orders.
        int list;
        const char* expected;
    };
    // Rows isolate one key by making the others equal. In the size rows both bids are 10 at time
    // 5, so only 300 against 100 can decide: array 5 gives BB,AA and array 6 gives AA,BB. With
    // spread on, a zero ask is an ordinary price and comes ahead of 10.5.
    const std::vector<Case> cases = {
        {"ids ascending", false, {{"CC", 1, 2, 1, 1, 1, 1}, {"AA", 1, 2, 1, 1, 1, 1}, {"BB", 1, 2, 1, 1, 1, 1}}, 0, "AA,BB,CC"},
        {"lowest ask first", false, {{"AA", 9, 10.2, 1, 1, 1, 1}, {"BB", 9, 10.1, 1, 1, 1, 1}}, 1, "BB,AA"},
        {"highest bid first", false, {{"AA", 9.9, 11, 1, 1, 1, 1}, {"BB", 10, 11, 1, 1, 1, 1}}, 5, "BB,AA"},
        {"two bids 10.00: size ascending", false,
         {{"AA", 10, 11, 300, 1, 5, 5}, {"BB", 10, 11, 100, 1, 5, 5}}, 5, "BB,AA"},
        {"two bids 10.00: size descending", false,
         {{"AA", 10, 11, 300, 1, 5, 5}, {"BB", 10, 11, 100, 1, 5, 5}}, 6, "AA,BB"},
        {"same size: newest first in array 1", false,
         {{"AA", 9, 10, 1, 100, 1, 90000}, {"BB", 9, 10, 1, 100, 1, 93000}}, 1, "BB,AA"},
        {"same size: newest first in array 2", false,
         {{"AA", 9, 10, 1, 100, 1, 90000}, {"BB", 9, 10, 1, 100, 1, 93000}}, 2, "BB,AA"},
        {"oldest first in array 3", false,
         {{"AA", 9, 10, 1, 100, 1, 93000}, {"BB", 9, 10, 1, 500, 1, 90000}}, 3, "BB,AA"},
        {"newest first in array 4", false,
         {{"AA", 9, 10, 1, 100, 1, 93000}, {"BB", 9, 10, 1, 500, 1, 90000}}, 4, "AA,BB"},
        {"same time: size descending in array 7", false,
         {{"AA", 10, 11, 100, 1, 7, 1}, {"BB", 10, 11, 300, 1, 7, 1}}, 7, "BB,AA"},
        {"same time: size descending in array 8", false,
         {{"AA", 10, 11, 100, 1, 7, 1}, {"BB", 10, 11, 300, 1, 7, 1}}, 8, "BB,AA"},
        {"full tie: id", false, {{"BB", 10, 11, 1, 1, 1, 1}, {"AA", 10, 11, 1, 1, 1, 1}}, 8, "AA,BB"},
        {"ask 0 after 10.50", false, {{"AA", 9, 0, 1, 1, 1, 1}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 1, "BB,AA"},
        {"ask 0 after 10.50, every ask array", false,
         {{"AA", 9, 0, 1, 1, 1, 1}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 4, "BB,AA"},
        {"spread: ask 0 first", true, {{"AA", 9, 0, 1, 1, 1, 1}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 1, "AA,BB"},
        {"spread: negative ask first", true, {{"AA", -2, -1, 1, 1, 1, 1}, {"BB", -2, 0, 1, 1, 1, 1}}, 2, "AA,BB"},
        {"two asks of 0 by the keys", false, {{"AA", 9, 0, 1, 5, 1, 1}, {"BB", 9, 0, 1, 3, 1, 1}}, 1, "BB,AA"},
        {"L bid after a lower bid", false,
         {{"AA", 10.1, 11, 1, 1, 1, 1, 'L'}, {"BB", 10, 11, 1, 1, 1, 1}}, 5, "BB,AA"},
        {"L bid after a lower bid, array 8", false,
         {{"AA", 10.1, 11, 1, 1, 1, 1, 'L'}, {"BB", 10, 11, 1, 1, 1, 1}}, 8, "BB,AA"},
        {"spread: L bid by price", true,
         {{"AA", 10.1, 11, 1, 1, 1, 1, 'L'}, {"BB", 10, 11, 1, 1, 1, 1}}, 5, "AA,BB"},
        {"L ask behind a real ask", false,
         {{"AA", 9, 10.4, 1, 1, 1, 1, 'L'}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 3, "BB,AA"},
        {"spread: L ask by price", true,
         {{"AA", 9, 10.4, 1, 1, 1, 1, 'L'}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 3, "AA,BB"},
        {"two L asks by price", false,
         {{"AA", 9, 10.6, 1, 1, 1, 1, 'L'}, {"BB", 9, 10.5, 1, 1, 1, 1, 'L'}}, 1, "BB,AA"},
        {"L on the bid side only matters there", false,
         {{"AA", 9, 10.4, 1, 1, 1, 1, 'L'}, {"BB", 8, 10.5, 1, 1, 1, 1}}, 1, "BB,AA"},
        {"unquoted ask after quoted ones", false,
         {{"AA", 9, 10.0, 1, 1, 1, 1, 'O', true, false}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 1, "BB,AA"},
        {"spread: unquoted ask of 0 after quoted ones", true,
         {{"AA", 9, 0, 1, 0, 1, 1, 'O', true, false}, {"BB", 9, 10.5, 1, 1, 1, 1}}, 2, "BB,AA"},
        {"unquoted bid after quoted ones", false,
         {{"AA", 12, 13, 1, 1, 1, 1, 'O', false, true}, {"BB", 9, 13, 1, 1, 1, 1}}, 7, "BB,AA"},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, since the rows reuse the ids AA and BB and an entry left
        // from the row before would be updated instead of added.
        CL2SymbolRec r("TEST", c.spread);
        for (const Quote& q : c.quotes)
            r.UpdateEntry(Entry(q), kNoNames);
        EXPECT_EQ(Order(r, c.list), c.expected) << c.what;
        // The order does not depend on the arrival order.
        CL2SymbolRec reversed("TEST", c.spread);
        // Quotes go in last first. In the full-tie row AA then arrives before BB, the opposite of
        // the first pass, and both passes must give AA,BB.
        for (auto it = c.quotes.rbegin(); it != c.quotes.rend(); ++it)
            reversed.UpdateEntry(Entry(*it), kNoNames);
        EXPECT_EQ(Order(reversed, c.list), c.expected) << c.what << " (reversed)";
    }
}

TEST(CL2SymbolRec, UpdatesMoveEntriesAndKeepChangesAndNames)
{
    CL2SymbolRec r("IBM", false);
    MarketMakerNames names = {{"AA", "Alpha"}};
    // The result tells whether a name must still be asked for: AA is in the map, so false; BB is
    // not, so true.
    EXPECT_FALSE(r.UpdateEntry(Entry({"AA", 10, 11, 100, 100, 1, 1}), names));
    EXPECT_TRUE(r.UpdateEntry(Entry({"BB", 9.9, 11.1, 100, 100, 1, 1}), names));
    EXPECT_EQ(Order(r, kL2BidBySizeUp), "AA,BB");
    EXPECT_EQ(r.GetEntry(kL2ByMMID, 0)->Name(), "Alpha");

    // BB improves past AA: it moves in the bid arrays, and its change is the step.
    EXPECT_TRUE(r.ApplyName("BB", "Bravo"));
    // BB goes from 9.9 to 10.25, a step of 0.35 that puts it above AA's 10 in the four bid arrays.
    // The map still lacks BB, but the entry exists, so no name is asked for.
    EXPECT_FALSE(r.UpdateEntry(Entry({"BB", 10.25, 11.1, 100, 100, 2, 1}), names));
    for (int list = kL2BidBySizeUp; list <= kL2BidByTimeDown; ++list)
        EXPECT_EQ(Order(r, list), "BB,AA") << list;
    // Index 1 of the id array is BB whatever its prices are. The pointer is read again after the
    // next update, so it relies on the entry keeping its address while the arrays are reordered.
    const CL2MMIDRec* bb = r.GetEntry(kL2ByMMID, 1);
    EXPECT_NEAR(bb->bidChange, 0.35, 1e-9);
    EXPECT_EQ(bb->Name(), "Bravo"); // the quote line has no name; the entry keeps its own
    // An unchanged bid keeps the last change.
    EXPECT_FALSE(r.UpdateEntry(Entry({"BB", 10.25, 10.95, 200, 100, 3, 1}), names));
    EXPECT_NEAR(bb->bidChange, 0.35, 1e-9);
    EXPECT_NEAR(bb->askChange, 10.95 - 11.1, 1e-9);
    EXPECT_EQ(Order(r, kL2AskBySizeUp), "BB,AA");
}

TEST(CL2SymbolRec, AQuoteAfterAnEmptySideIsNoStepOfItsWholePrice)
{
    CL2SymbolRec r("IBM", false);
    EXPECT_TRUE(r.UpdateEntry(Entry({"AA", 0, 11, 0, 100, 1, 1}), kNoNames));
    const CL2MMIDRec* aa = r.GetEntry(kL2ByMMID, 0);
    struct Case { double bid; double change; const char* what; };
    // The steps run on one record, so each change is measured from the step before: 0 to 10.25
    // gives 0, 10.25 to 10.30 gives 0.05, 10.30 to 0 gives 0 and not -10.30, and 0 to 10.40 gives
    // 0 again.
    for (const Case c : {Case{10.25, 0, "quoting again after no bid"}, Case{10.30, 0.05, "a step of a quoted bid"},
                         Case{0, 0, "the bid withdrawn"}, Case{10.40, 0, "quoting again"}}) {
        r.UpdateEntry(Entry({"AA", c.bid, 11, c.bid > 0 ? 100 : 0, 100, 2, 1}), kNoNames);
        EXPECT_NEAR(aa->bidChange, c.change, 1e-9) << c.what;
    }
}

TEST(CL2SymbolRec, AMakerThatStartsBidOnlyShowsItsLaterAsk)
{
    CL2SymbolRec r("IBM", false);
    r.UpdateEntry(Entry({"AA", 10, 11, 100, 100, 1, 1}), kNoNames);
    // BB has a row in the ask arrays from the start, but with askQuoted false it stands behind AA
    // and is left out of CountQuoted.
    r.UpdateEntry(Entry({"BB", 10, 0, 100, 0, 1, 1, 'O', true, false}), kNoNames);
    EXPECT_EQ(r.CountQuoted(false), 1);
    EXPECT_EQ(Order(r, kL2AskBySizeUp).substr(0, 2), "AA");

    // BB now quotes a better ask: it is counted and shown among the first rows.
    r.UpdateEntry(Entry({"BB", 10, 10.9, 100, 100, 1, 2}), kNoNames);
    EXPECT_EQ(r.CountQuoted(false), 2);
    for (int list = kL2AskBySizeUp; list <= kL2AskByTimeDown; ++list)
        EXPECT_EQ(Order(r, list), "BB,AA") << list;

    // And when AA pulls its ask, the one shown row is BB.
    r.UpdateEntry(Entry({"AA", 10, 0, 100, 0, 1, 3, 'O', true, false}), kNoNames);
    EXPECT_EQ(r.CountQuoted(false), 1);
    EXPECT_STREQ(r.GetEntry(kL2AskByTimeDown, 0)->mmid, "BB");
}

TEST(CL2SymbolRec, NewEntriesAndBounds)
{
    CL2SymbolRec r("IBM", false);
    // Quoted on neither side: not an entry, and nothing to ask for.
    EXPECT_FALSE(r.UpdateEntry(Entry({"AA", 0, 0, 0, 0, 0, 0, 'O', false, false}), kNoNames));
    EXPECT_EQ(r.GetCount(kL2ByMMID), 0);
    EXPECT_EQ(r.GetEntry(kL2ByMMID, 0), nullptr);

    // A new entry asks for its name once; an id longer than 4 is cut.
    CL2MMIDRec longId = Entry({"AA", 1, 2, 1, 1, 1, 1});
    longId.SetMMID("ABCDEFG");
    EXPECT_STREQ(longId.mmid, "ABCD");
    EXPECT_TRUE(r.UpdateEntry(longId, kNoNames));
    // The second update finds the entry by its cut id ABCD, so it neither adds a row nor asks for
    // the name again.
    EXPECT_FALSE(r.UpdateEntry(longId, kNoNames));
    EXPECT_EQ(r.GetCount(kL2ByMMID), 1);
    for (int list = 0; list < kL2ListCount; ++list)
        EXPECT_EQ(r.GetCount(list), 1) << list;
    // kL2ListCount is one past the last array. A bad array number or a negative index gives null,
    // the same answer as reading past the end.
    EXPECT_EQ(r.GetEntry(kL2ListCount, 0), nullptr);
    EXPECT_EQ(r.GetEntry(-1, 0), nullptr);
    EXPECT_EQ(r.GetEntry(0, -1), nullptr);
    EXPECT_FALSE(r.ApplyName("ZZ", "nobody"));

    // A known but empty name still counts as unknown.
    MarketMakerNames names = {{"BB", ""}};
    EXPECT_TRUE(r.UpdateEntry(Entry({"BB", 1, 2, 1, 1, 1, 1}), names));
    // A name is cut to 79 characters.
    EXPECT_TRUE(r.ApplyName("BB", std::string(100, 'x')));
    EXPECT_EQ(r.GetEntry(kL2ByMMID, 1)->Name().size(), 79u);
}

// Many random quotes: every array must equal a full sort of the book.
TEST(CL2SymbolRec, KeptOrdersEqualAFullSort)
{
    for (bool spread : {false, true}) {
        CL2SymbolRec r("IBM", spread);
        std::mt19937 rng(7);
        const char* ids[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK", "L"};
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        for (int step = 0; step < 3000; ++step) {
            // Narrow ranges make ties frequent: five bid prices, three sizes and four times for
            // twelve ids. Without spread the bids are 10.00 to 10.04; with it, 0.00 to 0.04. The
            // picks inside the braces are evaluated left to right, so moving one changes the whole
            // random sequence.
            Quote q{ids[pick(12)], 10 + pick(5) * 0.01 - (spread ? 10 : 0), pick(4) == 0 ? 0 : 10.05 + pick(5) * 0.01,
                    100 * (1 + pick(3)), 100 * (1 + pick(3)), 93000000000LL + pick(4), 93000000000LL + pick(4),
                    pick(6) == 0 ? 'L' : 'O', pick(8) != 0, pick(8) != 0};
            r.UpdateEntry(Entry(q), kNoNames);
            // Checks run at steps 0, 97, 194 and so on up to 2910, 31 rounds for each record.
            if (step % 97 != 0)
                continue;
            for (int list = 0; list < kL2ListCount; ++list) {
                std::vector<CL2MMIDRec*> sorted;
                for (int i = 0; CL2MMIDRec* e = r.GetEntry(list, i); ++i)
                    sorted.push_back(e);
                std::vector<CL2MMIDRec*> kept = sorted;
                // The sort uses the record's own Compare, so this shows that the kept order agrees
                // with Compare, while SortOrdersTable pins what Compare has to say. std::sort is
                // not stable: the two lists can be expected to match only because a full tie is
                // settled by id.
                std::sort(sorted.begin(), sorted.end(), [&](const CL2MMIDRec* a, const CL2MMIDRec* b) {
                    return CL2SymbolRec::Compare(list, *a, *b, spread) < 0;
                });
                ASSERT_EQ(kept, sorted) << "list " << list << " step " << step << " spread " << spread;
            }
            // The quoting makers are the first CountQuoted rows of each side.
            for (bool bidSide : {true, false}) {
                const int n = r.CountQuoted(bidSide);
                // Rows 0 to n-1 must be quoting on this side and rows from n on must not, so a
                // wrong count fails as well as a misplaced row.
                for (int i = 0; CL2MMIDRec* e = r.GetEntry(bidSide ? kL2BidBySizeUp : kL2AskBySizeUp, i); ++i)
                    ASSERT_EQ(bidSide ? e->bidQuoted != 0 : e->askQuoted != 0, i < n);
            }
        }
    }
}
