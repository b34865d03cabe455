#pragma once

// The object a suite process exports on the session bus. It lives on a
// thread of its own, so searches are answered from the caption table even
// while our UI thread waits on another process; messages and actions on
// windows are handed to the UI thread.

#include "platform/captiontable.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace halv {

class WindowBus;
struct MessageSender;

inline constexpr char kSuiteBusPath[] = "/org/halv/Suite/Windows";
inline constexpr char kSuiteBusInterface[] = "org.halv.Suite.Windows";
inline constexpr char kSuiteServicePrefix[] = "org.halv.Suite.p";

class WindowBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.halv.Suite.Windows")
public:
    WindowBusService(WindowBus* bus, std::shared_ptr<CaptionTable> table, QString ownConnection);

    // Process id of a bus connection, asked of the daemon once per name.
    qint64 pidOf(const QString& connection);

    // Our id for a message from another process: registered messages travel
    // by name. 0 when it cannot be had.
    static MsgId localMessage(MsgId msg, const QString& name);

public Q_SLOTS:
    Q_SCRIPTABLE quint64 Find(const QString& caption);
    Q_SCRIPTABLE bool IsWindow(quint64 handle);
    Q_SCRIPTABLE bool Info(quint64 handle, QString& caption, bool& visible, bool& minimized,
                           bool& maximized);
    // handle (decimal) -> caption
    Q_SCRIPTABLE QVariantMap Windows();
    Q_SCRIPTABLE bool Show(quint64 handle, int command);
    Q_SCRIPTABLE bool Raise(quint64 handle);
    Q_SCRIPTABLE bool Close(quint64 handle);
    Q_SCRIPTABLE bool Post(quint64 handle, uint msg, const QString& name, quint64 wParam,
                           qint64 lParam);
    Q_SCRIPTABLE qint64 Send(quint64 handle, uint msg, const QString& name, quint64 wParam,
                             qint64 lParam);
    Q_SCRIPTABLE bool PostText(quint64 handle, uint msg, const QString& name, const QString& text,
                               qint64 lParam);

    // The Broadcast signal of any suite process; not exported.
    void onBroadcast(const QDBusMessage& message);

private:
    template <typename Action>
    void replyLater(Action action);
    MessageSender callerOf(const QDBusMessage& message);
    bool addressable(quint64 handle) const;

    QPointer<WindowBus> bus_;
    std::shared_ptr<CaptionTable> table_;
    QString own_;
    QHash<QString, qint64> pids_;
};

} // namespace halv
