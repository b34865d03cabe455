// The feed monitor thread against the simulated feed client, in this
// process, on free ports written into the test's registry.
#include "feedrecorder.h"
#include "feedwire/suiteconstants.h"

#include "appbar/halvserversipandports.h"
#include "appbar/nyfadminsocket.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/upgradehosts.h"
#include "nyrolink/feedservice.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/feedclient.h"
#include "support/testfeed.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace halv;

namespace {
const QString kSuiteStartup = QStringLiteral("Software\\Halv\\HalvNyro\\Startup");

// TearDown stops the thread while the recorder window and the feed still exist, because the thread
// posts to that window until it ends.
class MonitorThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This flag is static and would carry over from one test to the next, so each test sets it
        // again.
        CNYFAdminSocket::SetFirstStatusPending(true);
        feed = std::make_unique<halvtest::TestFeed>();
    }
    void TearDown() override { stopThread(); }

    // A feed reporting another suite version is a new one, on new ports.
    void startService(const QString& upgradeVersion = {})
    {
        // With a version, the old feed object is replaced, so the thread must be started
        // afterwards to find the new ports. Without one, the present object is started again,
        // which the restart test uses.
        if (!upgradeVersion.isEmpty())
            feed = std::make_unique<halvtest::TestFeed>(
                halvtest::TestFeed::Where::InProcess,
                QStringList{"--manual-clock", "--news-interval", "0", "--upgrade-version", upgradeVersion});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    }
    void startThread()
    {
        // Not deleted here: the thread deletes itself when it ends.
        thread = new CNyroFeedMonitorThread(bar.hwnd());
        // Set before start(), so the upgrade check cannot begin with another value.
        thread->SetUpgradeStepMs(2000);
        thread->start();
    }
    // Posts WM_QUIT, then runs the event loop until the QPointer turns null. It does nothing when
    // the thread is already gone, so a test may call it itself and TearDown may call it again.
    void stopThread()
    {
        if (!thread)
            return;
        thread->postThreadMessage(WM_QUIT);
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, halvtest::kWaitLimitMs)); // it deletes itself
    }
    // Counts servers from 1 while GetServerKeyName() takes an index from 0, so n = 12 asks for
    // index 11.
    QString serverIp(int n)
    {
        return RegistryStore::readString(RegRoot::CurrentUser,
                                         CHalvServersIPAndPorts::KeyPath() + QLatin1Char('\\')
                                             + CHalvServersIPAndPorts::GetServerKeyName(n - 1),
                                         QStringLiteral("IP"));
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    FeedRecorder bar;
    // Turns null once the thread has deleted itself; a plain pointer would be left dangling and
    // could not be waited on.
    QPointer<CNyroFeedMonitorThread> thread;
};
} // namespace

TEST_F(MonitorThread, ConnectsAdminThenLevel1AndStoresTheServerList)
{
    // An entry beyond the twelve checked below, planted to show that the new list replaces the old
    // one and is not merged into it.
    RegistryStore::writeString(RegRoot::CurrentUser, CHalvServersIPAndPorts::KeyPath() + QStringLiteral("\\Server20"),
                               QStringLiteral("IP"), QStringLiteral("stale"));
    startService();
    startThread();
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY));
    // With at least two messages, the first and the last compared below are different entries.
    ASSERT_GE(bar.messages.size(), 2u);
    EXPECT_EQ(bar.messages[0], (FeedRecorder::Message{WM_FEED_CONNECTED, 0}));
    EXPECT_EQ(bar.messages.back(), (FeedRecorder::Message{WM_FEED_READY, 0}));
    EXPECT_TRUE(thread->HasAdminLink());
    EXPECT_TRUE(thread->HasLevel1Link());
    EXPECT_EQ(feed->service().level1ClientCount(), 1);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(serverIp(n), QStringLiteral("127.0.0.1")) << n;
    // Server06 goes with index 5. The stored text starts with a space, so a port of 5000 would
    // read " 5000".
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, CHalvServersIPAndPorts::KeyPath() + QStringLiteral("\\Server06"),
                                        QStringLiteral("Port")),
              QStringLiteral(" %1").arg(feed->service().serverPort(5)));
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, CHalvServersIPAndPorts::KeyPath() + QStringLiteral("\\Server20")));

    // Quitting closes the admin link, which the bar hears as the lost link.
    stopThread();
    // The parameter tells the two cases apart: 1 is the lost admin link, 0 a service that went
    // down while the link stayed up.
    EXPECT_TRUE(bar.waitFor(WM_FEED_DISCONNECTED, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return feed->service().level1ClientCount() == 0; }, halvtest::kWaitLimitMs));
}

TEST_F(MonitorThread, ServiceDownAndUpReachTheBar)
{
    startService();
    startThread();
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY));
    // A second admin client plays another program giving orders to the feed; the monitor thread
    // hears the outcome over its own link.
    FeedClient admin;
    ASSERT_TRUE(admin.connectTo(feed->admin));
    admin.send("S,DISCONNECT\n");
    ASSERT_TRUE(bar.waitFor(WM_FEED_DISCONNECTED, 0));
    admin.send("S,CONNECT\n");
    // Counts are totals since the recorder was made. The connect at start-up was the first, so
    // this one is the second.
    ASSERT_TRUE(bar.waitFor(WM_FEED_CONNECTED, 0, 2));
    EXPECT_EQ(bar.count(WM_FEED_DISCONNECTED, 1), 0);
    // Still the one level-1 link.
    EXPECT_EQ(feed->service().level1ClientCount(), 1);
}

TEST_F(MonitorThread, FeedClientExitDropsBothLinksAndSendConnectMakesNewOnes)
{
    startService();
    startThread();
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY));
    feed->stop();
    // The message can arrive before both links are marked as gone, hence the separate wait on the
    // next line.
    ASSERT_TRUE(bar.waitFor(WM_FEED_DISCONNECTED, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thread->HasAdminLink() && !thread->HasLevel1Link(); }, halvtest::kWaitLimitMs));

    startService();
    thread->SendConnect();
    // Waits for the second ready message, as the one from before the stop is still counted.
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY, 0, 2));
    EXPECT_TRUE(thread->HasAdminLink());
    EXPECT_TRUE(thread->HasLevel1Link());
    EXPECT_EQ(feed->service().level1ClientCount(), 1);
}

TEST_F(MonitorThread, AdminLinkWaitsForASlowFeedClient)
{
    startThread(); // nothing listens yet
    // By the check's end the first connect has failed; the link keeps trying.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->UpgradeCheckDone(); }, halvtest::kWaitLimitMs));
    startService();
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY));
    // A connect that has not yet succeeded is not reported to the bar as a lost link.
    EXPECT_EQ(bar.count(WM_FEED_DISCONNECTED, 1), 0);
}

TEST_F(MonitorThread, SendConnectOnlySendsTheConnectCommand)
{
    // A bare listener takes the admin port in place of the feed, which is not started here, so the
    // test sees the exact bytes sent.
    QTcpServer fakeAdmin;
    ASSERT_TRUE(fakeAdmin.listen(QHostAddress::LocalHost, feed->admin));
    startThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakeAdmin.hasPendingConnections(); }, halvtest::kWaitLimitMs));
    // The server is this socket's parent. Declared after it, the pointer goes first and the socket
    // is not deleted twice.
    std::unique_ptr<QTcpSocket> link(fakeAdmin.nextPendingConnection());
    QByteArray received;
    auto waitForText = [&](const QByteArray& text) {
        // Text is collected across calls because TCP may deliver it in pieces, and the full text
        // is compared at the end.
        return QTest::qWaitFor([&] {
            received += link->readAll();
            return received.contains(text);
        }, halvtest::kWaitLimitMs);
    };
    ASSERT_TRUE(waitForText("S,SET CLIENT NAME,HalvNyro.exe\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->UpgradeCheckDone(); }, halvtest::kWaitLimitMs));
    thread->SendConnect();
    ASSERT_TRUE(waitForText("S,CONNECT\r\n"));
    // The two commands end differently, "\n" and "\r\n". Comparing everything received also shows
    // that the name was not sent a second time.
    EXPECT_EQ(received, QByteArray("S,SET CLIENT NAME,HalvNyro.exe\nS,CONNECT\r\n"));
    EXPECT_FALSE(fakeAdmin.hasPendingConnections()); // the same link
}

TEST_F(MonitorThread, NewerVersionSetsShowUpgrade)
{
    struct Row {
        const char* name;
        const char* served;
        bool keyExists;
        const char* expected; // "ShowUpgrade" afterwards; "" = not written
    };
    // The ".1" is joined to the suite version at compile time, so the newer rows stay just above
    // it when the version changes.
    const Row rows[] = {
        {"same version", HALV_SUITE_VERSION, true, ""},
        {"older version", "2.10.9.9", true, ""},
        {"newer version, no start-up key", HALV_SUITE_VERSION ".1", false, ""},
        {"newer version", HALV_SUITE_VERSION ".1", true, "1"},
    };
    for (const Row& row : rows) {
        // The registry lasts from row to row, so the value and the whole key are removed before
        // the row sets up its own case.
        RegistryStore::deleteValue(RegRoot::CurrentUser, kSuiteStartup, QStringLiteral("ShowUpgrade"));
        RegDeleteTree(HKEY_CURRENT_USER, kSuiteStartup);
        if (row.keyExists) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSuiteStartup, KeyAllAccess, &key), kRegSuccess);
            RegCloseKey(key);
        }
        startService(QString::fromLatin1(row.served));
        // Otherwise the ready message of the row before would satisfy the wait further down at
        // once.
        bar.messages.clear();
        startThread();
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread->UpgradeCheckDone(); }, halvtest::kWaitLimitMs)) << row.name;
        // A missing value reads as an empty string, which is how "" in the table stands for not
        // written.
        EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kSuiteStartup, QStringLiteral("ShowUpgrade")),
                  QString::fromLatin1(row.expected))
            << row.name;
        // The check must not create the start-up key itself when it finds a newer version.
        EXPECT_EQ(RegistryStore::keyExists(RegRoot::CurrentUser, kSuiteStartup), row.keyExists) << row.name;
        // The thread goes on to its links.
        EXPECT_TRUE(bar.waitFor(WM_FEED_READY)) << row.name;
        // The thread goes before the feed, so no thread is left on the old ports when the next row
        // replaces the feed.
        stopThread();
        feed->stop();
    }
}

TEST_F(MonitorThread, UnreachableUpgradeHostsWriteNothing)
{
    HKEY key = nullptr;
    // With the key in place, its absence cannot be the reason why nothing is written.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSuiteStartup, KeyAllAccess, &key), kRegSuccess);
    RegCloseKey(key);
    startService(QStringLiteral("9.0.0.0"));
    // The hosts are elsewhere now: nothing answers on these ports.
    for (const char* name : {"FirstPort", "SecondPort"})
        RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QString::fromLatin1(name),
                                   QString::number(halvtest::freePort()));
    // Started only after the ports were rewritten, so the check reads the dead ones, while the
    // feed's own links still work.
    startThread();
    ASSERT_TRUE(bar.waitFor(WM_FEED_READY));
    // The check is over by the time the bar is ready, so the value read next is final.
    EXPECT_TRUE(thread->UpgradeCheckDone());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kSuiteStartup, QStringLiteral("ShowUpgrade")), QString());
}
