// The level-1 store fed line by line, without a link: line assembly, the
// record line handlers, the store's records and the paint posts.
#include "datalayer/l1datastore.h"
#include "feedwire/suiteconstants.h"
#include "l1testlines.h"
#include "support/testenv.h"

#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace l1test;

namespace {

struct Paint {
    Hwnd window;
    WParam kind;
    uint32_t hash;
    bool operator==(const Paint&) const = default;
};

class L1Lines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing listens there: a Watch that tries to connect fails at once.
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
        store.Socket().SetNameResolver(&names);
        store.SetPaintPoster([this](Hwnd w, MsgId msg, WParam wp, LParam lp) {
            EXPECT_EQ(msg, PaintMessage());
            paints.push_back({w, wp, static_cast<uint32_t>(lp)});
        });
    }

    void feed(const std::string& bytes) { store.Socket().AssembleLines(bytes.data(), bytes.size()); }
    void line(const std::string& text) { feed(text + "\n"); }
    sQuoteRec quote(const std::string& symbol)
    {
        sQuoteRec q;
        EXPECT_TRUE(store.GetQuote(symbol, q)) << symbol;
        return q;
    }

    FakeNames names;
    CL1DataStore store;
    std::vector<Paint> paints;
    const Hwnd winA{0x1001}, winB{0x1002};
};

} // namespace

TEST_F(L1Lines, LinesEndAtEachCrOrLfAndWaitForTheirEnd)
{
    store.Watch("IBM", winA);
    paints.clear();
    const std::string first = UpdateLine('Q', "IBM", {{"Bid", "10.5"}});
    const std::string second = UpdateLine('Q', "IBM", {{"Bid", "11"}});
    // Two lines in one receive, the second cut in the middle.
    feed(first + "\r\n" + second.substr(0, 40));
    EXPECT_EQ(quote("IBM").bid.value, 10.5);
    EXPECT_EQ(paints.size(), 1u);
    EXPECT_EQ(store.Socket().LineCount(), 2u); // CR LF hands over an empty line too
    EXPECT_EQ(store.Socket().KeptBytes(), 40);
    feed(second.substr(40) + "\r");
    EXPECT_EQ(quote("IBM").bid.value, 11.0);
    EXPECT_EQ(quote("IBM").bid.state, kQuoteUp);
    EXPECT_EQ(paints.size(), 2u);
    EXPECT_EQ(store.Socket().KeptBytes(), 0);
    EXPECT_EQ(store.Socket().BadLineCount(), 0u);
}

TEST_F(L1Lines, OverlongLineAssembledWithoutALinkIsSkippedAndCounted)
{
    store.Watch("IBM", winA);
    const std::string good = UpdateLine('Q', "IBM", {{"Bid", "12.25"}});
    // Longer than the buffer: without a link to drop, the cutter skips it to
    // its end (a link drops itself, DataLayerFeedFault).
    const std::string overlong = UpdateLine('Q', "IBM", {{"Bid", "99"}, {"Message Contents", std::string(6000, 'x')}});
    feed(overlong);
    EXPECT_LT(store.Socket().KeptBytes(), CL1DataSocket::kBufferSize);
    feed("\n" + good + "\n");
    EXPECT_EQ(store.Socket().OverlongLineCount(), 1u);
    EXPECT_EQ(store.Socket().BadLineCount(), 1u);
    EXPECT_EQ(quote("IBM").bid.value, 12.25);

    // A line of exactly the buffer's room without an end is overlong too,
    // whichever way it arrives.
    for (size_t piece : {1u, 700u, 4095u}) {
        const std::string big(4095, 'Q');
        for (size_t at = 0; at < big.size(); at += piece)
            feed(big.substr(at, piece));
        feed("x\n" + good + "\n");
    }
    EXPECT_EQ(store.Socket().OverlongLineCount(), 4u);
    EXPECT_EQ(store.Socket().KeptBytes(), 0);
}

TEST_F(L1Lines, BadRecordLinesAreSkippedAndCounted)
{
    store.Watch("IBM", winA);
    line(UpdateLine('Q', "IBM", {{"Bid", "10"}, {"Ask", "10.5"}}));
    const sQuoteRec before = quote("IBM");
    paints.clear();
    const std::string cases[] = {
        "Q",
        "Q,",
        "Q,IBM",
        "QIBM,1,2,",
        UpdateLine('Q', "", {{"Bid", "5"}}),
        FieldLine('R', {{0, "IBM"}, {9, "8"}}, 10), // cut before its market centre
        "n,",
        "n",
        "R,IBM",
    };
    for (const std::string& text : cases)
        line(text);
    EXPECT_EQ(store.Socket().BadLineCount(), std::size(cases));
    EXPECT_EQ(store.Socket().ShortLineCount(), 0u);
    EXPECT_EQ(quote("IBM"), before);
    EXPECT_TRUE(paints.empty());
    EXPECT_EQ(store.SymbolCount(), 1u);

    // Lines of other kinds are no fault.
    line("E,!SYNTAX_ERROR!,");
    line("T,20240105 09:30:00");
    EXPECT_EQ(store.Socket().BadLineCount(), std::size(cases));
}

TEST_F(L1Lines, TruncatedLinesApplyTheFieldsTheyHave)
{
    store.Watch("IBM", winA);
    line(UpdateLine('Q', "IBM", {{"Bid", "10"}, {"Ask", "10.5"}, {"Last", "10.25"}}));
    line(FieldLine('F', {{0, "IBM"}, {2, "14.5"}, {55, "1.5"}}, kL1FundamentalFieldCount));
    struct Case {
        std::string line;
        double bid, ask, last; // the quote after the line
    };
    const Case cases[] = {
        // Cut after "Bid": Bid applies, Ask and Last stay.
        {UpdateLine('Q', "IBM", {{"Bid", "11"}, {"Ask", "12"}}, 8), 11, 10.5, 10.25},
        {UpdateLine('P', "IBM", {{"Bid", "9"}, {"Ask", "9.5"}, {"Last", "1"}}, 9), 9, 9.5, 10.25},
        // A field without its closing comma is not read.
        {UpdateLine('Q', "IBM", {{"Bid", "8"}}, 8) + "7", 8, 9.5, 10.25},
        // Every field: not a short line.
        {UpdateLine('Q', "IBM", {{"Last", "12"}}), 8, 9.5, 12},
    };
    uint64_t shortLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        paints.clear();
        line(c.line);
        if (c.line.size() < UpdateLine('Q', "IBM", {}).size())
            ++shortLines;
        const sQuoteRec q = quote("IBM");
        EXPECT_DOUBLE_EQ(q.bid.value, c.bid);
        EXPECT_DOUBLE_EQ(q.ask.value, c.ask);
        EXPECT_DOUBLE_EQ(q.last.value, c.last);
        EXPECT_EQ(paints, (std::vector<Paint>{{winA, CSymbolRec::kLevel1, CSymbolRec::HashSymbol("IBM")}}));
        EXPECT_EQ(store.Socket().ShortLineCount(), shortLines);
    }
    // A fundamental line cut after P/E: P/E applies, the rest stays.
    line(FieldLine('F', {{0, "IBM"}, {2, "20"}}, 3));
    sFundamentalRec f;
    ASSERT_TRUE(store.GetFundamentals("IBM", f));
    EXPECT_DOUBLE_EQ(f.pe.value, 20);
    EXPECT_DOUBLE_EQ(f.optionsPremiumMultipliers.value, 1.5);
    EXPECT_EQ(store.Socket().ShortLineCount(), shortLines + 1);
    EXPECT_EQ(store.Socket().BadLineCount(), 0u);
}

TEST_F(L1Lines, AccountValuesNeedTheirPieces)
{
    line("S,CUST,a,b,c");
    EXPECT_EQ(store.GetCustValue(), "");
    line("S,CUST,a,b,c,CUSTOMER");
    EXPECT_EQ(store.GetCustValue(), "CUSTOMER");
    line("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(store.GetStatsValue(), "");
    line("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,LOGIN");
    EXPECT_EQ(store.GetStatsValue(), "LOGIN");
}

TEST_F(L1Lines, UpdateStatesFollowSignsAndSummariesFlatten)
{
    store.Watch("IBM", winA);
    line(UpdateLine('Q', "IBM", {{"Bid", "10"}, {"Change", "0.5"}, {"Tick", "173"}}));
    // A summary with a different bid: stored flat; its tick does not count.
    line(UpdateLine('P', "IBM", {{"Bid", "9"}, {"Change", "0.5"}, {"Tick", "175"}}));
    sQuoteRec q = quote("IBM");
    EXPECT_EQ(q.bid.value, 9.0);
    EXPECT_EQ(q.bid.state, kQuoteFlat);
    EXPECT_EQ(q.tick.value, "+");
    EXPECT_EQ(q.tickDirection.state, kQuoteUp);
    EXPECT_EQ(q.messageContents.value, "SUMMARY");
    EXPECT_EQ(q.change.state, kQuoteUp); // by its sign
    EXPECT_EQ(q.totalVolume.state, kQuoteFlat);

    line(UpdateLine('Q', "IBM", {{"Bid", "9.5"}, {"Change", "-0.25"}, {"Tick", "175"}, {"Change From Open", "0"}}));
    q = quote("IBM");
    EXPECT_EQ(q.bid.state, kQuoteUp);
    EXPECT_EQ(q.change.state, kQuoteDown);
    EXPECT_EQ(q.percentChange.state, kQuoteDown);
    EXPECT_EQ(q.changeFromOpen.state, kQuoteFlat);
    EXPECT_EQ(q.tick.value, "-+");
    EXPECT_EQ(q.tickDirection.state, kQuoteDown);

    // A falling change gives state 1 whatever came before.
    line(UpdateLine('Q', "IBM", {{"Change", "-0.25"}}));
    EXPECT_EQ(quote("IBM").change.state, kQuoteDown);
}

TEST_F(L1Lines, MarketCentresBecomeNames)
{
    store.Watch("IBM", winA);
    line(UpdateLine('Q', "IBM", {{"Last Market Center", "7"}, {"Extended Trade Market Center", "5"},
                                 {"Most Recent Trade Market Center", "99"}}));
    sQuoteRec q = quote("IBM");
    EXPECT_EQ(q.lastMarketCenter.value, "NYSE");
    EXPECT_EQ(q.extendedTradeMarketCenter.value, "NASDAQ");
    EXPECT_EQ(q.mostRecentTradeMarketCenter.value, "");
    EXPECT_EQ(q.lastMarketCenter.state, kQuoteFlat);
    // A line without the field keeps the name rather than read it as id 0.
    line(UpdateLine('Q', "IBM", {{"Bid", "1"}}));
    EXPECT_EQ(quote("IBM").lastMarketCenter.value, "NYSE");
}

TEST_F(L1Lines, FundamentalsTakeTheExchangeName)
{
    store.Watch("IBM", winA);
    paints.clear();
    line(FieldLine('F', {{0, "IBM"}, {1, "7"}, {23, "INTL BUSINESS MACHINES CORP"}, {43, "7"}}, 57));
    sFundamentalRec f;
    ASSERT_TRUE(store.GetFundamentals("IBM", f));
    EXPECT_EQ(f.name.value, "INTL BUSINESS MACHINES CORP");
    EXPECT_EQ(f.exchange.value, "NYSE");
    EXPECT_EQ(f.exchange.state, kQuoteFlat);
    EXPECT_EQ(f.listedMarketName.value, "NYSE");
    CL1SymbolRec* record = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", record));
    EXPECT_TRUE(record->FundamentalsReceived());
    EXPECT_TRUE(record->HasData());
    EXPECT_EQ(paints, (std::vector<Paint>{{winA, 1, CSymbolRec::HashSymbol("IBM")}}));
}

TEST_F(L1Lines, NotFoundMarksTheSymbolAndKeepsTheRest)
{
    store.Watch("XYZ", winA);
    line(UpdateLine('Q', "XYZ", {{"Bid", "3.5"}}));
    line("n,XYZ");
    const sQuoteRec q = quote("XYZ");
    EXPECT_EQ(q.statusText.value, "Not Found");
    EXPECT_EQ(q.statusText.state, kQuoteFlat);
    EXPECT_EQ(q.symbol.value, "XYZ");
    EXPECT_EQ(q.bid.value, 3.5);
}

TEST_F(L1Lines, PaintsGoToEveryWindowOfTheSymbolOnly)
{
    store.Watch("IBM", winA);
    store.Watch("IBM", winB);
    store.Watch("MSFT", winB);
    const uint32_t ibm = CSymbolRec::HashSymbol("IBM");
    // Each watch paints the whole list.
    EXPECT_EQ(paints, (std::vector<Paint>{{winA, 1, ibm}, {winA, 1, ibm}, {winB, 1, ibm},
                                          {winB, 1, CSymbolRec::HashSymbol("MSFT")}}));
    paints.clear();
    line(UpdateLine('Q', "IBM", {{"Bid", "1"}}));
    EXPECT_EQ(paints, (std::vector<Paint>{{winA, 1, ibm}, {winB, 1, ibm}}));
}

TEST_F(L1Lines, RegionalQuotesReachTheirOwnWindows)
{
    store.Watch("IBM", winA);
    store.Watch("IBM--CHX", winB);
    const uint32_t chx = CSymbolRec::HashSymbol("IBM--CHX");
    EXPECT_EQ(paints.back(), (Paint{winB, 1, chx}));
    paints.clear();

    // GetQuote of a regional symbol without a quote yet leaves the caller's record.
    sQuoteRec q;
    q.bid.value = 42;
    EXPECT_TRUE(store.GetQuote("IBM--PSE", q));
    EXPECT_EQ(q.bid.value, 42);

    line("R,IBM,CHX,121.25,300,09:30:01,121.5,200,09:30:02,12,2,8,");
    line("R,IBM,PSE,121.2,100,09:30:01,121.6,100,09:30:02,12,2,9,");
    EXPECT_EQ(paints, (std::vector<Paint>{{winB, 1, chx}})); // nobody watches IBM--PSE
    sRegQuoteData r;
    ASSERT_TRUE(store.GetRegionalQuote("IBM--CHX", r));
    EXPECT_EQ(r.symbol.value, "IBM--CHX");
    EXPECT_EQ(r.bid.value, 121.25);
    EXPECT_EQ(r.askSize.value, 200);
    ASSERT_TRUE(store.GetQuote("IBM--CHX", q));
    EXPECT_EQ(q.symbol.value, "IBM--CHX");
    EXPECT_EQ(q.statusText.value, "CHX");
    EXPECT_EQ(q.ask.value, 121.5);
    EXPECT_EQ(q.last.state, kQuoteNeverSet);

    // The base's own windows see base lines only; unwatched bases are dropped.
    paints.clear();
    line("R,MSFT,PHLX,1,1,09:30:01,2,1,09:30:02,12,2,11,");
    EXPECT_TRUE(paints.empty());
    EXPECT_FALSE(store.GetRegionalQuote("MSFT--PHLX", r));
}

// A regional symbol shows values of its base (a watch list row its whole
// quote): every base line reaches the windows of its regional quotes too,
// each told by its own symbol's hash, whether or not the base is watched.
TEST_F(L1Lines, BaseLinesReachTheWindowsOfItsRegionalQuotes)
{
    store.Watch("IBM--CHX", winB);
    store.Watch("IBM--PSE", winB);
    store.Watch("IBM--PSE", winA);
    store.Watch("MSFT--PHLX", winA);
    const uint32_t ibm = CSymbolRec::HashSymbol("IBM"), chx = CSymbolRec::HashSymbol("IBM--CHX"),
                   pse = CSymbolRec::HashSymbol("IBM--PSE");
    line("R,IBM,BSE,121.25,300,09:30:01,121.5,200,09:30:02,12,2,8,"); // a regional nobody watches
    paints.clear();
    line(UpdateLine('Q', "IBM", {{"Bid", "10.5"}}));
    EXPECT_EQ(paints, (std::vector<Paint>{{winB, 1, chx}, {winB, 1, pse}, {winA, 1, pse}}));
    paints.clear();
    line(FieldLine('F', {{0, "IBM"}, {2, "20"}}, 3));
    EXPECT_EQ(paints, (std::vector<Paint>{{winB, 1, chx}, {winB, 1, pse}, {winA, 1, pse}}));

    // The base watched as well: its windows first, then the regionals'.
    store.Watch("IBM", winA);
    store.Unwatch("IBM--PSE", winA);
    store.Unwatch("IBM--PSE", winB);
    paints.clear();
    line(UpdateLine('Q', "IBM", {{"Bid", "10.75"}}));
    EXPECT_EQ(paints, (std::vector<Paint>{{winA, 1, ibm}, {winB, 1, chx}}));
    sQuoteRec q;
    ASSERT_TRUE(store.GetQuote("IBM", q));
    EXPECT_EQ(q.bid.value, 10.75);
}

TEST_F(L1Lines, RegionalSymbolsFollowTheRegionNames)
{
    store.Watch("IBM", winA);
    line(UpdateLine('Q', "IBM", {{"Available Regions", "8-9"}}));
    std::vector<std::string> out;
    ASSERT_TRUE(store.GetRegionalSymbols("IBM", out));
    EXPECT_EQ(out, (std::vector<std::string>{"IBM--CHX", "IBM--PSE"}));
    out.clear();
    EXPECT_FALSE(store.GetRegionalSymbols("IBM--CHX", out));
    EXPECT_FALSE(store.GetRegionalSymbols("MSFT", out));
    EXPECT_TRUE(out.empty());
}

TEST_F(L1Lines, TradeRingKeepsTheNewest)
{
    store.SetTradeCapacity(3);
    store.Watch("IBM", winA);
    for (int i = 1; i <= 5; ++i)
        line(UpdateLine('Q', "IBM", {{"Message Contents", i == 3 ? "Cb" : "C"},
                                     {"Extended Trade", std::to_string(100 + i)},
                                     {"Extended Trade Time", "09:30:0" + std::to_string(i) + ".123456789"}}));
    line(UpdateLine('Q', "IBM", {{"Message Contents", "b"}})); // no trade in it
    CL1SymbolRec* record = nullptr;
    ASSERT_TRUE(store.LookupSymbol("IBM", record));
    const std::vector<sTimeAndSalesRec> trades = record->Trades();
    ASSERT_EQ(trades.size(), 3u);
    EXPECT_EQ(trades[0].sequence, 5);
    EXPECT_EQ(trades[1].sequence, 4);
    EXPECT_EQ(trades[2].sequence, 3);
    EXPECT_EQ(trades[0].price, 105.0);
    EXPECT_EQ(trades[0].Time(), "09:30:05.12345678"); // first 17 characters

    // The watch list's store keeps none.
    CL1DataStore plain;
    plain.Socket().SetNameResolver(&names);
    plain.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
    const std::string q = UpdateLine('Q', "IBM", {{"Message Contents", "C"}}) + "\n";
    plain.Socket().AssembleLines(q.data(), q.size());
    ASSERT_TRUE(plain.LookupSymbol("IBM", record));
    EXPECT_EQ(record->TradeCount(), 0);
}

TEST_F(L1Lines, LateLinesMakeRecordsThatStay)
{
    line(UpdateLine('Q', "AAPL", {{"Bid", "64"}}));
    EXPECT_EQ(quote("AAPL").bid.value, 64.0);
    EXPECT_TRUE(paints.empty());
}

TEST_F(L1Lines, KeyAnswerComesFromTheSetting)
{
    const QString key = halv::kFeedStartupKey;
    EXPECT_EQ(CL1DataSocket::KeyAnswer(), 'H');
    const std::pair<QString, char> cases[] = {
        {"K", 'K'}, {"7", '7'}, {"", 'H'}, {"KK", 'H'}, {",", 'H'}, {" ", 'H'}, {"\n", 'H'}, {"\u00e9", 'H'},
    };
    for (const auto& [text, answer] : cases) {
        RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("KeyAnswer"), text);
        EXPECT_EQ(CL1DataSocket::KeyAnswer(), answer) << text.toStdString();
    }
}

TEST(L1Symbols, BaseSymbolIsThePartBeforeTheFirstMarketSeparator)
{
    EXPECT_EQ(CL1DataStore::BaseSymbol("IBM--CHX--X"), "IBM");
    EXPECT_EQ(CL1DataStore::BaseSymbol("IBM-CHX"), "IBM-CHX");
}
