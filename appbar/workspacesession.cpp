/*
 * Opens the applications of a workspace one by one and then minimises, restores or closes what
 * they opened as a group. LaunchWorkspace loads the codes and parameters, and Launch turns each
 * pair into a popup, a bar command or a watch list program. Popup handles collect in m_popups and
 * watch list windows in m_windows, which ShowAll and CloseWorkspace walk; the news window is
 * reached by name instead. m_state records the outcome and EnabledCommands maps it to the commands
 * on offer. The bar does the window work through WorkspaceLauncher and reports closed popups to
 * PopupClosed.
 */
#include "appbar/workspacesession.h"

#include "appbar/applicationtable.h"
#include "appbar/selectworkspaces.h"
#include "appbar/workspaceinfo.h"
#include "common/listfoldernames.h"
#include "common/quoteboardmessages.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"

using namespace halv;

namespace {

const QString kWorkspacesCaption = QStringLiteral("Workspaces");

// The workspace editor's code for its menu entry.
constexpr int WorkspacesMenu = 1;

unsigned commandOf(int code)
{
    return ApplicationTable::CommandOf(code);
}

// "IBM - Chart", or the name alone without a symbol.
QString symbolCaption(const QString& symbol, const QString& name)
{
    return symbol.isEmpty() ? name : symbol + QStringLiteral(" - ") + name;
}

} // namespace

// Only a reference is kept, so the launcher must outlive the session.
CWorkspaceSession::CWorkspaceSession(WorkspaceLauncher& launcher) : m_launcher(launcher) {}

const QString& CWorkspaceSession::NewsWindowName()
{
    static const QString name = QStringLiteral("Workspace");
    return name;
}

// Describes the popup without opening it. nullopt means that the code is not one of the popup
// controls, and Launch then handles it in another way.
std::optional<WorkspacePopup> CWorkspaceSession::PopupFor(int code, const QString& parameter,
                                                          bool barOnTop)
{
    WorkspacePopup popup;
    popup.commandId = commandOf(code);
    popup.resize = true;
    popup.onTop = barOnTop;
    popup.symbol = parameter;
    // A suite control: the table's ProgID and topic, the workspace's caption.
    const auto fill = [&](SuiteControl control, const QString& caption) {
        popup.caption = caption;
        popup.progId = SuiteControls::progId(control);
        popup.helpTopic = SuiteControls::helpTopic(control);
    };
    switch (code) {
    case AppTimeAndSales:
        fill(SuiteControl::TimeAndSales, symbolCaption(parameter, SuiteControls::caption(SuiteControl::TimeAndSales)));
        break;
    case AppMarketDepth:
        // The caption carries no symbol here; the parameter reaches the control through
        // popup.symbol alone.
        fill(SuiteControl::MarketDepth, QStringLiteral("Market Depth"));
        break;
    case AppOptionChains:
        fill(SuiteControl::OptionChains, SuiteControls::caption(SuiteControl::OptionChains));
        break;
    case AppTicker:
        fill(SuiteControl::Ticker, SuiteControls::caption(SuiteControl::Ticker));
        // The ticker does not follow the bar's always-on-top flag, so this overrides the value set
        // above.
        popup.onTop = false;
        break;
    case AppSnapQuote:
        fill(SuiteControl::SnapQuote, symbolCaption(parameter, SuiteControls::caption(SuiteControl::SnapQuote)));
        break;
    case AppChart:
        fill(SuiteControl::Chart, symbolCaption(parameter, SuiteControls::caption(SuiteControl::Chart)));
        break;
    default:
        return std::nullopt;
    }
    return popup;
}

// Returns 0 after launching, or -1 for a workspace that is missing or has no applications; in that
// case no popup is closed and the bar is not disabled.
int CWorkspaceSession::LaunchWorkspace(const QString& name)
{
    m_state = Shown;
    WorkspaceInfo workspace;
    if (workspace.Load(name) == 0)
        return -1;

    // The bar stays disabled for the whole loop, because starting a watch list can pause while
    // events are still processed. Every path from here must reach EnableBar(true).
    m_launcher.EnableBar(false);
    m_launcher.DestroyAllPopups();
    // Drops the handles of the popups just destroyed. m_windows is not emptied here;
    // CloseWorkspace does that.
    m_popups.clear();
    for (int i = 0; i < workspace.applications.size(); ++i)
        Launch(workspace.applications[i], workspace.Parameter(i));
    m_launcher.EnableBar(true);
    return 0;
}

void CWorkspaceSession::Launch(int code, const QString& parameter)
{
    if (const auto popup = PopupFor(code, parameter, m_launcher.IsAlwaysOnTop())) {
        const Hwnd opened = m_launcher.OpenPopup(*popup);
        if (opened != kNoWindow)
            m_popups.append(opened);
        return;
    }
    switch (code) {
    case AppNews:
        // The name has to be set before the command runs, since the next news command uses it.
        // ShowAll and CloseWorkspace later reach the news window by this same name.
        m_launcher.SetPendingNewsName(NewsWindowName());
        [[fallthrough]];
    case AppPortfolio:
    case AppScanner:
    case AppBroadcast:
        // A command may open no popup of the bar, and then there is no handle to track.
        if (const Hwnd opened = m_launcher.RunCommand(commandOf(code)); opened != kNoWindow)
            m_popups.append(opened);
        break;
    case AppWatchList:
        StartWatchList(parameter);
        break;
    // An older workspace may still hold this code. Nothing is opened for it, and the remaining
    // applications follow once the message is closed.
    case AppScrollingNews:
        Dialogs::messageBox(nullptr,
                            QStringLiteral("You are trying to launch an older version of Scrolling News, "
                                           "which has been replaced by the new News application.\n\n"
                                           "Please update your Workspace to take advantage of this new "
                                           "application."),
                            kWorkspacesCaption, MB_OK | MB_ICONSTOP);
        break;
    case WorkspacesMenu:
        m_launcher.ShowWorkspacesMenu();
        break;
    default:
        break;
    }
}

void CWorkspaceSession::StartWatchList(const QString& parameter)
{
    // The list's own file, whatever the case of its extension, as the ticker
    // opens it; a list that is not there is still asked for as "name.wat",
    // and the watch list program says it is missing.
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    const std::optional<QString> file = ListFolderNames::FileOf(folder, parameter);
    if (!m_launcher.StartWatchList(file ? *file : parameter + QStringLiteral(".wat")))
        return;
    const QString titled = QStringLiteral("Workspace - %1 - Watch List").arg(parameter);
    const QString untitled = QStringLiteral("Untitled - Watch List");
    Hwnd found = kNoWindow;
    // The program needs time to show its window, so the search is repeated with a pause between
    // tries: n searches make at most n - 1 pauses. The titled window ends the search at once. An
    // untitled one counts only on the last try, because before that it may still be about to take
    // its title.
    for (int attempt = 1; attempt <= kWindowSearches; ++attempt) {
        found = m_launcher.FindWindow(titled);
        if (found != kNoWindow)
            break;
        found = m_launcher.FindWindow(untitled);
        if (attempt == kWindowSearches)
            break;
        found = kNoWindow;
        m_launcher.Pause(kWindowSearchPauseMs);
    }
    // The same window can be found for two entries and must be listed once. A window that was not
    // found stays untracked, so ShowAll and CloseWorkspace do not reach it.
    if (found != kNoWindow && !m_windows.contains(found))
        m_windows.append(found);
}

// Popups and other windows take separate commands because restoring uses ShowNormal for the first
// and Restore for the second. Popups go through the bar's ShowPopup, and the rest through
// ShowWindow.
void CWorkspaceSession::ShowAll(ShowCommand popups, ShowCommand windows)
{
    for (Hwnd popup : m_popups)
        if (m_launcher.IsWindow(popup))
            m_launcher.ShowPopup(popup, popups);
    for (Hwnd window : m_windows)
        m_launcher.ShowWindow(window, windows);
    // No handle is kept for the news window, so it is looked up by its caption each time.
    const Hwnd news = m_launcher.FindWindow(NewsWindowName() + QStringLiteral(" ~ Nyro - News"));
    if (news != kNoWindow)
        m_launcher.ShowWindow(news, windows);
}

void CWorkspaceSession::RestoreWorkspace()
{
    ShowAll(ShowCommand::ShowNormal, ShowCommand::Restore);
    m_state = Shown;
}

void CWorkspaceSession::MinimizeWorkspace()
{
    ShowAll(ShowCommand::Minimize, ShowCommand::Minimize);
    m_state = Minimized;
}

// Closes popups first, then watch lists, and news last. When news refuses, the result is false and
// m_state keeps its value, but the popups and watch lists have already been told to close.
bool CWorkspaceSession::CloseWorkspace()
{
    // Destroying a popup makes the bar call PopupClosed, which removes it from m_popups. The loop
    // walks a copy so that its list does not change underneath it.
    const QList<Hwnd> popups = m_popups;
    for (Hwnd popup : popups)
        if (m_launcher.IsWindow(popup))
            m_launcher.DestroyPopup(popup);
    // A popup gone without word is no longer ours either.
    m_popups.removeIf([this](Hwnd popup) { return !m_launcher.IsWindow(popup); });

    // The message is posted and not waited for, and the handles are forgotten right after, whether
    // or not the programs close.
    for (Hwnd window : m_windows)
        m_launcher.PostRegisteredMessage(window, CloseAllQuoteboardsName());
    m_windows.clear();

    if (!m_launcher.CloseNews(NewsWindowName())) {
        afxMessageBox(QStringLiteral("Failed to Close News Application"), MB_OK | MB_ICONSTOP);
        return false;
    }
    m_state = None;
    return true;
}

// A handle that is not in the list is ignored, so the bar can report any popup it closes.
void CWorkspaceSession::PopupClosed(Hwnd popup)
{
    m_popups.removeAll(popup);
}

// The flags are filled by position: the first is on only for Minimized, the second only for Shown,
// and the third for both. The return after the switch covers a value outside the enum.
CWorkspaceSession::Enabled CWorkspaceSession::EnabledCommands(State state)
{
    switch (state) {
    case None:
        return {false, false, false};
    case Shown:
        return {false, true, true};
    case Minimized:
        return {true, false, true};
    }
    return {};
}

// nullopt means that the dialog was cancelled or nothing was selected; otherwise the value is
// LaunchWorkspace's own result, 0 or -1.
std::optional<int> CWorkspaceSession::OnWorkspaceManager(QWidget* parent)
{
    CSelectWorkspaces manager(parent);
    if (manager.DoModal() != IDOK || manager.SelectedWorkspace().isEmpty())
        return std::nullopt;
    return LaunchWorkspace(manager.SelectedWorkspace());
}
