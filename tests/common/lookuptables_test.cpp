/*
 * Checks the tables of listed markets and security types, which are fetched as text from the
 * lookup port of the feed. The fake feed runs on the test's own thread, so a call that talks to it
 * goes through runBlocking, which puts the call on another thread and keeps the event loop turning
 * here. Tables find the feed by the port given to setLookupPort, which must be called before the
 * first fetch. ReplyProbe shows the raw reply, parse the split lines, and the table tests what is
 * kept of them.
 */
#include "common/listedmarkets.h"
#include "common/securitytypes.h"
#include "feedwire/suiteconstants.h"
#include "support/fakelookupfeed.h"
#include "support/floodpeer.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <future>
#include <gtest/gtest.h>

using namespace halv;

namespace {


void setLookupPort(quint16 port)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), port, halvtest::freePort());
}

// Runs a blocking table call on another thread while this one serves the
// fake feed; false when it did not return within limitMs.
template <class F>
bool runBlocking(F call, int limitMs = 20000)
{
    // The async policy is required: a deferred call would not start until get and would not report
    // ready here.
    auto done = std::async(std::launch::async, std::move(call));
    // Waiting inside qWaitFor processes events, which lets the fake feed on this thread accept and
    // answer. A plain wait would leave both sides waiting for each other.
    const bool finished = QTest::qWaitFor(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        limitMs);
    // An exception from the call is passed on by get. After a timeout get is skipped, but the
    // future's destructor still waits for the call to end, so references the call captured stay
    // valid until then.
    if (finished)
        done.get();
    return finished;
}

// Exposes the reply text of one exchange.
class ReplyProbe : public CLookupSystemInfo {
public:
    void Request() override { sent = Fetch("SLM\r\n"); }
    const std::string& reply() const { return m_reply; }
    bool sent = false;
};

struct Parsed {
    int code;
    std::vector<std::string> fields;
    bool operator==(const Parsed&) const = default;
};

// Copies the fields into strings, so the result does not depend on what the callback was lent.
std::vector<Parsed> parse(std::string_view reply)
{
    std::vector<Parsed> out;
    CLookupSystemInfo::ParseReply(reply, [&](int code, CLookupSystemInfo::Fields fields) {
        out.push_back({code, std::vector<std::string>(fields.begin(), fields.end())});
    });
    return out;
}

} // namespace

TEST(CLookupSystemInfo, ReplyLinesAreCutByTheTokenizerRules)
{
    struct Case {
        const char* name;
        std::string_view reply;
        // An empty array means that the callback did not run at all, unlike a line with just a
        // code, which gives that code with no fields.
        std::vector<Parsed> expected;
    } cases[] = {
        {"plain line", "7,NYSE,New York Stock Exchange,EQUITY,0\n",
         {{7, {"NYSE", "New York Stock Exchange", "EQUITY", "0"}}}},
        {"runs of commas collapse, an empty field shifts the rest left", "12,,CSE,,,Cincy\n",
         {{12, {"CSE", "Cincy"}}}},
        {"leading commas are skipped", ",,5,A\n", {{5, {"A"}}}},
        {"CR of a CR LF line end is not kept", "1,EQUITY,Equity\r\n",
         {{1, {"EQUITY", "Equity"}}}},
        {"text after the last LF is ignored", "1,A\n2,B", {{1, {"A"}}}},
        {"empty and comma-only lines are skipped", "\n\r\n,,,\n3,C\n", {{3, {"C"}}}},
        {"codes out of range are skipped", "256,X\n300,Y\n-1,Z\n255,W\n0,V\n",
         {{255, {"W"}}, {0, {"V"}}}},
        {"a code that is not a number reads as 0", "abc,ZERO\n", {{0, {"ZERO"}}}},
        {"a line with only its code still counts", "9\n", {{9, {}}}},
        {"atoi stops at the first non-digit", "8x,H\n", {{8, {"H"}}}},
        {"an overlong number is out of range", "99999999999999999999,X\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.reply), c.expected) << c.name;
}

TEST(CLookupSystemInfo, ReadReplyStopsAtTheEndMarkerOrRefusal)
{
    struct Case {
        const char* name;
        // The pieces the feed sends one after another; a marker cut in two must still be found.
        QList<QByteArray> chunks;
        std::string expected;
    } cases[] = {
        {"leading CR and LF removed, text from the marker on dropped",
         {"\r\n\r\n7,A\r\n!ENDMSG!,\r\n9,Z\n"}, "7,A\r\n"},
        {"marker split across two receives", {"7,A\n!END", "MSG!,\n"}, "7,A\n"},
        {"connection closed before the marker", {"7,A\n8,B"}, "7,A\n8,B"},
        {"syntax error ended by the marker", {"E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"}, ""},
        {"syntax error without a marker", {"E,!SYNTAX_ERROR!,\n"}, ""},
        {"syntax error after the marker is not the reply's", {"7,A\n!ENDMSG!,\nE,!SYNTAX_ERROR!\n"},
         "7,A\n"},
    };
    for (const Case& c : cases) {
        FakeLookupFeed feed(c.chunks);
        ASSERT_TRUE(feed.listen());
        setLookupPort(feed.port());
        ReplyProbe probe;
        ASSERT_TRUE(runBlocking([&] { probe.Request(); })) << c.name;
        // A refused request still counts as a completed exchange: Fetch gives true and the reply
        // is empty.
        EXPECT_TRUE(probe.sent) << c.name;
        EXPECT_EQ(probe.reply(), c.expected) << c.name;
        ASSERT_EQ(feed.requests().size(), 1) << c.name;
        EXPECT_EQ(feed.requests().front(), QByteArray("SLM\r\n")) << c.name;
    }
}

TEST(CListedMarkets, LoadsOnFirstUseAndNeverAgain)
{
    FakeLookupFeed feed({"7,NYSE,New York Stock Exchange,EQUITY,0\r\n"
                         "300,BIG,Out of range\r\n"
                         "12,,CSE,,Cincinnati\r\n"
                         "5\r\n",
                         "!ENDMSG!,\r\n"});
    ASSERT_TRUE(feed.listen());
    setLookupPort(feed.port());

    CListedMarkets markets;
    // Gives the feed the chance to accept a connection; without it the count would be 0 even if
    // the constructor had connected.
    QCoreApplication::processEvents();
    EXPECT_EQ(feed.connections(), 0) << "construction must not reach the feed";
    EXPECT_FALSE(markets.IsLoaded());

    QString name;
    ASSERT_TRUE(runBlocking([&] { name = markets.GetShortName(7); }));
    EXPECT_EQ(name, QStringLiteral("NYSE"));
    EXPECT_TRUE(markets.IsLoaded());
    EXPECT_EQ(markets.GetDescription(7), QStringLiteral("New York Stock Exchange"));
    EXPECT_EQ(markets.GetEntry(7).field3, "EQUITY");
    EXPECT_EQ(markets.GetEntry(7).field4, "0");
    EXPECT_EQ(markets.GetShortName(12), QStringLiteral("CSE"));
    EXPECT_EQ(markets.GetDescription(12), QStringLiteral("Cincinnati"));
    EXPECT_EQ(markets.GetShortName(5), QString());
    EXPECT_EQ(markets.GetShortName(300), QString());
    EXPECT_EQ(markets.GetShortName(8), QString());
    EXPECT_EQ(markets.GetEntryCount(), 3); // 7, 12 and the code-only 5
    EXPECT_EQ(markets.ShortNameView(7), "NYSE");
    EXPECT_EQ(markets.ShortNameView(-1), "");
    EXPECT_EQ(markets.ShortNameView(256), "");
    // Called straight on this thread, as a loaded table returns without using the network. The
    // single connection covers all the lookups above.
    markets.Request();
    EXPECT_EQ(feed.connections(), 1);
}

TEST(CListedMarkets, UnreachableFeedGivesEmptyNamesAndIsTriedAgain)
{
    const quint16 port = halvtest::freePort();
    setLookupPort(port);
    CListedMarkets markets;
    // A failed connection leaves the table unloaded, so the next accessor tries again, here once a
    // feed listens on the same port.
    EXPECT_EQ(markets.GetShortName(7), QString());
    EXPECT_EQ(markets.ShortNameView(7), "");
    EXPECT_FALSE(markets.IsLoaded());

    FakeLookupFeed feed({"7,NYSE,New York Stock Exchange\n!ENDMSG!,\n"});
    ASSERT_TRUE(feed.listen(port));
    std::string_view view;
    ASSERT_TRUE(runBlocking([&] { view = markets.ShortNameView(7); }));
    EXPECT_EQ(view, "NYSE");
    EXPECT_TRUE(markets.IsLoaded());
}

TEST(CListedMarkets, SyntaxErrorLeavesAnEmptyTable)
{
    FakeLookupFeed feed({"E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"});
    ASSERT_TRUE(feed.listen());
    setLookupPort(feed.port());
    CListedMarkets markets;
    ASSERT_TRUE(runBlocking([&] { markets.Request(); }));
    EXPECT_TRUE(markets.IsLoaded());
    EXPECT_EQ(markets.GetEntryCount(), 0);
    // Code 0 is the telling one: by the tokenizer rules the E of the error line would read as 0,
    // so an error stored as an entry would turn up there.
    EXPECT_EQ(markets.GetShortName(0), QString());
}

TEST(CSecurityTypes, EveryRequestReplacesTheTable)
{
    FakeLookupFeed feed({"1,EQUITY,Equity\r\n6,INDEX,Index\r\n!ENDMSG!,\r\n"});
    ASSERT_TRUE(feed.listen());
    setLookupPort(feed.port());
    CSecurityTypes types;
    EXPECT_EQ(types.GetShortName(1), QString()) << "accessors never fetch";
    EXPECT_EQ(feed.connections(), 0);

    ASSERT_TRUE(runBlocking([&] { types.Request(); }));
    EXPECT_EQ(types.GetShortName(1), QStringLiteral("EQUITY"));
    EXPECT_EQ(types.GetDescription(1), QStringLiteral("Equity"));
    EXPECT_EQ(types.GetEntry(6).description, "Index");
    EXPECT_EQ(types.ShortNameView(6), "INDEX");
    EXPECT_EQ(types.GetShortName(256), QString());
    EXPECT_EQ(types.GetEntryCount(), 2);

    feed.setReply({"8,FUTURE,Future\r\n!ENDMSG!,\r\n"});
    ASSERT_TRUE(runBlocking([&] { types.Request(); }));
    EXPECT_EQ(feed.connections(), 2);
    // The new reply replaces the table and is not merged into it: 1 and 6 are gone and just 8 is
    // left.
    EXPECT_EQ(types.GetEntryCount(), 1);
    EXPECT_EQ(types.GetShortName(1), QString());
    EXPECT_EQ(types.GetShortName(8), QStringLiteral("FUTURE"));

    // A refusal empties the table as well; the old entries are not kept.
    feed.setReply({"E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"});
    ASSERT_TRUE(runBlocking([&] { types.Request(); }));
    EXPECT_EQ(types.GetEntryCount(), 0);
    EXPECT_EQ(types.GetShortName(8), QString());
}

TEST(CLookupSystemInfo, FeedThatAcceptsAndNeverAnswersIsGivenUp)
{
    FakeLookupFeed feed({}, /*hang=*/true);
    ASSERT_TRUE(feed.listen());
    setLookupPort(feed.port());

    // The default limit, with a bound well above it.
    CListedMarkets markets;
    EXPECT_EQ(markets.TimeLimit(), CLookupSystemInfo::kDefaultTimeLimitMs);
    // The start value is not empty, so the empty name below has to come from the call.
    QString name = QStringLiteral("unset");
    ASSERT_TRUE(runBlocking([&] { name = markets.GetShortName(7); },
                            CLookupSystemInfo::kDefaultTimeLimitMs + 20000));
    EXPECT_EQ(name, QString());
    EXPECT_EQ(feed.requests().size(), 1);

    // What the hung feed had sent by then counts as its reply: the table is
    // loaded (empty) and the window is not held again on the next lookup.
    EXPECT_TRUE(markets.IsLoaded());

    CSecurityTypes types;
    // A limit of 300 ms keeps this second wait short; the bound of 20 s catches a call that
    // ignores it.
    types.SetTimeLimit(300);
    ASSERT_TRUE(runBlocking([&] { types.Request(); }, 20000));
    EXPECT_EQ(types.GetEntryCount(), 0);
}

// A feed that takes the connection and reads nothing: a request more than
// the kernel holds waits, and the link is given up at the send stall time
// every feed link keeps, not at the exchange's far longer time limit.
TEST(CLookupSystemInfo, AFeedThatReadsNothingIsGivenUpAtTheSendStall)
{
    halvtest::FloodPeer peer({.reads = false});
    ReplyProbe probe;
    // The exchange limit of 120 s lies beyond the 30 s bound of runBlocking, so the test passes
    // only if something earlier, the 500 ms send stall, ends the call.
    probe.SetTimeLimit(120000);
    probe.SetSendStallAfter(std::chrono::milliseconds(500));
    // The filler is 16 << 20, or 16777216, bytes long, so that the socket buffers cannot take it
    // whole and the sending has to wait.
    const std::string request = "SLM," + std::string(16 << 20, 'x') + "\r\n";
    bool sent = true;
    ASSERT_TRUE(runBlocking([&] { sent = probe.SendRequest(request, peer.port()); }, 30000))
        << "still sending after 30 s";
    EXPECT_FALSE(sent);
}
