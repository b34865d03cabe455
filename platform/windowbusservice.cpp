/*
 * Serves calls from other processes in two ways. Find, IsWindow, Info and Windows answer straight
 * from the caption table and window checks, while whatever acts on a window is queued to the
 * thread of the WindowBus object. Show, Raise, Close and Send hold back their D-Bus reply until
 * that queued work has run; Post and PostText return as soon as the work is queued, and a
 * broadcast gets no reply. Message ids are translated and senders resolved before queuing, so the
 * queued work needs nothing more from the D-Bus call.
 */
#include "platform/windowbusservice.h"

#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace halv {

WindowBusService::WindowBusService(WindowBus* bus, std::shared_ptr<CaptionTable> table,
                                   QString ownConnection)
    : bus_(bus), table_(std::move(table)), own_(std::move(ownConnection))
{
}

// The cache has no lock, so calls to this must not overlap across threads.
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
    // Blocks the calling thread for at most 2000 ms. An error or timeout leaves pid at 0, which is
    // not cached, so the next message from that connection asks again.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
    qint64 pid = 0;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        pid = reply.arguments().first().toLongLong();
    // Unique connection names are never reused, so the answer stays true.
    if (pid != 0)
        pids_.insert(connection, pid);
    return pid;
}

MsgId WindowBusService::localMessage(MsgId msg, const QString& name)
{
    // The id and the name must agree: an id below kFirstRegisteredMessage passes through only with
    // an empty name, and one at or above it is looked up only with a name. Either mismatch gives
    // 0, which callers treat as undeliverable.
    if (msg < kFirstRegisteredMessage)
        return name.isEmpty() ? msg : 0;
    // Ids of registered messages may differ between processes; names do not.
    return name.isEmpty() ? 0 : registerWindowMessage(name);
}

MessageSender WindowBusService::callerOf(const QDBusMessage& message)
{
    return {message.service(), pidOf(message.service())};
}

bool WindowBusService::addressable(quint64 handle) const
{
    const auto window = static_cast<Hwnd>(handle);
    // The process check comes first, so a handle belonging to another process is turned down
    // before the table or isWindow is consulted.
    return processOfWindow(window) == std::uint32_t(QCoreApplication::applicationPid())
        && !table_->isClosed(window) && isWindow(window);
}

quint64 WindowBusService::Find(const QString& caption)
{
    const auto record = table_->find(caption);
    return record ? quint64(record->handle) : 0;
}

bool WindowBusService::IsWindow(quint64 handle)
{
    return addressable(handle);
}

bool WindowBusService::Info(quint64 handle, QString& caption, bool& visible, bool& minimized,
                            bool& maximized)
{
    const auto record = table_->get(static_cast<Hwnd>(handle));
    // The outputs are set even for an unknown handle, to an empty caption and false flags; only
    // the return value tells that apart from a hidden window without a caption.
    caption = record ? record->caption : QString();
    visible = record && record->visible;
    minimized = record && record->minimized;
    maximized = record && record->maximized;
    return record.has_value();
}

QVariantMap WindowBusService::Windows()
{
    QVariantMap map;
    // Keyed by handle, so windows that share a caption each keep their own entry.
    for (const WindowRecord& record : table_->all())
        map.insert(QString::number(quint64(record.handle)), record.caption);
    return map;
}

// Answers the current D-Bus call later with what action returns; the slot's own return value is
// then ignored. Call it only from within a slot invoked over D-Bus, since it needs that call's
// context.
template <typename Action>
void WindowBusService::replyLater(Action action)
{
    setDelayedReply(true);
    // The call context ends with the slot, so the message and connection are copied here for the
    // lambda to use afterwards.
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    if (!bus_) {
        bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("shutting down")));
        return;
    }
    QMetaObject::invokeMethod(
        bus_.data(),
        [call, bus, action]() mutable {
            const QVariant result = action();
            // Only an invalid QVariant becomes an error. A QVariant holding false or 0 is valid
            // and travels as a normal reply.
            bus.send(result.isValid()
                         ? call.createReply(result)
                         : call.createErrorReply(QStringLiteral("org.halv.Suite.Error.NoWindow"),
                                                 QStringLiteral("no such window")));
        },
        Qt::QueuedConnection);
}

bool WindowBusService::Show(quint64 handle, int command)
{
    WindowBus* bus = bus_.data();
    replyLater([bus, handle, command] {
        return QVariant(bus->applyShow(static_cast<Hwnd>(handle), static_cast<ShowCommand>(command)));
    });
    return false; // the reply goes out when the UI thread is done
}

bool WindowBusService::Raise(quint64 handle)
{
    WindowBus* bus = bus_.data();
    replyLater([bus, handle] { return QVariant(bus->applyRaise(static_cast<Hwnd>(handle))); });
    return false;
}

bool WindowBusService::Close(quint64 handle)
{
    WindowBus* bus = bus_.data();
    replyLater([bus, handle] { return QVariant(bus->applyClose(static_cast<Hwnd>(handle))); });
    return false;
}

bool WindowBusService::Post(quint64 handle, uint msg, const QString& name, quint64 wParam,
                            qint64 lParam)
{
    const MsgId local = localMessage(msg, name);
    if (local == 0 || !addressable(handle) || !bus_)
        return false;
    const MessageSender sender = callerOf(message());
    WindowBus* bus = bus_.data();
    QMetaObject::invokeMethod(
        bus,
        [bus, handle, local, wParam, lParam, sender] {
            bus->deliverPosted(static_cast<Hwnd>(handle), local, WParam(wParam), LParam(lParam),
                               sender);
        },
        Qt::QueuedConnection);
    // True means queued, not handled: the window may still close before the message is delivered.
    return true;
}

qint64 WindowBusService::Send(quint64 handle, uint msg, const QString& name, quint64 wParam,
                              qint64 lParam)
{
    const MsgId local = localMessage(msg, name);
    const MessageSender sender = callerOf(message());
    WindowBus* bus = bus_.data();
    replyLater([bus, handle, local, wParam, lParam, sender] {
        // An untranslatable message ends in the same error reply as a missing window, so the
        // caller isn't left waiting.
        if (local == 0)
            return QVariant();
        const auto result = bus->deliverSent(static_cast<Hwnd>(handle), local, WParam(wParam),
                                             LParam(lParam), sender);
        // A window procedure that returns 0 gives a valid reply of 0, while an empty result
        // becomes the error.
        return result ? QVariant(qint64(*result)) : QVariant();
    });
    return 0;
}

bool WindowBusService::PostText(quint64 handle, uint msg, const QString& name, const QString& text,
                                qint64 lParam)
{
    const MsgId local = localMessage(msg, name);
    if (local == 0 || !addressable(handle) || !bus_)
        return false;
    const MessageSender sender = callerOf(message());
    WindowBus* bus = bus_.data();
    // The lambda holds its own copy of the text, which therefore outlives this call.
    QMetaObject::invokeMethod(
        bus,
        [bus, handle, local, text, lParam, sender] {
            bus->deliverText(static_cast<Hwnd>(handle), local, text, LParam(lParam), sender);
        },
        Qt::QueuedConnection);
    return true;
}

void WindowBusService::onBroadcast(const QDBusMessage& message)
{
    // Our own broadcasts reached our windows when they were posted.
    if (!bus_ || message.service() == own_)
        return;
    const QList<QVariant> args = message.arguments();
    // The arguments are id, name, wParam and lParam, in that order; a signal with any other count
    // is dropped.
    if (args.size() != 4)
        return;
    const MsgId local = localMessage(args.at(0).toUInt(), args.at(1).toString());
    if (local == 0)
        return;
    const auto wParam = WParam(args.at(2).toULongLong());
    const auto lParam = LParam(args.at(3).toLongLong());
    const MessageSender sender = callerOf(message);
    WindowBus* bus = bus_.data();
    QMetaObject::invokeMethod(
        bus, [bus, local, wParam, lParam, sender] { bus->deliverBroadcast(local, wParam, lParam, sender); },
        Qt::QueuedConnection);
}

} // namespace halv
