// The bar's commands: each application opened in a host popup, as a suite
// program or as the news program, the update check and the service's pages.

#include "appbar/briskovappbar.h"
#include "appbar/briskovappbarparts.h"

#include "appbar/appbarlog.h"
#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/productversion.h"
#include "appbar/servicepages.h"
#include "appbar/lookupsocket.h"
#include "appbar/upgradecheck.h"
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/processend.h"
#include "platform/windowbus.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

using namespace halv;
using namespace briskovappbarparts;

// --- commands ----------------------------------------------------------------

void CBriskovAppBar::OnCommand(unsigned id)
{
    // WindowProc also sends WM_COMMAND here, and for Close and Exit it first begins an unattended
    // end, so those two ids can arrive with questions already suppressed.
    switch (id) {
    case ID_CLOSE:
        OnClose();
        return;
    case ID_EXIT_BAR:
        ExitBar();
        return;
    case ID_MINIMIZE:
        showMinimized();
        return;
    case ID_DOCKED:
        ShowDockMenu();
        return;
    case ID_HELP_BUTTON:
    case ID_HELP:
        Corewell::ShowHelpTopic();
        return;
    case ID_WORKSPACES_BUTTON:
        ShowWorkspacesMenu();
        return;
    // The upgrade id runs the check first. Its page opens only from there, once a newer version
    // was found and the user said yes.
    case ID_UPGRADE:
        CheckForUpdates();
        return;
    case ID_MOTD:
    case ID_REFERRALS:
    case ID_SUPPORT_CHAT:
    case ID_PREMIUM:
        OpenServicePage(id, true);
        return;
    case TallybarCmd::Connect:
        OnConnectCommand();
        return;
    case CWorkspaceSession::ID_WORKSPACE_MANAGER:
        m_workspace.OnWorkspaceManager(this);
        return;
    case CWorkspaceSession::ID_WORKSPACE_RESTORE:
        m_workspace.RestoreWorkspace();
        return;
    case CWorkspaceSession::ID_WORKSPACE_MINIMIZE:
        m_workspace.MinimizeWorkspace();
        return;
    case CWorkspaceSession::ID_WORKSPACE_CLOSE:
        m_workspace.CloseWorkspace();
        return;
    default:
        // Application commands are numbered from kFirstCommand, so the offset is the application's
        // code: kFirstCommand + 3 opens code 3. An id the table does not know goes to the base
        // class.
        if (ApplicationTable::FindCommand(id))
            OpenApplication(int(id - ApplicationTable::kFirstCommand));
        else
            CBkAppBar::OnCommand(id);
        return;
    }
}

// Unlike OnCommand, this hands back the window an application opened, so that the caller can keep
// track of it. Other commands still run, but yield kNoWindow.
Hwnd CBriskovAppBar::RunCommand(unsigned commandId)
{
    if (!ApplicationTable::FindCommand(commandId)) {
        OnCommand(commandId);
        return kNoWindow;
    }
    return OpenApplication(int(commandId - ApplicationTable::kFirstCommand));
}

// kNoWindow is not a sign of failure here: it also comes back when a separate program was started,
// or when an existing window was brought forward instead of a new one.
Hwnd CBriskovAppBar::OpenApplication(int code)
{
    const ApplicationEntry* entry = ApplicationTable::Find(code);
    if (!entry)
        return kNoWindow;
    switch (code) {
    case AppPortfolio:
        return OpenPortfolio();
    case AppBroadcast:
        return OpenBroadcastMessage();
    case AppWatchList:
        OpenWatchList();
        return kNoWindow;
    case AppScanner:
        OpenScanner();
        return kNoWindow;
    case AppNews:
        OpenNews();
        return kNoWindow;
    default:
        break;
    }
    return CreatePopup(PopupFor(*entry));
}

// The always-on-top flag is read when the request is made, so a later change of the bar's setting
// is not carried by this request.
WorkspacePopup CBriskovAppBar::PopupFor(const ApplicationEntry& entry) const
{
    WorkspacePopup request;
    request.caption = entry.caption;
    request.commandId = ApplicationTable::CommandOf(entry.code);
    request.progId = entry.progId;
    request.helpTopic = entry.helpTopic;
    request.resize = entry.resize;
    request.onTop = IsAlwaysOnTop();
    return request;
}

// The one place that adds to m_popups. An entry stays until the popup reports its close to
// OnPopupClosed, or until ReleaseForExit empties the list.
Hwnd CBriskovAppBar::CreatePopup(const WorkspacePopup& request)
{
    auto* popup = new CPopupDialog(request, GetSafeHwnd());
    // On the desktop: the popup destroys itself when its control cannot be
    // made, and then it is never ours.
    if (!popup->Create(IDD_POPUP_DIALOG, nullptr))
        return kNoWindow;
    const Hwnd hwnd = popup->GetSafeHwnd();
    // The popup is stored twice on purpose: the guarded pointer turns null when the window is
    // gone, while the raw address stays comparable with the one WM_POPUP_CLOSED carries.
    m_popups.append({popup, popup, hwnd});
    return hwnd;
}

// The request is used as it comes, its always-on-top flag included; PopupFor, which takes the
// bar's own flag, is not involved.
Hwnd CBriskovAppBar::OpenPopup(const WorkspacePopup& popup)
{
    return CreatePopup(popup);
}

Hwnd CBriskovAppBar::OpenPortfolio()
{
    // One portfolio at a time. OnPopupClosed clears this pointer, so a new one can open as soon as
    // the old one has reported its close.
    if (m_portfolio) {
        messageBox(this, QStringLiteral("You can only have one copy of Ledgera running at a time!"),
                   QStringLiteral("Portfolio"), MB_OK | MB_ICONSTOP);
        m_portfolio->activateWindow();
        m_portfolio->setFocus();
        return kNoWindow;
    }
    const Hwnd hwnd = CreatePopup(PopupFor(*ApplicationTable::Find(AppPortfolio)));
    // CreatePopup appends on success, so the last entry is the portfolio just made. After a
    // failure the last entry would be some other popup, hence the test.
    if (hwnd != kNoWindow)
        m_portfolio = m_popups.constLast().popup;
    return hwnd;
}

Hwnd CBriskovAppBar::OpenBroadcastMessage()
{
    const ApplicationEntry* entry = ApplicationTable::Find(AppBroadcast);
    WindowBus& bus = WindowBus::instance();
    // An open window is looked up by its caption, not in m_popups, so the caption must stay the
    // one the popup is created with.
    if (const Hwnd existing = bus.findWindow(entry->caption); existing != kNoWindow) {
        bus.showWindow(existing, ShowCommand::Restore);
        bus.bringToFront(existing);
        return kNoWindow;
    }
    return CreatePopup(PopupFor(*entry));
}

void CBriskovAppBar::OpenWatchList()
{
    int error = 0;
    if (!LaunchProgram(SuiteProgramPath(ApplicationTable::Find(AppWatchList)->program), {}, &error))
        afxMessageBox(QStringLiteral("Unable to launch Quoteboard.exe.  Error Code: %1").arg(error), MB_OK);
}

// Shows no message, unlike OpenWatchList: the caller gets false and decides what to say. The error
// number is dropped.
bool CBriskovAppBar::StartWatchList(const QString& fileArgument)
{
    int error = 0;
    return LaunchProgram(SuiteProgramPath(ApplicationTable::Find(AppWatchList)->program), {fileArgument}, &error);
}

void CBriskovAppBar::OpenScanner()
{
    int error = 0;
    if (!LaunchProgram(SuiteProgramPath(ApplicationTable::Find(AppScanner)->program), {}, &error))
        afxMessageBox(QStringLiteral("Unable to launch Custom Scans.\n\nPlease go to %1 to download the Custom Scans "
                                     "upgrade install.\nError Code: %2")
                          .arg(Corewell::WebHost())
                          .arg(error),
                      MB_OK);
}

void CBriskovAppBar::OpenNews()
{
    // The name is taken and cleared before the launch, so it serves one start only, even a failed
    // one. Opening the news later without a new name passes an empty one.
    const QString name = m_pendingNewsName;
    m_pendingNewsName.clear();
    if (!CNewsLauncher().LaunchNews(name, QString()))
        afxMessageBox(QStringLiteral("Failed to Start News Application"), MB_OK | MB_ICONSTOP);
}

void CBriskovAppBar::CheckForUpdates()
{
    std::optional<QString> version;
    // On a thread of its own, as at start: the bar stays painted while the
    // hosts answer, and a host that does not is given up after one step.
    const int step = m_updateCheckStepMs;
    // The worker writes to this function's local variable by reference, so the function must not
    // leave before the thread has ended.
    std::unique_ptr<QThread> worker(QThread::create([&version, step] {
        CLookupSocket socket(step);
        version = CUpgradeCheck::ServiceVersion(socket);
    }));
    QEventLoop loop;
    // Connected before the thread starts, so that even an immediate finish is delivered and ends
    // the loop below.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    // Commands still arrive while this loop runs, which is how an Exit can begin in the middle of
    // a check.
    loop.exec();
    // The finished signal comes slightly before the thread is really over. Waiting here makes it
    // valid to read the version and to destroy the thread object.
    worker->wait();
    QApplication::restoreOverrideCursor();

    const QString own = GetOwnProductVersion();
    const QString product = QString::fromLatin1(halv::kProductName);
    // An Exit that came while the hosts were asked has begun the end: the
    // check's answer is no question to open now.
    if (IsExitRunning() || ProcessEnd::Begun()) {
        qCWarning(lcAppBar, "the update check ended after Exit: %s", !version || version->isEmpty()
                                                                       ? "the update service could not be reached"
                                                                       : qUtf8Printable(*version));
        return;
    }
    // No value and an empty string both count as no answer, so neither reaches the comparison.
    if (!version || version->isEmpty()) {
        qCWarning(lcAppBar, "the update check found no answer");
        afxMessageBox(QStringLiteral("The update service could not be reached, so no check was made.\n\n"
                                     "Please try again later."),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    // Only a strictly newer version is offered. With equal versions the comparison gives 0, and an
    // older one less, so both end in the up-to-date message.
    if (CompareVersions(*version, own) > 0) {
        if (afxMessageBox(QStringLiteral("Version %1 of %2 is available; this is version %3.\n\n"
                                         "Open the upgrade page now?")
                              .arg(*version, product, own),
                          MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            OpenServicePage(ID_UPGRADE, true);
        return;
    }
    afxMessageBox(QStringLiteral("%1 %2 is up to date: no newer version was found.").arg(product, own),
                  MB_OK | MB_ICONINFORMATION);
}

// An id without a page returns false with no message, even when sayFailure is set; the message is
// for a page that could not be opened.
bool CBriskovAppBar::OpenServicePage(unsigned id, bool sayFailure)
{
    const QString suite = QString::fromLatin1(halv::kSuiteVersion);
    QUrl url;
    switch (id) {
    case ID_MOTD:
        url = ServicePages::MessageOfTheDay();
        break;
    case ID_UPGRADE:
        url = Corewell::ServicePageUrl(QStringLiteral("/Product/AutoUpgrade/index.cfm"),
                                       {{QStringLiteral("Version"), suite}});
        break;
    case ID_SUPPORT_CHAT:
    case ID_PREMIUM:
    case ID_REFERRALS: {
        const QString path = id == ID_SUPPORT_CHAT ? QStringLiteral("/product/redirects/supportchat.cfm")
                             : id == ID_PREMIUM    ? QStringLiteral("/product/redirects/premiumservicecatalog.cfm")
                                                   : QStringLiteral("/product/redirects/referrals.cfm");
        url = Corewell::ServicePageUrl(path, {{QStringLiteral("version"), Corewell::GetSuiteVersion()},
                                              {QStringLiteral("loginid"), Corewell::GetLoginId()}});
        break;
    }
    default:
        return false;
    }
    if (ServicePages::Open(url))
        return true;
    // Only the path is logged: the query can hold the login id. The message below shows the full
    // address, encoded so that it can be copied into a browser.
    qCWarning(lcAppBar, "no browser opened %s", qUtf8Printable(url.path()));
    if (sayFailure)
        afxMessageBox(QStringLiteral("Unable to launch a web browser to show the page.\n\nThe page is at:\n%1")
                          .arg(url.toString(QUrl::FullyEncoded)),
                      MB_OK | MB_ICONWARNING);
    return false;
}
