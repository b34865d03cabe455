// The bar's feed client start and the program's start-up.
#include "feedrecorder.h"
#include "feedwire/suiteconstants.h"

#include "appbar/briskovapp.h"
#include "appbar/briskovappbar.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;

namespace {
// Key the tests write the minimum feed client version to; the feed client's own folder and ports
// go under the other path.
const QString kSuiteStartup = QStringLiteral("Software\\Halv\\HalvNyro\\Startup");
const QString kFeedStartup = QStringLiteral("SOFTWARE\\Halv\\NYROFEED\\Startup");

// A bar that records the launches and the end of the program instead of
// starting processes.
class TestBar : public CBriskovAppBar {
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };
    // Filled on the recording path only; a launch handed to the base class leaves no entry here.
    std::vector<Launch> launches;
    std::vector<int> endCodes;
    // What the recorded launch reports. With true, StartFeedClient goes on to its monitor thread;
    // with false, it shows the launch error and creates no thread.
    bool launchSucceeds = true;
    // Sends the launch to the base class, for tests that need the error codes or the child process
    // of a real start.
    bool realLaunch = false;

protected:
    // The recording path sets the error to 2 whatever it returns and leaves pid as the caller set
    // it. That 2 is the number the tests look for in the message after a refused launch.
    bool LaunchFeedClient(const QString& program, const QStringList& arguments, qint64* pid, int* error) override
    {
        if (realLaunch)
            return CBriskovAppBar::LaunchFeedClient(program, arguments, pid, error);
        launches.push_back({program, arguments});
        *error = 2;
        return launchSucceeds;
    }
    // Only notes the code, so StartFeedClient returns to the test and no event loop is left. A
    // test that needs the loop to end must use CBriskovAppBar itself.
    void EndProgram(int code) override { endCodes.push_back(code); }
};

// A folder with a feed client file that carries the given version.
QString feedFolderWithVersion(const QString& name, const QByteArray& version)
{
    const QString dir = halvtest::tempRoot() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    // Opening for writing truncates an earlier file of that name. The file gets no execute
    // permission, which the launch failure test relies on.
    QFile file(dir + QStringLiteral("/nyrolink"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty version leaves an empty file, which is a different case from no file at all.
    // Otherwise the version stands between the marker and a zero byte: "4.9" gives
    // HALV_PRODUCT_VERSION=4.9 and then the zero.
    if (!version.isEmpty())
        file.write(QByteArray("ELF...") + QByteArray("HALV_PRODUCT") + "_VERSION=" + version + '\0');
    // The file is flushed and closed as it goes out of scope here, so the caller can start a bar
    // on the folder at once.
    return dir;
}

void setFeedFolder(const QString& dir)
{
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("InstalledTo"), dir);
}
// No feed client serves: the level-1 port is one nobody listens on (the
// default may be another suite's on this machine).
void noFeedClientRunning()
{
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Level1Port"),
                               QString::number(halvtest::freePort()));
}

// An empty string is written as an empty value and does not delete it; that is how the "no
// minimum" row is set up.
void setMinimum(const QString& version)
{
    RegistryStore::writeString(RegRoot::CurrentUser, kSuiteStartup, QStringLiteral("MinNyroFeedVersion"), version);
}
} // namespace

TEST(AppBar, VersionCheckBeforeTheStart)
{
    noFeedClientRunning();
    struct Row {
        const char* name;
        const char* minimum;
        // An empty string still creates a file, one without a version; only nullptr points the bar
        // at a folder that has none.
        const char* installed; // nullptr: no file
        bool mismatch;
        bool launched;
    };
    const Row rows[] = {
        {"older feed client", "4.9.0.0", "4.8.2.1", true, false},
        {"minimum with fewer parts", "4.9", "4.9.0.0", false, true},
        {"installed with fewer parts", "4.9.0.0", "4.9", true, false},
        {"no minimum", "", "0.1", false, true},
        {"blanks and commas", "4.9.0.0", "4, 9, 0, 1", false, true},
        {"file without a version", "4.9", "", true, false},
        // A missing file is no mismatch: the start says it is missing.
        {"missing file", "4.9", nullptr, false, true},
    };
    int i = 0;
    for (const Row& r : rows) {
        // The counter moves only for rows with a file, so each of these gets a fresh folder, feed0
        // to feed5, and no row sees the version of another.
        const QString dir = r.installed ? feedFolderWithVersion(QStringLiteral("feed%1").arg(i++), r.installed)
                                        : halvtest::tempRoot() + QStringLiteral("/nowhere");
        setFeedFolder(dir);
        setMinimum(QString::fromLatin1(r.minimum));
        DialogScript script;
        TestBar bar;
        // The refused launch also gives the matching rows a message box, which shows that the
        // start got past the version check.
        bar.launchSucceeds = false; // no monitor thread here
        bar.StartFeedClient();
        EXPECT_EQ(bar.MinFeedVersion(), QString::fromLatin1(r.minimum)) << r.name;
        EXPECT_EQ(bar.FeedFolder(), dir) << r.name;
        // Both outcomes show exactly one box, so the text has to tell them apart. The assertion
        // stops the test before box is used without a record.
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << r.name;
        const DialogRecord* box = script.last();
        if (r.mismatch) {
            EXPECT_EQ(box->caption, QStringLiteral("Halv.Nyro - Version Mismatch")) << r.name;
            EXPECT_EQ(box->text, QStringLiteral("Your installation of NyroFeed is not compatible with this version of "
                                                "Halv.Nyro. Please reinstall Halv.Nyro and you will be prompted to "
                                                "install the correct version of NyroFeed."));
            EXPECT_EQ(box->parent.data(), &bar);
            // Exactly one end with code -1; a second call would make the list longer and fail.
            EXPECT_EQ(bar.endCodes, std::vector<int>{-1}) << r.name;
        } else {
            EXPECT_EQ(box->text, QStringLiteral("Unable to launch NyroFeed.  Error Code: 2")) << r.name;
            EXPECT_TRUE(bar.endCodes.empty()) << r.name;
        }
        EXPECT_EQ(bar.launches.size(), r.launched ? 1u : 0u) << r.name;
        EXPECT_EQ(bar.GetMonitorThread(), nullptr);
    }
}

TEST(AppBar, MismatchEndsTheModalLoop)
{
    setFeedFolder(feedFolderWithVersion(QStringLiteral("old"), "1.0.0.0"));
    setMinimum(QStringLiteral("2.0"));
    DialogScript script;
    // The plain bar, because TestBar would only record the end and leave the loop running.
    CBriskovAppBar bar;
    QEventLoop loop; // stands for the bar's modal loop
    // Queued so that it runs inside exec. Called directly, the start would ask for the end before
    // the loop was running, and the request would be lost.
    QTimer::singleShot(0, &bar, &CBriskovAppBar::StartFeedClient);
    // Ends the loop if the bar does not. 1234 cannot be mistaken for the expected -1, so a failure
    // shows as a wrong code and not as a hang.
    QTimer::singleShot(15000, &loop, [&loop] { loop.exit(1234); });
    EXPECT_EQ(loop.exec(), -1);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(bar.GetMonitorThread(), nullptr);
}

TEST(AppBar, LaunchFailuresShowTheirErrorCode)
{
    noFeedClientRunning();
    // Missing: 2. Present with a good version but not executable: 5.
    const QString dir = feedFolderWithVersion(QStringLiteral("plainfile"), "5.2.0.0");
    struct Row {
        QString folder;
        const char* text;
    };
    const Row rows[] = {
        {halvtest::tempRoot() + QStringLiteral("/empty"), "Unable to launch NyroFeed.  Error Code: 2"},
        {dir, "Unable to launch NyroFeed.  Error Code: 5"},
    };
    for (const Row& r : rows) {
        setFeedFolder(r.folder);
        DialogScript script;
        TestBar bar;
        // The error codes must come from a real attempt to start the file; the recording path
        // would report 2 for both rows.
        bar.realLaunch = true;
        bar.StartFeedClient();
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, QString::fromLatin1(r.text));
        EXPECT_EQ(bar.GetMonitorThread(), nullptr);
        // A failed launch must leave no process id behind.
        EXPECT_EQ(bar.LastFeedClientPid(), 0);
    }
}

TEST(AppBar, SecondStartOnlySendsConnect)
{
    noFeedClientRunning();
    // Plays the feed client's admin side, so the test can read what the monitor thread sends.
    QTcpServer fakeAdmin;
    ASSERT_TRUE(fakeAdmin.listen(QHostAddress::LocalHost, halvtest::freePort()));
    // This path differs from kFeedStartup in letter case only.
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\NyroFeed\\Startup"),
                               QStringLiteral("AdminPort"), QString::number(fakeAdmin.serverPort()));
    for (const char* name : {"FirstPort", "SecondPort"}) // no upgrade hosts
        RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Upgrade"),
                                   QString::fromLatin1(name), QString::number(halvtest::freePort()));
    // Without this value the bar falls back to the folder of the running program, which the launch
    // path below is compared with.
    RegistryStore::deleteValue(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("InstalledTo"));

    // Held by pointer so the test can end the bar early and then watch the thread go.
    auto bar = std::make_unique<TestBar>();
    bar->StartFeedClient();
    ASSERT_EQ(bar->launches.size(), 1u);
    // By its full path, the folder of the running program when none is set.
    EXPECT_EQ(bar->launches[0].program, halvtest::binPath(QStringLiteral("nyrolink")));
    EXPECT_EQ(bar->launches[0].arguments,
              (QStringList{"-product", "Halv_Nyro", "-version", HALV_SUITE_VERSION}));
    // Turns null by itself when the thread object is deleted, so it can be checked after the bar
    // is gone.
    QPointer<CNyroFeedMonitorThread> thread = bar->GetMonitorThread();
    ASSERT_TRUE(thread);

    ASSERT_TRUE(QTest::qWaitFor([&] { return fakeAdmin.hasPendingConnections(); }, halvtest::kWaitLimitMs));
    // The server is the socket's parent, but this owner is declared later and so destroys the
    // socket first; the socket then leaves its parent and is not deleted twice.
    std::unique_ptr<QTcpSocket> link(fakeAdmin.nextPendingConnection());
    QByteArray received;
    // Text may arrive in pieces, so each poll appends to received and searches all of it. What the
    // first wait read is kept for the full comparison at the end.
    auto waitForText = [&](const QByteArray& text) {
        return QTest::qWaitFor([&] {
            received += link->readAll();
            return received.contains(text);
        }, halvtest::kWaitLimitMs);
    };
    // Waiting for the name before the second start fixes the order of the two messages.
    ASSERT_TRUE(waitForText("S,SET CLIENT NAME,HalvNyro.exe\n"));

    bar->StartFeedClient();
    EXPECT_EQ(bar->launches.size(), 2u); // started again ...
    EXPECT_EQ(bar->GetMonitorThread(), thread.data()); // ... with no second thread
    ASSERT_TRUE(waitForText("S,CONNECT\r\n"));
    // The whole stream is compared, so an extra or repeated message among those read fails as
    // well.
    EXPECT_EQ(received, QByteArray("S,SET CLIENT NAME,HalvNyro.exe\nS,CONNECT\r\n"));

    // The bar's end asks the thread to quit; it ends and deletes itself.
    bar.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, halvtest::kWaitLimitMs));
}

// A feed client that already serves is not started a second time; the bar
// only watches it.
TEST(AppBar, ARunningFeedClientIsNotStartedAgain)
{
    // The test takes no connection from level1: a port that accepts is enough for the bar to count
    // the feed client as running. The thread's link goes to fakeAdmin.
    QTcpServer level1, fakeAdmin;
    ASSERT_TRUE(level1.listen(QHostAddress::LocalHost, halvtest::freePort()));
    ASSERT_TRUE(fakeAdmin.listen(QHostAddress::LocalHost, halvtest::freePort()));
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Level1Port"),
                               QString::number(level1.serverPort()));
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("AdminPort"),
                               QString::number(fakeAdmin.serverPort()));
    for (const char* name : {"FirstPort", "SecondPort"}) // no upgrade hosts
        RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Upgrade"),
                                   QString::fromLatin1(name), QString::number(halvtest::freePort()));

    DialogScript script;
    auto bar = std::make_unique<TestBar>();
    bar->StartFeedClient();
    EXPECT_TRUE(bar->launches.empty());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    QPointer<CNyroFeedMonitorThread> thread = bar->GetMonitorThread();
    ASSERT_TRUE(thread); // watched as one the bar started
    EXPECT_TRUE(QTest::qWaitFor([&] { return fakeAdmin.hasPendingConnections(); }, halvtest::kWaitLimitMs));

    // Gone, it is started again by the next connect.
    level1.close();
    // The port is tried anew at each start, so the closed server now leads to a launch although
    // the monitor thread already exists.
    bar->StartFeedClient();
    EXPECT_EQ(bar->launches.size(), 1u);
    bar.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, halvtest::kWaitLimitMs));
}

// A switch needs a leading "-" or "/", matches in any letter case and as a whole word, and may
// stand anywhere in the list.
TEST(App, EmbeddingAndAutomationSwitches)
{
    EXPECT_TRUE(CBriskovApp::IsEmbeddingStart({"-Embedding"}));
    EXPECT_TRUE(CBriskovApp::IsEmbeddingStart({"/embedding"}));
    EXPECT_TRUE(CBriskovApp::IsAutomationStart({"x", "-AUTOMATION"}));
    EXPECT_FALSE(CBriskovApp::IsEmbeddingStart({"Embedding"}));
    EXPECT_FALSE(CBriskovApp::IsAutomationStart({"-Automation2"}));
}

namespace {
// Lets a test fail single steps of InitInstance and replaces the bar's run with a counter.
class TestApp : public CBriskovApp {
public:
    using CBriskovApp::CBriskovApp;
    bool running = false, socketsFail = false, oleFail = false;
    int barRuns = 0;

protected:
    bool IsSuiteRunning() override { return running; }
    // A forced failure skips the real initialization; otherwise the base class does it and its
    // result counts.
    bool SocketInit() override { return !socketsFail && CBriskovApp::SocketInit(); }
    bool OleInit() override { return !oleFail && CBriskovApp::OleInit(); }
    int RunBar() override
    {
        ++barRuns;
        // A value other than the default 0, so ExitCode shows whether the bar's result was passed
        // on.
        return 7;
    }
};
} // namespace

TEST(App, StartUpStepsAndTheirMessages)
{
    struct Row {
        const char* name;
        QStringList arguments;
        bool running, socketsFail, oleFail;
        bool result;
        int barRuns;
        const char* text; // nullptr: no message
    };
    // The result is true only for an embedding or automation start, which runs no bar; a normal
    // run returns false after the bar has ended. The instance check comes before the switches:
    // "-Embedding" with another instance running still gives the message and false.
    const Row rows[] = {
        {"normal run", {}, false, false, false, false, 1, nullptr},
        {"another instance", {}, true, false, false, false, 0, "Can only run one instance of HalvNyro at a time"},
        {"another instance, embedding", {"-Embedding"}, true, false, false, false, 0,
         "Can only run one instance of HalvNyro at a time"},
        {"sockets", {}, false, true, false, false, 0, "Windows sockets initialization failed."},
        {"components", {}, false, false, true, false, 0,
         "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
        {"embedding", {"-Embedding"}, false, false, false, true, 0, nullptr},
        {"automation", {"/Automation"}, false, false, false, true, 0, nullptr},
    };
    for (const Row& r : rows) {
        DialogScript script;
        TestApp app(r.arguments);
        app.running = r.running;
        app.socketsFail = r.socketsFail;
        app.oleFail = r.oleFail;
        EXPECT_EQ(app.InitInstance(), r.result) << r.name;
        EXPECT_EQ(app.barRuns, r.barRuns) << r.name;
        // 7 comes from RunBar; where the bar did not run, the code stays 0.
        EXPECT_EQ(app.ExitCode(), r.barRuns ? 7 : 0) << r.name;
        if (!r.text) {
            EXPECT_EQ(script.count(DialogKind::MessageBox), 0) << r.name;
            continue;
        }
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << r.name;
        EXPECT_EQ(script.last()->text, QString::fromLatin1(r.text)) << r.name;
        // This box appears with no window to own it, so its parent must be null.
        if (r.running) {
            EXPECT_EQ(script.last()->caption, QStringLiteral("Error"));
            EXPECT_EQ(script.last()->flags, MB_ICONERROR | MB_OK);
            EXPECT_EQ(script.last()->parent.data(), nullptr);
        }
    }
}

// The feed client the bar starts is its child: once it ends (by hand, say,
// before "Launch NyroFeed and Connect" starts another) it is reaped, and no
// zombie stays in the process table.
TEST(AppBar, AFeedClientThatEndsIsReaped)
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/endingfeed");
    QDir().mkpath(dir);
    const QString program = dir + QStringLiteral("/nyrolink");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 3\n");
    // Writes the script out and releases it; Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The using-declaration makes the protected method public here, so the test can launch without
    // StartFeedClient and its version check.
    struct Bar : TestBar {
        using TestBar::LaunchFeedClient;
    } bar;
    bar.realLaunch = true;
    // The second round shows that a new child can be started and reaped after an earlier one.
    for (int round = 0; round < 2; ++round) {
        qint64 pid = 0;
        int error = 0;
        ASSERT_TRUE(bar.LaunchFeedClient(program, {}, &pid, &error)) << error;
        ASSERT_GT(pid, 0);
        // A child that has ended keeps its /proc entry until its parent collects it, so the
        // entry's absence proves reaping and not just the exit.
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(stat); }, halvtest::kWaitLimitMs)) << "pid " << pid << " not reaped";
    }
    // Starts at 0, so the 2 below must have been set by the failed launch.
    int error = 0;
    qint64 pid = 0;
    EXPECT_FALSE(bar.LaunchFeedClient(dir + QStringLiteral("/missing"), {}, &pid, &error));
    EXPECT_EQ(error, 2);
}
