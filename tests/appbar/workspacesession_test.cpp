/*
 * Checks how a session launches, minimises, restores and closes a stored workspace, with a fake
 * bar that records each call. LaunchWorkspace loads the applications and turns them into popups,
 * bar commands or a started watch list program, then keeps the window handles that belong to the
 * workspace. The later operations work on those handles, and PopupClosed must be called for a
 * popup that goes away by other means. The state they leave behind decides which menu entries are
 * enabled. Workspaces have to be stored before they are launched.
 */
#include "appbar/workspaceinfo.h"
#include "appbar/workspacesession.h"
#include "common/quoteboardreg.h"
#include "fakelauncher.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace halv;

namespace {

void store(const QString& name, const QStringList& entries, const QList<int>& codes)
{
    WorkspaceInfo info;
    info.AddApplication(name, entries, codes);
    ASSERT_TRUE(info.Save());
}

} // namespace

TEST(WorkspaceSession, LaunchOpensEveryApplicationInOrder)
{
    store(QStringLiteral("Day"),
          {QStringLiteral("SnapQuote - IBM"), QStringLiteral("Chart - MSFT"), QStringLiteral("Ticker - Tech"),
           QStringLiteral("Time & Sales - QQQ"), QStringLiteral("Market Depth - INTC"),
           QStringLiteral("Option Chains - IBM"), QStringLiteral("Portfolio"), QStringLiteral("News"),
           QStringLiteral("Market Scanner"), QStringLiteral("Broadcast Message")},
          {81, 83, 66, 3, 11, 16, 5, 13, 22, 91});
    FakeLauncher bar;
    // The log is cleared after this call, so the expected calls below begin with the launch
    // itself.
    const Hwnd earlier = bar.OpenPopup({}); // a popup the user opened before
    bar.opened.clear();
    bar.calls.clear();
    CWorkspaceSession session(bar);

    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Day")), 0);
    EXPECT_EQ(session.state(), CWorkspaceSession::Shown);
    // The order matters: the bar is disabled for the whole launch, and the old popups go before
    // the first new one opens. Applications without a popup run as a command of 20000 plus their
    // code, so the portfolio, code 5, is 20005. The news gets its workspace name before its
    // command 20013, so that its window can be told from others.
    EXPECT_EQ(bar.calls,
              (QStringList{"disable", "destroy all", "popup IBM - SnapQuote", "popup MSFT - Chart", "popup Ticker - ",
                           "popup QQQ - Time & Sales", "popup Market Depth", "popup Option Chains", "command 20005",
                           "news name Workspace", "command 20013", "command 20022", "command 20091", "enable"}));
    EXPECT_FALSE(bar.IsWindow(earlier));

    ASSERT_EQ(bar.opened.size(), 6u);
    const WorkspacePopup& snap = bar.opened[0];
    EXPECT_EQ(snap.progId, QStringLiteral("Brisko.SnapQuote.1"));
    // The command number follows the same rule for popups: 20000 + 81.
    EXPECT_EQ(snap.commandId, 20081u);
    EXPECT_EQ(snap.helpTopic, QStringLiteral("snapquot"));
    EXPECT_EQ(snap.symbol, QStringLiteral("IBM"));
    EXPECT_TRUE(snap.resize);
    EXPECT_TRUE(snap.onTop);
    const WorkspacePopup& ticker = bar.opened[2];
    EXPECT_EQ(ticker.progId, QStringLiteral("Brisko.BrxTicker.1"));
    // The ticker is given its list as the symbol, although its caption "Ticker - " does not show
    // it.
    EXPECT_EQ(ticker.symbol, QStringLiteral("Tech"));
    EXPECT_FALSE(ticker.onTop); // the ticker never takes the bar's on-top flag
    EXPECT_EQ(bar.opened[4].progId, QStringLiteral("Halv.LevelTwo.1"));
    EXPECT_EQ(bar.opened[4].helpTopic, QStringLiteral("L2"));
    EXPECT_EQ(bar.opened[5].progId, QStringLiteral("Brisko.BrxOptionChains.1"));

    // The six popups and the portfolio belong to the workspace.
    EXPECT_EQ(session.popups().size(), 7);
}

TEST(WorkspaceSession, CaptionsWithoutASymbol)
{
    // With no symbol the caption is the bare name, without the " - " that would otherwise join the
    // two.
    EXPECT_EQ(CWorkspaceSession::PopupFor(81, QString(), false)->caption, QStringLiteral("SnapQuote"));
    EXPECT_EQ(CWorkspaceSession::PopupFor(83, QString(), false)->caption, QStringLiteral("Chart"));
    EXPECT_EQ(CWorkspaceSession::PopupFor(3, QString(), false)->caption, QStringLiteral("Time & Sales"));
    // No request is made for these two: a watch list runs in its own program, and the portfolio is
    // opened by a bar command.
    EXPECT_FALSE(CWorkspaceSession::PopupFor(6, QStringLiteral("Tech"), false));
    EXPECT_FALSE(CWorkspaceSession::PopupFor(5, QString(), false));
}

TEST(WorkspaceSession, MissingWorkspaceGivesMinusOne)
{
    FakeLauncher bar;
    CWorkspaceSession session(bar);
    EXPECT_EQ(session.LaunchWorkspace(QStringLiteral("Gone")), -1);
    EXPECT_EQ(session.state(), CWorkspaceSession::Shown); // set before the workspace proved missing
    // Nothing was called, not even "destroy all", so a missing workspace leaves the popups that
    // are open alone.
    EXPECT_TRUE(bar.calls.isEmpty());
}

TEST(WorkspaceSession, WatchListWindowIsFoundByItsWorkspaceCaption)
{
    store(QStringLiteral("Lists"), {QStringLiteral("Watch list - Tech")}, {6});
    FakeLauncher bar;
    int searches = 0;
    const Hwnd quoteboard{7};
    // The program shows its window on the fourth look.
    bar.findWindow = [&](const QString& caption) {
        // The count goes up only for the expected caption, as the second condition is evaluated
        // only when the first holds. Looks for other captions do not bring the window closer.
        if (caption == QLatin1String("Workspace - Tech - Watch List") && ++searches >= 4)
            return quoteboard;
        return kNoWindow;
    };
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Lists")), 0);
    EXPECT_TRUE(bar.calls.contains(QStringLiteral("start Tech.wat")));
    EXPECT_EQ(session.watchListWindows(), QList<Hwnd>{quoteboard});
    // The session pauses between looks and stops at the first hit: three misses give three pauses,
    // and the fourth look finds the window.
    EXPECT_EQ(bar.pauses, (QList<int>{5, 5, 5}));
}

// The workspace's list opens the file the lists folder holds under its name,
// whatever the case of the extension; the exact ".wat" wins, and a list
// that is not there is still asked for as "name.wat".
TEST(WorkspaceSession, WatchListOpensItsFileWhateverTheCaseOfItsExtension)
{
    struct Case {
        QStringList files;
        const char* started;
    };
    const std::vector<Case> cases = {
        {{"Tech.WAT"}, "start Tech.WAT"},
        {{"Tech.Wat", "Tech.wat", "Tech.WAT"}, "start Tech.wat"},
        {{}, "start Tech.wat"},
        {{"tech.WAT"}, "start Tech.wat"}, // another list's name
    };
    store(QStringLiteral("Lists"), {QStringLiteral("Watch list - Tech")}, {6});
    QString folder;
    // The folder comes back with its closing separator, which is why file names are appended to it
    // directly below.
    CQuoteboardReg().GetListsFolder(folder);
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Each case must start from an empty folder, or a Tech.wat of the case before would win in
        // the next one.
        for (const QString& earlier : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + earlier);
        // The second case has three names that differ only in case, so it needs a file system that
        // keeps them apart.
        for (const QString& name : c.files) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Symbols=IBM:1,;\r\n");
        }
        FakeLauncher bar;
        // The start is still logged, but the session then skips the search for a window, and the
        // cases need no window to be found.
        bar.startsWatchList = false;
        CWorkspaceSession session(bar);
        ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Lists")), 0);
        EXPECT_EQ(bar.calls.filter(QStringLiteral("start ")), QStringList{QString::fromLatin1(c.started)})
            << c.files.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(WorkspaceSession, UntitledWatchListIsTakenOnlyAfterTheLastSearch)
{
    store(QStringLiteral("Lists"), {QStringLiteral("Watch list - Tech")}, {6});
    FakeLauncher bar;
    // This window is there from the beginning, so taking it too early would show up as a lower
    // number of searches below.
    const Hwnd untitled = bar.addWindow(QStringLiteral("Untitled - Watch List"));
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Lists")), 0);
    EXPECT_EQ(bar.searches.count(QStringLiteral("Workspace - Tech - Watch List")), CWorkspaceSession::kWindowSearches);
    // One pause fewer than searches, since there is no wait after the last one.
    EXPECT_EQ(bar.pauses.size(), CWorkspaceSession::kWindowSearches - 1);
    EXPECT_EQ(session.watchListWindows(), QList<Hwnd>{untitled});

    // A program that did not start is not searched for.
    FakeLauncher failing;
    failing.startsWatchList = false;
    CWorkspaceSession other(failing);
    ASSERT_EQ(other.LaunchWorkspace(QStringLiteral("Lists")), 0);
    EXPECT_TRUE(failing.searches.isEmpty());
    EXPECT_TRUE(other.watchListWindows().isEmpty());
}

TEST(WorkspaceSession, OldScrollingNewsAndTheMenuEntry)
{
    store(QStringLiteral("Old"), {QStringLiteral("ScrollingNews - x"), QStringLiteral("Workspaces")}, {86, 1});
    FakeLauncher bar;
    DialogScript script;
    CWorkspaceSession session(bar);
    // The old application is answered with a message and the launch goes on to the next entry, so
    // the result is still 0 and the menu is opened.
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Old")), 0);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("You are trying to launch an older version of Scrolling News")));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Workspaces"));
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(bar.opened.empty());
    EXPECT_TRUE(bar.calls.contains(QStringLiteral("menu")));
}

TEST(WorkspaceSession, MinimiseRestoreAndCloseActOnTheWholeWorkspace)
{
    store(QStringLiteral("Day"),
          {QStringLiteral("SnapQuote - IBM"), QStringLiteral("Chart - MSFT"), QStringLiteral("Watch list - Tech"),
           QStringLiteral("News")},
          {81, 83, 6, 13});
    FakeLauncher bar;
    // Both windows exist before the launch, so the searches find them and no waiting is needed.
    const Hwnd quoteboard = bar.addWindow(QStringLiteral("Workspace - Tech - Watch List"));
    const Hwnd news = bar.addWindow(QStringLiteral("Workspace ~ Nyro - News"));
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Day")), 0);
    // A copy, because the session drops handles from its own list later while the test still needs
    // them.
    const QList<Hwnd> popups = session.popups();
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(session.watchListWindows(), QList<Hwnd>{quoteboard});

    // The order is fixed: popups in launch order, then watch lists, then the news. The log is
    // emptied at the end so that the next operation is checked on its own.
    auto expectShown = [&](ShowCommand popupCommand, ShowCommand windowCommand) {
        ASSERT_EQ(bar.shown.size(), 4u);
        EXPECT_EQ(bar.shown[0].window, popups[0]);
        EXPECT_EQ(bar.shown[0].command, popupCommand);
        EXPECT_EQ(bar.shown[1].window, popups[1]);
        EXPECT_EQ(bar.shown[2].window, quoteboard);
        EXPECT_EQ(bar.shown[2].command, windowCommand);
        EXPECT_EQ(bar.shown[3].window, news);
        EXPECT_EQ(bar.shown[3].command, windowCommand);
        bar.shown.clear();
    };
    session.MinimizeWorkspace();
    EXPECT_EQ(session.state(), CWorkspaceSession::Minimized);
    expectShown(ShowCommand::Minimize, ShowCommand::Minimize);
    session.RestoreWorkspace();
    EXPECT_EQ(session.state(), CWorkspaceSession::Shown);
    // Popups are restored with a different command than the windows of the other programs, which
    // get Restore.
    expectShown(ShowCommand::ShowNormal, ShowCommand::Restore);

    // A popup the user closed leaves the workspace and is never touched again.
    bar.DestroyPopup(popups[0]);
    // No callback is connected yet, so the test reports the closing itself.
    session.PopupClosed(popups[0]);
    bar.destroyed.clear();
    session.MinimizeWorkspace();
    // Four windows less the closed snap quote: the chart, the watch list and the news.
    ASSERT_EQ(bar.shown.size(), 3u);
    EXPECT_EQ(bar.shown[0].window, popups[1]);

    // Close: the bar reports each destroyed popup as closed.
    bar.onPopupDestroyed = [&](Hwnd popup) { session.PopupClosed(popup); };
    bar.calls.clear();
    EXPECT_TRUE(session.CloseWorkspace());
    EXPECT_EQ(bar.destroyed, QList<Hwnd>{popups[1]});
    EXPECT_TRUE(session.popups().isEmpty());
    // The watch list belongs to another program, so it is not destroyed but sent a text that asks
    // it to close. The receiver goes by that text, so it has to match exactly.
    ASSERT_EQ(bar.posted.size(), 1);
    EXPECT_EQ(bar.posted[0].first, quoteboard);
    EXPECT_EQ(bar.posted[0].second, QStringLiteral("HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS"));
    EXPECT_TRUE(session.watchListWindows().isEmpty());
    EXPECT_EQ(bar.calls, QStringList{"close news Workspace"});
    EXPECT_EQ(session.state(), CWorkspaceSession::None);
}

TEST(WorkspaceSession, NewsThatRefusesToCloseKeepsTheState)
{
    store(QStringLiteral("Day"), {QStringLiteral("Chart - MSFT")}, {83});
    FakeLauncher bar;
    // The workspace has no news entry, yet closing still asks the news to close and can fail on
    // it.
    bar.newsCloses = false;
    DialogScript script;
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Day")), 0);
    // Minimised first, so that a kept state can be told from one that was reset to Shown.
    session.MinimizeWorkspace();
    EXPECT_FALSE(session.CloseWorkspace());
    EXPECT_EQ(session.state(), CWorkspaceSession::Minimized);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Failed to Close News Application"));
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
}

TEST(WorkspaceSession, RelaunchClosesEveryBarPopupButKeepsEarlierWatchLists)
{
    store(QStringLiteral("A"), {QStringLiteral("Watch list - Tech"), QStringLiteral("Chart - IBM")}, {6, 83});
    store(QStringLiteral("B"), {QStringLiteral("SnapQuote - QQQ")}, {81});
    FakeLauncher bar;
    const Hwnd quoteboard = bar.addWindow(QStringLiteral("Workspace - Tech - Watch List"));
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("A")), 0);
    // Taken before the second launch, after which the session no longer lists this popup.
    const Hwnd chart = session.popups().value(0);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("B")), 0);
    EXPECT_FALSE(bar.IsWindow(chart));
    EXPECT_EQ(session.popups().size(), 1);
    // Launching B closes the chart of A but not its watch list. The session must go on holding
    // that window, or a later close would not reach it.
    EXPECT_EQ(session.watchListWindows(), QList<Hwnd>{quoteboard});
}

TEST(WorkspaceSession, MenuEntriesFollowTheState)
{
    // The entries depend on the state alone, so the rows need neither a bar nor a stored
    // workspace. Restore and minimise exclude each other, and close is possible in both states of
    // an open workspace.
    struct Row {
        CWorkspaceSession::State state;
        bool restore, minimize, close;
    } rows[] = {
        {CWorkspaceSession::None, false, false, false},
        {CWorkspaceSession::Shown, false, true, true},
        {CWorkspaceSession::Minimized, true, false, true},
    };
    for (const Row& r : rows) {
        const auto e = CWorkspaceSession::EnabledCommands(r.state);
        EXPECT_EQ(e.restore, r.restore) << r.state;
        EXPECT_EQ(e.minimize, r.minimize) << r.state;
        EXPECT_EQ(e.close, r.close) << r.state;
    }
}
