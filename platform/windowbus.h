#pragma once

// The cross-process window bus on the D-Bus session bus. Every top-level
// window of a suite process has a window handle and is known by its caption;
// other processes find windows by exact caption, show, minimise, restore,
// raise and close them. Numbered messages reach windows of other processes
// through postMessage/sendMessage of windowmessages.h (HWND_BROADCAST
// included): the bus carries them, registered messages by name. A text
// travels with postText.
//
// Messages between processes carry values only, never an address. Without a
// session bus everything keeps working inside this process: searches find
// only our own windows, broadcasts reach only our own windows and no other
// instance is ever seen running.

#include "platform/captiontable.h"
#include "platform/windowmessages.h"

#include <QDBusPendingCall>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThread;
class QWidget;

namespace halv {

class WindowBusService;
class WindowHandle;

// Show commands, with the platform's numbers.
enum class ShowCommand : int {
    Hide = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    Show = 5,
    Minimize = 6,
    ShowMinNoActive = 7,
    ShowNA = 8,
    Restore = 9,
    ShowDefault = 10,
    ForceMinimize = 11,
};

// Who sent the message being handled.
struct MessageSender {
    QString connection; // the sender's bus connection; empty without a bus
    qint64 pid = 0;     // its process id as the bus daemon knows it; 0 if unknown
};

class WindowBus : public QObject {
    Q_OBJECT
public:
    // The process's bus; created on first use (a QApplication must exist; a
    // widget program that links the bus starts it on its own) and destroyed
    // with the application. Call on the UI thread.
    static WindowBus& instance();

    bool isConnected() const { return connected_; }
    // Our bus connection's unique name (empty without a bus).
    QString processName() const { return unique_; }
    // The well-known bus name of a suite process; ours is serviceNameOf(our pid).
    static QString serviceNameOf(std::uint32_t pid);
    // Processes that share a registry file form one suite and see each other
    // on the bus; another registry (HALV_REGISTRY) is another suite. Empty
    // for the user's own registry, else a short digest of its path.
    static QString suiteScope();

    // --- windows of this process (UI thread)

    // A top-level window is registered on its own once it has a caption or
    // is shown, with a handle made by the bus (it closes the window on
    // WM_CLOSE). This registers one now and gives its handle.
    Hwnd registerWindow(QWidget* window);
    // Makes the window's own handle (which lives as long as the window) the
    // one others find, post to and send to.
    Hwnd attachHandle(QWidget* window, WindowHandle& handle);
    QWidget* localWindow(Hwnd handle) const;

    // --- any process (UI thread)

    // First window with exactly this caption: this process first, then the
    // other suite processes. kNoWindow when none has it.
    Hwnd findWindow(const QString& caption);
    // Every window with exactly this caption: this process's, then the first
    // of each other suite process.
    QList<Hwnd> findWindows(const QString& caption);
    // Every window whose caption captionMatches takes, this process's first,
    // then every one of the other suite processes.
    QList<Hwnd> findWindows(const std::function<bool(const QString&)>& captionMatches);
    bool isWindow(Hwnd handle);
    // Caption and show state, if the window exists.
    std::optional<WindowRecord> windowInfo(Hwnd handle);

    // These wait until the owning process has carried them out.
    bool showWindow(Hwnd handle, ShowCommand command);
    bool bringToFront(Hwnd handle);
    // Closes the window as the user would and waits; true when it is gone
    // afterwards (a window that refuses stays and gives false).
    bool sendClose(Hwnd handle);
    // The same without waiting; false for an unknown window.
    bool postClose(Hwnd handle);

    // Queues `msg` for the window with a text. The window procedure gets
    // wParam = an address that messageText() turns into the text, valid
    // during the call only; lParam as given. False when not addressable.
    bool postText(Hwnd window, MsgId msg, const QString& text, LParam lParam = 0);
    // The text of the text message being handled, or null when wParam is
    // not the text of a message in delivery (never trust it as an address).
    static const QString* messageText(WParam wParam);
    // The sender of the bus message being handled on this thread: set for
    // messages from other processes and for postText; empty otherwise.
    static std::optional<MessageSender> currentSender();
    // Whether the message being handled came from another process. A window
    // that takes an address in wParam from its own process refuses these.
    static bool fromOtherProcess();

    // Posts a registered message, by name, to every window of every suite
    // process that takes broadcasts, this one included.
    void broadcast(const QString& name, WParam wParam, LParam lParam);

    // --- single instance: a well-known bus name per program

    // Fails when another process holds the name; ours until we end or release.
    bool claimInstance(const QString& program);
    void releaseInstance(const QString& program);
    // Whether any process (this one included) holds the program's name.
    bool isInstanceRunning(const QString& program);
    static QString instanceServiceName(const QString& program);

    // The process id behind a bus connection name, or 0.
    qint64 processIdOf(const QString& connection);

    ~WindowBus() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WindowBusService;
    WindowBus();

    void start();
    void noBus(const QString& why);
    // Windows of other suite processes with the caption, one per process.
    QList<Hwnd> findElsewhere(const QString& caption, bool firstOnly);
    // The method called on every other suite process at once, not waited for.
    QList<QDBusPendingCall> askOtherProcesses(const QString& method, const QList<QVariant>& args);
    void installHooks();
    static bool isTopLevel(const QWidget* widget);
    Hwnd track(QWidget* widget);
    void refresh(QWidget* widget, int visibleHint = -1);
    void forget(QWidget* widget);

    // Carried out on the UI thread for local and remote callers alike.
    bool applyShow(Hwnd handle, ShowCommand command);
    bool applyRaise(Hwnd handle);
    bool applyClose(Hwnd handle);
    void deliverPosted(Hwnd handle, MsgId msg, WParam wParam, LParam lParam,
                       const MessageSender& sender);
    std::optional<LResult> deliverSent(Hwnd handle, MsgId msg, WParam wParam, LParam lParam,
                                       const MessageSender& sender);
    void deliverText(Hwnd handle, MsgId msg, const QString& text, LParam lParam,
                     const MessageSender& sender);
    void deliverBroadcast(MsgId msg, WParam wParam, LParam lParam, const MessageSender& sender);


    bool connected_ = false;
    QString unique_;
    std::shared_ptr<CaptionTable> table_;
    QThread* thread_ = nullptr;
    WindowBusService* busService_ = nullptr;

    QHash<QWidget*, Hwnd> handles_;
    std::map<Hwnd, QPointer<QWidget>> widgets_;
    QHash<QWidget*, std::shared_ptr<WindowHandle>> ownHandles_; // handles the bus made
    QSet<QWidget*> closing_;
};

} // namespace halv
