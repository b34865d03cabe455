// Transcripts of the suite's clients played against the servers over real TCP.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/level1server.h"
#include "nyrolink/mailrelay.h"
#include "nyrolink/scanloginserver.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace nyro;

namespace {

// The order matters: the first test finds the trade time by its place in this list, and the count
// of 68 names fixes the length it expects of a P or Q line.
const std::string kL1Fields =
    "Symbol,Exchange ID,Change,Percent Change,Total Volume,High,Low,Bid,Ask,Bid Size,Ask Size,Tick,Range,Open Interest,"
    "Open,Close,Spread,Settle,Delay,Restricted Code,Net Asset Value,Average Maturity,Price-Earnings Ratio,7 Day Yield,"
    "Percent Off Average Volume,Bid Change,Ask Change,Change From Open,Market Open,Volatility,Market Capitalization,"
    "Fraction Display Code,Decimal Precision,Days to Expiration,Previous Day Volume,Open Range 1,Close Range 1,"
    "Open Range 2,Close Range 2,Number of Trades Today,Bid Time,Ask Time,VWAP,TickID,Financial Status Indicator,"
    "Settlement Date,Bid Market Center,Ask Market Center,Available Regions,Message Contents,"
    "Most Recent Trade Conditions,Most Recent Trade,Most Recent Trade Size,Most Recent Trade Time,"
    "Most Recent Trade Market Center,Most Recent Trade Date,Extended Trade,Extended Trade Size,Extended Trade Time,"
    "Extended Trade Market Center,Extended Trade Date,Extended Trading Change,Extended Trading Difference,Last,"
    "Last Size,Last Time,Last Market Center,Last Date";

// Has 48 names. The SnapQuote test expects them echoed exactly as written here and reads values by
// their place in the list.
const std::string kSnapFields =
    "Symbol,Fraction Display Code,Decimal Precision,Message Contents,Change,Percent Change,Last,Extended Trade Size,"
    "Tick,Total Volume,Bid,Bid Size,Ask,Ask Size,Open,Close,High,Low,Extended Trade Time,Delay,Change From Open,"
    "Volatility,Market Capitalization,Percent Off Average Volume,Bid Change,Ask Change,Spread,Range,Extended Trade,"
    "Extended Trading Change,Restricted Code,Extended Trade Date,Days to Expiration,Open Interest,"
    "Extended Trade Market Center,Settle,Settlement Date,Number of Trades Today,VWAP,TickID,"
    "Financial Status Indicator,Ask Time,Bid Time,Previous Day Volume,Open Range 1,Close Range 1,Open Range 2,"
    "Close Range 2";

// Gives each test a feed of its own, already started. A fatal failure in SetUp makes gtest skip
// the test body, so the bodies use the ports without checking them again.
class Feed : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    halvtest::TestFeed feed;
};

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

} // namespace

TEST_F(Feed, DataLayerConnectsWithKeyAnswerAndSelection)
{
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send("S,SET CLIENT NAME,NYRO DOCS LIB\nS,SET PROTOCOL,5.2\nS,SELECT UPDATE FIELDS," + kL1Fields + "\n");
    // The waits return an index into c.lines, or a negative number when nothing came. The ASSERT
    // must therefore precede any use of the index: cast to size_t, -1 would read far outside the
    // vector.
    ASSERT_GE(c.waitForPrefix("S,KEY,"), 0);
    // This client has to answer the key line before KEYOK comes. It ends this line with CR LF and
    // others with a bare LF, and the server must take both, even mixed within one send.
    c.send("S,KEY,H\r\n");
    ASSERT_GE(c.waitForLine("S,KEYOK"), 0);
    ASSERT_GE(c.waitForLine("S,SERVER CONNECTED"), 0);
    c.send("S,SET CLIENT NAME,HalvNyro QUOTEBOARD\nS,REQUEST STATS\r\nwIBM\nS,REGON,IBM\n");
    const int stats = c.waitForPrefix("S,STATS,");
    ASSERT_GE(stats, 0);
    EXPECT_GE(splitFields(c.lines[size_t(stats)]).size(), 15u);
    const int cust = c.waitForPrefix("S,CUST,");
    ASSERT_GE(cust, 0);
    EXPECT_EQ(splitFields(c.lines[size_t(cust)])[5], "100001");
    const int f = c.waitForPrefix("F,IBM,");
    const int p = c.waitForPrefix("P,IBM,");
    ASSERT_GE(f, 0);
    ASSERT_GE(p, 0);
    EXPECT_EQ(splitFields(c.lines[size_t(p)]).size(), 1u + 68u + 1u); // kind, 68 fields, the end after the last ","
    EXPECT_GE(c.waitForPrefix("R,IBM,"), 0);
    // The feed's clock moves on request, so an update for IBM is brought about by a step instead
    // of by waiting for real time to pass.
    c.send("X,STEP,1\n");
    ASSERT_GE(c.waitForPrefix("X,STEPPED,1,"), 0);
    const int q = c.waitForPrefix("Q,IBM,");
    ASSERT_GE(q, 0);
    const auto fields = splitFields(c.lines[size_t(q)]);
    ASSERT_EQ(fields.size(), 70u);
    // The 1 skips the kind letter; 53 is the zero-based place of the name in kL1Fields, where it
    // is the 54th. The format has 8 characters, a point and 6 digits, which makes 15.
    const std::string& tradeTime = fields[1 + 53]; // Most Recent Trade Time, "HH:MM:SS.ffffff"
    EXPECT_EQ(tradeTime.size(), 15u);
    // The day's first trade, or before it the day before's closing print.
    EXPECT_TRUE(tradeTime.rfind("09:30:0", 0) == 0 || tradeTime == "15:59:59.999999") << tradeTime;
    // Looks through the whole transcript, so it stands last: an error answer to any earlier
    // request that has arrived by now fails the test.
    EXPECT_FALSE(c.has([](const std::string& l) { return startsWith(l, "E,"); }));
}

TEST_F(Feed, SnapQuoteSelectsWithoutKeyAnswerAndGetsTheFieldNames)
{
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send("S,SET CLIENT NAME,HalvNyro SnapQuote\nS,SET PROTOCOL,5.2\n");
    c.send("S,SELECT UPDATE FIELDS," + kSnapFields + "\nwMSFT\n");
    ASSERT_GE(c.waitForLine("S,CURRENT UPDATE FIELDNAMES," + kSnapFields), 0);
    const int p = c.waitForPrefix("P,MSFT,");
    ASSERT_GE(p, 0);
    // The line splits into the kind, 48 values and an empty part behind the last comma, 50 in all.
    // With the first and last removed, an index into values is also the place in kSnapFields: 1 is
    // Fraction Display Code, 2 is Decimal Precision.
    auto values = splitFields(c.lines[size_t(p)]);
    values.erase(values.begin());
    ASSERT_EQ(values.back(), "");
    values.pop_back();
    EXPECT_EQ(values.size(), 48u);
    EXPECT_EQ(values[1], "12");
    EXPECT_EQ(values[2], "2");
    c.send("wNOSUCH\n");
    EXPECT_GE(c.waitForLine("n,NOSUCH"), 0);
}

TEST_F(Feed, OptionChainsSeeTheExactKeyOkLine)
{
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send("S,SET PROTOCOL,5.2\n");
    c.send("S,SET CLIENT NAME,HalvNyro OptionChains\n");
    c.send("S,SELECT UPDATE FIELDS,Symbol,Exchange ID,Most Recent Trade,Change,Total Volume,Most Recent Trade Size,High,"
           "Low,Bid,Ask,Bid Size,Ask Size,Most Recent Trade Time,Open Interest,Open,Close,Settle,Most Recent Trade Date,"
           "Fraction Display Code,Decimal Precision,Days to Expiration,Previous Day Volume,Tick,Message Contents\n");
    EXPECT_GE(c.waitForLine("S,KEYOK"), 0); // the whole line, no CR
    c.send("wIBM\nwIBM240119C120\nwZZZZZ\n");
    const int f = c.waitForPrefix("F,IBM240119C120,");
    ASSERT_GE(f, 0);
    EXPECT_GE(splitFields(c.lines[size_t(f)]).size(), 58u);
    // Position 2 means that the symbol follows directly on a one-letter kind and a comma. Which
    // letter it is stays open.
    const int nf = c.waitFor([](const std::string& l) { return l.find("ZZZZZ,") == 2 && l.find("Not Found") != std::string::npos; });
    EXPECT_GE(nf, 0);
}

TEST_F(Feed, LineSocketGetsDefaultLayoutAndInvalidSymbolList)
{
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    // Neither a protocol nor a field selection is sent, so the server has to use its default
    // layout for this client.
    c.send("S,SET CLIENT NAME,HalvNyro Ticker\n");
    c.send("S,KEY,H\n");
    c.send("wMSFT\nwIBM\nwBADONE\nwBADTWO\n");
    // Both unknown symbols come back in one line, joined by the byte 5. The literal is split
    // because a hex escape takes in every hex digit that follows: in "\x05BADTWO" the letters B, A
    // and D would become part of the escape.
    ASSERT_GE(c.waitForLine("r99,BADONE\x05" "BADTWO"), 0);
    const int p = c.waitForPrefix("P,IBM,");
    ASSERT_GE(p, 0);
    const auto f = splitFields(c.lines[size_t(p)]);
    EXPECT_GE(f.size(), 49u);
    // The last trade time, with the letter of what the quote last carried: no trade yet.
    ASSERT_EQ(f[17].size(), 9u);
    // The letter is the ninth character. The size check before it also keeps back() from being
    // called on an empty string, which is undefined.
    EXPECT_EQ(f[17].back(), 'o');
    c.send("A\nX,STEP,2\n");
    ASSERT_GE(c.waitForPrefix("X,STEPPED,2,"), 0);
    EXPECT_GE(c.waitForPrefix("Q,MSFT,"), 0);
    c.send("wXYZQ.TO\n");
    EXPECT_GE(c.waitForPrefix("r9"), 0);
    EXPECT_FALSE(c.has([](const std::string& l) { return startsWith(l, "E,!SYNTAX"); }));
}

TEST_F(Feed, AdminStatusFlipsAndLevelOneHearsIt)
{
    FeedClient admin, l1;
    ASSERT_TRUE(admin.connectTo(feed.admin));
    admin.send("S,SET CLIENT NAME,HalvNyro.exe\n");
    // The commas tell the two states apart: ",Not Connected," has a space before "Connected", so
    // it doesn't contain ",Connected,".
    ASSERT_GE(admin.waitFor([](const std::string& l) { return l.find(",Connected,") != std::string::npos; }), 0);
    ASSERT_TRUE(l1.connectTo(feed.level1));
    l1.send("S,SET CLIENT NAME,HalvNyro.exe\n");
    ASSERT_GE(l1.waitForPrefix("S,IP,"), 0);
    // A wait searches from the client's scanned mark and doesn't move it, so this second call
    // finds the same line again.
    const auto ip = splitFields(l1.lines[size_t(l1.waitForPrefix("S,IP,"))]);
    ASSERT_EQ(ip.size(), 14u);
    // The 2 skips "S" and "IP". The 5 and the 9 are the same server numbers that the --server-port
    // option takes in the test of taken ports.
    EXPECT_EQ(ip[2 + 5], "127.0.0.1 " + std::to_string(feed.relay)); // the mail relay, on the test's port
    EXPECT_EQ(ip[2 + 9], "127.0.0.1 " + std::to_string(feed.scanLogin)); // the scan login, on the test's port
    admin.scanned = admin.lines.size();
    admin.send("S,DISCONNECT\r\n");
    const int down = admin.waitFor([](const std::string& l) { return l.find(",Not Connected,") != std::string::npos; });
    ASSERT_GE(down, 0);
    EXPECT_EQ(admin.lines[size_t(down)].find(",Connected,"), std::string::npos);
    EXPECT_GE(l1.waitForLine("S,SERVER DISCONNECTED"), 0);
    // Both marks move to the end before the reconnect. The admin client already holds a
    // ",Connected," line from its start, and without the move that old line would satisfy the
    // wait.
    admin.scanned = admin.lines.size();
    l1.scanned = l1.lines.size();
    admin.send("S,CONNECT\r\n");
    EXPECT_GE(admin.waitFor([](const std::string& l) { return l.find(",Connected,") != std::string::npos; }), 0);
    EXPECT_GE(l1.waitForLine("S,SERVER CONNECTED"), 0);
}

TEST_F(Feed, LookupTablesAndSyntaxError)
{
    struct Case { const char* request; const char* mustHave; };
    const Case cases[] = {{"SLM\r\n", "7,NYSE,"}, {"SST\r\n", "1,EQUITY,Equity"}, {"STC\r\n", "1,REGULAR,"},
                          {"BOGUS\r\n", "!SYNTAX_ERROR!"}};
    for (const auto& c : cases) {
        // A fresh connection for each request keeps the end marker of one answer from being taken
        // for the end of the next. An unknown request is closed by the same marker as a table.
        FeedClient l;
        ASSERT_TRUE(l.connectTo(feed.lookup));
        l.send(c.request);
        ASSERT_GE(l.waitForLine("!ENDMSG!,"), 0) << c.request;
        EXPECT_TRUE(l.has([&](const std::string& s) { return s.find(c.mustHave) != std::string::npos; })) << c.request;
    }
}

TEST_F(Feed, BadInputIsAnsweredAndOtherClientsGoOn)
{
    FeedClient bad, good;
    ASSERT_TRUE(bad.connectTo(feed.level1));
    ASSERT_TRUE(good.connectTo(feed.level1));
    good.send("S,SET CLIENT NAME,good\nwIBM\n");
    ASSERT_GE(good.waitForPrefix("P,IBM,"), 0);
    // The connection must survive the overlong line, since the requests that follow on it are
    // expected to be answered too.
    bad.send(std::string(100000, 'w') + "\n");
    bad.send("garbage\nS,WHAT\nw\nwA,B\nX,STEP,abc\n");
    EXPECT_GE(bad.waitForLine("E,!LINE_TOO_LONG!,"), 0);
    // Each of the five lines just sent must earn its own syntax error. One line can't show that,
    // so the predicate ignores its argument and counts over everything received until it reaches
    // 5.
    EXPECT_GE(bad.waitFor([&](const std::string&) {
        int n = 0;
        for (const auto& l : bad.lines) n += l == "E,!SYNTAX_ERROR!,";
        return n >= 5;
    }), 0);
    // Drops the connection at once, without an orderly close. The other client must still get its
    // updates afterwards.
    bad.socket.abort();
    good.send("X,STEP,1\n");
    EXPECT_GE(good.waitForPrefix("Q,IBM,"), 0);
}

TEST_F(Feed, ClientThatNeverReadsCostsTheOthersNothing)
{
    FeedClient stuck, good;
    ASSERT_TRUE(stuck.connectTo(feed.level1));
    ASSERT_TRUE(good.connectTo(feed.level1));
    // Qt now holds at most 1024 unread bytes for this socket. Further data stays in the system's
    // buffers and, once those are full, backs up on the server's side.
    stuck.socket.setReadBufferSize(1024);
    std::string many = "S,SET CLIENT NAME,stuck\n";
    const auto& u = feed.service().engine().universe();
    for (int i = 0; i < 400; ++i)
        many += "w" + u.at(i).symbol + "\n";
    stuck.send(many);
    good.send("wIBM\n");
    ASSERT_GE(good.waitForPrefix("P,IBM,"), 0);
    for (int round = 0; round < 20; ++round) {
        // Without moving the mark, the answer of round 0 would satisfy every later wait, and the
        // 20 rounds of 50 steps would no longer be timed one by one.
        good.scanned = good.lines.size();
        good.send("X,STEP,50\n");
        ASSERT_GE(good.waitForPrefix("X,STEPPED,50,"), 0) << round;
    }
    // Two outcomes are allowed: the stuck client is still connected, or the server has dropped it.
    EXPECT_LE(feed.service().level1().sessionCount(), 2);
}

// Bid and Ask Change are the last move of the bid and of the ask: updates
// that leave the price where it was (trades, sizes) still carry that move.
TEST_F(Feed, BidAndAskChangeHoldTheirLastMoveThroughLaterUpdates)
{
    const auto& u = feed.service().engine().universe();
    std::vector<std::string> symbols{"IBM"};
    // Adds the first instrument of each of these kinds to IBM. The count of 4 below fails if the
    // universe lacks one of them.
    for (InstrumentKind kind : {InstrumentKind::Future, InstrumentKind::Option, InstrumentKind::Regional})
        for (int i = 0; i < u.size(); ++i)
            if (u.at(i).kind == kind) {
                symbols.push_back(u.at(i).symbol);
                break;
            }
    ASSERT_EQ(symbols.size(), 4u);
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    const std::string fields = "Symbol,Bid,Ask,Bid Change,Ask Change";
    c.send("S,SELECT UPDATE FIELDS," + fields + "\n");
    ASSERT_GE(c.waitForLine("S,CURRENT UPDATE FIELDNAMES," + fields), 0);
    for (const auto& s : symbols) {
        c.send("w" + s + "\n");
        // The P line is the starting point of the comparison, so every symbol must have one before
        // the clock is stepped.
        ASSERT_GE(c.waitForPrefix("P," + s + ","), 0) << s;
    }
    c.send("X,STEP,300\n");
    ASSERT_GE(c.waitForPrefix("X,STEPPED,300,", 20000), 0);

    struct Side {
        // A price of -1 marks a side not seen yet, so there is nothing to compare its first line
        // with.
        double price = -1, change = 0; // the price and its last move, as the client saw them
        int held = 0;                  // later updates that kept price and move
    };
    std::map<std::string, std::pair<Side, Side>> seen;
    for (const auto& line : c.lines) {
        const auto f = splitFields(line);
        // With the five selected fields, f[1] is the symbol, f[2] and f[3] are bid and ask, and
        // f[4] and f[5] their changes. Shorter lines and other kinds carry no quote.
        if (f.size() < 6 || (f[0] != "P" && f[0] != "Q"))
            continue;
        auto& [bid, ask] = seen[f[1]];
        const double values[2][2] = {{std::stod(f[2]), std::stod(f[4])}, {std::stod(f[3]), std::stod(f[5])}};
        Side* sides[2] = {&bid, &ask};
        for (int k = 0; k < 2; ++k) {
            Side& side = *sides[k];
            const double price = values[k][0], change = values[k][1];
            // If the bid goes from 100.00 to 100.02, that Q line must carry 0.02. A later Q still
            // at 100.02 must carry 0.02 again, not 0, and raises held to 1. A P line only sets the
            // starting values and is not checked.
            if (f[0] == "Q" && side.price >= 0) {
                if (std::fabs(price - side.price) > 1e-9) {
                    // The difference of two decimal prices held as doubles is rarely exact, hence
                    // a tolerance instead of equality.
                    EXPECT_NEAR(change, price - side.price, 1e-6) << line;
                    side.change = change;
                } else {
                    EXPECT_NEAR(change, side.change, 1e-6) << line;
                    // Counts only after a real move: a side that never moved would agree 0 with 0
                    // and prove nothing.
                    side.held += side.change != 0;
                }
            } else {
                side.change = change;
            }
            side.price = price;
        }
    }
    for (const auto& s : symbols) {
        // Comes before seen[s], which would otherwise insert an empty record for a missing symbol.
        ASSERT_TRUE(seen.count(s)) << s;
        EXPECT_GT(seen[s].first.held, 0) << s << ": no update after a bid move kept the bid";
        EXPECT_GT(seen[s].second.held, 0) << s << ": no update after an ask move kept the ask";
    }
}

// Another program on the mail relay's and the scan login's ports: each
// server moves to a free port, and the server list names where it listens.
TEST(FeedServicePorts, TakenPortsMoveAndTheServerListFollows)
{
    QTcpServer relayHolder, scanHolder;
    // Port 0 lets the system choose a free port. The holders stay open to the end of the test, so
    // the feed finds both ports taken when it starts.
    ASSERT_TRUE(relayHolder.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(scanHolder.listen(QHostAddress::LocalHost, 0));
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess,
                            {"--manual-clock", "--news-interval", "0", "--login", "trader7", "--server-port",
                             QStringLiteral("5=%1").arg(relayHolder.serverPort()), "--server-port",
                             QStringLiteral("9=%1").arg(scanHolder.serverPort())}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    // Asks the running servers where they really listen; the ports given on the command line are
    // the taken ones. The list sent to clients is compared with these numbers below.
    const quint16 relay = feed.service().mailRelay().port();
    const quint16 scanLogin = feed.service().scanLogin().port();
    EXPECT_NE(relay, 0);
    EXPECT_NE(scanLogin, 0);
    EXPECT_NE(relay, relayHolder.serverPort());
    EXPECT_NE(scanLogin, scanHolder.serverPort());

    FeedClient l1;
    ASSERT_TRUE(l1.connectTo(feed.level1));
    l1.send("S,SET CLIENT NAME,HalvNyro.exe\n");
    const int at = l1.waitForPrefix("S,IP,");
    ASSERT_GE(at, 0);
    const auto ip = splitFields(l1.lines[size_t(at)]);
    ASSERT_EQ(ip.size(), 14u);
    EXPECT_EQ(ip[2 + 5], "127.0.0.1 " + std::to_string(relay));
    EXPECT_EQ(ip[2 + 9], "127.0.0.1 " + std::to_string(scanLogin));

    // The login it serves, where the clients (the scanner) read it.
    EXPECT_EQ(halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kLoginValue),
              QStringLiteral("trader7"));
}

// Another program on the level-1 port is no running feed client: nyrolink
// says so and fails, rather than ending quietly as a second start does.
TEST(FeedProgram, AForeignProgramOnTheLevelOnePortStopsItWithAMessage)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    QProcess feed;
    // The other three ports are free ones, so the held level-1 port is the only clash that can
    // stop the program.
    feed.start(halvtest::binPath("nyrolink"),
               {"--level1-port", QString::number(holder.serverPort()), "--level2-port",
                QString::number(halvtest::freePort()), "--admin-port", QString::number(halvtest::freePort()),
                "--lookup-port", QString::number(halvtest::freePort())});
    ASSERT_TRUE(feed.waitForFinished(20000));
    // The code tells this failure from a second start beside a running feed, which ends with 0.
    EXPECT_EQ(feed.exitCode(), 1);
    EXPECT_TRUE(feed.readAllStandardError().contains("is held by a program that is no feed client"));
}

TEST(FeedProgram, HelpAndSecondStartExitQuietly)
{
    QProcess help;
    help.start(halvtest::binPath("nyrolink"), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    EXPECT_TRUE(text.contains("X,STEP,n"));
    EXPECT_TRUE(text.contains("--history-mb MB"));
    EXPECT_TRUE(text.contains("Software\\Halv\\NyroFeed\\Startup") && text.contains("Level1Port")) << text.constData();

    halvtest::TestFeed first{halvtest::TestFeed::Where::Process, {"-product", "Halv_Nyro", "-version", "2.11.5.0"}};
    ASSERT_TRUE(first.start()) << first.why().toStdString();
    // The second start must meet a feed that is fully up, so the test first waits for its admin
    // port to report the connection.
    EXPECT_GE(first.adminLink().waitFor([](const std::string& l) { return l.find(",Connected,") != std::string::npos; }), 0);

    QProcess second;
    // Takes all four ports of the running feed. The second program must leave with 0 and the first
    // must keep running.
    second.start(halvtest::binPath("nyrolink"),
                 {"--level1-port", QString::number(first.level1), "--level2-port", QString::number(first.level2),
                  "--admin-port", QString::number(first.admin), "--lookup-port", QString::number(first.lookup)});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

namespace {

// A level-1 client that has taken news on and has seen everything sent before
// the answer to its stats request.
void newsOn(FeedClient& c, quint16 port)
{
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
    // failed but goes on.
    ASSERT_TRUE(c.connectTo(port));
    c.send("S,NEWSON\nS,REQUEST STATS\n");
    ASSERT_GE(c.waitForPrefix("S,STATS,"), 0);
}

// Looks at the lines before end, which is itself left out, and stops early if there are fewer.
// Passing the index of a stats answer counts what came ahead of it.
int countPrefix(const FeedClient& c, const std::string& prefix, size_t end)
{
    int n = 0;
    for (size_t i = 0; i < end && i < c.lines.size(); ++i)
        n += startsWith(c.lines[i], prefix);
    return n;
}

} // namespace

TEST(FeedNews, NewSubscriberGetsTheLatestHeadlineAtOnce)
{
    FeedOptions o;
    o.level1Port = halvtest::freePort();
    o.level2Port = halvtest::freePort();
    o.adminPort = halvtest::freePort();
    o.lookupPort = halvtest::freePort();
    // With the clock standing still between steps, a headline that reaches the late client before
    // its stats answer must have been sent because it subscribed.
    o.manualClock = true;
    FeedService service(o);
    ASSERT_EQ(service.start(), FeedService::StartResult::Ok);

    // Before the first headline there is nothing to send.
    FeedClient early;
    newsOn(early, o.level1Port);
    EXPECT_EQ(countPrefix(early, "N,", early.lines.size()), 0);

    early.send("X,STEP,61\n");
    ASSERT_GE(early.waitForPrefix("X,STEPPED,61,"), 0);
    const int first = early.waitForPrefix("N,");
    ASSERT_GE(first, 0);
    const std::string headline = early.lines[size_t(first)];

    FeedClient late;
    newsOn(late, o.level1Port);
    const size_t stats = size_t(late.waitForPrefix("S,STATS,"));
    ASSERT_EQ(countPrefix(late, "N,", stats), 1);
    EXPECT_EQ(late.lines[size_t(late.waitForPrefix("N,"))], headline);

    // Taking news on again while on sends nothing more.
    late.scanned = late.lines.size();
    late.send("S,NEWSON\nS,REQUEST STATS\n");
    const size_t again = size_t(late.waitForPrefix("S,STATS,"));
    // Counts from the very first line, so 1 is the headline received earlier and a repeat would
    // make it 2. The + 1 takes in the stats line itself, as end is exclusive.
    EXPECT_EQ(countPrefix(late, "N,", again + 1), 1);
}

TEST(FeedNews, LiveFeedStartsItsFirstHeadlineWithinSeconds)
{
    FeedOptions o;
    o.level1Port = halvtest::freePort();
    o.level2Port = halvtest::freePort();
    o.adminPort = halvtest::freePort();
    o.lookupPort = halvtest::freePort();
    o.start = QStringLiteral("2024-01-05 10:00:05"); // the minute mark is 55 s away
    FeedService service(o);
    ASSERT_EQ(service.start(), FeedService::StartResult::Ok);
    FeedClient c;
    newsOn(c, o.level1Port);
    // The limit of 8 seconds lies well before the minute mark, so a headline that waited for that
    // mark would come too late.
    const int n = c.waitForPrefix("N,", 8000);
    ASSERT_GE(n, 0);
    // The last digit of the seconds is left open: with a start at 10:00:05, stamps up to 10:00:09
    // match.
    EXPECT_NE(c.lines[size_t(n)].find(",20240105 10000"), std::string::npos) << c.lines[size_t(n)];
}
