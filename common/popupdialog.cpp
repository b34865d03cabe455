#include "common/popupdialog.h"
#include "common/commonlog.h"
#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"
#include "outside/newscontrols/newscontrolids.h"

#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/runningcode.h"
#include "platform/windowbus.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QtGlobal>

namespace halv {

namespace {

constexpr unsigned kTickerCommandId = SuiteControls::commandId(SuiteControl::Ticker);
constexpr int kTickerHeight = 99;
constexpr int kDefaultWidth = 500;
constexpr int kDefaultHeight = 384;

std::optional<uint32_t> readDword(HKEY key, const QString& name)
{
    uint32_t type = 0;
    uint32_t number = 0;
    uint32_t size = sizeof(number);
    if (RegQueryValueEx(key, name, &type, &number, &size) != kRegSuccess || size != sizeof(number))
        return std::nullopt;
    return number;
}

void writeDword(HKEY key, const QString& name, uint32_t number)
{
    // A refused write is logged by the registry store; the popup then opens where it did.
    RegSetValueEx(key, name, REG_DWORD_T, &number, sizeof(number));
}

} // namespace

// The popup's window handle: the messages the suite addresses to the popup.
class CPopupDialog::Window : public WindowHandle {
public:
    explicit Window(CPopupDialog* popup) : m_popup(popup) {}

protected:
    LResult windowProc(MsgId msg, WParam wParam, LParam lParam) override
    {
        return m_popup->WindowProc(msg, wParam, lParam);
    }
    bool preTranslateMessage(MsgId msg, WParam wParam, LParam lParam) override
    {
        return m_popup->PreTranslateMessage(msg, wParam, lParam);
    }

private:
    CPopupDialog* m_popup;
};

CPopupDialog::CPopupDialog() : QWidget(nullptr, Qt::Window), m_window(std::make_unique<Window>(this))
{
    m_window->setOwner(this);
    setObjectName(QStringLiteral("popupDialog"));
    // About the template's 328 x 196 dialog units.
    resize(492, 318);

    m_onTopAction = new QAction(QStringLiteral("Always on &Top"), this);
    m_onTopAction->setObjectName(QStringLiteral("alwaysOnTop"));
    m_onTopAction->setCheckable(true);
    connect(m_onTopAction, &QAction::triggered, this, [this] { OnSysCommand(ID_ALWAYS_ON_TOP); });

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CPopupDialog::OnHelp);
}

CPopupDialog::CPopupDialog(const WorkspacePopup& request, Hwnd owner) : CPopupDialog()
{
    m_strCaption = request.caption;
    m_strProgId = request.progId;
    m_nCommandId = request.commandId;
    m_owner = owner;
    m_bAlwaysOnTop = request.onTop;
    m_bResize = request.resize;
    m_strHelpTopic = request.helpTopic;
    m_strSymbol = request.symbol;
}

CPopupDialog::~CPopupDialog()
{
    if (!m_destroyed) {
        // Deleted without DestroyWindow: still save and tell the owner, who
        // would otherwise keep a pointer to a gone window.
        m_destroyed = true;
        if (m_placed)
            SaveWindowPosition();
        if (m_owner != kNoWindow && halv::isWindow(m_owner))
            sendMessage(m_owner, WM_POPUP_CLOSED, 0, reinterpret_cast<LParam>(this));
    }
    if (m_filtering)
        qApp->removeEventFilter(this);
    m_window->destroyWindow();
}

Hwnd CPopupDialog::GetSafeHwnd() const
{
    return m_window->hwnd();
}

QString CPopupDialog::PositionsKey()
{
    return halv::kSuiteInterfaceKey + QStringLiteral("\\Application Positions");
}

QString CPopupDialog::PositionName(unsigned commandId, const QString& caption)
{
    const SuiteControls::Entry* control = SuiteControls::findCommand(commandId);
    return control && *control->positionName ? QString::fromLatin1(control->positionName) : caption;
}

DispId CPopupDialog::ResizeDispId(unsigned commandId)
{
    if (const SuiteControls::Entry* control = SuiteControls::findCommand(commandId); control && control->resizeDispId)
        return control->resizeDispId;
    if (commandId == kScrollingNewsCommandId)
        return kDispResizeParentWindow;
    return 1;
}

MsgId CPopupDialog::ChangeSymbolMessage()
{
    static const MsgId id = registerWindowMessage(QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"));
    return id;
}

bool CPopupDialog::Create(unsigned /*templateId*/, QWidget* parent)
{
    if (m_created)
        return !m_destroyed;
    m_created = true;
    if (parent)
        setParent(parent, windowFlags());
    // Sees key presses before the widget that has the focus, as a message
    // filter does.
    qApp->installEventFilter(this);
    m_filtering = true;
    OnInitDialog();
    return !m_destroyed;
}

bool CPopupDialog::CreateControl()
{
    const ControlCreation made = ControlHost::createControl(m_strProgId, this);
    if (!made) {
        qCWarning(lcCommon, "control %s not created: %s (%s)", qUtf8Printable(m_strProgId),
                 qUtf8Printable(ControlHost::errorName(made.error)), qUtf8Printable(made.detail));
        return false;
    }
    m_control = made.control;
    m_control->setObjectName(QStringLiteral("control%1").arg(kPopupControlId));
    m_control->setGeometry(rect());
    m_control->show();
    return true;
}

bool CPopupDialog::OnInitDialog()
{
    setWindowTitle(m_strCaption);
    // Other processes find the popup by its caption and address this handle.
    WindowBus::instance().attachHandle(this, *m_window);

    if (!m_strProgId.isEmpty()) {
        if (!CreateControl()) {
            if (m_owner == kNoWindow) {
                show(); // stays, empty
                return false;
            }
            sendMessage(m_owner, WM_REGISTER_CONTROLS, 0, 0);
            if (!CreateControl()) {
                sendMessage(m_owner, WM_CONTROL_LOAD_FAILED, 0, LParam(m_nCommandId));
                messageBox(this,
                           QStringLiteral("Error loading ActiveX Control: ") + m_strCaption +
                               QStringLiteral(".\n\nError accessing file: ") + m_strProgId +
                               QStringLiteral(" - Please reinstall the control or contact customer support."),
                           QStringLiteral("Error - ") + m_strCaption, MB_OK | MB_ICONSTOP);
                DestroyWindow();
                return false;
            }
        }
        if (m_bResize)
            m_control->putProperty(ResizeDispId(m_nCommandId), true);
        if (!m_strSymbol.isEmpty())
            m_control->putProperty(kDispStockSymbol, m_strSymbol);
    }

    LoadWindowPosition();
    m_placed = true;

    // The flags first: changing them after the place was set makes Qt take
    // that place as the frame's, and the window would open lower and further
    // right by its frame each time.
    if (m_nCommandId == kTickerCommandId) {
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowCloseButtonHint) &
                       ~Qt::WindowMaximizeButtonHint);
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, m_bAlwaysOnTop);

    if (!m_bResize) {
        PlaceTopLevel(this, m_rectStored ? std::optional<QRect>(m_rect) : std::nullopt, m_rect.size());
    } else if (m_nCommandId == kTickerCommandId) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        // The strip with its frame on the work area, until the control
        // places it where its list was. A window's position is its frame's.
        const QMargins frame = ExpectedFrameMargins(this);
        resize(area.width() - frame.left() - frame.right(), kTickerHeight);
        move(area.x(), area.y() + area.height() - frame.top() - frame.bottom() - kTickerHeight);
    }
    loadIcons();

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    m_onTopAction->setChecked(m_bAlwaysOnTop);
    addAction(m_onTopAction);

    if (!m_bResize && m_bMaximized)
        showMaximized();
    else
        show();
    if (m_control)
        m_control->setFocus();
    return false;
}

void CPopupDialog::loadIcons()
{
    const QString path = QStringLiteral(":/icons/%1.png").arg(m_nCommandId);
    if (QFile::exists(path))
        setWindowIcon(QIcon(path));
}

void CPopupDialog::LoadWindowPosition()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, PositionsKey(), KeyRead, &key) != kRegSuccess) {
        m_rect = QRect(0, 0, kDefaultWidth, kDefaultHeight);
        KeepRectOnScreen(m_rect);
        m_rectStored = false;
        return;
    }
    if (const auto onTop = readDword(key, m_strCaption + QStringLiteral(".OnTop")))
        m_bAlwaysOnTop = *onTop != 0;
    const QString name = PositionName(m_nCommandId, m_strCaption);
    // Stored as the platform's signed edges.
    auto edge = [&](const char* suffix, int fallback) {
        const auto v = readDword(key, name + QLatin1String(suffix));
        return v ? static_cast<int>(static_cast<int32_t>(*v)) : fallback;
    };
    const int top = edge(".Top", 0);
    const int left = edge(".Left", 0);
    const int right = edge(".Right", left + kDefaultWidth);
    const int bottom = edge(".Bottom", top + kDefaultHeight);
    if (const auto maximized = readDword(key, name + QStringLiteral(".Maximized")))
        m_bMaximized = *maximized != 0;
    // Without a place of its own the window is cascaded, not put at the origin.
    m_rectStored = readDword(key, name + QStringLiteral(".Left")) || readDword(key, name + QStringLiteral(".Top"));
    RegCloseKey(key);

    m_rect = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    KeepRectOnScreen(m_rect);
}

void CPopupDialog::SaveWindowPosition()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, PositionsKey(), KeyWrite, &key) != kRegSuccess)
        return;
    writeDword(key, m_strCaption + QStringLiteral(".OnTop"), m_bAlwaysOnTop ? 1 : 0);
    // A minimised or maximised window keeps its restored rectangle.
    m_rect = HostPlacement::RestoredRect(*this);
    const QString name = PositionName(m_nCommandId, m_strCaption);
    writeDword(key, name + QStringLiteral(".Left"), uint32_t(m_rect.x()));
    writeDword(key, name + QStringLiteral(".Top"), uint32_t(m_rect.y()));
    writeDword(key, name + QStringLiteral(".Right"), uint32_t(m_rect.x() + m_rect.width()));
    writeDword(key, name + QStringLiteral(".Bottom"), uint32_t(m_rect.y() + m_rect.height()));
    writeDword(key, name + QStringLiteral(".Maximized"), isMaximized() ? 1 : 0);
    RegCloseKey(key);
}

bool CPopupDialog::DestroyWindow()
{
    if (m_destroyed)
        return false;
    // The window's code waits inside a question of its own: the question
    // ends as cancelled and the window goes once that code has gone on.
    if (Dialogs::closeAfterQuestions(this, [this] { DestroyWindow(); }))
        return true;
    m_destroyed = true;
    // Questions about unsaved work come while the window is still there.
    if (m_control && !m_controlAsked)
        sendMessage(m_control->hwnd(), WM_POPUP_CLOSING, 0, 0);
    // A window that never got its place (its control failed) would only
    // overwrite the application's saved position with the unplaced one.
    if (m_placed)
        SaveWindowPosition();
    if (m_owner != kNoWindow && halv::isWindow(m_owner))
        sendMessage(m_owner, WM_POPUP_CLOSED, 0, reinterpret_cast<LParam>(this));
    setWindowIcon(QIcon());
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    m_window->destroyWindow();
    hide();
    // Freed once no code of the window runs: closed from inside a nested
    // loop, it would otherwise go under the code that waits below that loop.
    if (RunningCode::runsIn(this))
        RunningCode::whenReturned(this, [this] { deleteLater(); });
    else
        deleteLater();
    return true;
}

bool CPopupDialog::RequestClose()
{
    // A close asked for again while the control's question shows waits for
    // its answer.
    if (m_destroyed || m_asking)
        return false;
    if (m_control) {
        m_asking = true;
        const LResult answer = sendMessage(m_control->hwnd(), WM_POPUP_CLOSING, 0, 0);
        m_asking = false;
        if (answer == kPopupKeepOpen) {
            qCInfo(lcCommon, "%s stays open: its control keeps it", qUtf8Printable(m_strCaption));
            return false;
        }
        m_controlAsked = true;
    }
    return DestroyWindow();
}

WorkspacePopup CPopupDialog::LinkedRequest(SuiteControl control, const QString& caption, const QString& symbol)
{
    WorkspacePopup request;
    request.caption = caption;
    request.commandId = SuiteControls::commandId(control);
    request.progId = SuiteControls::progId(control);
    request.helpTopic = SuiteControls::helpTopic(control);
    request.symbol = symbol;
    request.resize = true;
    return request;
}

CPopupDialog* CPopupDialog::OpenOrRetarget(QPointer<CPopupDialog>& popup, const WorkspacePopup& request, Hwnd owner)
{
    if (popup && popup->isDestroyed())
        popup = nullptr;
    if (popup) {
        popup->ChangeSymbol(request.symbol);
        return popup;
    }
    auto* made = new CPopupDialog(request, owner);
    popup = made;
    // A popup whose control cannot be made says so and destroys itself.
    if (!made->Create(IDD_POPUP_DIALOG, nullptr)) {
        qCWarning(lcCommon, "linked window %s not opened", qUtf8Printable(request.caption));
        popup = nullptr;
        return nullptr;
    }
    return made;
}

void CPopupDialog::ChangeSymbol(const QString& symbol)
{
    m_strSymbol = symbol;
    if (m_control)
        m_control->putProperty(kDispStockSymbol, symbol);
}

void CPopupDialog::OnHelp()
{
    if (!m_strHelpTopic.isEmpty())
        Corewell::ShowHelpTopic(m_strHelpTopic);
    else if (m_owner != kNoWindow)
        sendMessage(m_owner, WM_COMMAND, ID_HELP,
                    static_cast<LParam>(static_cast<std::uint64_t>(GetSafeHwnd())));
    else
        messageBox(this, QStringLiteral("No help available!"), m_strCaption, MB_OK | MB_ICONSTOP);
}

void CPopupDialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (actions().isEmpty()) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    menu.addActions(actions());
    Dialogs::execMenu(menu, event->globalPos());
}

void CPopupDialog::applyTopmost(bool on)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a shown window
    if (wasVisible && on)
        show();
}

void CPopupDialog::OnSysCommand(unsigned id)
{
    constexpr unsigned SC_CLOSE = 0xF060;
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnCancel();
        return;
    }
    if (id != ID_ALWAYS_ON_TOP)
        return;
    m_bAlwaysOnTop = !m_bAlwaysOnTop;
    m_onTopAction->setText(QStringLiteral("Always on &top"));
    m_onTopAction->setChecked(m_bAlwaysOnTop);
    applyTopmost(m_bAlwaysOnTop);
    if (!m_bAlwaysOnTop)
        showNormal();
}

LResult CPopupDialog::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == ChangeSymbolMessage()) {
        // Only a text sent by value (WindowBus::postText, from this or any
        // other process) is taken; any other wParam is ignored.
        if (const QString* symbol = WindowBus::messageText(wParam))
            ChangeSymbol(*symbol);
        return 0;
    }
    switch (msg) {
    case WM_SETTINGCHANGE:
        if (m_control)
            sendMessage(m_control->hwnd(), WM_SETTINGCHANGE, 0, lParam);
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(unsigned(wParam));
        return 0;
    case WM_COMMAND:
        if ((wParam & 0xFFFF) == ID_HELP)
            OnHelp();
        return 0;
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        return 0;
    }
}

bool CPopupDialog::PreTranslateMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_SETTINGCHANGE && m_control)
        sendMessage(m_control->hwnd(), WM_POPUP_SETTINGCHANGE, wParam, lParam);
    return false;
}

bool CPopupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (widget->window() == this && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter belongs to the control, never to a default button.
            if (m_control)
                sendMessage(m_control->hwnd(), WM_POPUP_RETURN_KEY, 0, 0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPopupDialog::closeEvent(QCloseEvent* event)
{
    if (!m_destroyed && !RequestClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CPopupDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_control)
        m_control->setGeometry(rect());
}

void CPopupDialog::changeEvent(QEvent* event)
{
    // Take the focus before minimising, so the control finishes what is being typed.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        setFocus();
    QWidget::changeEvent(event);
}

} // namespace halv
