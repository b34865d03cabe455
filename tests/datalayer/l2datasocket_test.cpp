// The level-2 link's parsing and its wire behaviour against a scripted peer:
// the connect wait, the exact watch, unwatch and name-request lines, the
// C/O/T/M/n lines and a lost link.
#include "l2testfeeds.h"
#include "support/testenv.h"

#include "datalayer/datalayermessages.h"
#include "datalayer/l2datastore.h"
#include "platform/oledatetime.h"
#include "platform/windowhandle.h"

#include <QElapsedTimer>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

void SetLevel2Port(quint16 port)
{
    halvtest::writeFeedPorts(halvtest::freePort(), port, halvtest::freePort(), halvtest::freePort());
}

// A window that counts the level-2 paint messages it gets.
struct PaintWindow {
    std::vector<std::pair<WParam, LParam>> paints;
    WindowHandle handle{[this](MsgId msg, WParam w, LParam l) -> LResult {
        if (msg == PaintMessage())
            paints.emplace_back(w, l);
        return 0;
    }};
    Hwnd hwnd() const { return handle.hwnd(); }
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

bool WaitReceived(FakeL2Feed& feed, const std::string& what, size_t times = 1)
{
    return QTest::qWaitFor([&] { return Count(feed.received(), what) >= times; }, halvtest::kWaitLimitMs);
}

class L2Wire : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = halvtest::freePort();
        SetLevel2Port(port);
    }
    void Serve(std::string greeting = "O\n", int greetAfterMs = 0)
    {
        feed = std::make_unique<FakeL2Feed>(port, std::move(greeting), greetAfterMs);
        ASSERT_TRUE(feed->startServing());
    }
    // Writes lines, then a time line, and waits until that has been read: all
    // lines before it have been handled then.
    void Feed(const std::string& lines)
    {
        ++stamp;
        char t[32];
        std::snprintf(t, sizeof t, "T,20240105 10:00:%02d\n", stamp % 60);
        feed->write(lines + t);
        const int64_t want = 100000000000LL + (stamp % 60) * 1000000LL;
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.GetServerTime() == want; }, halvtest::kWaitLimitMs));
        QCoreApplication::processEvents(); // deliver the posted paints
    }
    quint16 port = 0;
    int stamp = 0;
    std::unique_ptr<FakeL2Feed> feed;
    CL2DataStore store;
};

} // namespace

TEST(CL2DataSocket, TimeAndDateFields)
{
    struct Case {
        const char* text;
        int64_t time;
    } times[] = {
        {"09:30:05.250000", 93005250000LL},
        {"16:00:00.000001", 160000000001LL},
        {"00:00:00.000000", 0},
        {"09:30:05.25000", 0},   // 14 characters
        {"09:30:05.2500000", 0}, // 16
        {"", 0},
        {"xx:30:05.250000", 0},
    };
    for (const Case& c : times)
        EXPECT_EQ(CL2DataSocket::ParseTime(c.text), c.time) << c.text;

    EXPECT_EQ(CL2DataSocket::ParseDate("2024-01-05"), int(OleDateTime(2024, 1, 5, 0, 0, 0).GetDayNumber()));
    EXPECT_EQ(CL2DataSocket::ParseDate("2024-01-05"), 45296);
    EXPECT_EQ(CL2DataSocket::ParseDate(""), 0);
    EXPECT_EQ(CL2DataSocket::ParseDate("2024-13-05"), 0);
    EXPECT_EQ(CL2DataSocket::ParseDate("2024"), 0);
}

TEST(CL2DataSocket, QuoteLineFields)
{
    std::string symbol;
    CL2MMIDRec e;
    for (const char* line : {"2,IBM,ABCDEF,10.5,10.75,300,400,09:30:05.250000,2024-01-05,4C,09:30:06.000001,T,F",
                             "Z,IBM,ABCDEF,10.5,10.75,300,400,09:30:05.250000,2024-01-05,4C,09:30:06.000001,T,F,"}) {
        ASSERT_TRUE(CL2DataSocket::ParseMarketMakerQuote(line, symbol, e)) << line;
        EXPECT_EQ(symbol, "IBM");
        EXPECT_STREQ(e.mmid, "ABCD"); // cut to 4
        EXPECT_DOUBLE_EQ(e.bid, 10.5);
        EXPECT_DOUBLE_EQ(e.ask, 10.75);
        EXPECT_EQ(e.bidSize, 300);
        EXPECT_EQ(e.askSize, 400);
        EXPECT_EQ(e.bidTime, 93005250000LL);
        EXPECT_EQ(e.askTime, 93006000001LL);
        EXPECT_EQ(e.date, 45296);
        EXPECT_STREQ(e.condition, "L"); // hexadecimal 4C
        EXPECT_EQ(e.bidQuoted, 1);
        EXPECT_EQ(e.askQuoted, 0);
        EXPECT_STREQ(e.mark, " ");
    }
    // Missing fields read as empty: numbers 0, both sides quoted.
    ASSERT_TRUE(CL2DataSocket::ParseMarketMakerQuote("2,IBM,AA", symbol, e));
    EXPECT_STREQ(e.mmid, "AA");
    EXPECT_EQ(e.bid, 0);
    EXPECT_STREQ(e.condition, "");
    EXPECT_EQ(e.bidQuoted + e.askQuoted, 2);
    EXPECT_FALSE(CL2DataSocket::ParseMarketMakerQuote("2,,AA,1,2", symbol, e));
}

TEST_F(L2Wire, ConnectAnnouncesAndEndsOnTheFirstOpenLine)
{
    Serve("O,MARKET OPEN\n", 600);
    store.GetSocket().SetClientName("NYRO MARKET DEPTH OCX");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(store.Connect(), store.StatusToken());
    EXPECT_GE(t.elapsed(), 500);
    EXPECT_LT(t.elapsed(), 3000); // ended by the line, not by the tries
    EXPECT_TRUE(store.GetSocket().IsConnected());
    EXPECT_TRUE(store.IsMarketOpen());
    EXPECT_EQ(store.GetUseCount(), 1);
    ASSERT_TRUE(WaitReceived(*feed, "S,SET PROTOCOL,5.2\n"));
    EXPECT_EQ(feed->received(), "S,SET CLIENT NAME,NYRO MARKET DEPTH OCX\nS,SET PROTOCOL,5.2\n");

    // A connected link only counts the user.
    EXPECT_EQ(store.Connect(), store.StatusToken());
    EXPECT_EQ(store.GetUseCount(), 2);
    // A name set later goes out at once.
    store.GetSocket().SetClientName("OTHER");
    EXPECT_TRUE(WaitReceived(*feed, "S,SET CLIENT NAME,OTHER\n"));
    store.Release();
    EXPECT_TRUE(store.GetSocket().IsConnected());
    store.Release();
    EXPECT_FALSE(store.GetSocket().IsConnected());
}

TEST_F(L2Wire, RefusedConnectFailsAtOnce)
{
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(store.Connect(), 0);
    EXPECT_LT(t.elapsed(), 3000); // half the tries' full wait
    EXPECT_EQ(store.GetUseCount(), 0);
    EXPECT_FALSE(store.GetSocket().IsConnected());
}

TEST_F(L2Wire, WithoutAnOpenLineEveryTryRuns)
{
    Serve("");
    store.SetConnectWait(4, 100);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(store.Connect(), 0);
    EXPECT_GE(t.elapsed(), 390);
    EXPECT_EQ(store.GetUseCount(), 0);
}

TEST_F(L2Wire, WatchAndUnwatchLines)
{
    Serve();
    PaintWindow a, b;
    EXPECT_TRUE(store.Watch("IBM", a.hwnd(), false));
    ASSERT_TRUE(store.GetSocket().IsConnected());
    EXPECT_TRUE(store.Watch("IBM", b.hwnd(), false));
    ASSERT_TRUE(WaitReceived(*feed, "wIBM\r\n"));
    // A stored symbol: the new window alone gets a paint (2, 0).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.paints.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(b.paints, (std::vector<std::pair<WParam, LParam>>{{2, 0}}));
    EXPECT_TRUE(a.paints.empty());

    // Symbols that would add a command are refused before they reach the feed.
    for (const char* bad : {"IBM,X", "A\r\nrIBM", "A\nB", "A\tB", ""})
        EXPECT_FALSE(store.Watch(bad, a.hwnd(), false)) << bad;
    store.Unwatch("IBM", a.hwnd());
    store.Watch("MSFT", a.hwnd(), false);
    ASSERT_TRUE(WaitReceived(*feed, "wMSFT\r\n"));
    EXPECT_EQ(Count(feed->received(), "wIBM\r\n"), 1u);
    EXPECT_EQ(Count(feed->received(), "rIBM"), 0u);
    CL2SymbolRec* rec = nullptr;
    EXPECT_FALSE(store.LookupSymbol("IBM,X", rec));
    EXPECT_FALSE(store.LookupSymbol("A\tB", rec));

    // The last window leaving sends the unwatch (LF only) and drops the book.
    store.Unwatch("IBM", b.hwnd());
    ASSERT_TRUE(WaitReceived(*feed, "rIBM\n"));
    EXPECT_EQ(Count(feed->received(), "rIBM\r"), 0u);
    EXPECT_FALSE(store.LookupSymbol("IBM", rec));
    EXPECT_TRUE(store.LookupSymbol("MSFT", rec));
    rec = reinterpret_cast<CL2SymbolRec*>(1);
    EXPECT_FALSE(store.LookupSymbol("", rec));
    EXPECT_EQ(rec, nullptr);
}

TEST_F(L2Wire, NamesAreRequestedOncePerNewEntryWhileUnknown)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    store.Watch("MSFT", w.hwnd(), false);
    const std::string tail = ",09:30:05.250000,2024-01-05,4F,09:30:05.250000,T,T\n";
    Feed("2,IBM,AA,10,10.5,100,100" + tail + "2,IBM,AA,10.01,10.5,100,100" + tail + "Z,IBM,BB,10,10.5,100,100" + tail +
         "2,XYZ,CC,1,2,1,1" + tail);
    EXPECT_TRUE(WaitReceived(*feed, "mBB\n"));
    EXPECT_EQ(Count(feed->received(), "mAA\n"), 1u);
    EXPECT_EQ(Count(feed->received(), "mCC\n"), 0u); // nobody watches XYZ

    // The reply names the entry; a later new entry of that id asks nothing.
    Feed("M,AA,Alpha Maker, Inc.\r\nM,BB,\n");
    CL2SymbolRec* ibm = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", ibm));
    EXPECT_EQ(ibm->GetEntry(kL2ByMMID, 0)->Name(), "Alpha Maker, Inc.");
    EXPECT_EQ(ibm->GetEntry(kL2ByMMID, 1)->Name(), " ");
    Feed("2,MSFT,AA,20,20.5,100,100" + tail);
    CL2SymbolRec* msft = nullptr;
    ASSERT_TRUE(store.LookupSymbol("MSFT", msft));
    EXPECT_EQ(msft->GetEntry(kL2ByMMID, 0)->Name(), "Alpha Maker, Inc.");
    Feed("2,MSFT,DD,20,20.5,100,100" + tail);
    EXPECT_TRUE(WaitReceived(*feed, "mDD\n"));
    EXPECT_EQ(Count(feed->received(), "mAA\n"), 1u);
    // Paints carry kind 2 and the symbol's hash.
    EXPECT_NE(std::find(w.paints.begin(), w.paints.end(),
                        std::make_pair(WParam(2), LParam(CSymbolRec::HashSymbol("MSFT")))),
              w.paints.end());
}

TEST_F(L2Wire, MarketOpenTimeAndNoDepthLines)
{
    Serve("C\n");
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    EXPECT_FALSE(store.IsMarketOpen());
    Feed("");
    const size_t base = w.paints.size(); // the first time line painted once
    EXPECT_EQ(base, 1u);
    // An equal open state and an equal time paint nothing; a change paints once.
    feed->write("C\nT,20240105 10:00:01\n");
    Feed("O\nO\n");
    EXPECT_TRUE(store.IsMarketOpen());
    EXPECT_EQ(w.paints.size(), base + 2); // O once, the new time once
    const uint32_t hash = CSymbolRec::HashSymbol("IBM");
    for (const auto& p : w.paints)
        EXPECT_EQ(p, std::make_pair(WParam(2), LParam(hash)));

    // A time line whose text from index 11 is not 8 characters gives 0.
    feed->write("T,20240105 10:00\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.GetServerTime() == 0; }, halvtest::kWaitLimitMs));

    // "n" needs the comma after the symbol.
    Feed("n,IBM\nn\n2,\n");
    CL2SymbolRec* rec = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", rec));
    EXPECT_EQ(rec->GetCount(kL2ByMMID), 0);
    Feed("n,IBM,\nn,MSFT,\n");
    ASSERT_EQ(rec->GetCount(kL2ByMMID), 1);
    const CL2MMIDRec* e = rec->GetEntry(kL2ByMMID, 0);
    EXPECT_STREQ(e->mmid, "N/A");
    EXPECT_EQ(e->Name(), "NO DEPTH AVAILABLE");
    EXPECT_EQ(rec->CountQuoted(true), 1);
    EXPECT_EQ(rec->CountQuoted(false), 1);
}

TEST_F(L2Wire, ALostLinkOnlyClearsTheFlagAndTheNextWatchReconnects)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    Feed("2,IBM,AA,10,10.5,100,100,09:30:05.250000,2024-01-05,4F,09:30:05.250000,T,T\n");
    const size_t paints = w.paints.size();
    // The first watch must be read before the drop, which throws unread bytes away.
    ASSERT_TRUE(WaitReceived(*feed, "wIBM\r\n"));
    feed->dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.GetSocket().IsConnected(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(w.paints.size(), paints); // nobody is told
    CL2SymbolRec* rec = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", rec));
    EXPECT_EQ(rec->GetCount(kL2ByMMID), 1);

    store.Watch("MSFT", w.hwnd(), false);
    EXPECT_TRUE(store.GetSocket().IsConnected());
    EXPECT_EQ(feed->clients(), 2);
    // The kept book is asked for again, so its window does not freeze.
    EXPECT_TRUE(WaitReceived(*feed, "wIBM\r\n", 2));
    EXPECT_TRUE(WaitReceived(*feed, "wMSFT\r\n"));
}

TEST_F(L2Wire, ALineLongerThanTheBufferDropsTheLinkAsALostOne)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    Feed("2,IBM,AA,10,10.5,100,100\n");
    feed->write("Z,IBM,BB," + std::string(CL2DataSocket::kMaxUnfinished + 5000, '1') + "\n2,IBM,CC,10,10.5,100,100\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.LinkState().state() == FeedLinkState::State::Lost; }, halvtest::kWaitLimitMs));
    EXPECT_FALSE(store.GetSocket().IsConnected());
    CL2SymbolRec* rec = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", rec));
    ASSERT_EQ(rec->GetCount(kL2ByMMID), 1);
    EXPECT_STREQ(rec->GetEntry(kL2ByMMID, 0)->mmid, "AA");
}

// A depth value no market gives is refused alone: the line's other values
// stand, and the maker keeps its last good one of that value.
TEST(CL2DataSocket, ValuesNoMarketGivesAreRefusedAlone)
{
    const std::string good = "2,IBM,ABCD,10.5,10.75,300,400,09:30:05.250000,2024-01-05,4C,09:30:06.000001,T,T";
    std::string symbol;
    CL2MMIDRec e;
    unsigned refused = 99;
    ASSERT_TRUE(CL2DataSocket::ParseMarketMakerQuote(good, symbol, e, &refused));
    EXPECT_EQ(refused, 0u);
    const struct {
        const char* bid;
        const char* ask;
        const char* bidSize;
        const char* askSize;
        const char* date;
        unsigned refused;
    } cases[] = {
        {"nan", "10.75", "300", "400", "2024-01-05", kL2KeepBid},
        {"10.5", "inf", "300", "400", "2024-01-05", kL2KeepAsk},
        {"-inf", "10.75", "300", "400", "2024-01-05", kL2KeepBid},
        {"1e308", "10.75", "300", "400", "2024-01-05", kL2KeepBid},
        {"10.5", "10.75", "-300", "400", "2024-01-05", kL2KeepBidSize},
        {"10.5", "10.75", "300", "-1", "2024-01-05", kL2KeepAskSize},
        {"10.5", "10.75", "9223372036854775808", "1e20", "2024-01-05", kL2KeepBidSize | kL2KeepAskSize},
        {"10.5", "10.75", "300", "400", "0000-00-00", kL2KeepDate},
        {"10.5", "10.75", "300", "400", "1899-12-30", kL2KeepDate},
        {"5\"", "\"1", "300", "400", "2024-01-05", kL2KeepBid | kL2KeepAsk},
    };
    for (const auto& c : cases) {
        const std::string line = std::string("2,IBM,ABCD,") + c.bid + "," + c.ask + "," + c.bidSize + "," + c.askSize
                                 + ",09:30:05.250000," + c.date + ",4C,09:30:06.000001,T,T";
        SCOPED_TRACE(line);
        ASSERT_TRUE(CL2DataSocket::ParseMarketMakerQuote(line, symbol, e, &refused));
        EXPECT_EQ(refused, c.refused);
        if (!(c.refused & kL2KeepBid))
            EXPECT_EQ(e.bid, 10.5);
        if (!(c.refused & kL2KeepAskSize))
            EXPECT_EQ(e.askSize, 400);
        EXPECT_EQ(e.bidTime, 93005250000LL);
        EXPECT_STREQ(e.condition, "L");
    }
    // No date at all is a quote still.
    EXPECT_TRUE(CL2DataSocket::ParseMarketMakerQuote("2,IBM,ABCD,10.5,10.75,300,400,,,4C", symbol, e, &refused));
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(CL2DataSocket::ParseDate("0000-00-00"), 0);
    EXPECT_EQ(CL2DataSocket::ParseDate("1899-12-30"), 0);
}

// Sizes are whole 64-bit counts: 2^31-1, 2^31, 2^32 and 2^63-1 are read as
// sent, "-0" is 0 and a decimal gives its integer part; 2^63 and past it are
// refused.
TEST(CL2DataSocket, SizesAreWhole64BitCounts)
{
    const struct {
        const char* text;
        bool read;
        int64_t value;
    } cases[] = {{"2147483647", true, 2147483647}, {"2147483648", true, 2147483648},
                 {"4294967296", true, 4294967296}, {"3000000000", true, 3000000000},
                 {"9223372036854775807", true, INT64_MAX}, {"-0", true, 0}, {"300.5", true, 300},
                 {" 42 ", true, 42}, {"", true, 0},
                 {"9223372036854775808", false, 0}, {"100000000000000000000", false, 0}, {"1e3", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string symbol;
        CL2MMIDRec e;
        unsigned refused = 0;
        const std::string line = std::string("2,IBM,AA,10.5,10.75,") + c.text + "," + c.text + ",,,4C";
        ASSERT_TRUE(CL2DataSocket::ParseMarketMakerQuote(line, symbol, e, &refused));
        EXPECT_EQ(refused, c.read ? 0u : unsigned(kL2KeepBidSize | kL2KeepAskSize));
        EXPECT_EQ(e.bidSize, c.value);
        EXPECT_EQ(e.askSize, c.value);
        EXPECT_EQ(e.bid, 10.5);
    }
}

TEST_F(L2Wire, AHostileValueOverTheWireLeavesTheRestOfTheQuote)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    const std::string tail = ",09:30:05.250000,2024-01-05,4F,09:30:05.250000,T,T\n";
    Feed("2,IBM,AA,10,10.5,100,200" + tail);
    // Each refused value stays as it was; the good ones of the same line
    // are taken.
    Feed("2,IBM,AA,nan,10.25,-5,300" + tail);
    CL2SymbolRec* ibm = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", ibm));
    ASSERT_EQ(ibm->GetCount(kL2ByMMID), 1);
    const CL2MMIDRec* e = ibm->GetEntry(kL2ByMMID, 0);
    EXPECT_EQ(std::tie(e->bid, e->ask, e->bidSize, e->askSize), std::make_tuple(10.0, 10.25, int64_t{100}, int64_t{300}));
    Feed("2,IBM,AA,1e308,10.5,3000000000,9223372036854775807" + tail
         + "2,IBM,AA,10,10.5,4294967296,9223372036854775808,09:30:05.250000,0000-00-00,4F,09:30:05.250000,T,T\n");
    e = ibm->GetEntry(kL2ByMMID, 0);
    EXPECT_EQ(e->bid, 10);
    EXPECT_EQ(e->ask, 10.5);
    EXPECT_EQ(e->bidSize, 4294967296);
    EXPECT_EQ(e->askSize, INT64_MAX);
    EXPECT_EQ(e->date, 45296);
    Feed("2,IBM,AA,10.25,10.5,2147483648,2147483647" + tail);
    e = ibm->GetEntry(kL2ByMMID, 0);
    EXPECT_EQ(std::tie(e->bid, e->bidSize, e->askSize), std::make_tuple(10.25, int64_t{2147483648}, int64_t{2147483647}));
}

// A maker's first quote has no last good value to keep: a side whose price or
// size is refused shows no quote (never a tier at 0), the other side shows,
// and a good value later brings the side in.
TEST_F(L2Wire, ANewMakersRefusedSideShowsNoQuote)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    const std::string tail = ",09:30:05.250000,2024-01-05,4F,09:30:05.250000,T,T\n";
    Feed("2,IBM,AA,12abc,10.5,100,200" + tail + "2,IBM,BB,10,nan,100,200" + tail + "2,IBM,CC,10,10.5,-1,200"
         + tail + "2,IBM,DD,1e308,inf,100,200" + tail);
    CL2SymbolRec* ibm = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", ibm));
    // DD refused on both sides quotes nothing and is not kept.
    ASSERT_EQ(ibm->GetCount(kL2ByMMID), 3);
    auto side = [&](bool bid) {
        std::vector<std::string> tiers;
        const int list = bid ? kL2BidBySizeDown : kL2AskBySizeDown;
        for (int i = 0; i < ibm->CountQuoted(bid); ++i) {
            const CL2MMIDRec* e = ibm->GetEntry(list, i);
            tiers.push_back(std::string(e->MMID()) + "@" + std::to_string(bid ? e->bid : e->ask) + " ");
        }
        std::sort(tiers.begin(), tiers.end());
        std::string shown;
        for (const std::string& t : tiers)
            shown += t;
        return shown;
    };
    EXPECT_EQ(side(true), "BB@10.000000 ");
    EXPECT_EQ(side(false), "AA@10.500000 CC@10.500000 ");
    // Refused again, the side still has nothing to show.
    Feed("2,IBM,AA,12abc,10.5,100,200" + tail);
    EXPECT_EQ(side(true), "BB@10.000000 ");
    // A good bid brings AA's side in; a refused one later keeps it.
    Feed("2,IBM,AA,10.25,10.5,100,200" + tail + "2,IBM,AA,x,10.5,100,200" + tail);
    EXPECT_EQ(side(true), "AA@10.250000 BB@10.000000 ");
}

// A refused price or size leaves that side of a known maker as last quoted,
// price and size together (never the new size at the old price, a quote
// never made); a new maker's refused side stays unquoted. The line's other
// side is taken either way.
TEST_F(L2Wire, ARefusedPriceOrSizeLeavesTheSideAsLastQuoted)
{
    Serve();
    PaintWindow w;
    store.Watch("IBM", w.hwnd(), false);
    const std::string tail = ",09:30:05.250000,2024-01-05,4F,09:30:06.000001,T,T\n";
    const struct {
        const char* name;
        bool bidSide;
        const char* price;
        const char* size;
    } cases[] = {{"BidPrice", true, "12abc", "150"}, {"BidSize", true, "120.01", "-150"},
                 {"BidBoth", true, "nan", "1e3"},     {"AskPrice", false, "inf", "150"},
                 {"AskSize", false, "120.40", "5\""},  {"AskBoth", false, "1e308", "-1"}};
    CL2SymbolRec* ibm = nullptr;
    const auto entry = [&](const std::string& mmid) -> const CL2MMIDRec* {
        for (int i = 0; i < ibm->GetCount(kL2ByMMID); ++i)
            if (ibm->GetEntry(kL2ByMMID, i)->MMID() == mmid)
                return ibm->GetEntry(kL2ByMMID, i);
        return nullptr;
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string known = "K" + std::to_string(n), fresh = "N" + std::to_string(n++);
        Feed("2,IBM," + known + ",119.91,120.30,100,250,09:30:01.000000,2024-01-05,4F,09:30:02.000000,T,T\n");
        // The refused side's price and size; the other side a good new quote.
        const std::string values = c.bidSide ? std::string(c.price) + ",120.35," + c.size + ",260"
                                             : std::string("119.95,") + c.price + ",110," + c.size;
        Feed("2,IBM," + known + "," + values + tail + "2,IBM," + fresh + "," + values + tail);
        ASSERT_TRUE(store.LookupSymbol("IBM", ibm));
        const CL2MMIDRec* k = entry(known);
        ASSERT_TRUE(k);
        if (c.bidSide) {
            EXPECT_EQ(std::make_tuple(k->bid, k->bidSize, k->bidTime, int(k->bidQuoted)),
                      std::make_tuple(119.91, int64_t{100}, 93001000000LL, 1));
            EXPECT_EQ(std::make_tuple(k->ask, k->askSize, int(k->askQuoted)), std::make_tuple(120.35, int64_t{260}, 1));
        } else {
            EXPECT_EQ(std::make_tuple(k->ask, k->askSize, k->askTime, int(k->askQuoted)),
                      std::make_tuple(120.30, int64_t{250}, 93002000000LL, 1));
            EXPECT_EQ(std::make_tuple(k->bid, k->bidSize, int(k->bidQuoted)), std::make_tuple(119.95, int64_t{110}, 1));
        }
        const CL2MMIDRec* f = entry(fresh);
        ASSERT_TRUE(f) << "the good side makes the new maker an entry";
        EXPECT_EQ(int(c.bidSide ? f->bidQuoted : f->askQuoted), 0);
        EXPECT_EQ(int(c.bidSide ? f->askQuoted : f->bidQuoted), 1);
        EXPECT_EQ(c.bidSide ? f->ask : f->bid, c.bidSide ? 120.35 : 119.95);
    }
}
