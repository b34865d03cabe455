// The local feed client: its version and folder, its start by full path,
// the monitor thread that follows it, and connecting again.

#include "appbar/briskovappbar.h"
#include "appbar/briskovappbarparts.h"

#include "appbar/appbarlog.h"
#include "appbar/bartoolbar.h"
#include "appbar/connectcommand.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/ownedprocesses.h"
#include "appbar/productversion.h"
#include "appbar/lookupsocket.h"
#include "common/custombutton.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>

#include <cstdio>
#include <cstring>

using namespace halv;
using namespace briskovappbarparts;

namespace {
constexpr int kErrorFileNotFound = 2; // the platform's numbers, as the messages show them
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorBadFormat = 11;
} // namespace

// --- feed client -------------------------------------------------------------

void CBriskovAppBar::ReadMinFeedVersion()
{
    m_minFeedVersion =
        RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("MinNyroFeedVersion"));
}

void CBriskovAppBar::ReadFeedFolder()
{
    m_feedFolder = RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("InstalledTo"));
    // Without an installation record the feed client is the one built beside us.
    if (m_feedFolder.isEmpty())
        m_feedFolder = QCoreApplication::applicationDirPath();
}

QString CBriskovAppBar::FeedClientPath(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/nyrolink")).absoluteFilePath();
}

QString CBriskovAppBar::SuiteProgramPath(const QString& name)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name).absoluteFilePath();
}

void CBriskovAppBar::StartFeedClient()
{
    // An end that came during the bar's start: nothing is started after it.
    if (IsExitRunning())
        return;
    const QStringList arguments = QProcess::splitCommand(ProductArguments());
    ReadFeedFolder();
    ReadMinFeedVersion();
    const QString program = FeedClientPath(m_feedFolder);

    // A missing file is no version mismatch: it cannot start, and the launch
    // below says so with its error.
    if (QFileInfo::exists(program)
        && CompareVersions(m_minFeedVersion, GetFileProductVersion(program)) > 0) {
        messageBox(this,
                   QStringLiteral("Your installation of NyroFeed is not compatible with this version of "
                                  "Halv.Nyro. Please reinstall Halv.Nyro and you will be prompted to "
                                  "install the correct version of NyroFeed."),
                   QStringLiteral("Halv.Nyro - Version Mismatch"), MB_OK);
        EndProgram(-1);
        return;
    }

    // A feed client that already serves is not started again: the second
    // would only find its port taken and end, at the cost of its start.
    if (FeedClientAnswers()) {
        std::fprintf(stdout, "HalvNyro: a feed client already serves level-1 port %u\n",
                     unsigned(FeedPorts::read(FeedPort::Level1)));
        std::fflush(stdout);
    } else {
        // The checked file itself, never what the search path finds.
        int error = 0;
        qint64 pid = 0;
        if (!LaunchFeedClient(program, arguments, &pid, &error)) {
            afxMessageBox(QStringLiteral("Unable to launch NyroFeed.  Error Code: %1").arg(error), MB_OK);
            return;
        }
        m_lastFeedClientPid = pid;
        std::fprintf(stdout, "HalvNyro: started %s (pid %lld)\n", qPrintable(program), static_cast<long long>(pid));
        std::fflush(stdout);
    }

    if (m_monitorThread) {
        m_monitorThread->SendConnect();
        return;
    }
    m_monitorThread = CreateMonitorThread();
}

bool CBriskovAppBar::FeedClientAnswers()
{
    // On loopback a refusal comes at once; the limit only covers a stalled peer.
    constexpr int kProbeMs = 500;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, FeedPorts::read(FeedPort::Level1));
    const bool answers = probe.waitForConnected(kProbeMs);
    probe.abort();
    return answers;
}

bool CBriskovAppBar::StartDetached(const QString& program, const QStringList& arguments, qint64* pid, int* error)
{
    const QFileInfo file(program);
    if (!file.exists()) {
        *error = kErrorFileNotFound;
        return false;
    }
    if (!file.isFile() || !file.isExecutable()) {
        *error = kErrorAccessDenied;
        return false;
    }
    QProcess process;
    process.setProgram(file.absoluteFilePath());
    process.setArguments(arguments);
    if (!process.startDetached(pid)) {
        qCWarning(lcAppBar, "%s could not be started: %s", qUtf8Printable(file.absoluteFilePath()),
                  qUtf8Printable(process.errorString()));
        *error = kErrorBadFormat;
        return false;
    }
    return true;
}

bool CBriskovAppBar::LaunchFeedClient(const QString& program, const QStringList& arguments, qint64* pid,
                                      int* error)
{
    // Our child, so that we reap it when it ends (a feed client ended by
    // hand and started again would otherwise stay behind as a zombie); in
    // a session of its own, so it goes on when the bar ends.
    const QFileInfo file(program);
    if (!file.exists()) {
        *error = kErrorFileNotFound;
        return false;
    }
    if (!file.isFile() || !file.isExecutable()) {
        *error = kErrorAccessDenied;
        return false;
    }
    if (!m_feedClients)
        m_feedClients = new OwnedProcesses(this);
    int why = 0;
    if (!m_feedClients->start(file.absoluteFilePath(), arguments, pid, &why)) {
        qCWarning(lcAppBar, "%s could not be started: %s", qUtf8Printable(file.absoluteFilePath()),
                  std::strerror(why));
        *error = kErrorBadFormat;
        return false;
    }
    return true;
}

bool CBriskovAppBar::LaunchProgram(const QString& program, const QStringList& arguments, int* error)
{
    qint64 pid = 0;
    return StartDetached(program, arguments, &pid, error);
}

void CBriskovAppBar::EndProgram(int code) { postQuitMessage(code); }

CNyroFeedMonitorThread* CBriskovAppBar::CreateMonitorThread()
{
    auto* thread = new CNyroFeedMonitorThread(GetSafeHwnd());
    thread->start();
    return thread;
}

void CBriskovAppBar::Disconnect()
{
    EnableToolbarButtons(false);
    m_connectedOnce = false;
    if (m_monitorThread) {
        m_monitorThread->postThreadMessage(WM_QUIT);
        m_monitorThread = nullptr;
    }
    m_connected = m_link = false;
    update();
}

void CBriskovAppBar::SendConnect()
{
    if (m_monitorThread)
        m_monitorThread->SendConnect();
}

void CBriskovAppBar::OnConnectCommand()
{
    ConnectCommand::Run(m_connected, m_link, *this);
    update();
}

TallybarMenuState CBriskovAppBar::MenuState()
{
    TallybarMenuState state = CBkAppBar::MenuState();
    state.workspaceState = int(m_workspace.state());
    return state;
}

void CBriskovAppBar::EnableToolbarButtons(bool enable)
{
    for (unsigned command : m_toolbar->Commands())
        m_toolbar->EnableButton(command, enable);
    m_toolbar->EnableButton(ID_HELP_BUTTON, true);
}

void CBriskovAppBar::EnableBar(bool enable)
{
    for (unsigned command : m_toolbar->Commands())
        m_toolbar->EnableButton(command, enable);
    for (CCustomButton* button : {m_closeButton, m_dockedButton, m_minimizeButton})
        button->setEnabled(enable);
    m_menuAllowed = enable;
}
