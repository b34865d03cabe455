#pragma once

// The top-level window that hosts one control by ProgID: it fills its client
// area with the control, gives it its symbol and resize flag, keeps its
// position per application, offers always-on-top, passes Enter to the
// control, and tells its owner window when it closes or when the control
// cannot be created. It owns itself: it deletes itself once its window is
// destroyed.

#include "common/workspacepopup.h"
#include "feedwire/suitecontrols.h"
#include "platform/hostedcontrol.h"
#include "platform/windowhandle.h"
#include "platform/windowmessages.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;

namespace halv {

// Messages to the owner window.
inline constexpr MsgId WM_POPUP_CLOSED = 0x8046;        // 0, the closing CPopupDialog*
inline constexpr MsgId WM_REGISTER_CONTROLS = 0x804C;   // 0, 0: register, the popup retries
inline constexpr MsgId WM_CONTROL_LOAD_FAILED = 0x80D8; // 0, the command id
// To the hosted control, while the window still shows: it is about to
// close, so a control asks about unsaved work now. At a close the user asked
// for, a control that answers kPopupKeepOpen (a save the user asked for
// failed) keeps the window open; a close that cannot wait (the bar exits)
// goes on whatever it answers.
inline constexpr MsgId WM_POPUP_CLOSING = 0x80FA; // 0, 0
inline constexpr LResult kPopupKeepOpen = 1;

inline constexpr unsigned ID_HELP = 57670;
inline constexpr unsigned IDD_POPUP_DIALOG = 10100;
inline constexpr unsigned ID_ALWAYS_ON_TOP = 10101;
inline constexpr unsigned kDefaultPopupCommandId = 10128;
inline constexpr int kPopupControlId = 10;

class CPopupDialog : public QWidget {
    Q_OBJECT
public:
    CPopupDialog();
    // Takes what the request names; the owner receives the popup's messages.
    explicit CPopupDialog(const WorkspacePopup& request, Hwnd owner = kNoWindow);
    ~CPopupDialog() override;

    // Set by the creator before Create.
    QString m_strCaption = QStringLiteral("Brisko Online");
    QString m_strProgId;                     // empty: no control
    unsigned m_nCommandId = kDefaultPopupCommandId;
    Hwnd m_owner = kNoWindow;                // receives the popup's messages
    bool m_bAlwaysOnTop = false;             // then overridden by the saved value
    bool m_bMaximized = false;               // from the saved value
    QString m_strSymbol;                     // empty: none
    bool m_bResize = false;                  // the control sizes the window itself
    QString m_strHelpTopic;                  // empty: none
    QRect m_rect;                            // the saved (restored) rectangle

    // Builds and shows the window and its control. False when the control
    // could not be created even after the owner registered the controls: the
    // window has then destroyed itself and the object goes with the next
    // event loop turn.
    bool Create(unsigned templateId = IDD_POPUP_DIALOG, QWidget* parent = nullptr);

    // What a window asks to open one of the suite's controls linked to it:
    // the table's ProgID, command id and topic, the window's own caption,
    // its symbol, and the resize flag on.
    static WorkspacePopup LinkedRequest(SuiteControl control, const QString& caption, const QString& symbol);
    // A window's linked popup: a popup still open gets the request's symbol;
    // otherwise (none yet, or destroyed) a new one is made from the request,
    // owned by owner, and created. Returns the popup, or null (popup cleared)
    // when its control could not be made.
    static CPopupDialog* OpenOrRetarget(QPointer<CPopupDialog>& popup, const WorkspacePopup& request,
                                        Hwnd owner);

    // Sets StockSymbol on the control, whatever kind of control it is.
    void ChangeSymbol(const QString& symbol);

    void LoadWindowPosition();
    void SaveWindowPosition();

    // Saves the position, tells the owner, destroys the window and deletes
    // the object later, whatever the control answers.
    bool DestroyWindow();
    // The user's close (system close, WM_CLOSE): DestroyWindow unless the
    // control keeps the window open. False when the window stays.
    bool RequestClose();
    void OnCancel() { RequestClose(); }

    void OnHelp();
    // System-menu commands: ID_ALWAYS_ON_TOP toggles always-on-top.
    void OnSysCommand(unsigned id);

    // The popup's window handle, as its owner and others address it; the
    // window bus knows the popup by it, so other processes reach it too.
    Hwnd GetSafeHwnd() const;
    HostedControl* control() const { return m_control; }
    // The "Always on &Top" item.
    QAction* alwaysOnTopAction() const { return m_onTopAction; }
    bool isDestroyed() const { return m_destroyed; }

    // The name the position values are kept under: a fixed name for the
    // suite's applications, else the caption.
    static QString PositionName(unsigned commandId, const QString& caption);
    // The dispatch id of ResizeParentWindow for the application.
    static DispId ResizeDispId(unsigned commandId);
    // "SNAP QUOTE CHANGE SYMBOL MSG": wParam a text sent by value
    // (WindowBus::postText), which becomes the control's symbol.
    static MsgId ChangeSymbolMessage();
    static QString PositionsKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window's menu (Always on Top) runs through the one modal path.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Window;
    friend class Window;

    bool OnInitDialog();
    bool CreateControl();
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    bool PreTranslateMessage(MsgId msg, WParam wParam, LParam lParam);
    void applyTopmost(bool on);
    void loadIcons();

    std::unique_ptr<Window> m_window;
    QPointer<HostedControl> m_control;
    QAction* m_onTopAction = nullptr;
    QAction* m_helpAction = nullptr;
    bool m_created = false;
    bool m_placed = false;    // the saved position was loaded and applied
    bool m_rectStored = false; // m_rect came from the saved position
    bool m_filtering = false; // the key filter is installed
    bool m_destroyed = false;
    bool m_controlAsked = false; // the control was told of this close already
    bool m_asking = false;       // the control is being told of a close
};

} // namespace halv
