#pragma once

// The cross-process window bus on the D-Bus session bus. Every top-level
// window of a suite process is known by a handle number and its caption;
// other processes find windows by exact caption, show, minimise, restore,
// raise and close them, post registered messages to one window and
// broadcast them to every window of every suite process.
//
// Messages carry values only (a name, two integers and a text), never an
// address. Without a session bus everything keeps working inside this
// process: searches find only our own windows, broadcasts reach only our own
// windows and no other instance is ever seen running.

#include "platform/windowtable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QWidget;
class QDBusMessage;

namespace halv {

class WindowBusService;

// A window of any suite process: the owning process's bus connection and that
// process's handle number. An empty process means this process.
struct WindowId {
    QString process;
    quint64 handle = 0;
    bool isNull() const { return handle == 0; }
    friend bool operator==(const WindowId&, const WindowId&) = default;
};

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

struct BusMessage {
    QString name;          // the registered message's name
    qint64 wParam = 0;
    qint64 lParam = 0;
    QString text;
    bool broadcast = false;
    quint64 target = 0;    // handle of the receiving window
    QString sender;        // the sender's bus connection; empty without a bus
    qint64 senderPid = 0;  // the sender's process id as the bus daemon knows it; 0 if unknown
};

using BusHandler = std::function<void(const BusMessage&)>;

class WindowBus : public QObject {
    Q_OBJECT
public:
    // The process's bus; created on first use (a QApplication must exist)
    // and destroyed with the application.
    static WindowBus& instance();

    bool isConnected() const { return connected_; }
    // Our bus connection's unique name (empty without a bus).
    QString processName() const { return unique_; }
    // The well-known name by which other suite processes enumerate us.
    QString serviceName() const { return service_; }

    // Top-level windows are registered on their own as they get a caption or
    // are shown; this registers one now and gives its id.
    WindowId registerWindow(QWidget* window);
    QWidget* localWindow(const WindowId& id) const;
    bool isLocal(const WindowId& id) const;

    // Messages posted or broadcast to `window` are handed to `handler` on the
    // UI thread, after the posting call has returned.
    void setMessageHandler(QWidget* window, BusHandler handler);

    // First window with exactly this caption: this process first, then the
    // other suite processes. A null id when none has it.
    WindowId findWindow(const QString& caption);
    bool isWindow(const WindowId& id);
    // Caption and show state of a window, if it exists.
    std::optional<WindowRecord> windowInfo(const WindowId& id);

    // These wait until the owning process has carried them out.
    bool showWindow(const WindowId& id, ShowCommand command);
    bool bringToFront(const WindowId& id);
    // Asks the window to close and waits; true when it is gone afterwards
    // (a window that refuses stays and gives false).
    bool sendClose(const WindowId& id);
    // Asks the window to close without waiting; false for an unknown window.
    bool postClose(const WindowId& id);

    // Queues a message for one window; false when it cannot be addressed.
    bool postMessage(const WindowId& id, const QString& name, qint64 wParam, qint64 lParam,
                     const QString& text = {});
    // Queues a message for every registered window of every suite process,
    // this one included.
    void broadcast(const QString& name, qint64 wParam, qint64 lParam, const QString& text = {});

    // Single instance: a well-known bus name per program. Claiming fails when
    // another process holds it; it is released when we end or on release.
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
    static bool isTracked(const QWidget* widget);
    quint64 track(QWidget* widget);
    void refresh(QWidget* widget, int visibleHint = -1);
    void forget(QWidget* widget);
    void markClosed(quint64 handle);

    // Carried out on the UI thread for local and remote callers alike.
    bool applyShow(quint64 handle, ShowCommand command);
    bool applyRaise(quint64 handle);
    bool applyClose(quint64 handle);
    void queueDelivery(quint64 handle, BusMessage message);
    void queueBroadcast(const BusMessage& message);

    std::optional<QDBusMessage> callRemote(const WindowId& id, const QString& method,
                                           const QList<QVariant>& args, int timeoutMs);
    std::optional<QDBusMessage> callDaemon(const QString& method, const QList<QVariant>& args);

    bool connected_ = false;
    QString unique_;
    QString service_;
    std::shared_ptr<WindowTable> table_;
    QThread* thread_ = nullptr;
    WindowBusService* busService_ = nullptr;

    quint64 nextHandle_ = 0x100;
    QHash<QWidget*, quint64> handles_;
    QHash<quint64, QPointer<QWidget>> widgets_;
    QHash<quint64, BusHandler> handlers_;
    QSet<quint64> closed_;
    QSet<QWidget*> closing_;
};

} // namespace halv
