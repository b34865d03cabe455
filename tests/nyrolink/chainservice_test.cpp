// Option chain and futures lists on the lookup port: the reply to each kind
// of request, and the same over real TCP.
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/chainservice.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"

#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace nyro;

namespace {

// Built on the first call and then shared, so references into it stay valid for the whole run. The
// fixed day is what makes the expected counts and expiry months below hold.
const Universe& universe()
{
    static const Universe u(SessionClock::daysFromCivil(2024, 1, 5));
    return u;
}

// A reply taken apart. Symbols before the ":" token go to calls and those after it to puts; a
// futures or spread list has no ":" and so lands wholly in calls.
struct Reply {
    std::vector<std::string> calls, puts;
    // Set by the ":" itself, not by there being puts, so a calls-only list can be told from a list
    // without sides.
    bool separated = false;
    std::string status; // "list", "NO_DATA" or "!ERROR"
};

// The reply's one list line (or status line), then the end line.
Reply parse(const std::string& text)
{
    Reply r;
    const size_t lf = text.find('\n');
    EXPECT_NE(lf, std::string::npos);
    // The rest must equal the end line exactly, so nothing may follow it. Without a line feed, lf
    // + 1 wraps to 0 and the whole text is compared, which fails the check instead of throwing.
    EXPECT_EQ(text.substr(lf + 1), std::string(ChainService::kEnd)) << text.substr(0, 80);
    const std::string line = text.substr(0, lf);
    if (line == "NO_DATA" || line == "!ERROR") {
        r.status = line;
        return r;
    }
    r.status = "list";
    EXPECT_EQ(line.back(), ',') << line;
    size_t pos = 0;
    // A token counts once its comma is found, which is why the list must end in one. "A,B,:,C,"
    // gives the calls A and B and the put C; without the last comma C would be lost.
    for (size_t comma; (comma = line.find(',', pos)) != std::string::npos; pos = comma + 1) {
        const std::string token = line.substr(pos, comma - pos);
        if (token == ":")
            r.separated = true;
        else
            (r.separated ? r.puts : r.calls).push_back(token);
    }
    return r;
}

// Looks up a symbol that a reply listed. An unknown one fails the expectation and then yields
// instrument 0, so the caller can go on without indexing by a negative number.
const Instrument& item(const std::string& symbol)
{
    const int at = universe().find(symbol);
    EXPECT_GE(at, 0) << symbol;
    return universe().at(std::max(at, 0));
}

// The underlyings' prices these lists are measured against: where the universe laid the strikes.
double basePrice(int index) { return universe().at(index).basePrice; }

// Year and month as one number that sorts by date: 2024-01-19 gives 202401. The remainder by 100
// is the month alone, which the January case uses to accept both years.
int expiryMonth(const Instrument& in)
{
    int y, m, d;
    SessionClock::civilFromDays(in.expiryDays, y, m, d);
    return y * 100 + m;
}

struct ListCase {
    // Becomes the test's name, so it may hold only letters and digits.
    const char* name;
    const char* request;
    size_t calls, puts;
    // True for option requests, even when one side is empty, and false for futures and spreads.
    bool separated;
    // Holds for every listed symbol.
    std::function<bool(const Instrument&)> each;
};

// GoogleTest finds this by argument type and prints the request for a failed case instead of the
// struct's raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.request; }

class ChainLists : public ::testing::TestWithParam<ListCase> {};

} // namespace

// IBM closed at 121.50: strikes 100 to 135 by 5, expiring 2024-01-19,
// 02-16, 03-15 and 2025-01-17. ES has March, June, September and December
// 2024 contracts and one calendar spread.
TEST_P(ChainLists, ListsWhatTheRequestChooses)
{
    const ListCase& c = GetParam();
    // The line end is added here, while the status cases send none, so the two suites cover both
    // forms.
    const Reply r = parse(ChainService::reply(universe(), std::string(c.request) + "\r\n", basePrice));
    ASSERT_EQ(r.status, "list");
    EXPECT_EQ(r.calls.size(), c.calls);
    EXPECT_EQ(r.puts.size(), c.puts);
    EXPECT_EQ(r.separated, c.separated);
    // Walks pointers, not copies, so that the check below can tell by address which side a symbol
    // was listed on.
    for (const auto* list : {&r.calls, &r.puts}) {
        for (const std::string& s : *list) {
            const Instrument& in = item(s);
            // Futures and spreads have no side and are held to the case's own rule alone.
            if (in.kind == InstrumentKind::Option) {
                EXPECT_EQ(in.isCall, list == &r.calls) << s;
            }
            EXPECT_TRUE(c.each(in)) << s;
        }
    }
}

const auto any = [](const Instrument&) { return true; };

// The IBM counts come from 8 strikes times 4 expiries: 32 calls and 32 puts. Strikes 110 to 120
// are 3, times 4 expiries makes 12 a side. Two in and one out of the money at 121.50 gives calls
// at 115, 120 and 125 and puts at 120, 125 and 130. Month letters choose the side as well: A takes
// January calls in both years, 16 in all, and no puts. ABCMNO with 2 near months first picks
// January to March, then keeps January and February.
INSTANTIATE_TEST_SUITE_P(
    Requests, ChainLists,
    ::testing::Values(
        ListCase{"AllOfIbm", "CEO,IBM,pc,,0,F,0,0.000000,0.000000,", 32, 32, true, any},
        ListCase{"DefaultCriteriaNearestExpiry", "CEO,IBM,pc,,1,F,0,0.000000,0.000000,", 8, 8, true,
                 [](const Instrument& in) { return expiryMonth(in) == 202401; }},
        ListCase{"CallsOnlyKeepTheSeparator", "CEO,IBM,c,,0,T,0,0.000000,0.000000,", 32, 0, true, any},
        ListCase{"FebruaryCallsAndPuts", "CEO,IBM,pc,BN,0,F,0,0.000000,0.000000,", 8, 8, true,
                 [](const Instrument& in) { return expiryMonth(in) == 202402; }},
        ListCase{"JanuaryCallsOfBothYears", "CEO,IBM,pc,A,0,F,0,0.000000,0.000000,", 16, 0, true,
                 [](const Instrument& in) { return expiryMonth(in) % 100 == 1; }},
        ListCase{"NearMonthsAfterMonthChoice", "CEO,IBM,pc,ABCMNO,2,F,0,0.000000,0.000000,", 16, 16, true,
                 [](const Instrument& in) { return expiryMonth(in) <= 202402; }},
        ListCase{"StrikeRange", "CEO,IBM,pc,,0,F,1,110.000000,120.000000,", 12, 12, true,
                 [](const Instrument& in) { return in.strike >= 110 && in.strike <= 120; }},
        ListCase{"TwoInOneOutOfTheMoney", "CEO,IBM,pc,,1,F,2,2.000000,1.000000,", 3, 3, true,
                 [](const Instrument& in) { return in.strike >= 115 && in.strike <= 130 && (in.isCall ? in.strike != 130 : in.strike != 115); }},
        ListCase{"FuturesOfARoot", "CFU,ES,,,0,", 4, 0, false,
                 [](const Instrument& in) { return in.kind == InstrumentKind::Future && in.root == "ES"; }},
        ListCase{"FuturesByMonthAndYear", "CFU,@ES,HZ,4,0,", 2, 0, false,
                 [](const Instrument& in) { return expiryMonth(in) == 202403 || expiryMonth(in) == 202412; }},
        ListCase{"NearestFutures", "CFU,CL,,,2,", 2, 0, false,
                 [](const Instrument& in) { return expiryMonth(in) <= 202406; }},
        ListCase{"FutureOptionsOfTwoContracts", "CFO,ES,pc,,,0,", 16, 16, true,
                 [](const Instrument& in) { return in.root == "ES" && expiryMonth(in) <= 202406; }},
        ListCase{"FutureOptionsNearestPuts", "CFO,@CL,p,,4,1,", 0, 8, true,
                 [](const Instrument& in) { return in.root == "CL" && expiryMonth(in) == 202403; }},
        ListCase{"FutureOptionsByMonth", "CFO,GC,c,M,,0,", 8, 0, true,
                 [](const Instrument& in) { return in.root == "GC" && expiryMonth(in) == 202406; }},
        ListCase{"Spread", "CFS,@GC,,,0,", 1, 0, false,
                 [](const Instrument& in) { return in.kind == InstrumentKind::Spread && in.root == "GC"; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    const char* request;
    const char* status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.request; }

class ChainStatus : public ::testing::TestWithParam<StatusCase> {};

// parse also checks the end line, so a status that comes without it fails here too.
TEST_P(ChainStatus, AnswersTheStatusAndTheEnd)
{
    EXPECT_EQ(parse(ChainService::reply(universe(), GetParam().request, basePrice)).status, GetParam().status);
}

// NO_DATA answers a well-formed request that picks nothing, and !ERROR one that cannot be read.
// The month letters show the difference: for futures F is a valid month without an ES contract,
// while A is no futures month at all. For options A is valid and Z is not. The September ES
// contract exists, but options are listed on the nearer two alone, so U gives NO_DATA.
INSTANTIATE_TEST_SUITE_P(
    Requests, ChainStatus,
    ::testing::Values(StatusCase{"UnknownSymbol", "CEO,NOSUCH,pc,,0,F,0,0.000000,0.000000,", "NO_DATA"},
                      StatusCase{"NoOptions", "CEO,SPX,pc,,0,F,0,0.000000,0.000000,", "NO_DATA"},
                      StatusCase{"EmptyStrikeRange", "CEO,IBM,pc,,0,F,1,140.000000,150.000000,", "NO_DATA"},
                      StatusCase{"MonthNotListed", "CFU,ES,F,,0,", "NO_DATA"},
                      StatusCase{"UnknownRoot", "CFS,QQ,,,0,", "NO_DATA"},
                      StatusCase{"NoFutureOptionsThatFar", "CFO,ES,pc,U,,0,", "NO_DATA"},
                      StatusCase{"ShortLine", "CEO,IBM,pc", "!ERROR"},
                      StatusCase{"ExtraField", "CEO,IBM,pc,,0,F,0,0,0,,x", "!ERROR"},
                      StatusCase{"EmptySymbol", "CEO,,pc,,0,F,0,0,0,", "!ERROR"},
                      StatusCase{"BlankInSymbol", "CEO,I BM,pc,,0,F,0,0,0,", "!ERROR"},
                      StatusCase{"BadCallsPuts", "CEO,IBM,x,,0,F,0,0,0,", "!ERROR"},
                      StatusCase{"BadOptionMonth", "CEO,IBM,pc,Z,0,F,0,0,0,", "!ERROR"},
                      StatusCase{"BadNearMonths", "CEO,IBM,pc,,-1,F,0,0,0,", "!ERROR"},
                      StatusCase{"BadBinary", "CEO,IBM,pc,,0,Y,0,0,0,", "!ERROR"},
                      StatusCase{"BadFilterType", "CEO,IBM,pc,,0,F,3,0,0,", "!ERROR"},
                      StatusCase{"BadFilterValue", "CEO,IBM,pc,,0,F,1,abc,5,", "!ERROR"},
                      StatusCase{"BadFutureMonth", "CFU,ES,A,,0,", "!ERROR"},
                      StatusCase{"BadYearDigit", "CFO,ES,pc,,x,0,", "!ERROR"},
                      StatusCase{"UnknownCommand", "CEX,IBM", "!ERROR"}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain whose series laid strikes around prices far apart over their lives
// is answered on one line within the feed's bound, the strikes farthest from
// the price left out first; a narrower request lists them all.
TEST(ChainService, AChainGrownPastTheLineBoundKeepsTheStrikesNearestThePrice)
{
    const int64_t day = SessionClock::daysFromCivil(2026, 12, 17);
    // Prices each instrument by day at 0.5 to about 1.47 times its base. As 7 and 31 share no
    // factor, 31 days in a row take 31 different prices; a remainder of 7, for example, gives 0.5
    // + 7/31, about 0.73. Series laid on different days therefore get strikes far apart, which
    // makes the chains long.
    const Universe wide(day, 0, [](const Instrument& in, int64_t d) {
        return in.basePrice * (0.5 + double((d * 7) % 31) / 31.0);
    });
    // Reads this universe's prices. basePrice above would look the index up in the shared one,
    // where it may mean another instrument.
    const auto priceOf = [&](int i) { return wide.at(i).basePrice; };
    int trimmed = 0;
    std::set<std::string> roots;
    for (int u = 0; u < wide.size(); ++u) {
        const Instrument& under = wide.at(u);
        if (under.options.empty())
            continue;
        const bool future = under.kind == InstrumentKind::Future;
        // A CFO request names a root and so covers its contracts together; later futures of the
        // same root would repeat the same request.
        if (future && !roots.insert(under.root).second)
            continue;
        const std::string request = future ? "CFO," + under.root + ",pc,,,0," : "CEO," + under.symbol + ",pc,,0,F,0,0,0,";
        const std::string text = ChainService::reply(wide, request, priceOf);
        // The position of the line feed is the line's length. If there is none, npos is larger
        // than the bound and fails here as well.
        ASSERT_LE(text.find('\n'), size_t(halv::kMaxFeedLineBytes)) << request;
        const Reply r = parse(text);
        std::set<std::string> listed(r.calls.begin(), r.calls.end());
        listed.insert(r.puts.begin(), r.puts.end());
        // What each listed option's contract is: the underlying's, or one of the root's.
        std::vector<int> all;
        // Gathers the expected options from the universe itself, so the reply is measured against
        // something it did not produce.
        for (int i = 0; i < wide.size(); ++i) {
            const Instrument& in = wide.at(i);
            if (in.kind != InstrumentKind::Option)
                continue;
            // The && belongs to the futures branch alone: an option on a future must share the
            // root, while another option must belong to exactly this underlying.
            if (future ? wide.at(in.underlying).kind == InstrumentKind::Future && in.root == under.root : in.underlying == u)
                all.push_back(i);
        }
        if (listed.size() == all.size())
            continue;
        ++trimmed;
        // Guards against meeting the bound by dropping nearly the whole chain.
        EXPECT_GT(listed.size(), 16u) << request;
        // Start values that the first option on either side replaces.
        double nearestLeft = 1e300, farthestKept = 0;
        for (const int o : all) {
            const double price = priceOf(wide.at(o).underlying);
            // Distance as a share of the price, so that contracts at different prices compare: a
            // strike of 110 at a price of 100 is 0.1 away. Each option is measured against its own
            // contract's price.
            const double away = std::abs(wide.at(o).strike - price) / price;
            if (listed.count(wide.at(o).symbol))
                farthestKept = std::max(farthestKept, away);
            else
                nearestLeft = std::min(nearestLeft, away);
        }
        // Equal distances are allowed, since a call and a put at one strike, or strikes equally
        // far above and below, may fall on either side of the cut.
        EXPECT_LE(farthestKept, nearestLeft) << request;
        // The nearest series alone is listed whole.
        if (!future) {
            const Reply nearest = parse(ChainService::reply(wide, "CEO," + under.symbol + ",pc,,1,F,0,0,0,", priceOf));
            size_t whole = 0;
            // Takes the first option's expiry as the nearest and counts the options that share it,
            // each true adding one.
            for (const int o : under.options)
                whole += wide.at(o).expiryDays == wide.at(under.options.front()).expiryDays;
            EXPECT_EQ(nearest.calls.size() + nearest.puts.size(), whole) << under.symbol;
        } else {
            // Futures options take no strike range: the nearest contract's calls
            // alone, and its puts alone, are listed whole.
            const Reply contract = parse(ChainService::reply(wide, "CFU," + under.root + ",,,1,", priceOf));
            // Must hold before front() is used below; that one symbol leads to the contract whose
            // options are counted.
            ASSERT_EQ(contract.calls.size(), 1u) << under.root;
            for (const bool call : {true, false}) {
                const Reply one =
                    parse(ChainService::reply(wide, "CFO," + under.root + (call ? ",c" : ",p") + ",,,1,", priceOf));
                size_t whole = 0;
                for (const int o : wide.at(wide.find(contract.calls.front())).options)
                    whole += wide.at(o).isCall == call;
                EXPECT_EQ((call ? one.calls : one.puts).size(), whole) << under.root << (call ? " calls" : " puts");
            }
        }
    }
    // Without a trimmed chain the checks on what was left out would never have run, and the test
    // would pass having shown nothing.
    EXPECT_GT(trimmed, 0) << "no chain grew past the bound";
}

// Two requests, one after the other, on one lookup connection.
TEST(ChainFeed, AnswersRequestsInTurnOverTcp)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, {"--manual-clock"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, feed.lookup);
    ASSERT_TRUE(s.waitForConnected(halvtest::kWaitLimitMs));
    // Both requests go out in one write, so the service has to split the lines itself and answer
    // them in order.
    s.write("CEO,IBM,pc,,1,F,0,0.000000,0.000000,\r\nCFS,ES,,,0,\r\n");
    QByteArray got;
    // A read may end anywhere within a reply, so the bytes are collected until both end lines have
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        got += s.readAll();
        return got.count("!ENDMSG!") == 2;
    }, halvtest::kWaitLimitMs));
    const std::string text = got.toStdString();
    // The second reply starts right after the first end line, which gives parse exactly one reply
    // each time.
    const size_t second = text.find(ChainService::kEnd) + ChainService::kEnd.size();
    const Reply chain = parse(text.substr(0, second));
    // The eight strikes laid around the price, and any the days before laid.
    EXPECT_GE(chain.calls.size(), 8u);
    // Each strike laid brings a call and a put, so the sides match however many strikes earlier
    // days added.
    EXPECT_EQ(chain.puts.size(), chain.calls.size());
    for (const std::string& s : chain.calls)
        EXPECT_EQ(s.substr(0, 3), "IBM");
    const Reply spreads = parse(text.substr(second));
    // Stops here if the list is empty, as front() needs an element. The request says ES, but the
    // listed symbol carries the "@".
    ASSERT_EQ(spreads.calls.size(), 1u);
    EXPECT_EQ(spreads.calls.front().substr(0, 3), "@ES");
}
