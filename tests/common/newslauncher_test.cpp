// The news launcher: captions and arguments, the hand-off to a running named
// window, the close message, and the real news program started, retargeted
// and closed across processes over the window bus.
#include "common/newslauncher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"
#include "support/testenv.h"

#include <QCloseEvent>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <set>
#include <vector>

using namespace halv;

namespace {

constexpr int kStartMs = 30000; // a news process comes up on a busy machine

struct Message {
    MsgId msg;
    WParam wParam;
    LParam lParam;
};

// A news window of this process, as the news program would show one.
class FakeNewsWindow : public QWidget {
public:
    // With `refuseClose` set, the window records the close message like any other but stays
    // visible.
    explicit FakeNewsWindow(const QString& caption, bool refuseClose = false) : m_refuse(refuseClose)
    {
        setWindowTitle(caption);
        // Members are built before this body runs, so `handle` already exists. The caption is set
        // first, so the window has its title by the time it is attached.
        WindowBus::instance().attachHandle(this, handle);
        show();
    }
    // Destroys the handle while the widget and `got` still exist, as the handler uses both.
    ~FakeNewsWindow() override { handle.destroyWindow(); }

    // Declared before `handle` on purpose: members are destroyed in reverse order, so the list
    // outlives the handler that appends to it.
    std::vector<Message> got;
    WindowHandle handle{[this](MsgId m, WParam w, LParam l) -> LResult {
        got.push_back({m, w, l});
        // The message is recorded before `close()` runs, so a refused close is counted too. The
        // result is 0 whether or not the window closed.
        if (m == CNewsLauncher::CloseNewsAppMessage())
            close();
        return 0;
    }};

protected:
    // An event that is not accepted makes `QWidget::close()` leave the widget visible.
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!m_refuse); }

private:
    bool m_refuse;
};

QString handOff()
{
    return RegistryStore::readString(RegRoot::CurrentUser, CNewsLauncher::HandOffKey(),
                                     CNewsLauncher::HandOffValueName(), QStringLiteral("<none>"));
}

// The process id keeps windows of test processes running side by side from matching each other.
// Within one process the same text gives the same name again, for instance "Stubborn 4711" both
// times.
QString uniqueName(const char* what)
{
    return QString::fromLatin1(what) + QLatin1Char(' ') + QString::number(QCoreApplication::applicationPid());
}

// The news programs a test starts, and the lines they trace; every process
// still running is killed when the test ends.
class NewsPrograms {
public:
    // Must be built before the first launch: the started programs inherit the variable from this
    // process, and a trace left behind by an earlier test would satisfy the waits at once.
    NewsPrograms() : m_trace(halvtest::tempRoot() + QStringLiteral("/news-trace.txt"))
    {
        QFile::remove(m_trace);
        qputenv("HALV_NEWS_TRACE", m_trace.toLocal8Bit());
    }
    ~NewsPrograms()
    {
        // Reaches only the processes that `noteStarted()` recorded, so each launch needs its own
        // call before the next one.
        for (const qint64 pid : m_started)
            ::kill(pid_t(pid), SIGKILL);
        qunsetenv("HALV_NEWS_TRACE");
    }
    // Records the process the launcher started last, if new.
    qint64 noteStarted()
    {
        // The launcher remembers just the latest process, and 0 stands for none. The set keeps a
        // process noted twice as one, so `startedCount()` gives distinct processes.
        const qint64 pid = CNewsLauncher::LastStartedProcess();
        if (pid != 0)
            m_started.insert(pid);
        return pid;
    }
    size_t startedCount() const { return m_started.size(); }

    // Reads the whole file afresh on each call. A file that does not exist yet gives an empty
    // list, so polling can begin before the program has written anything.
    QStringList lines() const
    {
        QFile file(m_trace);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForLine(const QString& line, int count = 1) const
    {
        // Counts whole lines that are equal to `line`, not lines that contain it.
        return QTest::qWaitFor([&] { return lines().count(line) >= count; }, kStartMs);
    }

private:
    QString m_trace;
    std::set<qint64> m_started;
};

// Finds a window by caption and accepts it only if it belongs to process `pid`, since another
// process may show the same caption, above all the unnamed one.
Hwnd waitForWindow(const QString& caption, qint64 pid)
{
    Hwnd found = kNoWindow;
    (void)QTest::qWaitFor([&] {
        found = WindowBus::instance().findWindow(caption);
        return found != kNoWindow && processOfWindow(found) == std::uint32_t(pid);
    }, kStartMs);
    // Checks again because the wait may have timed out with `found` holding a window of another
    // process.
    return found != kNoWindow && processOfWindow(found) == std::uint32_t(pid) ? found : kNoWindow;
}

} // namespace

TEST(NewsLauncher, CaptionsAndArguments)
{
    EXPECT_EQ(CNewsLauncher::NewsCaption(QStringLiteral("Workspace")), QStringLiteral("Workspace ~ Nyro - News"));
    // Without a name the separator " ~ " goes too.
    EXPECT_EQ(CNewsLauncher::NewsCaption(QString()), QStringLiteral("Nyro - News"));

    struct Case {
        const char* name;
        const char* symbol;
        QStringList args;
    };
    // The symbol comes before the name, and an empty value leaves out its flag as well, so two
    // empty values give no arguments.
    const Case cases[] = {
        {"Quoteboard", "IBM", {"-s", "IBM", "-n", "Quoteboard"}},
        {"", "IBM", {"-s", "IBM"}},
        {"Workspace", "", {"-n", "Workspace"}},
        {"", "", {}},
        // Values stay one argument each, whatever they hold.
        {"a b \"c\" -s X", "IBM; rm -rf ~ $(id)", {"-s", "IBM; rm -rf ~ $(id)", "-n", "a b \"c\" -s X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CNewsLauncher::NewsArguments(QString::fromUtf8(c.name), QString::fromUtf8(c.symbol)), c.args);
    }
    EXPECT_EQ(CNewsLauncher::NewsProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/news"));
}

TEST(NewsLauncher, RegistersTheTwoMessagesByName)
{
    CNewsLauncher launcher;
    // Separate processes agree on a message number through its text alone, so the test spells both
    // texts out.
    EXPECT_EQ(CNewsLauncher::ChangeSymbolMessage(),
              registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE")));
    EXPECT_EQ(CNewsLauncher::CloseNewsAppMessage(),
              registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE")));
    EXPECT_NE(CNewsLauncher::ChangeSymbolMessage(), CNewsLauncher::CloseNewsAppMessage());
}

TEST(NewsLauncher, NamedWindowOpenGetsTheSymbolThroughTheRegistryAndNoNewProgram)
{
    // With a path that cannot start, a launch that succeeds must have used the open window.
    CNewsLauncher::SetNewsProgram(QStringLiteral("/nonexistent/news")); // a start would fail
    const QString name = uniqueName("SnapQuote");
    FakeNewsWindow window(CNewsLauncher::NewsCaption(name));
    CNewsLauncher launcher;
    ASSERT_TRUE(launcher.LaunchNews(name, QStringLiteral("abcd")));
    // The message may arrive only after `LaunchNews` has returned, so the event loop has to run
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.got.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(handOff(), QStringLiteral("abcd"));
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].msg, CNewsLauncher::ChangeSymbolMessage());
    EXPECT_EQ(window.got[0].wParam, 1u);
    EXPECT_EQ(window.got[0].lParam, 5) << "length + 1";
    EXPECT_EQ(CNewsLauncher::LastStartedProcess(), 0);

    // The hand-off alone does the same, and nothing without a window.
    ASSERT_TRUE(launcher.ChangeNewsSymbol(name, QStringLiteral("xy")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.got.size() == 2; }, halvtest::kWaitLimitMs));
    // Two characters plus one, as "abcd" gave 5 above.
    EXPECT_EQ(window.got[1].lParam, 3);
    EXPECT_EQ(handOff(), QStringLiteral("xy"));
    // True here does not mean that a symbol was handed over: with no window of that name the
    // registry still holds "xy".
    EXPECT_TRUE(launcher.ChangeNewsSymbol(uniqueName("Nobody"), QStringLiteral("zz")));
    EXPECT_EQ(handOff(), QStringLiteral("xy"));
    // The program path is static and would otherwise carry over into the tests that follow.
    CNewsLauncher::SetNewsProgram(QString());
}

TEST(NewsLauncher, UnnamedWindowIsNeverRetargeted)
{
    CNewsLauncher::SetNewsProgram(QStringLiteral("/nonexistent/news"));
    FakeNewsWindow unnamed(CNewsLauncher::NewsCaption(QString()));
    CNewsLauncher launcher;
    // The hand-off leaves it alone; a launch tries to start a new program.
    EXPECT_TRUE(launcher.ChangeNewsSymbol(QString(), QStringLiteral("IBM")));
    EXPECT_EQ(handOff(), QStringLiteral("<none>"));
    // The failure is the proof: the launcher passed over the open unnamed window and tried to
    // start a program.
    EXPECT_FALSE(launcher.LaunchNews(QString(), QStringLiteral("IBM"))) << "the program cannot be started";
    // Gives a message sent by mistake the chance to arrive; without it the check below could pass
    // too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(unnamed.got.empty());
    CNewsLauncher::SetNewsProgram(QString());
}

TEST(NewsLauncher, CloseClosesEveryWindowOfTheNameAndFailsOnOneThatStays)
{
    const QString name = uniqueName("TimeAndSales");
    const QString caption = CNewsLauncher::NewsCaption(name);
    // Closing only hides these widgets, as they are not set to delete themselves, so what they
    // received can still be read afterwards.
    auto* first = new FakeNewsWindow(caption);
    auto* second = new FakeNewsWindow(caption);
    CNewsLauncher launcher;
    // Both windows are checked with no wait in between, so the call must return only once they
    // have closed.
    EXPECT_TRUE(launcher.CloseNewsApp(name));
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->got.size(), 1u);
    EXPECT_EQ(second->got.size(), 1u);
    EXPECT_EQ(first->got[0].msg, CNewsLauncher::CloseNewsAppMessage());
    EXPECT_EQ(first->got[0].wParam, 0u);
    EXPECT_EQ(first->got[0].lParam, 0);
    delete first;
    delete second;
    EXPECT_TRUE(launcher.CloseNewsApp(uniqueName("NoSuchWindow"))) << "nothing to close";

    FakeNewsWindow stubborn(CNewsLauncher::NewsCaption(uniqueName("Stubborn")), true);
    // The stubborn window answers 0 like those that closed, so the message's result alone cannot
    // tell the two apart.
    EXPECT_FALSE(launcher.CloseNewsApp(uniqueName("Stubborn")));
    EXPECT_EQ(stubborn.got.size(), 1u) << "asked once, then given up";
}

TEST(NewsLauncher, StartsRetargetsAndClosesTheNewsProgramAcrossProcesses)
{
    ASSERT_TRUE(WindowBus::instance().isConnected());
    NewsPrograms programs;
    CNewsLauncher launcher;
    const QString name = uniqueName("Quoteboard");
    const QString caption = CNewsLauncher::NewsCaption(name);

    ASSERT_TRUE(launcher.LaunchNews(name, QStringLiteral("ibm")));
    const qint64 pid = programs.noteStarted();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(programs.waitForLine(QStringLiteral("start ibm|") + name)) << programs.lines().join('\n').toStdString();
    // The window has to be up before the second launch, which would otherwise find nothing to
    // retarget and start another program.
    const Hwnd window = waitForWindow(caption, pid);
    ASSERT_NE(window, kNoWindow) << "the news program shows its window under the caption";

    // The same name again: the open window takes the symbol, no new program.
    ASSERT_TRUE(launcher.LaunchNews(name, QStringLiteral("msft")));
    EXPECT_EQ(CNewsLauncher::LastStartedProcess(), pid);
    EXPECT_EQ(handOff(), QStringLiteral("msft"));
    // The registry holds "msft" as it was passed, while the trace shows capitals, so the change of
    // case happens on the receiving side.
    ASSERT_TRUE(programs.waitForLine(QStringLiteral("symbol MSFT"))) << programs.lines().join('\n').toStdString();
    EXPECT_EQ(programs.lines().filter(QStringLiteral("start ")).size(), 1);

    ASSERT_TRUE(launcher.CloseNewsApp(name));
    // Checked without a wait: success from `CloseNewsApp` means that the other process's window is
    // already gone.
    EXPECT_FALSE(WindowBus::instance().isWindow(window));
    EXPECT_EQ(WindowBus::instance().findWindow(caption), kNoWindow);
    EXPECT_TRUE(programs.lines().contains(QStringLiteral("close")));
}

TEST(NewsLauncher, WithoutANameOrWithOnlyTheUnnamedWindowANewProgramStarts)
{
    ASSERT_TRUE(WindowBus::instance().isConnected());
    NewsPrograms programs;
    CNewsLauncher launcher;

    ASSERT_TRUE(launcher.LaunchNews(QString(), QStringLiteral("aapl")));
    const qint64 first = programs.noteStarted();
    ASSERT_TRUE(programs.waitForLine(QStringLiteral("start aapl|")));
    // Until this window is open, the next launch would prove nothing about passing it over.
    ASSERT_NE(waitForWindow(CNewsLauncher::NewsCaption(QString()), first), kNoWindow);

    // The unnamed window is open: an unnamed request starts another program.
    ASSERT_TRUE(launcher.LaunchNews(QString(), QStringLiteral("ge")));
    const qint64 second = programs.noteStarted();
    EXPECT_NE(second, first);
    ASSERT_TRUE(programs.waitForLine(QStringLiteral("start ge|")));

    // A named request with only the unnamed window open starts one too.
    const QString name = uniqueName("Workspace");
    ASSERT_TRUE(launcher.LaunchNews(name, QString()));
    const qint64 third = programs.noteStarted();
    EXPECT_NE(third, second);
    // An empty symbol leaves nothing between "start " and the bar.
    ASSERT_TRUE(programs.waitForLine(QStringLiteral("start |") + name));
    // Three distinct ids also rule out that the third equals the first, which the comparisons
    // above do not check.
    EXPECT_EQ(programs.startedCount(), 3u);
    EXPECT_EQ(handOff(), QStringLiteral("<none>")) << "nothing was handed off";
}
