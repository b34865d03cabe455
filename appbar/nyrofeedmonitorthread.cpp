#include "appbar/nyrofeedmonitorthread.h"

#include "appbar/feedmessages.h"
#include "appbar/lookupsocket.h"
#include "appbar/nyfadminsocket.h"
#include "appbar/nyflevel1socket.h"
#include "appbar/productversion.h"
#include "appbar/upgradecheck.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/socketerrors.h"

#include <algorithm>
#include <cstring>

using namespace halv;

namespace {
// Private to the thread: the bar's SendConnect, carried out in order with
// the link's own messages.
constexpr MsgId kSendConnectMessage = WM_APP + 0x20;
const char kConnectCommand[] = "S,CONNECT\r\n";

std::atomic<int> g_running{0};
} // namespace

CNyroFeedMonitorThread::CNyroFeedMonitorThread(Hwnd bar, QObject* parent)
    : MessageThread(parent), m_bar(bar), m_upgradeStepMs(CLookupSocket::kStepMs)
{
    ++g_running;
    setAutoDelete(true);
}

CNyroFeedMonitorThread::~CNyroFeedMonitorThread() { --g_running; }

int CNyroFeedMonitorThread::RunningCount() { return g_running.load(); }

void CNyroFeedMonitorThread::SendConnect() { postThreadMessage(kSendConnectMessage); }

bool CNyroFeedMonitorThread::initInstance()
{
    StartLinks();
    return true;
}

void CNyroFeedMonitorThread::StartLinks()
{
    ConnectAdminSocket(true);
    CheckForUpgrade();
}

void CNyroFeedMonitorThread::NoteLinks()
{
    m_hasAdmin = m_adminSocket != nullptr;
    m_hasLevel1 = m_level1Socket != nullptr;
}

int CNyroFeedMonitorThread::ConnectAdminSocket(bool create)
{
    if (create) {
        DeleteAdminLink();
        m_adminSocket = std::make_unique<CNYFAdminSocket>(m_bar);
        m_retryMs = kAdminFirstRetryMs;
        NoteLinks();
        if (!m_adminSocket->Create())
            return m_adminSocket->GetLastError();
    }
    if (!m_adminSocket)
        return 0;
    const unsigned short port = FeedPorts::read(FeedPort::Admin);
    if (!m_adminSocket->Connect("127.0.0.1", port) && m_adminSocket->GetLastError() != kWsaEWouldBlock)
        return m_adminSocket->GetLastError();
    return 0;
}

void CNyroFeedMonitorThread::DoSendConnect()
{
    if (m_adminSocket) {
        const int length = int(std::strlen(kConnectCommand));
        if (m_adminSocket->Send(kConnectCommand, length) != length)
            DeleteAdminLink();
    }
    if (!m_adminSocket)
        ConnectAdminSocket(true);
}

bool CNyroFeedMonitorThread::threadMessage(MsgId msg, WParam wParam, LParam)
{
    switch (msg) {
    case WM_FEED_CONNECTED:
        OnFeedConnected();
        return true;
    case WM_FEED_DISCONNECTED:
        OnFeedDisconnected(wParam);
        return true;
    case WM_ADMIN_CONNECT_RESULT:
        OnAdminConnectResult(int(wParam));
        return true;
    case kSendConnectMessage:
        DoSendConnect();
        return true;
    case WM_TIMER:
        if (m_retryTimer != 0 && wParam == m_retryTimer) {
            StopRetry();
            ConnectAdminSocket(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CNyroFeedMonitorThread::OnFeedConnected()
{
    if (m_level1Socket)
        return;
    m_level1Socket = std::make_unique<CNYFLevel1Socket>(m_bar);
    if (!m_level1Socket->Create()) {
        DeleteLevel1Link(false);
        return;
    }
    NoteLinks();
    m_level1Socket->Connect("127.0.0.1", FeedPorts::read(FeedPort::Level1));
}

void CNyroFeedMonitorThread::OnFeedDisconnected(WParam wParam)
{
    if (wParam != 1)
        return;
    // The admin link has closed: both links go, closed and deleted, so the
    // next connect makes new ones. The admin link already reported its close.
    DeleteAdminLink();
    DeleteLevel1Link(true);
}

void CNyroFeedMonitorThread::OnAdminConnectResult(int error)
{
    if (error == 0) {
        m_retryMs = kAdminFirstRetryMs;
        return;
    }
    if (!m_adminSocket)
        return;
    // The feed client may still be starting: the same link tries again
    // after a short wait, through the queue, so events keep their order.
    StopRetry();
    m_retryTimer = setThreadTimer(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kAdminRetryMs);
    if (m_retryTimer == 0)
        ConnectAdminSocket(false);
}

void CNyroFeedMonitorThread::StopRetry()
{
    if (m_retryTimer != 0)
        killThreadTimer(m_retryTimer);
    m_retryTimer = 0;
}

void CNyroFeedMonitorThread::DeleteAdminLink()
{
    StopRetry();
    m_adminSocket.reset(); // no close report: its owner drops it
    NoteLinks();
}

void CNyroFeedMonitorThread::DeleteLevel1Link(bool close)
{
    if (m_level1Socket && close) {
        m_level1Socket->ShutDown(2);
        m_level1Socket->Close();
    }
    m_level1Socket.reset();
    NoteLinks();
}

int CNyroFeedMonitorThread::exitInstance(int exitCode)
{
    StopRetry();
    if (m_adminSocket) {
        m_adminSocket->ShutDown(2);
        m_adminSocket->Close(); // reports WM_FEED_DISCONNECTED(1) to the bar
        m_adminSocket.reset();
    }
    DeleteLevel1Link(true);
    return MessageThread::exitInstance(exitCode);
}

void CNyroFeedMonitorThread::CheckForUpgrade()
{
    m_lookupSocket = std::make_unique<CLookupSocket>(m_upgradeStepMs);
    const auto version = CUpgradeCheck::ServiceVersion(*m_lookupSocket);
    HKEY key = nullptr;
    // Written only where the suite's start-up key exists; it is not made here.
    if (version && CompareVersions(*version, GetOwnProductVersion()) > 0
        && RegOpenKeyEx(HKEY_CURRENT_USER, halv::kSuiteStartupKey, KeyWrite, &key) == kRegSuccess) {
        // A refused write is logged by the registry store; the check runs again next start.
        RegSetValueEx(key, QStringLiteral("ShowUpgrade"), REG_SZ_T, "1", 2);
        RegCloseKey(key);
    }
    m_lookupSocket.reset();
    m_upgradeCheckDone = true;
}
