#include "platform/windowbus.h"

#include "platform/windowbusservice.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace halv {

namespace {

constexpr int kQueryTimeoutMs = 2000;   // searches and state queries
constexpr int kActionTimeoutMs = 10000; // show, raise, close: the peer's UI thread acts
const QString kDaemon = QStringLiteral("org.freedesktop.DBus");
const QString kInstancePrefix = QStringLiteral("org.halv.Instance.");

QPointer<WindowBus> g_bus;

QString pathOf() { return QString::fromLatin1(kSuiteBusPath); }
QString interfaceOf() { return QString::fromLatin1(kSuiteBusInterface); }

// Every widget program that links the bus is on it from the start, so its
// windows can be found before it uses the bus itself.
void startWithApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(qApp, [] { WindowBus::instance(); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWithApplication)

WindowBus& WindowBus::instance()
{
    if (!g_bus) {
        Q_ASSERT(qApp);
        g_bus = new WindowBus;
        g_bus->start();
    }
    return *g_bus;
}

WindowBus::WindowBus() : QObject(qApp), table_(std::make_shared<WindowTable>())
{
    qApp->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* widget : app->topLevelWidgets()) {
            if (isTracked(widget) && (widget->isVisible() || !widget->windowTitle().isEmpty()))
                track(widget);
        }
    }
}

void WindowBus::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        noBus(bus.lastError().message());
        return;
    }
    unique_ = bus.baseService();

    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("WindowBus"));
    busService_ = new WindowBusService(this, table_, unique_);
    busService_->moveToThread(thread_);
    connect(thread_, &QThread::finished, busService_, &QObject::deleteLater);
    thread_->start();

    if (!bus.registerObject(pathOf(), busService_, QDBusConnection::ExportScriptableSlots)) {
        noBus(QStringLiteral("cannot export our window object"));
        unique_.clear();
        return;
    }
    bus.connect(QString(), pathOf(), interfaceOf(), QStringLiteral("Broadcast"), busService_,
                SLOT(onBroadcast(QDBusMessage)));

    // The blocking name request also makes sure the daemon has our broadcast
    // match before anyone can find us.
    const QString base = QString::fromLatin1(kSuiteServicePrefix)
                         + QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 8 && service_.isEmpty(); ++attempt) {
        const QString name = attempt == 0 ? base : base + QLatin1Char('_') + QString::number(attempt);
        const auto reply = callDaemon(QStringLiteral("RequestName"), {name, 4u /* do not queue */});
        if (!reply) {
            bus.unregisterObject(pathOf());
            noBus(QStringLiteral("the bus daemon does not answer"));
            unique_.clear();
            return;
        }
        if (!reply->arguments().isEmpty() && reply->arguments().first().toUInt() == 1u)
            service_ = name;
    }
    connected_ = true;
}

void WindowBus::noBus(const QString& why)
{
    static bool said = false;
    if (!said) {
        said = true;
        const QByteArray text =
            ("halv: no D-Bus session bus (" + why
             + "); windows of other processes cannot be reached and no other instance is seen\n")
                .toLocal8Bit();
        std::fputs(text.constData(), stderr);
        std::fflush(stderr);
    }
    connected_ = false;
}

WindowBus::~WindowBus()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (connected_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.disconnect(QString(), pathOf(), interfaceOf(), QStringLiteral("Broadcast"),
                       busService_, SLOT(onBroadcast(QDBusMessage)));
        bus.unregisterObject(pathOf());
        // A round trip to the daemon: replies and posts queued before it are
        // written out before the process ends.
        callDaemon(QStringLiteral("GetId"), {});
    }
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
}

// ---- windows of this process

bool WindowBus::isTracked(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false; // menus, tooltips, splash screens
    }
}

quint64 WindowBus::track(QWidget* widget)
{
    const auto it = handles_.constFind(widget);
    if (it != handles_.constEnd())
        return *it;
    const quint64 handle = nextHandle_++;
    handles_.insert(widget, handle);
    widgets_.insert(handle, widget);
    connect(widget, &QObject::destroyed, this, [this, widget] { forget(widget); });
    refresh(widget);
    return handle;
}

void WindowBus::refresh(QWidget* widget, int visibleHint)
{
    const quint64 handle = handles_.value(widget);
    if (handle == 0 || closed_.contains(handle))
        return;
    WindowRecord record;
    record.handle = handle;
    record.caption = widget->windowTitle();
    record.visible = visibleHint >= 0 ? visibleHint != 0 : widget->isVisible();
    record.minimized = widget->isMinimized();
    record.maximized = widget->isMaximized() && !record.minimized; // zoomed, not iconic
    table_->put(record);
}

void WindowBus::forget(QWidget* widget)
{
    const quint64 handle = handles_.take(widget);
    if (handle == 0)
        return;
    table_->remove(handle);
    widgets_.remove(handle);
    handlers_.remove(handle);
    closed_.remove(handle);
    closing_.remove(widget);
}

void WindowBus::markClosed(quint64 handle)
{
    // A closed window is gone for everyone else, as a destroyed one would be,
    // even when its object lives on hidden.
    closed_.insert(handle);
    table_->remove(handle);
}

bool WindowBus::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowTitleChange && type != QEvent::Show && type != QEvent::Hide
        && type != QEvent::WindowStateChange && type != QEvent::Close
        && type != QEvent::ParentChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const bool known = handles_.contains(widget);
    if (!isTracked(widget)) {
        if (known && type == QEvent::ParentChange)
            forget(widget);
        return false;
    }
    switch (type) {
    case QEvent::WindowTitleChange:
    case QEvent::ParentChange:
        if (!known && widget->windowTitle().isEmpty())
            break;
        track(widget);
        refresh(widget);
        break;
    case QEvent::Show: {
        const quint64 handle = track(widget);
        closed_.remove(handle);
        refresh(widget, 1);
        break;
    }
    case QEvent::Hide:
        if (known) {
            if (closing_.contains(widget))
                markClosed(handles_.value(widget));
            else
                refresh(widget, 0);
        }
        break;
    case QEvent::WindowStateChange:
        if (known)
            refresh(widget);
        break;
    case QEvent::Close:
        // An accepted close hides the window before the close call returns;
        // a refused one does not, and the mark is dropped afterwards.
        if (known) {
            closing_.insert(widget);
            QMetaObject::invokeMethod(
                this, [this, widget] { closing_.remove(widget); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

WindowId WindowBus::registerWindow(QWidget* window)
{
    if (!window)
        return {};
    const quint64 handle = track(window);
    return {unique_, handle};
}

bool WindowBus::isLocal(const WindowId& id) const
{
    return id.process.isEmpty() || id.process == unique_;
}

QWidget* WindowBus::localWindow(const WindowId& id) const
{
    if (!isLocal(id) || closed_.contains(id.handle))
        return nullptr;
    return widgets_.value(id.handle).data();
}

void WindowBus::setMessageHandler(QWidget* window, BusHandler handler)
{
    const quint64 handle = track(window);
    if (handler)
        handlers_.insert(handle, std::move(handler));
    else
        handlers_.remove(handle);
}

// ---- actions, on the UI thread

bool WindowBus::applyShow(quint64 handle, ShowCommand command)
{
    QWidget* window = localWindow({unique_, handle});
    if (!window)
        return false;
    const Qt::WindowStates state = window->windowState();
    switch (command) {
    case ShowCommand::Hide:
        window->hide();
        break;
    case ShowCommand::ShowNormal:
    case ShowCommand::ShowDefault:
        window->showNormal();
        window->activateWindow();
        break;
    case ShowCommand::Restore:
        // From minimised back to what it was before (maximised stays so);
        // otherwise to the normal size.
        if (state & Qt::WindowMinimized)
            window->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowActive);
        else
            window->setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        window->show();
        window->activateWindow();
        break;
    case ShowCommand::ShowMinimized:
    case ShowCommand::Minimize:
    case ShowCommand::ShowMinNoActive:
    case ShowCommand::ForceMinimize:
        window->showMinimized();
        break;
    case ShowCommand::ShowMaximized:
        window->showMaximized();
        window->activateWindow();
        break;
    case ShowCommand::ShowNoActivate:
    case ShowCommand::ShowNA: {
        const bool was = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, was);
        break;
    }
    case ShowCommand::Show:
        window->show();
        window->activateWindow();
        break;
    default:
        return false;
    }
    refresh(window);
    return true;
}

bool WindowBus::applyRaise(quint64 handle)
{
    QWidget* window = localWindow({unique_, handle});
    if (!window)
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

bool WindowBus::applyClose(quint64 handle)
{
    QPointer<QWidget> window = localWindow({unique_, handle});
    if (!window)
        return true;
    if (window->close())
        markClosed(handle);
    return window.isNull() || closed_.contains(handle);
}

void WindowBus::queueDelivery(quint64 handle, BusMessage message)
{
    message.target = handle;
    QMetaObject::invokeMethod(
        this,
        [this, handle, message] {
            // A message for a window that has gone since is dropped.
            if (!localWindow({unique_, handle}))
                return;
            const auto it = handlers_.constFind(handle);
            if (it != handlers_.constEnd()) {
                const BusHandler handler = *it; // the handler may replace itself
                handler(message);
            }
        },
        Qt::QueuedConnection);
}

void WindowBus::queueBroadcast(const BusMessage& message)
{
    for (auto it = handlers_.constBegin(); it != handlers_.constEnd(); ++it) {
        if (!closed_.contains(it.key()))
            queueDelivery(it.key(), message);
    }
}

// ---- calls to other processes

std::optional<QDBusMessage> WindowBus::callRemote(const WindowId& id, const QString& method,
                                                  const QList<QVariant>& args, int timeoutMs)
{
    if (!connected_ || id.process.isEmpty())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(id.process, pathOf(), interfaceOf(), method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply;
}

std::optional<QDBusMessage> WindowBus::callDaemon(const QString& method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kDaemon, QStringLiteral("/org/freedesktop/DBus"),
                                                       kDaemon, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

WindowId WindowBus::findWindow(const QString& caption)
{
    if (const auto own = table_->find(caption))
        return {unique_, own->handle};
    if (!connected_ || caption.isEmpty())
        return {};
    const auto names = callDaemon(QStringLiteral("ListNames"), {});
    if (!names || names->arguments().isEmpty())
        return {};
    // Ask every suite process at once; a hung one costs one time limit, not one each.
    QList<QDBusPendingCall> pending;
    for (const QString& name : names->arguments().first().toStringList()) {
        if (!name.startsWith(QLatin1String(kSuiteServicePrefix)) || name == service_)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(name, pathOf(), interfaceOf(),
                                                           QStringLiteral("Find"));
        call << caption;
        pending.append(QDBusConnection::sessionBus().asyncCall(call, kQueryTimeoutMs));
    }
    WindowId found;
    for (QDBusPendingCall& call : pending) {
        call.waitForFinished();
        if (!found.isNull() || call.isError())
            continue;
        const QDBusMessage reply = call.reply();
        if (reply.arguments().isEmpty())
            continue;
        const quint64 handle = reply.arguments().first().toULongLong();
        if (handle != 0 && reply.service() != unique_)
            found = {reply.service(), handle};
    }
    return found;
}

bool WindowBus::isWindow(const WindowId& id)
{
    if (id.isNull())
        return false;
    if (isLocal(id))
        return localWindow(id) != nullptr;
    const auto reply = callRemote(id, QStringLiteral("IsWindow"), {id.handle}, kQueryTimeoutMs);
    return reply && reply->arguments().first().toBool();
}

std::optional<WindowRecord> WindowBus::windowInfo(const WindowId& id)
{
    if (id.isNull())
        return std::nullopt;
    if (isLocal(id))
        return table_->get(id.handle);
    const auto reply = callRemote(id, QStringLiteral("Info"), {id.handle}, kQueryTimeoutMs);
    if (!reply || reply->arguments().size() < 5 || !reply->arguments().at(0).toBool())
        return std::nullopt;
    const QList<QVariant> args = reply->arguments();
    WindowRecord record;
    record.handle = id.handle;
    record.caption = args.at(1).toString();
    record.visible = args.at(2).toBool();
    record.minimized = args.at(3).toBool();
    record.maximized = args.at(4).toBool();
    return record;
}

bool WindowBus::showWindow(const WindowId& id, ShowCommand command)
{
    if (id.isNull())
        return false;
    if (isLocal(id))
        return applyShow(id.handle, command);
    const auto reply = callRemote(id, QStringLiteral("Show"), {id.handle, int(command)},
                                  kActionTimeoutMs);
    return reply && reply->arguments().first().toBool();
}

bool WindowBus::bringToFront(const WindowId& id)
{
    if (id.isNull())
        return false;
    if (isLocal(id))
        return applyRaise(id.handle);
    const auto reply = callRemote(id, QStringLiteral("Raise"), {id.handle}, kActionTimeoutMs);
    return reply && reply->arguments().first().toBool();
}

bool WindowBus::sendClose(const WindowId& id)
{
    if (id.isNull())
        return true;
    if (isLocal(id))
        return applyClose(id.handle);
    const auto reply = callRemote(id, QStringLiteral("Close"), {id.handle}, kActionTimeoutMs);
    if (reply)
        return reply->arguments().first().toBool();
    // No answer: gone if its process or window no longer exists.
    return !isWindow(id);
}

bool WindowBus::postClose(const WindowId& id)
{
    if (id.isNull())
        return false;
    if (isLocal(id)) {
        if (!localWindow(id))
            return false;
        const quint64 handle = id.handle;
        QMetaObject::invokeMethod(this, [this, handle] { applyClose(handle); }, Qt::QueuedConnection);
        return true;
    }
    if (!connected_)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(id.process, pathOf(), interfaceOf(),
                                                       QStringLiteral("Close"));
    call << id.handle;
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().send(call);
}

bool WindowBus::postMessage(const WindowId& id, const QString& name, qint64 wParam, qint64 lParam,
                            const QString& text)
{
    if (id.isNull() || name.isEmpty())
        return false;
    if (isLocal(id)) {
        if (!localWindow(id))
            return false;
        BusMessage message;
        message.name = name;
        message.wParam = wParam;
        message.lParam = lParam;
        message.text = text;
        message.sender = unique_;
        message.senderPid = QCoreApplication::applicationPid();
        queueDelivery(id.handle, message);
        return true;
    }
    if (!connected_)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(id.process, pathOf(), interfaceOf(),
                                                       QStringLiteral("Deliver"));
    call << id.handle << name << wParam << lParam << text;
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().send(call);
}

void WindowBus::broadcast(const QString& name, qint64 wParam, qint64 lParam, const QString& text)
{
    if (name.isEmpty())
        return;
    BusMessage message;
    message.name = name;
    message.wParam = wParam;
    message.lParam = lParam;
    message.text = text;
    message.broadcast = true;
    message.sender = unique_;
    message.senderPid = QCoreApplication::applicationPid();
    queueBroadcast(message);
    if (!connected_)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(pathOf(), interfaceOf(), QStringLiteral("Broadcast"));
    signal << name << wParam << lParam << text;
    QDBusConnection::sessionBus().send(signal);
}

// ---- single instance

QString WindowBus::instanceServiceName(const QString& program)
{
    // Bus name elements allow [A-Za-z0-9_] and must not start with a digit;
    // everything else is written as _XX so that different programs never share a name.
    QString element;
    const QByteArray utf8 = program.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.at(i));
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (alpha || (digit && i > 0))
            element += QLatin1Char(char(c));
        else
            element += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (element.isEmpty())
        element = QStringLiteral("_");
    return kInstancePrefix + element;
}

bool WindowBus::claimInstance(const QString& program)
{
    if (!connected_)
        return true; // nobody else can be seen: we are the instance
    const auto reply = callDaemon(QStringLiteral("RequestName"),
                                  {instanceServiceName(program), 4u /* do not queue */});
    if (!reply || reply->arguments().isEmpty())
        return false;
    const uint result = reply->arguments().first().toUInt();
    return result == 1u /* primary owner */ || result == 4u /* already ours */;
}

void WindowBus::releaseInstance(const QString& program)
{
    if (connected_)
        callDaemon(QStringLiteral("ReleaseName"), {instanceServiceName(program)});
}

bool WindowBus::isInstanceRunning(const QString& program)
{
    if (!connected_)
        return false;
    const auto reply = callDaemon(QStringLiteral("NameHasOwner"), {instanceServiceName(program)});
    return reply && !reply->arguments().isEmpty() && reply->arguments().first().toBool();
}

qint64 WindowBus::processIdOf(const QString& connection)
{
    if (connection.isEmpty() || !connected_)
        return 0;
    if (connection == unique_)
        return QCoreApplication::applicationPid();
    const auto reply = callDaemon(QStringLiteral("GetConnectionUnixProcessID"), {connection});
    if (!reply || reply->arguments().isEmpty())
        return 0;
    return reply->arguments().first().toLongLong();
}

} // namespace halv
