// The built programs together: halvnyro starting nyrolink, and a second
// halvnyro meeting the first.
#include "appbar/briskovapp.h"
#include "appbar/halvserversipandports.h"
#include "appbar/tallybarmenu.h"
#include "appbar/upgradehosts.h"
#include "common/popupdialog.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "feedwire/suitecontrols.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/feedclient.h"
#include "support/processended.h"
#include "support/smalldisk.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// What the bar writes at Exit, as a connection of its own reads it from the
// file at the settings path.
void ExpectTheBarsValuesAtThePath()
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(RegistryStore::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT v.name FROM vals v JOIN keys k ON v.key = k.id WHERE k.fold = 'interface'",
                                 -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const QStringList barValues{"Toolbar",  "ShowLogo",  "ShowShading",     "BkColor",     "BkIndex",    "CapColor",
                                "CapIndex", "Workspace", "LaunchWorkspace", "CurPropPage", "InstalledTo"};
    for (const QString& name : barValues)
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " missing; stored: " << names.join(u',').toStdString();
}

// The bar without a feed client to start, on ports nothing listens on.
void WithoutAFeedClient()
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("InstalledTo"),
                               halvtest::tempRoot() + QStringLiteral("/nofeed"));
}

Hwnd TheBar()
{
    return WindowBus::instance().findWindow(QStringLiteral("Halv.Nyro"));
}

// Starts the bar as its own program and waits for its window on the bus.
[[nodiscard]] bool StartTheBar(Program& halvnyro)
{
    halvnyro.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    return halvnyro.process.waitForStarted(halvtest::kWaitLimitMs)
           && QTest::qWaitFor([] { return TheBar() != kNoWindow; }, halvtest::kWaitLimitMs);
}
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

// The bar's values on a new settings file, read by a connection of its own
// after a session in which windows were open, the feed client was stopped,
// continued, killed and started again from the bar, then Exit. The lost
// link's "close all open windows?" is answered Yes (the default without a
// display) while the ticker still asks for its list: the bar must live on.
TEST(Programs, ExitAfterTheFeedWasKilledAndRelaunchedLeavesTheBarsValuesInTheFile)
{
    const quint16 level1 = halvtest::freePort(), admin = halvtest::freePort();
    halvtest::writeFeedPorts(level1, halvtest::freePort(), halvtest::freePort(), admin);
    for (const char* name : {"FirstPort", "SecondPort"})
        RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QString::fromLatin1(name),
                                   QString::number(halvtest::freePort()));
    // Only the programs hold the file from now on.
    RegistryStore::close();

    Program halvnyro;
    halvnyro.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    halvnyro.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(halvnyro.process.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: feed ready"))) << halvnyro.output.toStdString();
    const QRegularExpression startedLine(QStringLiteral("HalvNyro: started (\\S+) \\(pid (\\d+)\\)"));
    const auto started = startedLine.match(halvnyro.output);
    ASSERT_TRUE(started.hasMatch()) << halvnyro.output.toStdString();
    const pid_t first = pid_t(started.captured(2).toLongLong());
    halvnyro.feedPid = first;

    const auto command = [](unsigned id) {
        const Hwnd bar = WindowBus::instance().findWindow(QStringLiteral("Halv.Nyro"));
        return bar != kNoWindow && postMessage(bar, WM_COMMAND, WParam(id), 0);
    };
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(QStringLiteral("Halv.Nyro")) != kNoWindow; },
                                halvtest::kWaitLimitMs));

    // A window of every kind the bar hosts. On a new settings file the
    // ticker has no list yet: it asks for one, and its question stays open.
    for (unsigned code : {3u, 5u, 11u, 16u, 66u, 81u, 83u, 91u})
        ASSERT_TRUE(command(20000 + code));
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(QStringLiteral("Open a Watch List")) != kNoWindow; },
                                halvtest::kWaitLimitMs));
    ::kill(first, SIGSTOP);
    ::kill(first, SIGCONT);
    ::kill(first, SIGKILL);
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: feed link lost"))) << halvnyro.output.toStdString();
    const qsizetype lost = halvnyro.output.indexOf(QStringLiteral("feed link lost"));
    ASSERT_TRUE(command(22776)); // Launch NyroFeed and Connect
    ASSERT_TRUE(QTest::qWaitFor([&] {
        halvnyro.output += QString::fromLocal8Bit(halvnyro.process.readAllStandardOutput());
        return halvnyro.output.indexOf(QStringLiteral("HalvNyro: feed connected"), lost) > 0;
    }, 20000)) << halvnyro.output.toStdString();
    const auto again = startedLine.match(halvnyro.output, lost);
    ASSERT_TRUE(again.hasMatch()) << halvnyro.output.toStdString();
    const pid_t second = pid_t(again.captured(2).toLongLong());
    halvnyro.feedPid = second;

    ASSERT_TRUE(command(10108)); // Exit
    ASSERT_TRUE(halvnyro.process.waitForFinished(halvtest::kWaitLimitMs));
    EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);

    ExpectTheBarsValuesAtThePath();
}

// An Exit from outside the bar while the bar itself asks (its Properties
// sheet), and a session's end (SIGTERM, SIGHUP) with or without that question: the
// question ends as cancelled, and the program ends with the bar's values and
// those of the windows it closed (the portfolio's layout, time and sales'
// place, each window's place) in the file.
TEST(Programs, AnExitFromOutsideEndsTheProgramWithTheBarsAndTheWindowsValuesSaved)
{
    enum class Route { WindowBus, EndSignal, HangUp };
    struct Case {
        const char* name;
        bool properties; // the bar's Properties sheet open at the Exit
        Route route;
    };
    const Case cases[] = {{"Properties open, Exit over the window bus", true, Route::WindowBus},
                          {"Properties open, SIGTERM", true, Route::EndSignal},
                          {"no question, SIGTERM", false, Route::EndSignal},
                          {"no question, SIGHUP", false, Route::HangUp}};
    const SuiteControl windows[] = {SuiteControl::Portfolio, SuiteControl::TimeAndSales};
    using namespace halv::portfolio;
    const QString tnsKey = halv::timesales::kSettingsKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithoutAFeedClient();
        for (const QString& key : {kSuiteInterfaceKey, CPopupDialog::PositionsKey(), kSettingsKey, tnsKey})
            for (const QString& name : RegistryStore::valueNames(RegRoot::CurrentUser, key))
                RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
        RegistryStore::close();

        Program halvnyro;
        ASSERT_TRUE(StartTheBar(halvnyro));
        for (const SuiteControl window : windows) {
            const QString caption = QString::fromLatin1(SuiteControls::entry(window).caption);
            ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(SuiteControls::commandId(window)), 0));
            ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; },
                                        halvtest::kWaitLimitMs))
                << caption.toStdString() << " did not open";
        }
        if (c.properties) {
            ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(TallybarCmd::Options), 0));
            ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(QStringLiteral("Properties")) != kNoWindow; },
                                        halvtest::kWaitLimitMs));
        }
        if (c.route == Route::WindowBus)
            ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(TallybarCmd::Exit), 0));
        else if (c.route == Route::EndSignal)
            halvnyro.process.terminate();
        else
            ::kill(pid_t(halvnyro.process.processId()), SIGHUP);
        EXPECT_TRUE(halvnyro.process.waitForFinished(halvtest::kWaitLimitMs)) << "the program went on after Exit";
        EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(halvnyro.process.exitCode(), 0);
        if (halvnyro.process.state() != QProcess::NotRunning)
            continue;

        ExpectTheBarsValuesAtThePath();
        const QStringList ledgera = RegistryStore::valueNames(RegRoot::CurrentUser, kSettingsKey);
        for (const QString& name : {kValueUseWizard, kValueTreeWidth, kValueTopHeight, kValueWindowRect,
                                    kValueTopColumns, kValueBtmColumns})
            EXPECT_TRUE(ledgera.contains(name)) << name.toStdString() << " missing; stored: "
                                                << ledgera.join(u',').toStdString();
        const QStringList tns = RegistryStore::valueNames(RegRoot::CurrentUser, tnsKey);
        EXPECT_TRUE(std::any_of(tns.cbegin(), tns.cend(), [](const QString& n) { return n.endsWith(QLatin1String(".Maximized")); }))
            << "time and sales' place is missing; stored: " << tns.join(u',').toStdString();
        for (const SuiteControl window : windows) {
            const QString place = CPopupDialog::PositionName(SuiteControls::commandId(window),
                                                             QString::fromLatin1(SuiteControls::entry(window).caption));
            EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, CPopupDialog::PositionsKey(),
                                             place + QStringLiteral(".Left")).has_value())
                << place.toStdString() << " has no place";
        }
        RegistryStore::close();
    }
}

// A backup tool's restore renames a copy over the settings file while the
// bar runs; another program of the suite then opens the settings and closes
// them, and its close, the last on the file at the path, checkpoints and
// deletes the log the bar still writes into. The bar's Exit still leaves its
// values in the file at the path.
TEST(Programs, ExitAfterTheSettingsFileWasReplacedLeavesTheBarsValuesAtThePath)
{
    WithoutAFeedClient();
    RegistryStore::close();
    Program halvnyro;
    ASSERT_TRUE(StartTheBar(halvnyro));

    const QString path = RegistryStore::filePath();
    const QString copy = path + QStringLiteral(".restore");
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    QProcess other;
    other.start(halvtest::binPath(QStringLiteral("backtrove")), {});
    ASSERT_TRUE(other.waitForFinished(halvtest::kWaitLimitMs));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the other program's close left the log";

    ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(10108), 0)); // Exit
    ASSERT_TRUE(halvnyro.process.waitForFinished(halvtest::kWaitLimitMs));
    EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(halvnyro.process.exitCode(), 0);
    ExpectTheBarsValuesAtThePath();
}

// Without a display, and no test to answer, a refused save at Exit cannot
// be asked about: on a full settings disk the bar says once that its
// settings were not saved, and ends.
TEST(Programs, ExitOnAFullSettingsDiskWithoutADisplayEndsAndSaysSoOnce)
{
    WithoutAFeedClient();
    RegistryStore::close();
    // The settings go on a small disk mounted over this test's folder, at
    // the same path, so that the bar is still found on the bus.
    const QString root = halvtest::tempRoot();
    const QString path = RegistryStore::filePath();
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    QFile settingsFile(path);
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settings = settingsFile.readAll();
    settingsFile.close();
    QTemporaryDir elsewhere;
    const QString errors = elsewhere.filePath(QStringLiteral("halvnyro-stderr.txt"));
    const QByteArray target = QFile::encodeName(path);
    const pid_t bar = halvtest::StartOnSmallDisk(
        root, halvtest::kFullDiskSize,
        [&] {
            const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool written = fd >= 0 && ::write(fd, settings.constData(), size_t(settings.size())) == settings.size();
            return fd >= 0 && ::close(fd) == 0 && written ? 0 : 1;
        },
        halvtest::binPath(QStringLiteral("halvnyro")), {}, errors);
    ASSERT_GT(bar, 0);
    int status = 0;
    bool gone = false;
    const auto ended = [&] { return gone || (gone = ::waitpid(bar, &status, WNOHANG) == bar); };
    const bool shown = QTest::qWaitFor([&] { return ended() || TheBar() != kNoWindow; }, halvtest::kWaitLimitMs);
    if (ended() && WIFEXITED(status) && WEXITSTATUS(status) == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no private mount here";
    const bool filled = shown && !ended() && halvtest::FillDisk(halvtest::ProcRootPath(bar, root));
    const bool posted = filled && postMessage(TheBar(), WM_COMMAND, WParam(10108), 0); // Exit
    const bool endedAfterExit = posted && QTest::qWaitFor(ended, halvtest::kWaitLimitMs);
    if (!ended()) {
        ::kill(bar, SIGKILL);
        ::waitpid(bar, &status, 0);
    }
    ASSERT_TRUE(shown);
    ASSERT_TRUE(filled);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(endedAfterExit) << "the bar went on after Exit";
    QFile err(errors);
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QByteArray said = err.readAll();
    EXPECT_EQ(said.count("the bar's settings were not saved"), 1) << said.left(4000).constData();
    EXPECT_TRUE(said.contains("the disk is full")) << said.left(4000).constData();
}

namespace {

// The bar with its feed client started on ports of this test, in working
// folder (the test's own when empty), its feed ready and the bar on the bus.
void StartTheBarWithItsFeed(Program& halvnyro, const QString& folder = {})
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    for (const char* name : {"FirstPort", "SecondPort"})
        RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QString::fromLatin1(name),
                                   QString::number(halvtest::freePort()));
    // Only the programs hold the file from now on.
    RegistryStore::close();
    if (!folder.isEmpty())
        halvnyro.process.setWorkingDirectory(folder);
    halvnyro.process.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(halvnyro.process.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(halvnyro.waitForOutput(QStringLiteral("HalvNyro: feed ready"), halvtest::kWaitLimitMs))
        << halvnyro.output.toStdString();
    const auto started = QRegularExpression(QStringLiteral("HalvNyro: started (\\S+) \\(pid (\\d+)\\)")).match(halvnyro.output);
    ASSERT_TRUE(started.hasMatch()) << halvnyro.output.toStdString();
    halvnyro.feedPid = started.captured(2).toLongLong();
    ASSERT_TRUE(QTest::qWaitFor([] { return TheBar() != kNoWindow; }, halvtest::kWaitLimitMs));
}

// The names of every value in the file at path, as a connection of its own
// reads them.
QStringList ValueNamesIn(const QString& path)
{
    QStringList names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM vals", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return names;
}

} // namespace

// HALV_REGISTRY as a relative name, as a user sets it: the bar starts in the
// folder that holds the file, and a watch list opened from it moves to its
// lists folder when it makes its first list. After Exit the one file holds
// the bar's values and the list's, and no second settings file is made.
TEST(Programs, ARelativeSettingsNameKeepsTheBarsAndAWatchListsValuesInOneFile)
{
    const QString root = halvtest::tempRoot();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALV_REGISTRY"), QStringLiteral("registry.db"));
    Program halvnyro(env);
    ASSERT_NO_FATAL_FAILURE(StartTheBarWithItsFeed(halvnyro, root));

    ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(20006), 0)); // a watch list
    WindowBus& bus = WindowBus::instance();
    Hwnd list = kNoWindow;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = bus.findWindow(QStringLiteral("Untitled - Watch List"))) != kNoWindow; },
                                halvtest::kWaitLimitMs));
    const std::uint32_t listProcess = processOfWindow(list);
    ASSERT_NE(listProcess, 0u);

    ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(10108), 0)); // Exit
    ASSERT_TRUE(halvnyro.process.waitForFinished(halvtest::kWaitLimitMs));
    EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return halvtest::processEnded(listProcess); }, halvtest::kWaitLimitMs));

    ExpectTheBarsValuesAtThePath();
    const QStringList stored = ValueNamesIn(RegistryStore::filePath());
    for (const char* name : {"AutoBackup", "ShowTips", "RunCounts", "LeftPosition", "ShowGridLines"})
        EXPECT_TRUE(stored.contains(QLatin1String(name))) << name << " missing; stored: " << stored.join(u',').toStdString();
    // The settings files, their companions (held by the feed still running) aside.
    QStringList settingsFiles;
    QDirIterator files(root, {QStringLiteral("registry.db")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        settingsFiles << QDir(root).relativeFilePath(files.next());
    EXPECT_EQ(settingsFiles, QStringList{QStringLiteral("registry.db")}) << settingsFiles.join(u',').toStdString();
}

// Another program holds the settings file locked at Exit, over the window
// bus or by a session's end (SIGTERM). Nobody can answer, so the bar asks
// nothing: it tries its save for a few seconds and gives it up, as a user's
// Cancel does; the windows it closes then do not wait a second for each of
// their writes, and the bar ends within seconds, saying it once.
TEST(Programs, ExitWithTheSettingsLockedElsewhereEndsWithinSeconds)
{
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Exit over the window bus");
        // No feed client: its own writes would wait for the lock, and it shares the bar's stderr.
        WithoutAFeedClient();
        RegistryStore::close();
        Program halvnyro;
        ASSERT_TRUE(StartTheBar(halvnyro));
        WindowBus& bus = WindowBus::instance();
        const auto barWindows = [&] {
            const std::uint32_t bar = std::uint32_t(halvnyro.process.processId());
            QList<Hwnd> found = bus.findWindows([](const QString&) { return true; });
            found.removeIf([&](Hwnd w) { return processOfWindow(w) != bar; });
            return found.size();
        };
        const qsizetype before = barWindows();
        // Snap quote, time and sales, depth, chart, option chains.
        for (unsigned code : {3u, 5u, 11u, 16u, 66u})
            ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(20000 + code), 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return barWindows() >= before + 5; }, halvtest::kWaitLimitMs));

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(RegistryStore::filePath()).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer clock;
        clock.start();
        if (bySignal)
            halvnyro.process.terminate();
        else
            ASSERT_TRUE(postMessage(TheBar(), WM_COMMAND, WParam(10108), 0)); // Exit
        const bool ended = halvnyro.process.waitForFinished(halvtest::kWaitLimitMs);
        const qint64 took = clock.elapsed();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const QByteArray said = halvnyro.process.readAllStandardError();
        ASSERT_TRUE(ended) << said.left(4000).constData();
        EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);
        EXPECT_LT(took, 15000);
        EXPECT_EQ(said.count("the bar's settings were not saved"), 1) << said.left(4000).constData();
        EXPECT_TRUE(said.contains("nobody can answer at this end, so the bar gave up")) << said.left(4000).constData();
        EXPECT_FALSE(said.contains("could not be saved.")) << "the bar asked: " << said.left(4000).constData();
        EXPECT_LE(said.count("waiting for it was given up"), 1) << said.left(4000).constData();
    }
}

// A program started with SIGHUP or SIGINT ignored (nohup, a shell's
// background job) keeps it ignored: the closed terminal does not end the
// bar. A SIGTERM after it still does, as the bar's Exit.
TEST(Programs, ASignalIgnoredAtTheStartStaysIgnored)
{
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(ignored == SIGHUP ? "SIGHUP" : "SIGINT");
        WithoutAFeedClient();
        RegistryStore::close();
        Program halvnyro;
        halvnyro.process.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
        ASSERT_TRUE(StartTheBar(halvnyro));
        const auto pid = pid_t(halvnyro.process.processId());
        ASSERT_EQ(::kill(pid, ignored), 0);
        // The lower signal is delivered first: a bar that took it would end by it.
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        ASSERT_TRUE(halvnyro.process.waitForFinished(halvtest::kWaitLimitMs));
        EXPECT_EQ(halvnyro.process.exitStatus(), QProcess::NormalExit);
        halvnyro.output += QString::fromLocal8Bit(halvnyro.process.readAllStandardOutput());
        EXPECT_TRUE(halvnyro.output.contains(QStringLiteral("HalvNyro: SIGTERM received: Exit")))
            << halvnyro.output.toStdString();
        EXPECT_FALSE(halvnyro.output.contains(ignored == SIGHUP ? QStringLiteral("SIGHUP received")
                                                                : QStringLiteral("SIGINT received")))
            << halvnyro.output.toStdString();
        ExpectTheBarsValuesAtThePath();
    }
}
