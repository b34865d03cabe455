// The level-1 store against the simulated feed client over real TCP. The
// store reaches nyrolink's level-1 port through a recording relay, so the
// exact lines it sends can be checked on the live road too.
#include "datalayer/l1datastore.h"
#include "l1testlines.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "platform/registrystore.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace halv;
using namespace l1test;

namespace {

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

class L1Nyrolink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        // The store finds the relay as its level-1 port, and the feed's own
        // lookup port for the market names.
        relay = &feed.relayLevel1();
        ASSERT_EQ(feed.adminLink().socket.state(), QAbstractSocket::ConnectedState);
    }
    void admin(const char* line) { ASSERT_TRUE(feed.adminLine(line)); }
    std::vector<Posted> paints(const RecordingWindow& w) const { return w.of(PaintMessage()); }
    static bool hasPaint(const RecordingWindow& w, std::string_view symbol)
    {
        const auto posts = w.of(PaintMessage());
        return std::any_of(posts.begin(), posts.end(), [&](const Posted& p) {
            return p.wParam == 1 && uint32_t(p.lParam) == CSymbolRec::HashSymbol(symbol);
        });
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--account", "ACCT42", "--login", "tester"}};
    L1Relay* relay = nullptr;
    CL1DataStore store;
    RecordingWindow winA, winB;
};

} // namespace

TEST_F(L1Nyrolink, ConnectWatchAndPaint)
{
    const LParam token = store.Connect();
    ASSERT_NE(token, 0);
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Contains(relay->clientBytes(), "S,KEY,H\r\n"); }, halvtest::kWaitLimitMs));
    // The account line comes with the key acknowledgement.
    EXPECT_EQ(store.GetCustValue(), "ACCT42");

    ASSERT_TRUE(store.Watch("IBM", winA.hwnd()));
    ASSERT_TRUE(store.Watch("IBM--CHX", winB.hwnd()));
    // The snapshot and the regional lines paint both windows, each with its
    // own symbol's hash; the market names came from the lookup port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPaint(winB, "IBM--CHX") && paints(winA).size() >= 2; }, halvtest::kWaitLimitMs));
    for (const Posted& p : paints(winA)) {
        EXPECT_EQ(p.wParam, 1u);
        EXPECT_EQ(uint32_t(p.lParam), CSymbolRec::HashSymbol("IBM"));
    }
    for (const Posted& p : paints(winB))
        EXPECT_EQ(uint32_t(p.lParam), CSymbolRec::HashSymbol("IBM--CHX"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sQuoteRec q;
            sFundamentalRec f;
            // The regional line comes on its own, after or before the others.
            sQuoteRec r;
            return store.GetQuote("IBM", q) && q.bid.value > 0 && store.GetFundamentals("IBM", f)
                && f.name.value == "INTL BUSINESS MACHINES CORP" && store.GetQuote("IBM--CHX", r)
                && r.ask.value > 0.0;
        },
        halvtest::kWaitLimitMs));
    sQuoteRec regional;
    ASSERT_TRUE(store.GetQuote("IBM--CHX", regional));
    EXPECT_EQ(regional.symbol.value, "IBM--CHX");
    EXPECT_GT(regional.ask.value, 0.0);
    sFundamentalRec f;
    ASSERT_TRUE(store.GetFundamentals("IBM", f));
    EXPECT_EQ(f.exchange.value, "NYSE");

    // A step of the clock updates the watched symbols.
    const size_t before = paints(winA).size();
    ASSERT_TRUE(feed.step(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints(winA).size() >= before + 3; }, halvtest::kWaitLimitMs));
    sQuoteRec q;
    ASSERT_TRUE(store.GetQuote("IBM", q));
    EXPECT_EQ(q.lastMarketCenter.state, kQuoteFlat);
    EXPECT_EQ(store.Socket().BadLineCount(), 0u);
}

TEST_F(L1Nyrolink, UnwatchSendsRemoveOnlyForTheLastWindow)
{
    ASSERT_NE(store.Connect(), 0);
    store.Watch("IBM", winA.hwnd());
    store.Watch("IBM", winB.hwnd());
    // The snapshot first, so that the step's update is what paints next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sQuoteRec q;
            return store.GetQuote("IBM", q) && q.messageContents.value == "SUMMARY" && paints(winB).size() >= 2;
        },
        halvtest::kWaitLimitMs));
    relay->clearClientBytes();
    store.Unwatch("IBM", winA.hwnd());
    // The feed still streams IBM for the window that stays.
    const size_t before = paints(winB).size();
    ASSERT_TRUE(feed.step(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints(winB).size() > before; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(relay->clientBytes(), "");
    store.Unwatch("IBM", winB.hwnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay->clientBytes() == "rIBM\n"; }, halvtest::kWaitLimitMs));
}

TEST_F(L1Nyrolink, ServiceComingBackRewatchesEverySymbol)
{
    ASSERT_NE(store.Connect(), 0);
    store.Watch("IBM", winA.hwnd());
    store.Watch("MSFT", winA.hwnd());
    store.Watch("IBM--CHX", winB.hwnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPaint(winB, "IBM--CHX") && hasPaint(winA, "MSFT"); }, halvtest::kWaitLimitMs));
    // Every line sent so far has reached the relay before it forgets them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(relay->clientBytes(), "S,REGON,IBM\n"); }, halvtest::kWaitLimitMs));
    relay->clearClientBytes();
    admin("S,DISCONNECT");
    admin("S,CONNECT");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string sent = relay->clientBytes();
            return Contains(sent, "S,REQUEST STATS\r\n") && Contains(sent, "wIBM\n") && Contains(sent, "wMSFT\n");
        },
        halvtest::kWaitLimitMs));
    std::vector<std::string> lines = relay->clientLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "S,REQUEST STATS\r\n");
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "wIBM\n");
    EXPECT_EQ(lines[2], "wMSFT\n");
    EXPECT_FALSE(Contains(relay->clientBytes(), "S,REGON,"));
    // The answer to the statistics request names the login.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.GetStatsValue() == "tester"; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
}

TEST_F(L1Nyrolink, TheWatchToolPrintsChangedFields)
{
    // The tool finds the relay through the same registry as this process.
    QProcess tool;
    tool.start(halvtest::binPath("datalayer"), {"--count", "1", "ibm"});
    ASSERT_TRUE(tool.waitForStarted(halvtest::kWaitLimitMs));
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        return tool.state() == QProcess::NotRunning;
    }, halvtest::kWaitLimitMs)) << out.constData();
    out += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_TRUE(out.startsWith("IBM ")) << out.constData();
    EXPECT_TRUE(out.contains(" Bid=")) << out.constData();
    EXPECT_TRUE(Contains(relay->clientBytes(), "wIBM\n"));
}

TEST_F(L1Nyrolink, TheWatchToolReportsEachRefusedSymbol)
{
    struct Case {
        QStringList symbols;
        std::vector<const char*> refused; // each on stderr with its reason
    };
    const Case cases[] = {
        {{"a,b", ""}, {"\"A,B\": a symbol holds no comma", "\"\": it is empty"}},
        {{"zzzqnope", "x\ry"}, {"\"ZZZQNOPE\": the feed does not know it", "\"X\rY\": a symbol holds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbols.join(' ').toStdString());
        QProcess tool;
        tool.start(halvtest::binPath("datalayer"), c.symbols);
        ASSERT_TRUE(tool.waitForStarted(halvtest::kWaitLimitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs));
        EXPECT_EQ(tool.exitCode(), 1); // none accepted
        const QByteArray err = tool.readAllStandardError();
        for (const char* line : c.refused)
            EXPECT_TRUE(err.contains(QByteArray("refused symbol ") + line)) << err.constData();
    }
}

TEST(DataLayerTool, DepthRefusesTheLevel1Port)
{
    QProcess tool;
    tool.start(halvtest::binPath("datalayer"), {"--depth", "--port", "1", "IBM"});
    ASSERT_TRUE(tool.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().contains("--port"));
}
