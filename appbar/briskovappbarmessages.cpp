// The messages the bar takes: the feed states its monitor thread reports,
// closed popups, controls to register, and the close sequence.

#include "appbar/briskovappbar.h"

#include "appbar/bartoolbar.h"
#include "appbar/controlregistration.h"
#include "appbar/feedmessages.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "common/popupdialog.h"
#include "platform/dialogs.h"
#include "platform/processend.h"
#include "platform/windowbus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

using namespace halv;

namespace {
// Past the wait's limit, how often a question opened since is ended.
constexpr int kEndQuestionsAgainMs = 500;

// An end from outside (a signal, the window bus): nobody may be there to
// answer, so no question opens from now on and the open ones end unanswered.
void BeginUnattendedEnd()
{
    ProcessEnd::Begin(ProcessEnd::Kind::Unattended);
    Dialogs::endAllQuestions();
}
} // namespace

// --- messages ----------------------------------------------------------------

LResult CBriskovAppBar::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_FEED_CONNECTED:
        OnFeedConnected();
        break;
    case WM_FEED_DISCONNECTED:
        OnFeedDisconnected(wParam);
        break;
    case WM_FEED_READY:
        OnFeedReady();
        break;
    case WM_POPUP_CLOSED:
        OnPopupClosed(reinterpret_cast<const void*>(lParam));
        return 0;
    case WM_CONTROL_LOAD_FAILED:
        m_toolbar->EnableButton(unsigned(lParam), false);
        return 0;
    case WM_REGISTER_CONTROLS:
        CControlRegistration().RegisterControls(this);
        return 0;
    case WM_COMMAND: {
        // The user's own Exit calls OnCommand: one sent to the bar's window
        // comes from outside.
        const unsigned id = unsigned(wParam & 0xFFFF);
        if (id == ID_CLOSE || id == ID_EXIT_BAR)
            BeginUnattendedEnd();
        OnCommand(id);
        return 0;
    }
    default:
        return CBkAppBar::WindowProc(msg, wParam, lParam);
    }
    emit feedMessage(msg, wParam);
    return 0;
}

void CBriskovAppBar::ReportFeed(const char* state)
{
    std::fprintf(stdout, "HalvNyro: feed %s\n", state);
    std::fflush(stdout);
    update();
}

void CBriskovAppBar::OnFeedConnected()
{
    m_connected = m_link = true;
    // Once a run: a reconnect would close the popups the user has open.
    if (m_settings.launchWorkspace && !m_settings.workspace.isEmpty() && m_connectedOnce
        && !m_startupWorkspaceLaunched) {
        m_startupWorkspaceLaunched = true;
        if (m_workspace.LaunchWorkspace(m_settings.workspace) == -1) {
            const int answer = messageBox(this,
                                          QStringLiteral("Auto-Launch has attempted to launch a workspace that is no "
                                                         "longer in the system.\n\nDo you want edit these settings now?"),
                                          m_title, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
            if (answer == IDYES)
                OnProperties();
        }
    }
    m_connectedOnce = true;
    EnableToolbarButtons(true);
    ReportFeed("connected");
}

void CBriskovAppBar::OnFeedDisconnected(WParam wParam)
{
    m_connected = false;
    if (wParam == 1)
        m_link = false;
    // The bar shows the feed down before it asks about the open windows.
    EnableToolbarButtons(false);
    ReportFeed(wParam == 1 ? "link lost" : "not connected");
    if (wParam == 1 && !Popups().isEmpty()
        && messageBox(this,
                      QStringLiteral("NyroFeed has been disconnected from the server.\r\n"
                                     "Would you like to close all open windows?"),
                      m_title, MB_YESNO) == IDYES)
        DestroyAllPopups();
}

void CBriskovAppBar::OnFeedReady()
{
    m_ready = true;
    BuildApplicationButtons();
    ReportFeed("ready");
    OnFeedConnected();
}

void CBriskovAppBar::OnPopupClosed(const void* popup)
{
    for (int i = 0; i < m_popups.size(); ++i) {
        if (m_popups[i].key != popup)
            continue;
        if (m_portfolio.data() == popup)
            m_portfolio = nullptr;
        const Hwnd hwnd = m_popups[i].hwnd;
        m_closedPopups.removeAll(nullptr);
        m_closedPopups.append(m_popups[i].popup);
        m_popups.removeAt(i);
        m_workspace.PopupClosed(hwnd);
        return;
    }
}

void CBriskovAppBar::closeEvent(QCloseEvent* event)
{
    // The window's close is the close sequence; the bar ends only through it.
    event->ignore();
    if (!m_exiting)
        OnClose();
}

void CBriskovAppBar::OnClose()
{
    ExitBar();
}

void CBriskovAppBar::OnEndSignal(int signal)
{
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
    std::fprintf(stdout, "HalvNyro: %s received: Exit\n", name);
    std::fflush(stdout);
    BeginUnattendedEnd();
    // While an Exit runs, this one joins it.
    OnCommand(ID_EXIT_BAR);
}

bool CBriskovAppBar::WaitForClosedWindows(int limitMs)
{
    const auto open = [this] {
        m_closedPopups.removeAll(nullptr);
        return int(m_closedPopups.size());
    };
    const QDeadlineTimer deadline(limitMs);
    QTimer wake; // so that the wait looks again now and then
    wake.start(20);
    // A question that opens inside the wait runs a loop of its own, in which
    // the deadline is not looked at: from the limit on, every open question
    // ends unanswered, so that the wait can return.
    QTimer limit;
    connect(&limit, &QTimer::timeout, this, [this, &limit, limitMs] {
        if (limit.interval() == limitMs)
            qWarning("HalvNyro: the windows closed at Exit were still there %d ms after it; "
                     "any open question ends unanswered",
                     limitMs);
        limit.setInterval(kEndQuestionsAgainMs);
        Dialogs::endAllQuestions();
    });
    limit.start(limitMs);
    while (open() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Also what was posted to be freed outside any loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (const int left = open()) {
        qWarning("HalvNyro: %d closed windows were still there %d ms after Exit; their settings may not be saved",
                 left, limitMs);
        return false;
    }
    return true;
}

void CBriskovAppBar::ReleaseForExit()
{
    m_exiting = true;
    // The list is emptied before any window closes: the lost link the
    // disconnect reports may arrive while a window asks its own question,
    // and then finds no window to offer to close.
    const QList<OpenPopupEntry> closing = std::exchange(m_popups, {});
    for (const OpenPopupEntry& entry : closing)
        m_closedPopups.append(entry.popup);
    m_portfolio = nullptr;
    Disconnect();
    // The popups go with the bar, as windows go with their owner: each control
    // is told of the close (a portfolio asks about unsaved changes) and keeps
    // its settings, rather than vanishing with the process.
    DestroyPopups(closing);
}
