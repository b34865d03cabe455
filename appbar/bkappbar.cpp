#include "appbar/bkappbar.h"

#include "appbar/aboutdlg.h"
#include "appbar/appbarlog.h"
#include "appbar/autoconnect.h"
#include "appbar/menubuilder.h"
#include "appbar/newstickerdlg.h"
#include "appbar/registrylistconverter.h"
#include "appbar/tallybarpainter.h"
#include "appbar/tallybarproperties.h"
#include "common/newslauncher.h"
#include "common/quoteboardmessages.h"
#include "common/quoteboardreg.h"
#include "common/usecolorprinting.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/processend.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <memory>
#include <optional>

using namespace halv;

namespace {
const QString kNewsWindowName = QStringLiteral("Workspace");
// How long an end nobody answers tries to save the bar's settings, and the
// pause between tries that are refused at once.
constexpr int kUnansweredSaveMs = 3000;
constexpr int kUnansweredPauseMs = 100;
} // namespace

CBkAppBar::CBkAppBar(QWidget* parent) : CAppBar(parent)
{
    // The whole body moves the bar.
    setCursor(Qt::OpenHandCursor);
}

CBkAppBar::~CBkAppBar()
{
    delete m_newsTicker.data();
}

const QString& CBkAppBar::CloseQuoteboardsMessage()
{
    static const QString name = CloseAllQuoteboardsName();
    return name;
}

QString CBkAppBar::InstalledFolder()
{
    return QCoreApplication::applicationDirPath();
}

void CBkAppBar::InitInterface()
{
    m_settings = TallybarSettings::Read();
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    m_myListsFolder = folder;
    // A refused write is logged by the registry store; the folder in hand is used.
    if (RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue, m_myListsFolder)
        == kRegSuccess)
        m_myListsFolderStored = m_myListsFolder;
    CRegistryListConverter().ConvertRegistryLists(this);
}

void CBkAppBar::ApplyAppearance(const TallybarSettings& settings)
{
    m_settings.showLogo = settings.showLogo;
    m_settings.showShading = settings.showShading;
    m_settings.bkColor = settings.bkColor;
    m_settings.bkIndex = settings.bkIndex;
    m_settings.capColor = settings.capColor;
    m_settings.capIndex = settings.capIndex;
    m_settings.launchWorkspace = settings.launchWorkspace;
    m_settings.workspace = settings.workspace;
    update();
}

void CBkAppBar::ApplyAppearance(const AppearanceSettings& a)
{
    TallybarSettings settings = m_settings;
    settings.showLogo = a.showLogo;
    settings.showShading = a.showShading;
    settings.bkColor = a.bkColor.toUInt();
    settings.bkIndex = a.bkIndex.toUInt();
    settings.capColor = a.capColor.toUInt();
    settings.capIndex = a.capIndex.toUInt();
    settings.launchWorkspace = a.launchWorkspace;
    settings.workspace = a.workspace;
    ApplyAppearance(settings);
}

AppearanceSettings CBkAppBar::Appearance() const
{
    AppearanceSettings a;
    a.showLogo = m_settings.showLogo;
    a.showShading = m_settings.showShading;
    a.bkColor = QString::number(m_settings.bkColor);
    a.bkIndex = QString::number(m_settings.bkIndex);
    a.capColor = QString::number(m_settings.capColor);
    a.capIndex = QString::number(m_settings.capIndex);
    a.launchWorkspace = m_settings.launchWorkspace;
    a.workspace = m_settings.workspace;
    return a;
}

void CBkAppBar::OnAppBarStateChange(bool, int edge)
{
    SetWindowShape(edge != ABE_FLOAT);
}

void CBkAppBar::SetWindowShape(bool) {}

bool CBkAppBar::CloseNewsProgram(const QString& name)
{
    return CNewsLauncher().CloseNewsApp(name);
}

bool CBkAppBar::SaveBarSettings()
{
    const QList<RegValue> values = QList<RegValue>{ToolbarStateValue()} + m_settings.Values(InstalledFolder());
    // The lists folder only when the user changed it here, or the file lacks
    // it: a watch list that saved into another folder meanwhile stored that one.
    const bool listsChanged = m_myListsFolder != m_myListsFolderStored
                              || !RegistryStore::value(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue);
    const RegValue lists = RegValue::fromString(kMyWatchListsValue, m_myListsFolder);
    // Set at the first refusal nobody can answer: the tries go on until then.
    std::optional<QDeadlineTimer> unanswered;
    for (;;) {
        QElapsedTimer tried;
        tried.start();
        // Read back through a connection of its own: a write can succeed into
        // a settings file that has been replaced or removed meanwhile.
        if (RegistryStore::writeValuesConfirmed(RegRoot::CurrentUser, InterfaceKey(), values) == kRegSuccess
            && (!listsChanged
                || RegistryStore::writeValuesConfirmed(RegRoot::CurrentUser, kQuoteboardKey, {lists}) == kRegSuccess)) {
            m_myListsFolderStored = m_myListsFolder;
            if (unanswered)
                qWarning("HalvNyro: the bar's settings were saved at a later try");
            return true;
        }
        const QString cause = RegistryStore::lastError();
        // Nobody answers at an end from outside (a signal, the window bus), or
        // without a display: a Retry box would hold the end, and its default
        // would retry for ever. The write is tried again for a bounded time,
        // as a lock another program holds usually goes within seconds.
        if (ProcessEnd::Unattended() || (!DialogScript::current() && !Dialogs::canShowRealDialogs())) {
            if (!unanswered)
                unanswered.emplace(kUnansweredSaveMs);
            if (!unanswered->hasExpired()) {
                // A refusal that comes at once (a full disk) is not tried in a busy loop.
                if (tried.elapsed() < kUnansweredPauseMs)
                    QThread::msleep(kUnansweredPauseMs);
                continue;
            }
            qWarning("HalvNyro: the bar's settings were not saved: %s; nobody can answer at this end, so the bar "
                     "gave up after trying for %d s",
                     qUtf8Printable(cause), kUnansweredSaveMs / 1000);
            // The windows' saves that follow do not wait a second each for a lock that lasts.
            RegistryStore::stopWaitingForLock();
            return false;
        }
        qWarning("HalvNyro: the bar's settings were not saved: %s", qUtf8Printable(cause));
        const QString text = QStringLiteral("The bar's place and settings could not be saved.\n\n%1\n\n"
                                            "Retry to save them, or Cancel to exit without them.")
                                 .arg(cause.isEmpty() ? QStringLiteral("The settings file refused the write.") : cause);
        if (afxMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            continue;
        // An end from outside that came while the user was asked ended the
        // question: no answer, so its bounded tries follow.
        if (ProcessEnd::Unattended())
            continue;
        // Given up: the windows' saves that follow do not wait a second
        // each for a lock that lasts.
        RegistryStore::stopWaitingForLock();
        return false;
    }
}

bool CBkAppBar::ExitBar()
{
    // One end at a time: an Exit that comes while one runs (a signal or the
    // window bus while the running one asks whether to retry its save) joins
    // it. One from outside ends the questions the running one waits on, as
    // it ends any question of the bar.
    if (m_exitRunning) {
        qCInfo(lcAppBar, "an Exit came while one runs: it joins that one");
        if (ProcessEnd::Unattended())
            Dialogs::endAllQuestions();
        return false;
    }
    m_exitRunning = true;
    // Told and retried in SaveBarSettings; a user who gives up still exits.
    SaveBarSettings();

    postMessage(HWND_BROADCAST, registerWindowMessage(CloseQuoteboardsMessage()), 0, 0);

    if (!CloseNewsProgram(kNewsWindowName)) {
        if (!ProcessEnd::Unattended()) {
            afxMessageBox(QStringLiteral("Failed to Close News Application"), MB_OK | MB_ICONSTOP);
            m_exitRunning = false;
            return false;
        }
        // Nobody can be told, and an end from outside does not stop.
        qWarning("HalvNyro: the news program did not close; the bar ends without it");
    }
    // Only now is the end certain. An Exit from outside (the window bus, a
    // session's end) may come while the bar asks: its questions end
    // unanswered, as a closed window's do, so that nothing holds the end.
    // At the user's own Exit the windows' close questions still ask; an end
    // from outside began as unattended already and stays so.
    ProcessEnd::Begin(ProcessEnd::Kind::User);
    Dialogs::endQuestionsOf(this, [] {});
    ReleaseForExit();
    unsetCursor();
    QDialog::done(QDialog::Rejected);
    return true;
}

void CBkAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int edge = GetCurrentEdge();
    if (edge == ABE_FLOAT || edge == ABE_UNKNOWN)
        CTallybarPainter::PaintFloating(p, rect(), m_settings);
    else
        CTallybarPainter::PaintDocked(p, rect(), edge == 0 || edge == 2, m_settings);
}

void CBkAppBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setCursor(Qt::ClosedHandCursor);
    CAppBar::mousePressEvent(event);
}

void CBkAppBar::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    CAppBar::mouseReleaseEvent(event);
}

// --- context menu and its commands -------------------------------------------

CNewsTickerDlg* CBkAppBar::NewsTicker() const
{
    return m_newsTicker.data();
}

TallybarMenuState CBkAppBar::MenuState()
{
    if (!m_newsTicker || !m_newsTicker->isVisible())
        m_newsTickerShown = false;
    m_autoConnect = GetAutoConnect();

    TallybarMenuState state;
    state.menuAllowed = m_menuAllowed;
    state.connected = m_connected;
    state.link = m_link;
    state.alwaysOnTop = GetState().alwaysOnTop != 0;
    state.autoHide = GetState().autoHide != 0;
    state.edge = GetState().edge;
    state.autoConnect = m_autoConnect;
    state.newsTickerShown = m_newsTickerShown;
    return state;
}

QAction* CBkAppBar::ExecMenu(QMenu& menu, const QPoint& at)
{
    return Dialogs::execMenu(menu, at);
}

void CBkAppBar::OnContextMenu(const QPoint& at)
{
    const std::vector<TallybarMenuItem> items = TallybarMenu::Build(MenuState());
    if (items.empty())
        return;
    const std::unique_ptr<QMenu> menu(MenuBuilder::Build(items, this));
    const int id = MenuBuilder::CommandId(ExecMenu(*menu, at));
    if (id != 0)
        OnCommand(unsigned(id));
}

void CBkAppBar::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu opens at the cursor.
    OnContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : QCursor::pos());
    event->accept();
}

void CBkAppBar::OnCommand(unsigned id)
{
    switch (int(id)) {
    case TallybarCmd::ToggleAutoConnect: OnToggleAutoConnect(); return;
    case TallybarCmd::Options: OnProperties(); return;
    case TallybarCmd::NewsTicker: OnNewsTicker(); return;
    case TallybarCmd::About: OnAbout(); return;
    case TallybarCmd::AlwaysOnTop: ToggleAlwaysOnTop(); return;
    case TallybarCmd::AutoHide: ToggleAutoHide(); return;
    case TallybarCmd::AttachTop: DockAt(1); return;
    case TallybarCmd::AttachLeft: DockAt(0); return;
    case TallybarCmd::AttachBottom: DockAt(3); return;
    case TallybarCmd::AttachRight: DockAt(2); return;
    case TallybarCmd::AttachNone: DockAt(ABE_FLOAT); return;
    default: return;
    }
}

void CBkAppBar::OnToggleAutoConnect()
{
    // The opposite of what the menu showed, not of the value now stored.
    m_autoConnect = !m_autoConnect;
    SetAutoConnect(m_autoConnect ? 1 : 0);
}

void CBkAppBar::OnProperties()
{
    TallybarProperties props(this, {Appearance(), int(m_settings.curPropPage), m_myListsFolder,
                                    ReadUseColorPrinting(), GetSafeHwnd()});
    const int result = props.DoModal();
    m_settings.curPropPage = quint32(qMax(0, props.CurPropPage()));
    if (result == IDOK)
        m_myListsFolder = props.MyListsFolder();
}

void CBkAppBar::OnNewsTicker()
{
    m_newsTickerShown = !m_newsTickerShown;
    if (m_newsTickerShown) {
        if (!m_newsTicker)
            m_newsTicker = new CNewsTickerDlg(nullptr);
        m_newsTicker->showNormal();
    } else if (m_newsTicker) {
        m_newsTicker->hide();
    }
}

void CBkAppBar::OnAbout()
{
    CAboutDlg about(this);
    Dialogs::execModal(about);
}

LResult CBkAppBar::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_APPLY_APPEARANCE) {
        // The page's address means something only in this process.
        if (WindowBus::fromOtherProcess())
            return 0;
        if (const auto* page = reinterpret_cast<const CBkPropAppearance*>(lParam))
            ApplyAppearance(page->Settings());
        return 0;
    }
    return CAppBar::WindowProc(msg, wParam, lParam);
}
