// The level-1 store against the simulated feed client over real TCP. The
// store reaches nyrolink's level-1 port through a recording relay, so the
// exact lines it sends can be checked on the live road too.
#include "datalayer/l1datastore.h"
#include "support/l1relay.h"
#include "l1testlines.h"
#include "support/testenv.h"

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

const QString kStartupKey = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

class L1Nyrolink : public ::testing::Test {
protected:
    void SetUp() override
    {
        const quint16 l1 = halvtest::freePort(), l2 = halvtest::freePort(), admin = halvtest::freePort(),
                      lookup = halvtest::freePort();
        feed.start(halvtest::binPath("nyrolink"),
                   {"--level1-port", QString::number(l1), "--level2-port", QString::number(l2), "--admin-port",
                    QString::number(admin), "--lookup-port", QString::number(lookup), "--manual-clock",
                    "--news-interval", "0", "--account", "ACCT42", "--login", "tester"});
        ASSERT_TRUE(feed.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, admin);
                return probe.waitForConnected(200);
            },
            10000));
        relay = std::make_unique<L1Relay>(l1);
        // The store finds the relay as its level-1 port, and the feed's own
        // lookup port for the market names.
        const std::pair<const char*, quint16> ports[] = {
            {"Level1Port", relay->port()}, {"Level2Port", l2}, {"AdminPort", admin}, {"LookupPort", lookup}};
        for (const auto& [name, port] : ports)
            RegistryStore::writeString(RegRoot::CurrentUser, kStartupKey, QString::fromLatin1(name),
                                       QString::number(port));
        adminLink.connectToHost(QHostAddress::LocalHost, admin);
        ASSERT_TRUE(adminLink.waitForConnected(5000));
    }
    void TearDown() override
    {
        feed.kill();
        feed.waitForFinished(5000);
    }
    void admin(const char* line)
    {
        adminLink.write(line);
        adminLink.write("\r\n");
        adminLink.flush();
    }
    std::vector<Posted> paints(const RecordingWindow& w) const { return w.of(PaintMessage()); }
    static bool hasPaint(const RecordingWindow& w, std::string_view symbol)
    {
        const auto posts = w.of(PaintMessage());
        return std::any_of(posts.begin(), posts.end(), [&](const Posted& p) {
            return p.wParam == 1 && uint32_t(p.lParam) == CSymbolRec::HashSymbol(symbol);
        });
    }

    QProcess feed;
    QTcpSocket adminLink;
    std::unique_ptr<L1Relay> relay;
    CL1DataStore store;
    RecordingWindow winA, winB;
};

} // namespace

TEST_F(L1Nyrolink, ConnectWatchAndPaint)
{
    const LParam token = store.Connect();
    ASSERT_NE(token, 0);
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Contains(relay->clientBytes(), "S,KEY,H\r\n"); }, 5000));
    // The account line comes with the key acknowledgement.
    EXPECT_EQ(store.GetCustValue(), "ACCT42");

    ASSERT_TRUE(store.Watch("IBM", winA.hwnd()));
    ASSERT_TRUE(store.Watch("IBM--CHX", winB.hwnd()));
    // The snapshot and the regional lines paint both windows, each with its
    // own symbol's hash; the market names came from the lookup port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPaint(winB, "IBM--CHX") && paints(winA).size() >= 2; }, 10000));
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
            return store.GetQuote("IBM", q) && q.bid.value > 0 && store.GetFundamentals("IBM", f)
                && f.name.value == "INTL BUSINESS MACHINES CORP";
        },
        10000));
    sQuoteRec regional;
    ASSERT_TRUE(store.GetQuote("IBM--CHX", regional));
    EXPECT_EQ(regional.symbol.value, "IBM--CHX");
    EXPECT_GT(regional.ask.value, 0.0);
    sFundamentalRec f;
    ASSERT_TRUE(store.GetFundamentals("IBM", f));
    EXPECT_EQ(f.exchange.value, "NYSE");

    // A step of the clock updates the watched symbols.
    const size_t before = paints(winA).size();
    admin("X,STEP,3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints(winA).size() >= before + 3; }, 10000));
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
        10000));
    relay->clearClientBytes();
    store.Unwatch("IBM", winA.hwnd());
    // The feed still streams IBM for the window that stays.
    const size_t before = paints(winB).size();
    admin("X,STEP,1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints(winB).size() > before; }, 10000));
    EXPECT_EQ(relay->clientBytes(), "");
    store.Unwatch("IBM", winB.hwnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay->clientBytes() == "rIBM\n"; }, 5000));
}

TEST_F(L1Nyrolink, ServiceComingBackRewatchesEverySymbol)
{
    ASSERT_NE(store.Connect(), 0);
    store.Watch("IBM", winA.hwnd());
    store.Watch("MSFT", winA.hwnd());
    store.Watch("IBM--CHX", winB.hwnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPaint(winB, "IBM--CHX") && hasPaint(winA, "MSFT"); }, 10000));
    // Every line sent so far has reached the relay before it forgets them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(relay->clientBytes(), "S,REGON,IBM\n"); }, 5000));
    relay->clearClientBytes();
    admin("S,DISCONNECT");
    admin("S,CONNECT");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string sent = relay->clientBytes();
            return Contains(sent, "S,REQUEST STATS\r\n") && Contains(sent, "wIBM\n") && Contains(sent, "wMSFT\n");
        },
        10000));
    std::vector<std::string> lines = relay->clientLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "S,REQUEST STATS\r\n");
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "wIBM\n");
    EXPECT_EQ(lines[2], "wMSFT\n");
    EXPECT_FALSE(Contains(relay->clientBytes(), "S,REGON,"));
    // The answer to the statistics request names the login.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.GetStatsValue() == "tester"; }, 10000));
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
}

TEST_F(L1Nyrolink, TheWatchToolPrintsChangedFields)
{
    // The tool finds the relay through the same registry as this process.
    QProcess tool;
    tool.start(halvtest::binPath("datalayer"), {"--count", "1", "IBM"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        return tool.state() == QProcess::NotRunning;
    }, 20000)) << out.constData();
    out += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_TRUE(out.startsWith("IBM ")) << out.constData();
    EXPECT_TRUE(out.contains(" Bid=")) << out.constData();
    EXPECT_TRUE(Contains(relay->clientBytes(), "wIBM\n"));
}

TEST(DataLayerTool, DepthRefusesTheLevel1Port)
{
    QProcess tool;
    tool.start(halvtest::binPath("datalayer"), {"--depth", "--port", "1", "IBM"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("--port"));
}
