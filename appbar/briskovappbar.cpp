#include "appbar/briskovappbar.h"

#include "appbar/feedmessages.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/productversion.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace halv;

namespace {
const QString kSuiteStartupKey = QStringLiteral("Software\\Halv\\HalvNyro\\Startup");
const QString kFeedStartupKey = QStringLiteral("SOFTWARE\\Halv\\NYROFEED\\Startup");
constexpr int kErrorFileNotFound = 2; // the platform's numbers, as the message shows them
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorBadFormat = 11;
} // namespace

CBriskovAppBar::CBriskovAppBar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HalvNyroBar"));
    setWindowTitle(QString::fromLatin1(kHalvProductName));
    auto* layout = new QVBoxLayout(this);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("feedState"));
    layout->addWidget(m_stateLabel);
    m_stateLabel->setText(tr("NyroFeed: starting"));
    resize(262, 80);
    m_window.setProcedure(
        [this](MsgId msg, WParam wParam, LParam lParam) { return WindowProc(msg, wParam, lParam); });
}

CBriskovAppBar::~CBriskovAppBar()
{
    m_window.destroyWindow();
    if (m_monitorThread)
        m_monitorThread->postThreadMessage(WM_QUIT);
}

CNyroFeedMonitorThread* CBriskovAppBar::GetMonitorThread() const { return m_monitorThread.data(); }

const QString& CBriskovAppBar::ProductArguments()
{
    static const QString arguments = QStringLiteral("-product %1 -version %2")
                                         .arg(QString::fromLatin1(kHalvProductName).replace(' ', '_'),
                                              QString::fromLatin1(kHalvSuiteVersion));
    return arguments;
}

void CBriskovAppBar::ReadMinFeedVersion()
{
    m_minFeedVersion =
        RegistryStore::readString(RegRoot::CurrentUser, kSuiteStartupKey, QStringLiteral("MinNyroFeedVersion"));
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

void CBriskovAppBar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The last step of the window's start, inside its modal loop.
    QTimer::singleShot(0, this, &CBriskovAppBar::StartFeedClient);
}

void CBriskovAppBar::StartFeedClient()
{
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

    if (m_monitorThread) {
        m_monitorThread->SendConnect();
        return;
    }
    m_monitorThread = CreateMonitorThread();
}

bool CBriskovAppBar::LaunchFeedClient(const QString& program, const QStringList& arguments, qint64* pid,
                                      int* error)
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
        *error = kErrorBadFormat;
        return false;
    }
    return true;
}

void CBriskovAppBar::EndProgram(int code) { postQuitMessage(code); }

CNyroFeedMonitorThread* CBriskovAppBar::CreateMonitorThread()
{
    auto* thread = new CNyroFeedMonitorThread(GetSafeHwnd());
    thread->start();
    return thread;
}

LResult CBriskovAppBar::WindowProc(MsgId msg, WParam wParam, LParam)
{
    switch (msg) {
    case WM_FEED_CONNECTED:
        m_connected = m_link = true;
        ShowFeedState("connected");
        break;
    case WM_FEED_DISCONNECTED:
        m_connected = false;
        if (wParam == 1)
            m_link = false;
        ShowFeedState(wParam == 1 ? "link lost" : "not connected");
        break;
    case WM_FEED_READY:
        m_ready = true;
        m_connected = m_link = true;
        ShowFeedState("ready");
        break;
    default:
        return 0;
    }
    emit feedMessage(msg, wParam);
    return 0;
}

void CBriskovAppBar::ShowFeedState(const char* state)
{
    m_stateLabel->setText(tr("NyroFeed: %1").arg(QString::fromLatin1(state)));
    std::fprintf(stdout, "HalvNyro: feed %s\n", state);
    std::fflush(stdout);
}
