// The feed's ports from the registry, read as the clients read them.
#include "support/feedclient.h"
#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/sessionbus.h"
#include "feedwire/suiteconstants.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/startupports.h"
#include "platform/registrystore.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace nyro;
using halv::RegRoot;
using halv::RegistryStore;
using halv::RegValue;

namespace {


QString stored(const QString& name)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser, halv::kFeedStartupKey, name);
    if (!v)
        return QStringLiteral("<none>");
    return v->type == halv::REG_SZ_T || v->type == halv::REG_EXPAND_SZ_T ? v->text() : QStringLiteral("<other type>");
}

} // namespace

// The reading rule itself, for nyrolink and every client, is tested in
// tests/feedwire/portreaders_test.cpp.

TEST(StartupPorts, OptionsOverrideWithoutWritingAndRefusePortZero)
{
    FeedOptions o;
    QString error;
    ASSERT_TRUE(o.parse({"--level1-port", "7001", "--admin-port", "7002"}, &error)) << error.toStdString();
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, "LookupPort", "7003");
    ASSERT_TRUE(o.readRegistryPorts(&error)) << error.toStdString();
    EXPECT_EQ(o.level1Port, 7001);
    EXPECT_EQ(o.adminPort, 7002);
    EXPECT_EQ(o.lookupPort, 7003);
    EXPECT_EQ(o.level2Port, 9200);
    EXPECT_EQ(stored("Level1Port"), "<none>");
    EXPECT_EQ(stored("AdminPort"), "<none>");
    EXPECT_EQ(stored("Level2Port"), "9200");

    FeedOptions bad;
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, "AdminPort", "none");
    EXPECT_FALSE(bad.readRegistryPorts(&error));
    EXPECT_TRUE(error.contains("AdminPort")) << error.toStdString();
    EXPECT_TRUE(error.contains("\"none\"")) << error.toStdString();
}

TEST(FeedProgram, ListensOnRegistryPortsAndWritesMissingDefaults)
{
    const quint16 l1 = halvtest::freePort(), admin = halvtest::freePort();
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, "Level1Port", QString::number(l1));
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, "AdminPort", QString::number(admin));
    RegistryStore::writeValue(RegRoot::CurrentUser, halv::kFeedStartupKey, RegValue::fromDword("LookupPort", 6200)); // unreadable
    // Level2Port is missing.

    // The program's own start: its options, then the registry's ports.
    FeedOptions options;
    QString error;
    ASSERT_TRUE(options.parse({"--manual-clock"}, &error)) << error.toStdString();
    ASSERT_TRUE(options.readRegistryPorts(&error)) << error.toStdString();
    EXPECT_EQ(options.level1Port, l1);
    EXPECT_EQ(options.adminPort, admin);
    EXPECT_EQ(options.lookupPort, 9100);
    EXPECT_EQ(options.level2Port, 9200);
    EXPECT_EQ(stored("Level1Port"), QString::number(l1));
    EXPECT_EQ(stored("AdminPort"), QString::number(admin));
    EXPECT_EQ(stored("LookupPort"), "9100");
    EXPECT_EQ(stored("Level2Port"), "9200");

    // The defaults may belong to a feed already running on this machine: the
    // servers listen on free ones in their place.
    options.lookupPort = halvtest::freePort();
    options.level2Port = halvtest::freePort();
    FeedService service(options);
    ASSERT_EQ(service.start(&error), FeedService::StartResult::Ok) << error.toStdString();
    FeedClient level1, adminClient;
    ASSERT_TRUE(level1.connectTo(l1));
    EXPECT_GE(level1.waitForLine("S,KEY,NYRO"), 0);
    ASSERT_TRUE(adminClient.connectTo(admin));
    EXPECT_GE(adminClient.waitFor([](const std::string& l) { return l.find(",Connected,") != std::string::npos; }), 0);
}

TEST(FeedProgram, TheProgramListensWhereTheRegistrySays)
{
    const quint16 l1 = halvtest::freePort(), admin = halvtest::freePort();
    halvtest::writeFeedPorts(l1, halvtest::freePort(), halvtest::freePort(), admin);
    QProcess feed;
    feed.start(halvtest::binPath("nyrolink"), {"--manual-clock"});
    ASSERT_TRUE(halvtest::waitForListening(feed)) << feed.readAllStandardError().constData();
    FeedClient level1, adminClient;
    ASSERT_TRUE(level1.connectTo(l1));
    EXPECT_GE(level1.waitForLine("S,KEY,NYRO"), 0);
    ASSERT_TRUE(adminClient.connectTo(admin));
    EXPECT_GE(adminClient.waitFor([](const std::string& l) { return l.find(",Connected,") != std::string::npos; }), 0);
    feed.kill();
    feed.waitForFinished(5000);
}

TEST(FeedProgram, WritesTheFourDefaultsOnAFreshRegistry)
{
    halvtest::holdDefaultPorts();
    // Whether or not 5009 is free here (a feed already there makes this one
    // exit at once), the values are written before any port is tried.
    QProcess feed;
    feed.start(halvtest::binPath("nyrolink"), {"--manual-clock"});
    ASSERT_TRUE(feed.waitForStarted(halvtest::kWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored("AdminPort") != "<none>"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(stored("Level1Port"), "5009");
    EXPECT_EQ(stored("Level2Port"), "9200");
    EXPECT_EQ(stored("LookupPort"), "9100");
    EXPECT_EQ(stored("AdminPort"), "9300");
    feed.kill();
    feed.waitForFinished(5000);
}

TEST(FeedProgram, PortZeroFromTheRegistryStopsWithAMessage)
{
    const quint16 admin = halvtest::freePort();
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, "Level1Port", "bad");
    QProcess feed;
    feed.start(halvtest::binPath("nyrolink"), {"--admin-port", QString::number(admin)});
    ASSERT_TRUE(feed.waitForFinished(10000));
    EXPECT_NE(feed.exitCode(), 0);
    const QByteArray err = feed.readAllStandardError();
    EXPECT_TRUE(err.contains("Level1Port") && err.contains("\"bad\"")) << err.constData();
    EXPECT_EQ(stored("Level1Port"), "bad"); // left for the user to see
    EXPECT_EQ(stored("AdminPort"), "<none>");
    FeedClient probe;
    EXPECT_FALSE(probe.connectTo(admin));
}

// A log named on a pipe nobody reads (or a device, a folder, a socket, a
// loop of links) would hold the start before any port listened: refused at
// once with one line and status 2, the node left as it was. A read-only
// file is refused as every write refuses it, the superuser's too.
TEST(FeedProgram, ALogThatIsNoFileIsRefusedAtOnce)
{
    const quint16 l1 = halvtest::freePort();
    halvtest::writeFeedPorts(l1, halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    auto targets = halvtest::NotRegularFiles(halvtest::tempRoot() + "/log-targets", ".log");
    const QString readOnly = halvtest::tempRoot() + "/log-targets/read-only.log";
    ASSERT_TRUE(halvtest::WriteWholeFile(readOnly, "0 1 +\n"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    targets.emplace_back(QStringLiteral("a read-only file"), readOnly);
    for (const auto& [kind, path] : targets) {
        SCOPED_TRACE(kind.toStdString());
        const QString before = halvtest::NodeAt(path);
        QProcess feed;
        halvtest::dieWithParent(feed);
        feed.start(halvtest::binPath("nyrolink"), {"--manual-clock", "--log", path});
        ASSERT_TRUE(feed.waitForFinished(halvtest::kWaitLimitMs));
        EXPECT_EQ(feed.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(feed.exitCode(), 2);
        const QByteArray err = feed.readAllStandardError();
        EXPECT_TRUE(err.startsWith("nyrolink: cannot open the log file " + path.toLocal8Bit())) << err.constData();
        EXPECT_EQ(err.count('\n'), 1) << err.constData();
        EXPECT_EQ(halvtest::NodeAt(path), before);
    }
    EXPECT_TRUE(QFileInfo(readOnly).isFile());
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "0 1 +\n");
    FeedClient probe;
    EXPECT_FALSE(probe.connectTo(l1));
}

// A log on a full disk: the feed says so on stderr once, with the system's
// cause, without any logging rule, and keeps serving; the old lines stay as
// they were. The disk is full from the start, or fills inside a line, which
// the disk takes in part.
TEST(FeedProgram, ALogOnAFullDiskIsToldOnceAndTheFeedServesOn)
{
    struct Case {
        const char* name;
        qint64 room; // what the disk takes of the log's new lines
    };
    const Case cases[] = {{"full from the start", 0}, {"filling inside a line", 4096}};
    // Each logged as some 30 bytes: together far more than the room.
    constexpr int kAsked = 400;
    const QByteArray old = halvtest::OldFileOfWholeBlocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 l1 = halvtest::freePort();
        halvtest::writeFeedPorts(l1, halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
        const QString mountPoint = halvtest::tempRoot() + QStringLiteral("/smalldisk-log");
        const QString errors = halvtest::tempRoot() + QStringLiteral("/feed-stderr.txt");
        const QString log = mountPoint + QStringLiteral("/feed.log");
        const pid_t feed = halvtest::StartOnSmallDisk(
            mountPoint, halvtest::kFullDiskSize,
            [&] { return halvtest::WriteWholeFile(log, old) && halvtest::FillDiskLeaving(mountPoint, c.room) ? 0 : 1; },
            halvtest::binPath("nyrolink"), {"--manual-clock", "--log", log}, errors);
        ASSERT_GT(feed, 0);
        int status = 0;
        bool gone = false;
        const auto ended = [&] { return gone || (gone = waitpid(feed, &status, WNOHANG) == feed); };
        FeedClient client;
        // Each question answered: the lines the log could not take cost the feed nothing.
        const bool connected = QTest::qWaitFor([&] { return ended() || client.connectTo(l1); }, halvtest::kWaitLimitMs);
        if (ended()) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == halvtest::kNoSmallDisk)
                GTEST_SKIP() << "no private mount here";
            FAIL() << "the feed ended before it served, status " << status;
        }
        std::string asked;
        for (int i = 0; i < kAsked; ++i)
            asked += "S,REQUEST STATS\n";
        client.send(asked);
        const bool answered = connected && QTest::qWaitFor([&] {
            client.pump();
            return std::count_if(client.lines.begin(), client.lines.end(), [](const std::string& l) {
                       return l.rfind("S,STATS,", 0) == 0;
                   }) == kAsked;
        }, halvtest::kWaitLimitMs);
        const bool running = !ended();
        QFile kept(halvtest::ProcRootPath(feed, log));
        const bool keptOpened = kept.open(QIODevice::ReadOnly);
        const QByteArray logAfter = kept.readAll();
        kill(feed, SIGKILL);
        if (!gone)
            waitpid(feed, &status, 0);
        ASSERT_TRUE(connected);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(running);
        ASSERT_TRUE(keptOpened) << kept.fileName().toStdString();
        EXPECT_TRUE(logAfter.startsWith(old)) << "the old log changed";
        EXPECT_LE(logAfter.size(), old.size() + c.room);
        QFile err(errors);
        ASSERT_TRUE(err.open(QIODevice::ReadOnly));
        const QByteArray said = err.readAll();
        EXPECT_EQ(said.count("stopped taking lines"), 1) << said.constData();
        EXPECT_TRUE(said.contains("nyrolink: the log file " + log.toLocal8Bit())) << said.constData();
        EXPECT_TRUE(said.contains("(No space left on device)")) << said.constData();
    }
}
