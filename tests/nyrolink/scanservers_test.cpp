// nyrolink's scan login and scan servers: the request form, the ranking and
// who is served.
#include "nyrolink/feedservice.h"
#include "nyrolink/historysource.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/scanloginserver.h"
#include "nyrolink/scanranker.h"
#include "nyrolink/scanrequest.h"
#include "nyrolink/scanserver.h"
#include "support/feedclient.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QTest>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

using namespace nyro;

namespace {

// Tests run scan requests through three layers: parsing a comma-separated line, ranking the
// engine's universe for the parsed request, and serving the ranked symbols over a socket. The
// parser tests need no fixture state. The ranking tests parse a line and hand it to the ranker
// with an engine and history they own, getting back universe indices that are checked against the
// engine's own data. The server tests start an in-process feed and talk to it through a client
// socket: a login line first, then a request line, then comma-separated symbol lists come back
// until the scan ends.
struct RequestCase {
    const char* name;
    const char* line;
    bool valid;
};

class ScanRequests : public testing::TestWithParam<RequestCase> {};

// Compares acceptance alone; what the parsed fields hold is exercised by the ranking tests, which
// feed parsed lines to the ranker.
TEST_P(ScanRequests, ParseOrRefuse)
{
    EXPECT_EQ(ScanRequest::parse(GetParam().line).has_value(), GetParam().valid);
}

// A line reads as w plus a user name, rows, market mask, direction and ranking field, then
// criteria in groups of four: field, condition and two limits. So
// "wjdoe,10,15,0,37,37,4,0,0,14,5,2,0" asks for 10 rows ranked by field 37, where field 37 is
// above 0 and field 14 is at least 2. The user name may be empty, a trailing carriage return is
// accepted, and -1 is a valid ranking field.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanRequests,
    testing::Values(RequestCase{"Scoutboard", "wjdoe,10,15,0,37,37,4,0,0,14,5,2,0", true},
                    RequestCase{"NoCriteria", "w,49,7,1,0,0,0,0,0\r", true},
                    RequestCase{"CustomDoubles", "wjdoe,5,7,0,25,25,6,2.000000,10.500000", true},
                    RequestCase{"NoFieldRanking", "wjdoe,5,7,0,-1,-1,0,0,0", true},
                    RequestCase{"NotARequest", "x", false},
                    RequestCase{"CriteriaNotInFours", "wjdoe,5,7,0,37,37,4,0", false},
                    RequestCase{"UnknownField", "wjdoe,5,7,0,99,0,0,0,0", false},
                    RequestCase{"UnknownCondition", "wjdoe,5,7,0,37,37,9,0,0", false},
                    RequestCase{"MaskPastPreferreds", "wjdoe,5,16,0,37,0,0,0,0", false},
                    RequestCase{"TextForNumber", "wjdoe,five,7,0,37,0,0,0,0", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ScanRanking : public testing::Test {
protected:
    // The time of day is in microseconds since midnight: 34200 seconds is 09:30:00.
    MarketEngine engine{1, SessionClock(2024, 1, 5, 34200LL * 1000000)};
    // Built from engine, so it has to stay declared after it: members are initialised in
    // declaration order.
    HistorySource history{engine, 1, 10};

    // Returns indices into the engine's universe, best rank first. A refused line fails the test
    // but yields an empty list, so the calling test goes on without dereferencing an empty
    // optional.
    std::vector<int> rank(const std::string& line)
    {
        const auto r = ScanRequest::parse(line);
        EXPECT_TRUE(r) << line;
        return r ? ScanRanker::rank(engine, history, *r) : std::vector<int>();
    }
};

TEST_F(ScanRanking, HonoursMarketsRowsAndDirection)
{
    struct Case {
        int mask;
        int market;
    };
    // One mask bit per listed market. Setting a single bit at a time shows that each bit selects
    // its own market and lets no other through.
    for (const Case c : {Case{1, market::NYSE}, Case{2, market::NYSEALT}, Case{4, market::NASDAQ}}) {
        // The criterion group 0,0,0,0 has condition 0, which filters nothing, so the mask alone
        // decides who is listed.
        const auto only = rank("wx,50," + std::to_string(c.mask) + ",0,7,0,0,0,0");
        // Without this an empty result would pass the loop below, having checked nothing.
        ASSERT_FALSE(only.empty());
        EXPECT_LE(only.size(), 50u);
        for (int i : only)
            EXPECT_EQ(engine.universe().at(i).listedMarket, c.market) << engine.universe().at(i).symbol;
    }
    // Average volume: largest first, then smallest first.
    const auto down = rank("wx,20,7,0,7,0,0,0,0");
    const auto up = rank("wx,20,7,1,7,0,0,0,0");
    ASSERT_EQ(down.size(), 20u);
    // Neighbours are compared, which proves the whole order; equal volumes may stand in either
    // order.
    for (size_t i = 1; i < down.size(); ++i) {
        EXPECT_GE(engine.universe().at(down[i - 1]).avgVolume, engine.universe().at(down[i]).avgVolume);
        EXPECT_LE(engine.universe().at(up[i - 1]).avgVolume, engine.universe().at(up[i]).avgVolume);
    }
    // Asking for 80 rows gives 50: the ranker caps the list rather than refusing the request.
    EXPECT_EQ(rank("wx,80,7,0,7,0,0,0,0").size(), 50u);
}

TEST_F(ScanRanking, CriteriaFilterAndPreferredsNeedTheirBit)
{
    // Condition 6 is a range with both ends included, here a close from 20 to 30.
    for (int i : rank("wx,50,7,0,14,14,6,20,30"))
        EXPECT_TRUE(engine.quoteUpToNow(i).close >= 20 && engine.quoteUpToNow(i).close <= 30);
    // Condition 5 is "at least" and takes its limit from the first number; the second, 0, plays no
    // part.
    for (int i : rank("wx,50,7,1,14,14,5,100,0"))
        EXPECT_GE(engine.quoteUpToNow(i).close, 100);
    const auto preferreds = [&](const std::vector<int>& found) {
        return std::count_if(found.begin(), found.end(), [&](int i) { return engine.universe().at(i).preferred; });
    };
    // Beta, smallest first: the preferred issues move least.
    EXPECT_EQ(preferreds(rank("wx,50,7,1,8,0,0,0,0")), 0);
    // Mask 15 is 7 plus 8, and bit 8 admits the preferred issues. The exact count depends on the
    // engine's universe, so a change to the preferred issues there can change the 4.
    EXPECT_EQ(preferreds(rank("wx,50,15,1,8,0,0,0,0")), 4);
    // Every result is a symbol level-1 knows.
    for (int i : rank("wx,50,15,1,8,0,0,0,0"))
        EXPECT_EQ(engine.universe().find(engine.universe().at(i).symbol), i);
}

TEST_F(ScanRanking, EveryCriteriaFieldCodeHasAValue)
{
    engine.setTimeOfDay((34200LL + 60) * 1000000); // traded since the open: the day has its open, high and low
    const int ibm = engine.universe().find("IBM");
    // The same list of codes stands in the extreme limits test below; a new field code has to be
    // added to both to be covered.
    for (int code : {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 38, 22, 23, 25, 26, 27, 28, 29,
                     30, 31, 34, 36, 37}) {
        // A code has to pass in three places: the parser knows it, the ranker can compute it for
        // one symbol, and a ranking by it lists something.
        EXPECT_TRUE(ScanRequest::knownField(code)) << code;
        EXPECT_TRUE(ScanRanker::fieldValue(engine, history, ibm, code).has_value()) << code;
        EXPECT_FALSE(rank("wx,5,7,0," + std::to_string(code) + ",0,0,0,0").empty()) << code;
    }
}

TEST_F(ScanRanking, ExtremeLimitsOnEveryFieldFilterSoundly)
{
    engine.setTimeOfDay((34200LL + 3600) * 1000000);
    // Both ends of the double range, zero, and a value just below zero. The last differs from 0 by
    // 1e-6, well over the 1e-9 tolerance used for equality below, so the two stay distinct limits.
    const char* const limits[] = {"-1e308", "0", "1e308", "-0.000001"};
    for (int code : {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 38, 22, 23, 25, 26, 27, 28, 29,
                     30, 31, 34, 36, 37}) {
        for (int condition = 1; condition <= 6; ++condition) {
            for (const char* limit : limits) {
                const std::string c = std::to_string(code);
                // The field both ranks and filters, so one value per symbol is enough to check the
                // filter and the order. Code 14, condition 5 and limit 0 give
                // "wx,50,15,0,14,14,5,0,1e308".
                const std::string line = "wx,50,15,0," + c + ',' + c + ',' + std::to_string(condition) + ',' + limit +
                                         ",1e308";
                const auto found = rank(line);
                EXPECT_LE(found.size(), 50u) << line;
                const double v1 = std::stod(limit);
                for (int i : found) {
                    // The dereference relies on a listed symbol having a value for the field it
                    // was filtered by.
                    const double x = *ScanRanker::fieldValue(engine, history, i, code);
                    // Restates the six conditions independently of the ranker: at most, below,
                    // equal, above, at least, and range. The range's second limit is 1e308, so its
                    // lower end is the one tested.
                    const bool ok = condition == 1 ? x <= v1 : condition == 2 ? x < v1 : condition == 3 ? std::fabs(x - v1) < 1e-9
                                  : condition == 4 ? x > v1 : condition == 5 ? x >= v1 : x >= std::min(v1, 1e308);
                    EXPECT_TRUE(ok) << line << ": " << engine.universe().at(i).symbol << ' ' << x;
                }
                // Direction 0 puts the largest first. Starting at 1 leaves lists of no or one
                // symbol alone.
                for (size_t k = 1; k < found.size(); ++k)
                    EXPECT_GE(*ScanRanker::fieldValue(engine, history, found[k - 1], code),
                              *ScanRanker::fieldValue(engine, history, found[k], code)) << line;
            }
        }
    }
    // A limit past a double is no number: the request is refused, not read as infinity.
    EXPECT_FALSE(ScanRequest::parse("wx,50,15,0,37,37,4,1e309,0"));
}

class ScanServers : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can rely on a
    // running feed.
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess};
};

TEST_F(ScanServers, LoginServerNamesTheScanServerOnEntryNine)
{
    FeedClient login;
    ASSERT_TRUE(login.connectTo(feed.scanLogin));
    const int at = login.waitFor([](const std::string& l) { return !l.empty(); });
    ASSERT_GE(at, 0);
    const std::string reply = login.lines[size_t(at)];
    // The port is the part whose length varies: 16 other characters plus five digits make 21, plus
    // four make 20.
    EXPECT_EQ(reply.size(), feed.service().scanServer().port() >= 10000 ? 21u : 20u);
    // Compared as a prefix, since replyLine() may hold more than the line the client received.
    EXPECT_EQ(reply, feed.service().scanLogin().replyLine().substr(0, reply.size()));
}

TEST_F(ScanServers, ServesOnlyTheAccountItIssued)
{
    const quint16 port = feed.service().scanServer().port();
    FeedClient stranger;
    ASSERT_TRUE(stranger.connectTo(port));
    // Differs from the accepted login below in its third field, 999999 against 100001. The request
    // goes in the same write, so the server has to drop the link even with a scan already waiting
    // behind the login.
    stranger.send("jdoe,real_time,999999,2.5.0.0,E\nwjdoe,5,7,0,37,0,0,0,0\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.socket.state() == QAbstractSocket::UnconnectedState; }, halvtest::kWaitLimitMs));

    FeedClient member;
    ASSERT_TRUE(member.connectTo(port));
    member.send("jdoe,real_time,100001,2.5.0.0,E\nwjdoe,5,15,0,7,14,5,2,0\n");
    const int at = member.waitFor([](const std::string& l) { return !l.empty(); });
    ASSERT_GE(at, 0);
    // Four commas separate the five symbols asked for.
    EXPECT_EQ(std::count(member.lines[size_t(at)].begin(), member.lines[size_t(at)].end(), ','), 4);
    // Again each simulated second, until the log-off.
    ASSERT_TRUE(feed.step(1));
    EXPECT_GE(member.waitFor([](const std::string& l) { return !l.empty(); }), 0);
    EXPECT_EQ(feed.service().scanServer().activeScans(), 1);
    // A bare x is no scan request, as the parser table shows; here it ends the running scan. The
    // server handles it asynchronously, hence the wait for the count to fall.
    member.send("x\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return feed.service().scanServer().activeScans() == 0; }, halvtest::kWaitLimitMs));
}

// While the clock stands the scan server still answers every second, and a
// list with no symbol is an empty line, which a client skips.
TEST_F(ScanServers, AnswersEverySecondWhileTheClockStandsAnEmptyListToo)
{
    FeedClient member;
    ASSERT_TRUE(member.connectTo(feed.service().scanServer().port()));
    // A close of at least 1e300: nothing qualifies.
    member.send("jdoe,real_time,100001,2.5.0.0,E\nwjdoe,5,15,0,7,14,5,1e300,0\n");
    // Nothing steps the feed here, so three lines can come only from the server's own repeating
    // answers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            member.pump();
            return member.lines.size() >= 3;
        },
        halvtest::kWaitLimitMs));
    for (const std::string& line : member.lines)
        EXPECT_EQ(line, "");
    // An empty list does not end the scan; it stays active and may list symbols later.
    EXPECT_EQ(feed.service().scanServer().activeScans(), 1);
}

// A feed started as a user starts it, on a live clock, nothing watched: each
// Scout Board scan (volume above 0, close at least 2) lists symbols at once.
TEST(ScanServersFresh, EveryScoutBoardScanListsSymbolsOnAFreshFeed)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess,
                            {"--start", "2024-01-05 12:00:00", "--news-interval", "0"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    struct Scan {
        const char* name;
        int direction, field;
    };
    // Gainers and losers share a field and differ in direction: 0 ranks the largest change first,
    // 1 the smallest.
    const Scan scans[] = {{"Most Actives", 0, 37},        {"Greatest Gainers %", 0, 0}, {"Greatest Losers %", 1, 0},
                          {"Greatest Volatility", 0, 38}, {"Greatest Gainers", 0, 13},  {"Greatest Losers", 1, 13}};
    MarketEngine& engine = feed.service().engine();
    for (const Scan& scan : scans) {
        SCOPED_TRACE(scan.name);
        FeedClient client; // a link of its own: no list of another scan comes late
        ASSERT_TRUE(client.connectTo(feed.service().scanServer().port()));
        // For "Greatest Losers %" this makes "whalvdemo,10,15,1,0,37,4,0,0,14,5,2,0": ten rows,
        // direction 1, field 0, then the two criteria.
        client.send("halvdemo,real_time,100001,2.5.0.0,E\nwhalvdemo,10,15," + std::to_string(scan.direction) + ',' +
                    std::to_string(scan.field) + ",37,4,0,0,14,5,2,0\n");
        const int at = client.waitFor([](const std::string& l) { return !l.empty(); });
        ASSERT_GE(at, 0) << "no list";
        const std::string line = client.lines[size_t(at)];
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 9) << line;
        size_t from = 0;
        // Walks the symbols without a trailing comma. In "IBM,GE" the first comma is at 3, giving
        // "IBM", and from becomes 4; then find returns npos, substr runs to the end for "GE", and
        // the loop stops after checking it.
        for (;;) {
            const size_t comma = line.find(',', from);
            const int i = engine.universe().find(line.substr(from, comma - from));
            ASSERT_GE(i, 0) << line;
            const QuoteState& q = engine.quoteUpToNow(i);
            // Strictly above 0 and at least 2.0, matching conditions 4 and 5 in the request.
            EXPECT_GT(q.volume, 0) << engine.universe().at(i).symbol;
            EXPECT_GE(q.close, 2.0) << engine.universe().at(i).symbol;
            // The order alone would not prove this: with too few rising symbols, a gainers list
            // would fill up with unchanged or falling ones.
            if (scan.field == 0 || scan.field == 13) { // gainers gained, losers lost
                EXPECT_TRUE(scan.direction == 0 ? q.last > q.close : q.last < q.close)
                    << engine.universe().at(i).symbol << ' ' << q.last << " against " << q.close;
            }
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
}

} // namespace
