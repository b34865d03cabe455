// The upgrade check's replies: the scrambled version server address both
// ways, the version text, and the stepped blocking socket.
#include "appbar/lookupsocket.h"
#include "appbar/upgradehosts.h"
#include "appbar/upgradereply.h"
#include "nyrolink/upgradeaddress.h"
#include "nyrolink/upgradeserver.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Five filler lines put the given text in sixth place, where VersionServer looks for the address.
// The line end is added here, so callers pass the bare line.
QByteArray replyWithSixthLine(const QByteArray& line)
{
    return "U,ONE\nU,TWO\nU,THREE\nU,FOUR\nU,FIVE\n" + line + "\n";
}
} // namespace

TEST(UpgradeAddress, ScrambleAndUnscramble)
{
    struct Row {
        const char* address;
        quint16 port;
        const char* line;
    };
    const Row rows[] = {
        {"10.200.34.5", 5020, "430-010-500-002-5020"},
        {"127.0.0.1", 60020, "000-721-100-000-60020"},
        {"255.255.255.255", 65535, "552-552-552-552-65535"},
        {"0.0.0.0", 1, "000-000-000-000-1"},
    };
    for (const Row& r : rows) {
        // The service's side writes it ...
        EXPECT_EQ(nyro::UpgradeAddress::scramble(r.address, r.port), std::string(r.line)) << r.address;
        // ... and the suite's side reads it back.
        const auto server = CUpgradeReply::VersionServer(replyWithSixthLine(r.line));
        // The four groups with their separators take 15 characters, and one more separator leaves
        // at least three for the port. Port 1 gives a line of 17, so it can be written but is not
        // accepted when read back.
        if (r.port < 10) { // shorter than the frame's 19 characters
            EXPECT_FALSE(server) << r.line;
            continue;
        }
        ASSERT_TRUE(server) << r.line;
        EXPECT_EQ(server->host, QString::fromLatin1(r.address));
        EXPECT_EQ(server->port, r.port);
    }
    // Too few parts, a part above 255 and letters give no result at all, rather than a partly
    // scrambled line.
    EXPECT_FALSE(nyro::UpgradeAddress::scramble("1.2.3", 1));
    EXPECT_FALSE(nyro::UpgradeAddress::scramble("1.2.3.256", 1));
    EXPECT_FALSE(nyro::UpgradeAddress::scramble("a.b.c.d", 1));
}

TEST(UpgradeReply, SixthLineFrame)
{
    struct Row {
        const char* name;
        QByteArray reply;
        const char* host; // nullptr: no version server
        quint16 port;
    };
    // The groups are taken by position, so the characters between them do not matter. The port is
    // read up to the first character that is no digit: "5020 trailing" gives 5020, while "abc"
    // gives 0 and is refused, as is 70000, which does not fit 16 bits. A group of 999 is still 999
    // when reversed and exceeds a byte.
    const Row rows[] = {
        {"separators are ignored", replyWithSixthLine("430x010y500z002w5020"), "10.200.34.5", 5020},
        {"port text read as atoi", replyWithSixthLine("000-721-100-000-5020 trailing"), "127.0.0.1", 5020},
        {"CR of the line end", replyWithSixthLine("000-721-100-000-5020\r"), "127.0.0.1", 5020},
        {"18 characters are too short", replyWithSixthLine("000-721-100-000-50"), nullptr, 0},
        {"only five lines", QByteArray("1\n2\n3\n4\n5\n"), nullptr, 0},
        {"sixth line not ended", QByteArray("1\n2\n3\n4\n5\n000-721-100-000-5020"), "127.0.0.1", 5020},
        {"empty sixth line", replyWithSixthLine(""), nullptr, 0},
        {"no port", replyWithSixthLine("000-721-100-000-abc"), nullptr, 0},
        {"port out of range", replyWithSixthLine("000-721-100-000-70000"), nullptr, 0},
        {"groups that are no address", replyWithSixthLine("abc-721-100-000-5020"), nullptr, 0},
        {"byte over 255", replyWithSixthLine("999-721-100-000-5020"), nullptr, 0},
    };
    for (const Row& r : rows) {
        const auto server = CUpgradeReply::VersionServer(r.reply);
        if (!r.host) {
            EXPECT_FALSE(server) << r.name;
            continue;
        }
        // An ASSERT, because the lines below dereference the result, which must not be done when
        // it is empty.
        ASSERT_TRUE(server) << r.name;
        EXPECT_EQ(server->host, QString::fromLatin1(r.host)) << r.name;
        EXPECT_EQ(server->port, r.port) << r.name;
    }
}

TEST(UpgradeReply, VersionText)
{
    struct Row {
        const char* reply;
        const char* version;
    };
    // The version runs from after the first comma to the first line end, so "more,lines" in the
    // third row is not looked at. A reply without a line end counts as incomplete and gives an
    // empty text.
    const Row rows[] = {
        {"halvnyro,2.12.0.0\n", "2.12.0.0"},
        {"2.12.0.0\n", "2.12.0.0"},         // no comma: from the start
        {"a,b,2.1\nmore,lines\n", "b,2.1"}, // from after the first comma only
        {"halvnyro,2.12.0.0", ""},           // no line end
        {"\nhalvnyro,2.12\n", ""},           // the line end comes first
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CUpgradeReply::Version(QByteArray(r.reply)), QString::fromLatin1(r.version)) << r.reply;
}

TEST(UpgradeHosts, DefaultsAndTestPorts)
{
    // With nothing stored, the defaults apply. Both hosts are then the same address, and the list
    // still has four attempts: repeated ones are not merged.
    CUpgradeHosts hosts = CUpgradeHosts::Read();
    EXPECT_EQ(hosts.Attempts(), (std::vector<std::pair<QString, unsigned short>>{
                                    {"127.0.0.1", 60020}, {"127.0.0.1", 5020}, {"127.0.0.1", 60020}, {"127.0.0.1", 5020}}));
    const QString key = CUpgradeHosts::KeyPath();
    using halv::RegistryStore;
    using halv::RegRoot;
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("PrimaryHost"), QStringLiteral("localhost"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("BackupHost"), QStringLiteral("::1"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("FirstPort"), QStringLiteral("40001"));
    // Text that is no number falls back to the default port, 5020. The expected list also shows
    // the order: both ports of the primary host are tried before the backup host.
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SecondPort"), QStringLiteral("nonsense"));
    hosts = CUpgradeHosts::Read();
    EXPECT_EQ(hosts.Attempts(), (std::vector<std::pair<QString, unsigned short>>{
                                    {"localhost", 40001}, {"localhost", 5020}, {"::1", 40001}, {"::1", 5020}}));
    // The service reads the same settings.
    EXPECT_EQ(nyro::UpgradeServer::configuredPort(QStringLiteral("FirstPort"), 60020), 40001);
    EXPECT_EQ(nyro::UpgradeServer::configuredPort(QStringLiteral("SecondPort"), 5020), 5020);
}

TEST(LookupSocket, ABlockingCallEndsAtTheStep)
{
    QTcpServer silent; // accepts, never answers, never closes
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    CLookupSocket socket(300);
    // The system completes the connection for a listening socket by itself, so this succeeds
    // although no event loop is running for the server.
    ASSERT_TRUE(socket.Connect(QStringLiteral("127.0.0.1"), silent.serverPort()));
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    EXPECT_FALSE(socket.ReceiveUntilClosed(&received, 2047));
    // The bound is far above the step of 300, which leaves room for a slow machine but still
    // catches a call that waits much longer than its step.
    EXPECT_LT(clock.elapsed(), 5000);
    // Nothing listens: the connect fails.
    EXPECT_FALSE(socket.Connect(QStringLiteral("127.0.0.1"), halvtest::freePort()));
}

TEST(UpgradeServer, ServesTheFrameAndTheVersion)
{
    nyro::UpgradeServer server(QStringLiteral("3.0.0.1"));
    using halv::RegistryStore;
    using halv::RegRoot;
    // The ports are stored after the server was constructed but before listen(), and the checks
    // that follow expect listen() to use them. Free ports keep the test clear of a service already
    // running on the defaults.
    const quint16 first = halvtest::freePort(), second = halvtest::freePort();
    RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QStringLiteral("FirstPort"), QString::number(first));
    RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QStringLiteral("SecondPort"), QString::number(second));
    QString error;
    ASSERT_TRUE(server.listen(&error)) << error.toStdString();
    EXPECT_EQ(server.firstPort(), first);
    EXPECT_EQ(server.secondPort(), second);
    // A carriage return left at the end of the request is tolerated, and the product name is
    // repeated before the comma, the form that CUpgradeReply::Version reads. An unknown product
    // gets an error line instead.
    EXPECT_EQ(server.versionReply("v,halvnyro\r"), "halvnyro,3.0.0.1\n");
    EXPECT_EQ(server.versionReply("v,other"), "E,!UNKNOWN_PRODUCT!\n");

    // A blocking client on its own thread, as the monitor thread is.
    QByteArray upgradeReply, versionReply;
    // The client's calls block, while the server needs this thread's event loop to answer. On one
    // thread both would wait for each other; here qWaitFor below keeps the server running.
    std::unique_ptr<QThread> client(QThread::create([&] {
        CLookupSocket socket(5000);
        if (socket.Connect(QStringLiteral("127.0.0.1"), second))
            socket.ReceiveUntilClosed(&upgradeReply, 2047);
        // If the first exchange failed, there is no address and versionReply stays empty, so the
        // failure shows up in the checks after the thread has ended. The same socket object is
        // used for both connections.
        const auto address = CUpgradeReply::VersionServer(upgradeReply);
        if (address && socket.Connect(address->host, address->port) && socket.Send("v,halvnyro\r\n"))
            socket.ReceiveUntilClosed(&versionReply, 2047);
    }));
    client->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->isFinished(); }, halvtest::kWaitLimitMs));
    // The replies are read here only after the thread has finished, which is why they need no
    // lock.
    const auto address = CUpgradeReply::VersionServer(upgradeReply);
    ASSERT_TRUE(address) << upgradeReply.toStdString();
    EXPECT_EQ(address->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(address->port, server.versionPort());
    EXPECT_EQ(CUpgradeReply::Version(versionReply), QStringLiteral("3.0.0.1"));
}
