#include "platform/windowbusservice.h"

#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace halv {

WindowBusService::WindowBusService(WindowBus* bus, std::shared_ptr<WindowTable> table,
                                   QString ownConnection)
    : bus_(bus), table_(std::move(table)), own_(std::move(ownConnection))
{
}

qint64 WindowBusService::pidOf(const QString& connection)
{
    if (connection.isEmpty())
        return 0;
    if (connection == own_)
        return QCoreApplication::applicationPid();
    const auto it = pids_.constFind(connection);
    if (it != pids_.constEnd())
        return *it;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    ask << connection;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
    qint64 pid = 0;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        pid = reply.arguments().first().toLongLong();
    // Unique connection names are never reused, so the answer stays true.
    if (pid != 0)
        pids_.insert(connection, pid);
    return pid;
}

quint64 WindowBusService::Find(const QString& caption)
{
    const auto record = table_->find(caption);
    return record ? record->handle : 0;
}

bool WindowBusService::IsWindow(quint64 handle)
{
    return table_->get(handle).has_value();
}

bool WindowBusService::Info(quint64 handle, QString& caption, bool& visible, bool& minimized,
                            bool& maximized)
{
    const auto record = table_->get(handle);
    caption = record ? record->caption : QString();
    visible = record && record->visible;
    minimized = record && record->minimized;
    maximized = record && record->maximized;
    return record.has_value();
}

QVariantMap WindowBusService::Windows()
{
    QVariantMap map;
    for (const WindowRecord& record : table_->all())
        map.insert(QString::number(record.handle), record.caption);
    return map;
}

template <typename Action>
bool WindowBusService::replyLater(Action action)
{
    if (!bus_)
        return false;
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    QMetaObject::invokeMethod(
        bus_.data(),
        [call, bus, action]() mutable { bus.send(call.createReply(QVariant(action()))); },
        Qt::QueuedConnection);
    return false; // ignored: the reply goes out when the UI thread is done
}

bool WindowBusService::Show(quint64 handle, int command)
{
    WindowBus* bus = bus_.data();
    return replyLater([bus, handle, command] {
        return bus->applyShow(handle, static_cast<ShowCommand>(command));
    });
}

bool WindowBusService::Raise(quint64 handle)
{
    WindowBus* bus = bus_.data();
    return replyLater([bus, handle] { return bus->applyRaise(handle); });
}

bool WindowBusService::Close(quint64 handle)
{
    WindowBus* bus = bus_.data();
    return replyLater([bus, handle] { return bus->applyClose(handle); });
}

bool WindowBusService::Deliver(quint64 handle, const QString& name, qint64 wParam, qint64 lParam,
                               const QString& text)
{
    if (!table_->get(handle) || !bus_)
        return false;
    BusMessage msg;
    msg.name = name;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.text = text;
    msg.target = handle;
    msg.sender = message().service();
    msg.senderPid = pidOf(msg.sender);
    WindowBus* bus = bus_.data();
    QMetaObject::invokeMethod(
        bus, [bus, handle, msg] { bus->queueDelivery(handle, msg); }, Qt::QueuedConnection);
    return true;
}

void WindowBusService::onBroadcast(const QDBusMessage& message)
{
    // Our own broadcasts were already queued locally when sent.
    if (!bus_ || message.service() == own_)
        return;
    const QList<QVariant> args = message.arguments();
    if (args.size() != 4)
        return;
    BusMessage msg;
    msg.name = args.at(0).toString();
    msg.wParam = args.at(1).toLongLong();
    msg.lParam = args.at(2).toLongLong();
    msg.text = args.at(3).toString();
    msg.broadcast = true;
    msg.sender = message.service();
    msg.senderPid = pidOf(msg.sender);
    WindowBus* bus = bus_.data();
    QMetaObject::invokeMethod(bus, [bus, msg] { bus->queueBroadcast(msg); }, Qt::QueuedConnection);
}

} // namespace halv
