#pragma once

// The object a suite process exports on the session bus. It lives on a
// thread of its own, so searches are answered from the window table even
// while our UI thread waits on another process; actions on windows are
// handed to the UI thread and answered when done.

#include "platform/windowtable.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QVariantMap>
#include <QObject>
#include <QPointer>
#include <memory>

namespace halv {

class WindowBus;

inline constexpr char kSuiteBusPath[] = "/org/halv/Suite/Windows";
inline constexpr char kSuiteBusInterface[] = "org.halv.Suite.Windows";
inline constexpr char kSuiteServicePrefix[] = "org.halv.Suite.p";

class WindowBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.halv.Suite.Windows")
public:
    WindowBusService(WindowBus* bus, std::shared_ptr<WindowTable> table, QString ownConnection);

    // Process id of a bus connection, asked of the daemon once per name.
    qint64 pidOf(const QString& connection);

public Q_SLOTS:
    Q_SCRIPTABLE quint64 Find(const QString& caption);
    Q_SCRIPTABLE bool IsWindow(quint64 handle);
    // caption, visible, minimized, maximized; empty caption and all false when gone
    Q_SCRIPTABLE bool Info(quint64 handle, QString& caption, bool& visible, bool& minimized,
                           bool& maximized);
    // handle (decimal) -> caption
    Q_SCRIPTABLE QVariantMap Windows();
    Q_SCRIPTABLE bool Show(quint64 handle, int command);
    Q_SCRIPTABLE bool Raise(quint64 handle);
    Q_SCRIPTABLE bool Close(quint64 handle);
    Q_SCRIPTABLE bool Deliver(quint64 handle, const QString& name, qint64 wParam, qint64 lParam,
                              const QString& text);

    // The Broadcast signal of any suite process; not exported.
    void onBroadcast(const QDBusMessage& message);

private:
    template <typename Action>
    bool replyLater(Action action);

    QPointer<WindowBus> bus_;
    std::shared_ptr<WindowTable> table_;
    QString own_;
    QHash<QString, qint64> pids_;
};

} // namespace halv
