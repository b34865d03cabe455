// The scanner's links under a peer that floods them while the scanner writes
// on them: every line read, in order, and the receive queues drained.
#include "fakescanservice.h"

#include "scanner/doc/halvsocket.h"
#include "scanner/doc/level1socket.h"
#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"

#include "nyrolink/universe.h"
#include "support/casename.h"
#include "support/floodpeer.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/socketerrors.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace halv;
using namespace halv::scan;

namespace {

constexpr int kLimitMs = 60000;

std::string numbered(long i)
{
    char text[64];
    std::snprintf(text, sizeof text, "L%09ld,0123456789abcdefghijklmnopqrstuvwxyz\n", i);
    return text;
}

// The lines of a text, each with its line end.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end + 1 - start));
    return lines;
}

// The last watch ('w') or unwatch ('r') of the symbol among the lines; '-' for none.
char lastWord(const std::vector<std::string>& lines, const std::string& symbol)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (*it == "w" + symbol + "\n" || *it == "r" + symbol + "\n")
            return it->front();
    return '-';
}

// A link that checks each line against the flood's order and, every so
// many lines, sends one back from inside the line's handling.
class CheckingLink : public CHalvSocket {
public:
    // nestEvery: every so many lines the handling runs an event loop, as a
    // message box does, in which the reader's next turn may come due.
    explicit CheckingLink(int sendEvery, int nestEvery = 0)
        : CHalvSocket(nullptr), m_sendEvery(sendEvery), m_nestEvery(nestEvery)
    {
    }

    long lines = 0;
    long outOfOrder = 0;

protected:
    int ProcessLine(std::string_view line) override
    {
        std::string expected = numbered(lines);
        expected.pop_back();
        if (line != expected)
            ++outOfOrder;
        ++lines;
        if (m_sendEvery > 0 && lines % m_sendEvery == 0)
            SendLine("wIBM\n");
        if (m_nestEvery > 0 && lines % m_nestEvery == 0) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return 1;
    }

private:
    int m_sendEvery;
    int m_nestEvery;
};

class ScanLinkFlood : public testing::TestWithParam<int> {};

TEST_P(ScanLinkFlood, EveryLineIsReadInOrderWhileTheLinkWrites)
{
    constexpr long kLines = 300000;
    halvtest::FloodPeer peer({.count = kLines, .line = numbered});
    DialogScript script;
    CheckingLink link(GetParam());
    ASSERT_TRUE(link.ConnectTo(QStringLiteral("127.0.0.1"), peer.port(), 1 << 16, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.lines == kLines; }, kLimitMs))
        << link.lines << " of " << kLines << " lines, " << peer.clientReceiveQueue() << " bytes waiting";
    EXPECT_EQ(link.outOfOrder, 0);
    EXPECT_EQ(peer.clientReceiveQueue(), 0);
    if (GetParam() > 0) {
        const size_t sent = kLines / GetParam();
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.received().size() == sent * 5; }, kLimitMs))
            << peer.received().size();
    }
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).empty());
}

// 0: a reader that only reads; 1: a send for every line.
INSTANTIATE_TEST_SUITE_P(SendEvery, ScanLinkFlood, testing::Values(0, 1, 7));

TEST(ScanLinkFlood, AnEventLoopInsideALineHandlerDoesNotEnterTheReaderAgain)
{
    constexpr long kLines = 100000;
    halvtest::FloodPeer peer({.count = kLines, .line = numbered});
    CheckingLink link(0, 50);
    ASSERT_TRUE(link.ConnectTo(QStringLiteral("127.0.0.1"), peer.port(), 1 << 16, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.lines == kLines; }, kLimitMs)) << link.lines << " of " << kLines;
    EXPECT_EQ(link.outOfOrder, 0);
    EXPECT_EQ(peer.clientReceiveQueue(), 0);
}

TEST(ScanLinkFlood, APeerThatNeverReadsEndsTheLinkInsteadOfGrowingIt)
{
    halvtest::FloodPeer peer({.reads = false});
    DialogScript script;
    CheckingLink link(0);
    ASSERT_TRUE(link.ConnectTo(QStringLiteral("127.0.0.1"), peer.port(), 1 << 16, false));
    const std::string watch = "wABCDEFGHIJ\n";
    long sent = 0;
    while (sent < 1000000 && link.SendLine(watch))
        ++sent;
    EXPECT_LT(sent, 1000000);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(link.IsStalled());
    // Said once, from the event loop, as a link that stalls in time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.shown(DialogKind::MessageBox).empty(); }, kLimitMs));
    ASSERT_EQ(script.shown(DialogKind::MessageBox).size(), 1u);
    EXPECT_EQ(script.shown(DialogKind::MessageBox).front().text,
              QStringLiteral("Socket Error - The virtual circuit was aborted due to timeout or other "
                             "failure.\n\nThe program is going to exit!"));
}

TEST(ScanLinkFlood, AHundredMegabyteLineIsDroppedAndTheLinesAfterItAreRead)
{
    const std::string megabyte(1 << 20, 'x');
    constexpr long kAfter = 1000;
    halvtest::FloodPeer peer({.count = 101 + kAfter, .line = [&](long i) {
                                  return i < 100 ? megabyte : i == 100 ? std::string("\n") : numbered(i - 101);
                              }});
    CheckingLink link(0);
    ASSERT_TRUE(link.ConnectTo(QStringLiteral("127.0.0.1"), peer.port(), 1 << 16, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.lines == kAfter; }, kLimitMs)) << link.lines;
    EXPECT_EQ(link.outOfOrder, 0);
    EXPECT_TRUE(link.IsConnected());
}

TEST(ScanLinkFlood, APeerClosingInTheMiddleOfALineEndsTheLink)
{
    DialogScript script;
    halvtest::FloodPeer peer({.closeMidLine = true, .count = 500, .line = numbered});
    CheckingLink link(0);
    ASSERT_TRUE(link.ConnectTo(QStringLiteral("127.0.0.1"), peer.port(), 1 << 16, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !link.IsConnected(); }, kLimitMs));
    EXPECT_EQ(link.lines, 500);
    EXPECT_EQ(link.outOfOrder, 0);
}

// The document under a scan server that sends result lists as fast as it
// can, each moving symbols in and out (a watch or unwatch each on the
// feed link), while the feed floods quote lines for them.
TEST(ScanDocumentFlood, ResultsAndQuotesAreAllReadWhileWatchesGoOut)
{
    constexpr long kResults = 40000;
    constexpr long kQuotes = 100000;
    DialogScript script;
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("jdoe"));
    const auto resultLine = [](long i) {
        // Ten of sixty symbols, the window moving one on each line.
        std::string line;
        for (long k = 0; k < 10; ++k)
            line += (k ? "," : "") + std::string("S") + std::to_string((i + k) % 60);
        return line + "\n";
    };
    halvtest::FloodPeer scan({.afterLines = 1, .count = kResults, .line = resultLine});
    scantest::FakeServer login(scantest::LoginReply(scan.port()));
    const std::string greeting = scantest::Level1Greeting("127.0.0.1 " + std::to_string(login.port()));
    halvtest::FloodPeer level1({.greeting = greeting, .count = kQuotes, .line = [](long i) {
                                    return "Q,S" + std::to_string(i % 60) + ",1.5,2.5,100,7,0.1\n";
                                }});
    halvtest::writeFeedPorts(level1.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());

    CMarketScanDoc doc;
    int exitCode = -1;
    QObject::connect(&doc, &CMarketScanDoc::level1ConnectStatus, &doc, &CMarketScanDoc::OnLevel1ConnectStatus);
    QObject::connect(&doc, &CMarketScanDoc::scansLoginConnectStatus, &doc, &CMarketScanDoc::OnScansLoginConnectStatus);
    QObject::connect(&doc, &CMarketScanDoc::exitRequested, &doc, [&](int code) { exitCode = code; });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (doc.ScanMessageCount() == kResults && level1.done()) || exitCode >= 0; }, kLimitMs))
        << doc.ScanMessageCount() << " results, " << scan.clientReceiveQueue() << " bytes waiting";
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.Level1Socket()->LineCount() >= kQuotes + 4; }, kLimitMs))
        << doc.Level1Socket()->LineCount() << ", " << level1.clientReceiveQueue() << " bytes waiting";
    std::string last = resultLine(kResults - 1);
    last.pop_back();
    EXPECT_EQ(doc.CurrentList().join(QLatin1Char(',')).toStdString(), last);
    EXPECT_EQ(scan.clientReceiveQueue(), 0);
    EXPECT_EQ(level1.clientReceiveQueue(), 0);
    // What the feed was told last, symbol by symbol: watch the last list,
    // nothing else.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> lines = linesOf(level1.received());
            for (int k = 0; k < 60; ++k) {
                const std::string symbol = "S" + std::to_string(k);
                const bool shown = doc.CurrentList().contains(QString::fromStdString(symbol));
                if ((lastWord(lines, symbol) == 'w') != shown)
                    return false;
            }
            return true;
        },
        kLimitMs));
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).empty());
}

// A scan server that sends lists of fifty symbols, each another set, as
// fast as the scanner reads them: the scanner keeps reading and stays open,
// and the feed is asked only for what changed over each batch of lists, so
// its link never fills up; the last list is watched at the end.
TEST(ScanDocumentFlood, ABurstOfFiftySymbolListsCostsTheFeedOnlyTheNetChange)
{
    constexpr long kLists = 40000;
    constexpr int kShown = 50;
    DialogScript script;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    L1Relay& relay = feed.relayLevel1();
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("jdoe"));

    std::vector<std::string> symbols;
    const nyro::Universe universe(0);
    for (const nyro::Instrument& in : universe.instruments())
        if (in.kind == nyro::InstrumentKind::Equity && symbols.size() < 600 && in.symbol.find('.') == std::string::npos)
            symbols.push_back(in.symbol);
    ASSERT_GT(symbols.size(), size_t(4 * kShown));
    const auto listAt = [&](long i) {
        // Each list a window of the symbols well away from the last one.
        std::string line;
        const size_t first = size_t(i * 97) % (symbols.size() - kShown);
        for (int k = 0; k < kShown; ++k)
            line += (k ? "," : "") + symbols[first + size_t(k)];
        return line + "\n";
    };
    halvtest::FloodPeer scan({.afterLines = 1, .count = kLists, .line = listAt});
    scantest::FakeServer login(scantest::LoginReply(scan.port()));

    CMarketScanDoc doc;
    int exitCode = -1;
    // The scan login server is the stand-in, named where the feed's list names its own.
    QObject::connect(&doc, &CMarketScanDoc::level1ConnectStatus, &doc, [&] {
        doc.ParseScanServerList(QStringLiteral(",,,,,,,,,127.0.0.1 %1,,").arg(login.port()));
        doc.OnLevel1ConnectStatus();
    });
    QObject::connect(&doc, &CMarketScanDoc::scansLoginConnectStatus, &doc, &CMarketScanDoc::OnScansLoginConnectStatus);
    QObject::connect(&doc, &CMarketScanDoc::exitRequested, &doc, [&](int code) { exitCode = code; });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.ScanMessageCount() == kLists || exitCode >= 0; }, kLimitMs))
        << doc.ScanMessageCount() << " lists, " << scan.clientReceiveQueue() << " bytes waiting";
    ASSERT_EQ(exitCode, -1) << (script.shown(DialogKind::MessageBox).empty()
                                    ? std::string()
                                    : script.shown(DialogKind::MessageBox).back().text.toStdString());
    EXPECT_EQ(scan.clientReceiveQueue(), 0);
    EXPECT_TRUE(doc.Level1Socket()->IsConnected());

    // The last list's symbols are the ones the feed was last told to watch.
    std::string last = listAt(kLists - 1);
    last.pop_back();
    EXPECT_EQ(doc.CurrentList().join(QLatin1Char(',')).toStdString(), last);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> lines = relay.clientLines();
            for (const QString& s : doc.CurrentList())
                if (lastWord(lines, s.toStdString()) != 'w')
                    return false;
            return true;
        },
        kLimitMs));
    // A list at a time would have asked for every symbol of every list.
    const std::vector<std::string> lines = relay.clientLines();
    const auto watches = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.front() == 'w'; });
    EXPECT_LT(watches, kLists * kShown / 4);
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).empty());
}

// A feed client that stops reading: the scanner's level-1 link is lost
// once bytes have waited the stall time with none taken, long before the
// send bound, or at once when a line would pass the bound; either way the
// link is aborted (10053), which on the level-1 link ends the program
// without a box.
struct StallCase {
    const char* name;
    bool pastTheBound; // then a line that would pass the bound
};

struct ScanDocumentStall : ::testing::TestWithParam<StallCase> {};

TEST_P(ScanDocumentStall, AFeedThatTakesNothingIsALostLink)
{
    DialogScript script;
    halvtest::FloodPeer level1({.greeting = "S,KEY,NYRO\n", .reads = false});
    halvtest::writeFeedPorts(level1.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    CMarketScanDoc doc;
    int exitCode = -1;
    QObject::connect(&doc, &CMarketScanDoc::exitRequested, &doc, [&](int code) { exitCode = code; });
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.Level1Socket()->LineCount() == 1; }, kLimitMs));
    // Some 900 KB of watches: far below the bound, far above what the peer's
    // receive window takes.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(doc.Level1Socket()->Watch(QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'))));
    if (GetParam().pastTheBound) {
        // The first may go while nothing waits; the second passes the bound.
        const std::string whole(kMaxUnsentBytes, 'w');
        doc.Level1Socket()->SendLine(whole);
        EXPECT_FALSE(doc.Level1Socket()->SendLine(whole));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitCode >= 0; }, kSendStallMs + kLimitMs));
    EXPECT_EQ(exitCode, kWsaEConnAborted);
    EXPECT_TRUE(doc.Level1Socket()->IsStalled());
    EXPECT_TRUE(doc.Level1LinkState().IsDown());
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).empty()) << script.shown(DialogKind::MessageBox).front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ScanDocumentStall, ScanDocumentStall,
                         ::testing::Values(StallCase{"AfterTheStallTime", false}, StallCase{"PastTheBound", true}),
                         halvtest::CaseName());

} // namespace
