// The level-2 store against nyrolink's level-2 port: books fill and follow
// the level-1 inside market, windows get paint messages of kind 2, the last
// window sends the unwatch, a lost link is picked up again by the next watch.
#include "support/testenv.h"
#include "support/testfeed.h"

#include "datalayer/datalayermessages.h"
#include "datalayer/l2datastore.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/marketengine.h"
#include "platform/registrystore.h"
#include "platform/windowhandle.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

using namespace halv;

namespace {

// The handler captures this, so a window has to stay where it was built. Messages of another kind
// are answered with 0 and not counted, and the symbol's hash is ignored, so paints adds up the
// paints of every symbol the window watches.
struct PaintWindow {
    int paints = 0;
    WindowHandle handle{[this](MsgId msg, WParam w, LParam) -> LResult {
        if (msg == PaintMessage() && w == CSymbolRec::kLevel2)
            ++paints;
        return 0;
    }};
    Hwnd hwnd() const { return handle.hwnd(); }
};

class L2Nyrolink : public ::testing::Test {
protected:
    void SetUp() override { StartFeed(); }
    // Apart from SetUp so that a test can bring the feed up again after stopping it.
    void StartFeed() { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    void Step(int n) { ASSERT_TRUE(feed.step(n)); }
    // The engine belongs to the feed's thread, so the quote is read inside call and copied out to
    // s, which is used only after call has returned.
    nyro::QuoteState Inside(const std::string& symbol)
    {
        nyro::QuoteState s;
        feed.call([&](nyro::FeedService& f) { s = f.engine().quoteUpToNow(f.engine().universe().find(symbol)); });
        return s;
    }
    // Asks the engine, not the store, so the answer changes only once the feed has handled the
    // watch or unwatch line.
    bool Watched(const std::string& symbol)
    {
        bool on = false;
        feed.call([&](nyro::FeedService& f) { on = f.engine().isWatched(f.engine().universe().find(symbol)); });
        return on;
    }
    // The book's best quoting bid and ask equal the level-1 ones.
    bool MatchesInside(const std::string& symbol)
    {
        CL2SymbolRec* r = nullptr;
        // The quoted counts are checked first because position 0 of a list is a best quote only
        // when that side has one. False is a normal passing answer while lines are under way, so
        // callers poll this.
        if (!store.LookupSymbol(symbol, r) || r->CountQuoted(true) == 0 || r->CountQuoted(false) == 0)
            return false;
        const nyro::QuoteState s = Inside(symbol);
        const CL2MMIDRec* bid = r->GetEntry(kL2BidBySizeDown, 0);
        const CL2MMIDRec* ask = r->GetEntry(kL2AskBySizeDown, 0);
        // The prices have come over the wire as text, so they are compared with a tolerance: 10.5
        // and 10.5000004 agree, 10.50 and 10.51 do not.
        return std::fabs(bid->bid - s.bid) < 1e-6 && std::fabs(ask->ask - s.ask) < 1e-6 && !bid->IsClosed() &&
               !ask->IsClosed();
    }
    bool AllNamed(CL2SymbolRec* r)
    {
        for (int i = 0; i < r->GetCount(kL2ByMMID); ++i)
            if (r->GetEntry(kL2ByMMID, i)->Name().empty())
                return false;
        // An empty book passes the loop without a check, so it is turned down here.
        return r->GetCount(kL2ByMMID) > 0;
    }
    // Declared before store, so store is destroyed first, while the feed still exists.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::OwnThread};
    CL2DataStore store;
};

} // namespace

TEST_F(L2Nyrolink, ABookFillsFollowsTheInsideAndPaints)
{
    PaintWindow w;
    // Set before the first Watch, so the name goes out with the connect announcement.
    store.GetSocket().SetClientName("NYRO MARKET DEPTH OCX");
    store.Watch("IBM", w.hwnd(), false);
    ASSERT_TRUE(store.GetSocket().IsConnected());
    EXPECT_TRUE(store.IsMarketOpen()); // the manual clock starts at 09:30
    CL2SymbolRec* r = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", r));
    // A maker's name comes in a reply to a separate request, after its first quote, so matching
    // prices alone would not mean the names are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllNamed(r) && MatchesInside("IBM"); }, halvtest::kWaitLimitMs));
    EXPECT_GE(r->GetCount(kL2ByMMID), 6);
    EXPECT_GT(w.paints, 0);

    // One closed position, quoting no ask: the ask side's quoting rows are
    // the real asks alone.
    int closed = 0;
    for (int i = 0; i < r->GetCount(kL2ByMMID); ++i) {
        const CL2MMIDRec* e = r->GetEntry(kL2ByMMID, i);
        EXPECT_LE(std::string_view(e->mmid).size(), 4u);
        EXPECT_NE(e->date, 0);
        EXPECT_NE(e->bidTime, 0);
        if (e->IsClosed()) {
            ++closed;
            EXPECT_EQ(e->ask, 0);
            EXPECT_FALSE(e->askQuoted);
        }
    }
    EXPECT_EQ(closed, 1);
    ASSERT_GT(r->CountQuoted(false), 0);
    // The quoting rows come first in the list, so only positions below CountQuoted are read. The
    // closed entry with its ask of 0 must not be among them.
    for (int i = 0; i < r->CountQuoted(false); ++i)
        EXPECT_GT(r->GetEntry(kL2AskBySizeUp, i)->ask, 0) << i;

    // Live: every step moves the book with the level-1 quote.
    std::vector<int64_t> times;
    // Kept by position and compared by position after the rounds, which relies on the list holding
    // the same makers in the same order until then.
    for (int i = 0; i < r->GetCount(kL2ByMMID); ++i)
        times.push_back(std::max(r->GetEntry(kL2ByMMID, i)->bidTime, r->GetEntry(kL2ByMMID, i)->askTime));
    for (int round = 0; round < 15; ++round) {
        // Taken before the step, so a paint caused by it cannot be missed. The match alone could
        // still be that of the round before.
        const int before = w.paints;
        Step(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.paints > before && MatchesInside("IBM"); }, halvtest::kWaitLimitMs)) << round;
    }
    // Times are written as digits, HHMMSS and six decimals: 93000000000 is 09:30:00.000000, the
    // clock's start.
    EXPECT_GT(store.GetServerTime(), 93000000000LL);
    int moved = 0;
    for (int i = 0; i < r->GetCount(kL2ByMMID); ++i)
        moved += std::max(r->GetEntry(kL2ByMMID, i)->bidTime, r->GetEntry(kL2ByMMID, i)->askTime) > times[size_t(i)];
    EXPECT_GT(moved, 0);
}

TEST_F(L2Nyrolink, TheLastWindowLeavingUnwatches)
{
    PaintWindow a, b;
    store.Watch("IBM", a.hwnd(), false);
    store.Watch("IBM", b.hwnd(), false);
    CL2SymbolRec* r = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", r));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->GetCount(kL2ByMMID) > 0; }, halvtest::kWaitLimitMs));
    store.Unwatch("IBM", a.hwnd());
    // A later book on the same link shows the feed has read the line before it.
    store.Watch("MSFT", a.hwnd(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside("MSFT"); }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(Watched("IBM"));
    store.Unwatch("IBM", b.hwnd());
    // The store drops its book at once, so this needs no wait. The engine learns of it over the
    // wire, so the next check polls.
    EXPECT_FALSE(store.LookupSymbol("IBM", r));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Watched("IBM"); }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(Watched("MSFT"));
}

TEST_F(L2Nyrolink, ALostLinkIsPickedUpByTheNextWatch)
{
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside("IBM"); }, halvtest::kWaitLimitMs));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.GetSocket().IsConnected(); }, halvtest::kWaitLimitMs));
    CL2SymbolRec* r = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", r));
    EXPECT_GT(r->GetCount(kL2ByMMID), 0); // the book is kept

    // The feed must be listening again before the watch, since a refused connect fails at once.
    StartFeed();
    store.Watch("MSFT", w.hwnd(), false);
    // Not polled: Watch makes the connection itself before it returns.
    EXPECT_TRUE(store.GetSocket().IsConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside("MSFT"); }, halvtest::kWaitLimitMs));
    // The kept book is watched again and goes on following the new feed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Watched("IBM"); }, halvtest::kWaitLimitMs));
    // One match could come from an old book that happens to equal the new feed's prices; following
    // several steps shows that it is live.
    for (int round = 0; round < 5; ++round) {
        Step(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside("IBM"); }, halvtest::kWaitLimitMs)) << round;
    }
}

TEST_F(L2Nyrolink, SpreadBooksAndSymbolsWithoutDepth)
{
    std::string spread, index;
    feed.call([&](nyro::FeedService& f) {
        // Takes the first spread and the first index the universe holds, so the test depends on no
        // fixed symbol.
        for (const auto& in : f.engine().universe().instruments()) {
            if (spread.empty() && in.kind == nyro::InstrumentKind::Spread)
                spread = in.symbol;
            if (index.empty() && in.kind == nyro::InstrumentKind::Index)
                index = in.symbol;
        }
    });
    ASSERT_FALSE(spread.empty());
    ASSERT_FALSE(index.empty());
    PaintWindow w;
    store.Watch(spread, w.hwnd(), true);
    store.Watch(index, w.hwnd(), false);
    CL2SymbolRec* r = nullptr;
    ASSERT_TRUE(store.LookupSymbol(spread, r));
    EXPECT_TRUE(r->IsSpread());
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside(spread); }, halvtest::kWaitLimitMs));
    for (int round = 0; round < 10; ++round) {
        Step(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesInside(spread); }, halvtest::kWaitLimitMs)) << round;
    }
    // Unlike the IBM book, a spread's book holds no closed position.
    for (int i = 0; i < r->GetCount(kL2ByMMID); ++i)
        EXPECT_FALSE(r->GetEntry(kL2ByMMID, i)->IsClosed());

    CL2SymbolRec* none = nullptr;
    ASSERT_TRUE(store.LookupSymbol(index, none));
    // A symbol without depth gets exactly one placeholder entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return none->GetCount(kL2ByMMID) == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(none->GetEntry(kL2ByMMID, 0)->Name(), "NO DEPTH AVAILABLE");
}

TEST_F(L2Nyrolink, TheWatchToolPrintsTiers)
{
    QProcess tool;
    // With three updates asked for, the tool ends by itself, which is what the wait below looks
    // for.
    tool.start(halvtest::binPath("datalayer"), {"--depth", "--updates", "3", "IBM"});
    ASSERT_TRUE(tool.waitForStarted(halvtest::kWaitLimitMs));
    QByteArray out;
    int steps = 0;
    // Each step moves the book; the tool prints it as it updates.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        // Stepping starts only after the first printed book, so no step is spent before the tool
        // is watching. The counter comes last in the condition, so it counts real steps only and
        // stops them at 50.
        if (out.count("== IBM") >= 1 && tool.state() == QProcess::Running && steps++ < 50)
            Step(1);
        return tool.state() == QProcess::NotRunning;
    }, halvtest::kWaitLimitMs)) << out.constData();
    // Picks up what the tool wrote between the last read and its exit.
    out += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_EQ(out.count("== IBM"), 3) << out.constData();
    EXPECT_TRUE(out.contains("market open")) << out.constData();
    EXPECT_TRUE(out.contains("BID  1 ")) << out.constData();
    EXPECT_TRUE(out.contains("ASK  1 ")) << out.constData();
}
