#include "appbar/briskovappbar.h"

#include "appbar/appbarlog.h"
#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/connectcommand.h"
#include "appbar/controlregistration.h"
#include "appbar/feedmessages.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/productversion.h"
#include "appbar/samplelists.h"
#include "appbar/servicepages.h"
#include "appbar/tallybarpainter.h"
#include "appbar/lookupsocket.h"
#include "appbar/upgradecheck.h"
#include "common/custombutton.h"
#include "common/halvregbase.h"
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QThread>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainterPath>
#include <QProcess>
#include <QShortcut>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace halv;

namespace {
constexpr int kErrorFileNotFound = 2; // the platform's numbers, as the messages show them
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorBadFormat = 11;
constexpr unsigned ID_HELP_BUTTON = ApplicationTable::kHelpCommand;
constexpr unsigned ID_WORKSPACES_BUTTON = ApplicationTable::kWorkspacesCommand;
const QRect kFloatToolbarRect(14, 53, 232, 192);
} // namespace

CBriskovAppBar::CBriskovAppBar(QWidget* parent) : CBkAppBar(parent), m_workspace(*this)
{
    setObjectName(QStringLiteral("HalvNyroBar"));
    setWindowTitle(QString::fromLatin1(halv::kProductName));
    setMouseTracking(true);

    // Sample lists of the installation, never over the user's own.
    CSampleLists::CopySampleLists(CSampleLists::InstalledSamplesFolder(), CHalvRegBase().GetBaseFolder());

    CreateFrameButtons();
    m_toolbar = new CBarToolBar(this);
    connect(m_toolbar, &CBarToolBar::commandTriggered, this, [this](unsigned id) { OnCommand(id); });
    m_toolbar->InsertButton(-1, ApplicationTable::kHelpImage, ID_HELP_BUTTON, true);
    AddToolTip(ID_HELP_BUTTON, ApplicationTable::ToolTip(ID_HELP_BUTTON));
    // The menu's "&Help...\tF1" promise.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnCommand(ID_HELP); });
    resize(AppBarGeometry::kFloatWidth, AppBarGeometry::kFloatHeight);
    SetWindowShape(false);
    LayoutForEdge(ABE_FLOAT);
}

CBriskovAppBar::~CBriskovAppBar()
{
    if (m_monitorThread)
        m_monitorThread->postThreadMessage(WM_QUIT);
}

CNyroFeedMonitorThread* CBriskovAppBar::GetMonitorThread() const { return m_monitorThread.data(); }

const QString& CBriskovAppBar::ProductArguments()
{
    static const QString arguments = QStringLiteral("-product %1 -version %2")
                                         .arg(QString::fromLatin1(halv::kProductNameForUrls),
                                              QString::fromLatin1(halv::kSuiteVersion));
    return arguments;
}

// --- start -------------------------------------------------------------------

void CBriskovAppBar::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    InitInterface();
    setWindowIcon(CTallybarPainter::WindowIcon());
    CControlRegistration().ReadStartupValues(this);
    RestoreToolbarState(kThickness);
    LayoutForEdge(GetCurrentEdge());
    // The branding library is optional and not part of this build: the
    // title stays the suite's own.
    setWindowTitle(QStringLiteral("Halv.Nyro"));
}

void CBriskovAppBar::CreateFrameButtons()
{
    using G = CTallybarPainter::FrameGlyph;
    using F = CTallybarPainter::FrameFace;
    struct FrameButton {
        CCustomButton** button;
        unsigned id;
        G glyph;
        int top;
        const char* text;
        const char* tip;
    };
    const FrameButton frameButtons[] = {
        {&m_closeButton, ID_CLOSE, G::Close, 5, "Close", "Close"},
        {&m_dockedButton, ID_DOCKED, G::Docked, 17, "Docked", "Docking"},
        {&m_minimizeButton, ID_MINIMIZE, G::Minimize, 29, "Minimize", "Minimize"},
    };
    for (const FrameButton& s : frameButtons) {
        auto* button = new CCustomButton(this, int(s.id));
        button->setObjectName(QStringLiteral("button%1").arg(s.id));
        button->setText(QString::fromLatin1(s.text));
        button->setToolTip(QString::fromLatin1(s.tip));
        button->LoadButtonBitmaps(CTallybarPainter::FrameButtonImage(s.glyph, F::Normal),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Focus),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Pressed),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Disabled));
        button->setGeometry(246, s.top, 11, 11);
        button->setFocusPolicy(Qt::NoFocus);
        const unsigned id = s.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        *s.button = button;
    }
}

CCustomButton* CBriskovAppBar::FrameButton(unsigned id) const
{
    switch (id) {
    case ID_CLOSE: return m_closeButton;
    case ID_DOCKED: return m_dockedButton;
    case ID_MINIMIZE: return m_minimizeButton;
    default: return nullptr;
    }
}

void CBriskovAppBar::showEvent(QShowEvent* event)
{
    OnInitDialog();
    CBkAppBar::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The last step of the window's start, inside its modal loop.
    QTimer::singleShot(0, this, &CBriskovAppBar::StartFeedClient);
}

// --- shape and layout --------------------------------------------------------

void CBriskovAppBar::OnAppBarStateChange(bool proposed, int edge)
{
    CBkAppBar::OnAppBarStateChange(proposed, edge);
    LayoutForEdge(edge);
    update();
}

void CBriskovAppBar::SetWindowShape(bool docked)
{
    for (CCustomButton* button : {m_closeButton, m_dockedButton, m_minimizeButton})
        if (button)
            button->setVisible(!docked);
    if (docked) {
        clearMask();
        return;
    }
    if (m_floatRegion.isEmpty()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, AppBarGeometry::kFloatWidth, AppBarGeometry::kFloatHeight), 12.5, 12.5);
        m_floatRegion = QRegion(shape.toFillPolygon().toPolygon());
    }
    setMask(m_floatRegion);
}

void CBriskovAppBar::resizeEvent(QResizeEvent* event)
{
    CBkAppBar::resizeEvent(event);
    LayoutForEdge(GetCurrentEdge());
}

void CBriskovAppBar::LayoutForEdge(int edge)
{
    if (!m_toolbar)
        return;
    const int length = m_toolbar->ButtonCount() * CBarToolBar::kButtonPitch + CBarToolBar::kHeaderWidth + 6;
    if (edge == ABE_FLOAT || edge == ABE_UNKNOWN) {
        m_toolbar->setGeometry(kFloatToolbarRect);
        m_toolbar->SetLayout(false, true);
    } else if (edge == 1 || edge == 3) {
        m_toolbar->setGeometry(0, 0, length, kThickness);
        m_toolbar->SetLayout(false, false);
    } else {
        m_toolbar->setGeometry(0, 0, kThickness, length);
        m_toolbar->SetLayout(true, false);
    }
}

void CBriskovAppBar::AddToolTip(unsigned command, const QString& text)
{
    m_toolTips.insert(QString::number(command), text);
    m_toolbar->SetToolTip(command, text);
}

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
    return StartDetached(program, arguments, pid, error);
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
    case WM_COMMAND:
        OnCommand(unsigned(wParam & 0xFFFF));
        return 0;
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

void CBriskovAppBar::ReleaseForExit()
{
    m_exiting = true;
    Disconnect();
    m_popups.clear();
    m_portfolio = nullptr;
}

// --- the toolbar -------------------------------------------------------------

void CBriskovAppBar::BuildApplicationButtons()
{
    m_toolbar->DeleteAllButtons();
    m_toolTips.clear();
    m_toolbar->InsertButton(-1, ApplicationTable::kHelpImage, ID_HELP_BUTTON, true);
    AddToolTip(ID_HELP_BUTTON, ApplicationTable::ToolTip(ID_HELP_BUTTON));

    if (RegistryStore::keyExists(RegRoot::CurrentUser, halv::kSuiteStartupKey)) {
        if (RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup"))
            == QLatin1String("1"))
            OpenServicePage(ID_MOTD);
        if (RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowUpgrade"))
            == QLatin1String("1")) {
            OpenServicePage(ID_UPGRADE);
            // A refused write is logged by the registry store; the page opens again next start.
            RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowUpgrade"),
                                       QStringLiteral("0"));
        }
    }

    for (int code : ApplicationTable::ButtonCodes()) {
        const unsigned command = ApplicationTable::CommandOf(code);
        if (m_toolbar->CommandToIndex(command) >= 0)
            continue;
        m_toolbar->InsertButton(m_toolbar->ButtonCount() - 1, ApplicationTable::Find(code)->image, command, false);
        AddToolTip(command, ApplicationTable::ToolTip(command));
    }
    m_toolbar->InsertButton(m_toolbar->ButtonCount() - 1, ApplicationTable::kWorkspacesImage, ID_WORKSPACES_BUTTON,
                            true, true);
    AddToolTip(ID_WORKSPACES_BUTTON, ApplicationTable::ToolTip(ID_WORKSPACES_BUTTON));
    LayoutForEdge(GetCurrentEdge());
}

// --- commands ----------------------------------------------------------------

void CBriskovAppBar::OnCommand(unsigned id)
{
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
        if (ApplicationTable::FindCommand(id))
            OpenApplication(int(id - ApplicationTable::kFirstCommand));
        else
            CBkAppBar::OnCommand(id);
        return;
    }
}

Hwnd CBriskovAppBar::RunCommand(unsigned commandId)
{
    if (!ApplicationTable::FindCommand(commandId)) {
        OnCommand(commandId);
        return kNoWindow;
    }
    return OpenApplication(int(commandId - ApplicationTable::kFirstCommand));
}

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

Hwnd CBriskovAppBar::CreatePopup(const WorkspacePopup& request)
{
    auto* popup = new CPopupDialog(request, GetSafeHwnd());
    // On the desktop: the popup destroys itself when its control cannot be
    // made, and then it is never ours.
    if (!popup->Create(IDD_POPUP_DIALOG, nullptr))
        return kNoWindow;
    const Hwnd hwnd = popup->GetSafeHwnd();
    m_popups.append({popup, popup, hwnd});
    return hwnd;
}

Hwnd CBriskovAppBar::OpenPopup(const WorkspacePopup& popup)
{
    return CreatePopup(popup);
}

Hwnd CBriskovAppBar::OpenPortfolio()
{
    if (m_portfolio) {
        messageBox(this, QStringLiteral("You can only have one copy of Ledgera running at a time!"),
                   QStringLiteral("Portfolio"), MB_OK | MB_ICONSTOP);
        m_portfolio->activateWindow();
        m_portfolio->setFocus();
        return kNoWindow;
    }
    const Hwnd hwnd = CreatePopup(PopupFor(*ApplicationTable::Find(AppPortfolio)));
    if (hwnd != kNoWindow)
        m_portfolio = m_popups.constLast().popup;
    return hwnd;
}

Hwnd CBriskovAppBar::OpenBroadcastMessage()
{
    const ApplicationEntry* entry = ApplicationTable::Find(AppBroadcast);
    WindowBus& bus = WindowBus::instance();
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
    std::unique_ptr<QThread> worker(QThread::create([&version, step] {
        CLookupSocket socket(step);
        version = CUpgradeCheck::ServiceVersion(socket);
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    loop.exec();
    worker->wait();
    QApplication::restoreOverrideCursor();

    const QString own = GetOwnProductVersion();
    const QString product = QString::fromLatin1(halv::kProductName);
    if (!version || version->isEmpty()) {
        qCWarning(lcAppBar, "the update check found no answer");
        afxMessageBox(QStringLiteral("The update service could not be reached, so no check was made.\n\n"
                                     "Please try again later."),
                      MB_OK | MB_ICONWARNING);
        return;
    }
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
    qCWarning(lcAppBar, "no browser opened %s", qUtf8Printable(url.path()));
    if (sayFailure)
        afxMessageBox(QStringLiteral("Unable to launch a web browser to show the page.\n\nThe page is at:\n%1")
                          .arg(url.toString(QUrl::FullyEncoded)),
                      MB_OK | MB_ICONWARNING);
    return false;
}

// --- popups and menus --------------------------------------------------------

QList<CPopupDialog*> CBriskovAppBar::Popups() const
{
    QList<CPopupDialog*> popups;
    for (const OpenPopupEntry& entry : m_popups)
        if (entry.popup && !entry.popup->isDestroyed())
            popups.append(entry.popup.data());
    return popups;
}

bool CBriskovAppBar::IsAlwaysOnTop() const
{
    return GetState().alwaysOnTop != 0;
}

void CBriskovAppBar::DestroyAllPopups()
{
    const QList<OpenPopupEntry> copy = m_popups;
    for (const OpenPopupEntry& entry : copy)
        if (entry.popup && halv::isWindow(entry.hwnd))
            entry.popup->DestroyWindow();
}

void CBriskovAppBar::DestroyPopup(Hwnd hwnd)
{
    for (const OpenPopupEntry& entry : QList<OpenPopupEntry>(m_popups))
        if (entry.hwnd == hwnd && entry.popup)
            entry.popup->DestroyWindow();
}

void CBriskovAppBar::ShowPopup(Hwnd hwnd, ShowCommand command)
{
    for (const OpenPopupEntry& entry : m_popups) {
        if (entry.hwnd != hwnd || !entry.popup)
            continue;
        if (command == ShowCommand::Minimize || command == ShowCommand::ShowMinimized)
            entry.popup->showMinimized();
        else
            entry.popup->showNormal();
    }
}

void CBriskovAppBar::ShowWorkspacesMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto enabled = CWorkspaceSession::EnabledCommands(m_workspace.state());
    auto add = [&](const QString& text, unsigned id, bool on) {
        QAction* action = menu->addAction(text, this, [this, id] { OnCommand(id); });
        action->setEnabled(on);
        return action;
    };
    QAction* manager = add(QStringLiteral("&Workspace Manager..."), CWorkspaceSession::ID_WORKSPACE_MANAGER,
                           m_connected && m_link);
    menu->setDefaultAction(manager);
    add(QStringLiteral("Auto-Launch &Options..."), CWorkspaceSession::ID_AUTOLAUNCH_OPTIONS, true);
    menu->addSeparator();
    add(QStringLiteral("&Restore Workspace"), CWorkspaceSession::ID_WORKSPACE_RESTORE, enabled.restore);
    add(QStringLiteral("&Minimize Workspace"), CWorkspaceSession::ID_WORKSPACE_MINIMIZE, enabled.minimize);
    menu->addSeparator();
    add(QStringLiteral("&Close Workspace"), CWorkspaceSession::ID_WORKSPACE_CLOSE, enabled.close);
    QPoint at;
    if (QToolButton* button = m_toolbar->Button(ID_WORKSPACES_BUTTON)) {
        at = button->mapToGlobal(button->rect().bottomLeft());
        // The button shows no lasting check.
        connect(menu, &QMenu::aboutToHide, button, [button] { button->setChecked(false); });
    }
    menu->popup(at);
}

void CBriskovAppBar::ShowDockMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, unsigned> entries[] = {
        {"&Top", TallybarCmd::AttachTop},
        {"&Left", TallybarCmd::AttachLeft},
        {"&Bottom", TallybarCmd::AttachBottom},
        {"&Right", TallybarCmd::AttachRight}};
    for (const auto& [text, id] : entries) {
        const unsigned command = id;
        menu->addAction(QString::fromLatin1(text), this, [this, command] { OnCommand(command); });
    }
    menu->popup(m_dockedButton->mapToGlobal(m_dockedButton->rect().bottomLeft()));
}
