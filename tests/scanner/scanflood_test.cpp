// The scanner's links under a peer that floods them while the scanner writes
// on them: every line read, in order, and the receive queues drained.
#include "fakescanservice.h"

#include "scanner/doc/halvsocket.h"
#include "scanner/doc/level1socket.h"
#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"

#include "support/floodpeer.h"
#include "support/testenv.h"

#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/socketerrors.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

// A link that checks each line against the flood's order and, every so
// many lines, sends one back from inside the line's handling.
class CheckingLink : public CHalvSocket {
public:
    explicit CheckingLink(int sendEvery) : CHalvSocket(nullptr), m_sendEvery(sendEvery) {}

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
        return 1;
    }

private:
    int m_sendEvery;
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
    ASSERT_EQ(script.shown(DialogKind::MessageBox).size(), 1u);
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).front().text.startsWith(
        QStringLiteral("The command string 'wABCDEFGHIJ\n' could not be executed")));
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
    // Each list lets one symbol in and one out: both went to the feed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string sent = level1.received();
            return sent.find("wS" + std::to_string((kResults + 8) % 60) + "\n") != std::string::npos
                && sent.find("rS" + std::to_string((kResults - 2) % 60) + "\n") != std::string::npos;
        },
        kLimitMs));
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).empty());
}

} // namespace
