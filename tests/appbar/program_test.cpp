// The built programs together: halvnyro starting nyrolink, and a second
// halvnyro meeting the first.
#include "appbar/briskovapp.h"
#include "appbar/halvserversipandports.h"
#include "appbar/upgradehosts.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/feedclient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>

using namespace halv;

namespace {

// A program run for the test; ended by its id when the test ends.
struct Program {
    explicit Program(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
        if (feedPid > 0)
            ::kill(pid_t(feedPid), SIGTERM);
    }
    bool waitForOutput(const QString& text, int ms = 20000)
    {
        return QTest::qWaitFor([&] {
            output += QString::fromLocal8Bit(process.readAllStandardOutput());
            return output.contains(text);
        }, ms);
    }
    QProcess process;
    QString output;
    qint64 feedPid = 0;
};
} // namespace

TEST(Programs, SecondInstanceShowsTheMessageAndEnds)
{
    // The first instance runs without a feed client to start.
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("InstalledTo"),
                               halvtest::tempRoot() + QStringLiteral("/nofeed"));
    Program first;
    first.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(first.process.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([] { return Corewell::IsSuiteRunning(1); }, halvtest::kWaitLimitMs));

    {
        DialogScript script;
        CBriskovApp second({});
        QTimer guard; // should the check fail, the bar's loop must not hold the test
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(15000);
        EXPECT_FALSE(second.InitInstance());
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, QStringLiteral("Can only run one instance of HalvNyro at a time"));
        EXPECT_EQ(script.last()->caption, QStringLiteral("Error"));
        EXPECT_EQ(script.last()->flags, MB_ICONERROR | MB_OK);
    }

    // A second program ends at once, without starting anything.
    Program again;
    again.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(again.process.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.process.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(again.process.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(again.process.readAllStandardOutput()).contains(QStringLiteral("started")));
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(Programs, HalvNyroStartsNyrolinkByItsFullPathAndFollowsTheFeed)
{
    QProcess help;
    help.start(halvtest::binPath(QStringLiteral("nyrolink")), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    if (!QString::fromLocal8Bit(help.readAllStandardOutput()).contains(QStringLiteral("Level1Port\",")))
        GTEST_SKIP() << "this nyrolink does not read its ports from the registry";

    const quint16 level1 = halvtest::freePort(), admin = halvtest::freePort();
    halvtest::writeFeedPorts(level1, halvtest::freePort(), halvtest::freePort(), admin);
    for (const char* name : {"FirstPort", "SecondPort"})
        RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QString::fromLatin1(name),
                                   QString::number(halvtest::freePort()));

    // A decoy first on the search path: it must not be what starts.
    const QString decoyDir = halvtest::tempRoot() + QStringLiteral("/decoy");
    QDir().mkpath(decoyDir);
    const QString touched = decoyDir + QStringLiteral("/ran");
    {
        QFile decoy(decoyDir + QStringLiteral("/nyrolink"));
        ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
        decoy.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(touched).toLocal8Bit());
        decoy.setPermissions(decoy.permissions() | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), decoyDir + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

    Program halvnyro(env);
    halvnyro.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(halvnyro.process.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: started ")));
    const auto started = QRegularExpression(QStringLiteral("HalvNyro: started (\\S+) \\(pid (\\d+)\\)")).match(halvnyro.output);
    ASSERT_TRUE(started.hasMatch()) << halvnyro.output.toStdString();
    halvnyro.feedPid = started.captured(2).toLongLong();
    EXPECT_EQ(started.captured(1), halvtest::binPath(QStringLiteral("nyrolink")));

    // Admin link, then the level-1 link with the server list, then ready.
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: feed ready"))) << halvnyro.output.toStdString();
    EXPECT_LT(halvnyro.output.indexOf(QStringLiteral("feed connected")), halvnyro.output.indexOf(QStringLiteral("feed ready")));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser,
                                        CHalvServersIPAndPorts::KeyPath() + QStringLiteral("\\Server01"), QStringLiteral("IP")),
              QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(QFile::exists(touched));

    // The service link down and up reaches the bar.
    FeedClient control;
    ASSERT_TRUE(control.connectTo(admin));
    control.send("S,DISCONNECT\n");
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: feed not connected")));
    control.send("S,CONNECT\n");
    const qsizetype down = halvnyro.output.indexOf(QStringLiteral("feed not connected"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        halvnyro.output += QString::fromLocal8Bit(halvnyro.process.readAllStandardOutput());
        return halvnyro.output.indexOf(QStringLiteral("HalvNyro: feed connected"), down) > 0;
    }, halvtest::kWaitLimitMs));
}

TEST(Programs, ADamagedSettingsFileIsNamedAndLeftAsItIs)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/damaged.db");
    const QByteArray bytes(8192, '\x13');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QByteArray saved = qgetenv("HALV_REGISTRY");
    qputenv("HALV_REGISTRY", path.toLocal8Bit());
    RegistryStore::close();
    {
        DialogScript script;
        CBriskovApp app({});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_NE(app.ExitCode(), 0);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_TRUE(script.last()->text.contains(path)) << script.last()->text.toStdString();
        EXPECT_TRUE(script.last()->text.contains(QStringLiteral("damaged"))) << script.last()->text.toStdString();
        EXPECT_FALSE(script.last()->text.contains(QStringLiteral("OLE")));
    }
    // nyrolink does not go on with default ports: a line on stderr, status 1.
    QProcess feed;
    feed.start(halvtest::binPath(QStringLiteral("nyrolink")), {});
    ASSERT_TRUE(feed.waitForFinished(15000));
    EXPECT_EQ(feed.exitCode(), 1);
    const QByteArray err = feed.readAllStandardError();
    EXPECT_TRUE(err.startsWith("nyrolink: settings file " + path.toLocal8Bit())) << err.constData();
    EXPECT_EQ(err.count('\n'), 1) << err.constData();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == bytes);
    qputenv("HALV_REGISTRY", saved);
    RegistryStore::close();
}
