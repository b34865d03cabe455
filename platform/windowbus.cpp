/*
 * Lets the suite's programs find, show, close and message each other's windows over the D-Bus
 * session bus. Each process owns a bus name made from its process id, and a window handle carries
 * that id, so the handle alone says whom to call. An application-wide event filter keeps a table
 * of this process's windows, shared with a service object that runs on a thread of its own. Calls
 * for a local handle act on the widget or its handler, others become D-Bus calls, and the message
 * layer gets here through hooks that start installs once the name is held.
 */
#include "platform/windowbus.h"

#include "platform/registrystore.h"
#include "platform/windowbusservice.h"
#include "platform/windowhandle.h"
#include "platform/windowtable.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <mutex>
#include <set>

namespace halv {

namespace {

constexpr int kQueryTimeoutMs = 2000;  // searches, state queries, posts (answered off the UI thread)
constexpr int kActionTimeoutMs = 10000; // show and raise: the peer's UI thread acts
constexpr int kSendTimeoutMs = 25000;   // sends and closes may wait on a question to the user
const QString kDaemon = QStringLiteral("org.freedesktop.DBus");
const QString kInstancePrefix = QStringLiteral("org.halv.Instance.");

QPointer<WindowBus> g_bus;

// Object path and broadcast signal path alike, so one suite never hears or
// finds another's windows.
QString pathOf()
{
    // Worked out once per process, so a later change of the environment does not move the path.
    static const QString path = [] {
        const QString scope = WindowBus::suiteScope();
        return QString::fromLatin1(kSuiteBusPath) + (scope.isEmpty() ? QString() : QStringLiteral("/s") + scope);
    }();
    return path;
}
QString interfaceOf() { return QString::fromLatin1(kSuiteBusInterface); }

std::uint32_t ownPid() { return std::uint32_t(QCoreApplication::applicationPid()); }
bool isLocalHandle(Hwnd handle) { return processOfWindow(handle) == ownPid(); }

// The sender of the bus message in delivery on this thread.
thread_local const MessageSender* t_sender = nullptr;

// Names the sender for one delivery and puts the previous one back at the end, so a delivery
// nested in another, through an event loop the handler runs, leaves the outer sender intact. Only
// the address is kept: the sender must outlive the scope.
class SenderScope {
public:
    explicit SenderScope(const MessageSender& sender) : saved_(t_sender) { t_sender = &sender; }
    ~SenderScope() { t_sender = saved_; }
    SenderScope(const SenderScope&) = delete;
    SenderScope& operator=(const SenderScope&) = delete;

private:
    const MessageSender* saved_;
};

// Texts in delivery: only these addresses are ever read back from a wParam.
std::mutex g_textsMutex;
std::set<const QString*> g_texts;

// A registered message travels with its name beside its number. Below that range the name is
// empty, which is no error there; within it, callers take an empty name as a reason not to send.
QString messageNameFor(MsgId msg) { return msg >= kFirstRegisteredMessage ? registeredMessageName(msg) : QString(); }

// Blocks for up to two seconds. An error or a timeout gives nullopt, but a good reply may still
// carry no arguments, so callers check before they read one.
std::optional<QDBusMessage> callDaemon(const QString& method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kDaemon, QStringLiteral("/org/freedesktop/DBus"),
                                                       kDaemon, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

QDBusMessage remoteCallMessage(Hwnd handle, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(WindowBus::serviceNameOf(processOfWindow(handle)),
                                                       pathOf(), interfaceOf(), method);
    // Otherwise the daemon might try to start a service for a name nobody owns; a call to an ended
    // process should simply fail.
    call.setAutoStartService(false);
    return call;
}

// Safe from any thread: the hooks of the message layer call it too.
std::optional<QDBusMessage> callRemote(Hwnd handle, const QString& method, const QList<QVariant>& args,
                                       int timeoutMs)
{
    QDBusMessage call = remoteCallMessage(handle, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    // A reply without arguments counts as a failure, so callers may read the first one unchecked.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply;
}

// No answer and an answer of false look the same to the caller.
bool remoteBool(Hwnd handle, const QString& method, const QList<QVariant>& args, int timeoutMs)
{
    const auto reply = callRemote(handle, method, args, timeoutMs);
    return reply && reply->arguments().first().toBool();
}

// Every widget program that links the bus is on it from the start, so its
// windows can be found before it uses the bus itself.
void startWithApplication()
{
    // Queued to the event loop, since startup functions run while the application object is still
    // being set up.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(qApp, [] { WindowBus::instance(); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWithApplication)

WindowBus& WindowBus::instance()
{
    // The bus is a child of the application and dies with it; the QPointer is then null again, and
    // a call under a new application makes a new bus.
    if (!g_bus) {
        Q_ASSERT(qApp);
        g_bus = new WindowBus;
        g_bus->start();
    }
    return *g_bus;
}

// Empty unless HALV_REGISTRY is set. Then it is the first 16 hex digits of a hash of the registry
// file's path, so programs with the same file share a scope and those with different files get
// different object paths.
QString WindowBus::suiteScope()
{
    if (qEnvironmentVariableIsEmpty("HALV_REGISTRY"))
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(RegistryStore::filePath().toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(16));
}

QString WindowBus::serviceNameOf(std::uint32_t pid)
{
    return QString::fromLatin1(kSuiteServicePrefix) + QString::number(pid);
}

WindowBus::WindowBus() : QObject(qApp), table_(std::make_shared<CaptionTable>())
{
    qApp->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Windows made before the bus are taken in here. A hidden one counts only if it has a
        // title, the same rule the event filter applies later.
        for (QWidget* widget : app->topLevelWidgets()) {
            if (isTopLevel(widget) && (widget->isVisible() || !widget->windowTitle().isEmpty()))
                track(widget);
        }
    }
}

// The order matters: the object is exported and the broadcast match set before the name is
// requested, since a peer may call as soon as it sees the name. A step that fails ends in noBus
// and leaves connected_ false; the bus then still serves the windows of this process.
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
    // The service lives on that thread and must be deleted there; Qt still carries out deferred
    // deletes while a thread winds up.
    connect(thread_, &QThread::finished, busService_, &QObject::deleteLater);
    thread_->start();

    if (!bus.registerObject(pathOf(), busService_, QDBusConnection::ExportScriptableSlots)) {
        unique_.clear();
        noBus(QStringLiteral("cannot export our window object"));
        return;
    }
    bus.connect(QString(), pathOf(), interfaceOf(), QStringLiteral("Broadcast"), busService_,
                SLOT(onBroadcast(QDBusMessage)));

    // Handles carry our process id, so others address us by it. The blocking
    // request also makes sure the daemon has our broadcast match before
    // anyone can find us.
    const auto reply = callDaemon(QStringLiteral("RequestName"), {serviceNameOf(ownPid()), 4u /* do not queue */});
    // The daemon answers 1 when we became the owner. With flag 4 a name held by another connection
    // is refused at once, with answer 3, instead of putting us in a queue for it.
    if (!reply || reply->arguments().isEmpty() || reply->arguments().first().toUInt() != 1u) {
        bus.unregisterObject(pathOf());
        unique_.clear();
        noBus(QStringLiteral("cannot own ") + serviceNameOf(ownPid()));
        return;
    }
    // Hooks come last: only with the name held does the message layer pass foreign handles on to
    // the bus.
    connected_ = true;
    installHooks();
}

void WindowBus::noBus(const QString& why)
{
    // One notice per process, even when a second bus fails too.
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

void WindowBus::installHooks()
{
    // Called on any thread by postMessage, sendMessage and isWindow for
    // handles of other processes and for HWND_BROADCAST.
    ForeignWindowHooks hooks;
    hooks.post = [](Hwnd window, MsgId msg, WParam wParam, LParam lParam) {
        const QString name = messageNameFor(msg);
        // Without the name, the peer would get only a bare number from the registered range, so
        // nothing is sent.
        if (msg >= kFirstRegisteredMessage && name.isEmpty())
            return false;
        return remoteBool(window, QStringLiteral("Post"),
                          {quint64(window), uint(msg), name, quint64(wParam), qint64(lParam)},
                          kQueryTimeoutMs);
    };
    // The optional keeps two cases apart: nullopt when no answer came in time, and 0 when the
    // window itself answered 0.
    hooks.send = [](Hwnd window, MsgId msg, WParam wParam, LParam lParam) -> std::optional<LResult> {
        const QString name = messageNameFor(msg);
        if (msg >= kFirstRegisteredMessage && name.isEmpty())
            return std::nullopt;
        const auto reply = callRemote(window, QStringLiteral("Send"),
                                      {quint64(window), uint(msg), name, quint64(wParam), qint64(lParam)},
                                      kSendTimeoutMs);
        if (!reply)
            return std::nullopt;
        return LResult(reply->arguments().first().toLongLong());
    };
    hooks.isWindow = [](Hwnd window) {
        return remoteBool(window, QStringLiteral("IsWindow"), {quint64(window)}, kQueryTimeoutMs);
    };
    hooks.broadcast = [](MsgId msg, WParam wParam, LParam lParam) {
        const QString name = messageNameFor(msg);
        if (msg >= kFirstRegisteredMessage && name.isEmpty())
            return;
        // A signal has no reply, so the caller does not wait for the receivers. Processes of the
        // same scope listen on this path.
        QDBusMessage signal =
            QDBusMessage::createSignal(pathOf(), interfaceOf(), QStringLiteral("Broadcast"));
        signal << uint(msg) << name << quint64(wParam) << qint64(lParam);
        QDBusConnection::sessionBus().send(signal);
    };
    setForeignWindowHooks(std::move(hooks));
}

WindowBus::~WindowBus()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (connected_) {
        // The hooks go first, so the message layer starts no new calls through them while the
        // object is taken off the bus.
        setForeignWindowHooks({});
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.disconnect(QString(), pathOf(), interfaceOf(), QStringLiteral("Broadcast"),
                       busService_, SLOT(onBroadcast(QDBusMessage)));
        bus.unregisterObject(pathOf());
        // A round trip to the daemon: replies and posts queued before it are
        // written out before the process ends.
        callDaemon(QStringLiteral("GetId"), {});
    }
    // The service was given a pointer to this object, so its thread must have ended before the
    // members go.
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
}

// ---- windows of this process

bool WindowBus::isTopLevel(const QWidget* widget)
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

// May be called again for a known window, which keeps its handle and record. A new one gets an
// entry in each of the two maps, a connection that clears them when it dies, and its first record
// in the table.
Hwnd WindowBus::track(QWidget* widget)
{
    const auto it = handles_.constFind(widget);
    if (it != handles_.constEnd())
        return *it;
    // Windows without a handle of their own get one that closes them on
    // WM_CLOSE; broadcasts are for windows that handle messages.
    QPointer<QWidget> guard = widget;
    // The QPointer makes a WM_CLOSE that arrives after the widget's end do nothing.
    auto own = std::make_shared<WindowHandle>([guard](MsgId msg, WParam, LParam) -> LResult {
        if (msg == WM_CLOSE && guard)
            guard->close();
        return 0;
    });
    own->setReceivesBroadcasts(false);
    own->setOwner(widget);
    const Hwnd handle = own->hwnd();
    ownHandles_.insert(widget, std::move(own));
    handles_.insert(widget, handle);
    widgets_[handle] = widget;
    // destroyed is emitted when the widget part of the object is already gone, so forget uses the
    // pointer as a key and nothing more.
    connect(widget, &QObject::destroyed, this, [this, widget] { forget(widget); });
    refresh(widget);
    return handle;
}

// Puts the window's own handle in place of the one it had. The old handle leaves the table and the
// lookup map, so a caller that kept it no longer finds the window; the returned one is what counts
// from now on. Attaching the same handle twice changes nothing.
Hwnd WindowBus::attachHandle(QWidget* window, WindowHandle& handle)
{
    const Hwnd old = track(window);
    if (old == handle.hwnd())
        return old;
    table_->remove(old);
    widgets_.erase(old);
    ownHandles_.remove(window);
    handles_.insert(window, handle.hwnd());
    widgets_[handle.hwnd()] = window;
    if (!handle.owner())
        handle.setOwner(window);
    refresh(window);
    return handle.hwnd();
}

// Replaces the table's record with the widget's present state; an untracked widget is ignored. A
// visibleHint of 0 or 1 overrides what the widget says, for use within a hide or show event, while
// a negative one asks the widget.
void WindowBus::refresh(QWidget* widget, int visibleHint)
{
    const Hwnd handle = handles_.value(widget, kNoWindow);
    if (handle == kNoWindow)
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
    const Hwnd handle = handles_.take(widget);
    if (handle == kNoWindow)
        return;
    table_->remove(handle);
    widgets_.erase(handle);
    ownHandles_.remove(widget);
    closing_.remove(widget);
}

// Sees every event on its way to its object, so the cheap test of the type comes first. Each path
// returns false: events are watched here, never held back.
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
    if (!isTopLevel(widget)) {
        if (known && type == QEvent::ParentChange)
            table_->close(handles_.value(widget)); // now a child: no longer top-level
        return false;
    }
    switch (type) {
    case QEvent::WindowTitleChange:
    case QEvent::ParentChange:
        // A window without a title that was never shown stays out of the table; a title or a show
        // brings it in.
        if (!known && widget->windowTitle().isEmpty())
            break;
        // A closed window stays closed for others even when its title changes. For a new window
        // the first record is written by track.
        if (!known || !table_->isClosed(handles_.value(widget)))
            refresh(widget, known ? -1 : widget->isVisible());
        track(widget);
        break;
    case QEvent::Show:
        // track comes first, as refresh ignores a widget without a handle.
        track(widget);
        refresh(widget, 1);
        break;
    case QEvent::Hide:
        if (known) {
            // A closed window is gone for everyone else, as a destroyed one
            // would be, even when its object lives on hidden.
            if (closing_.contains(widget))
                table_->close(handles_.value(widget));
            else if (!table_->isClosed(handles_.value(widget)))
                refresh(widget, 0);
        }
        break;
    case QEvent::WindowStateChange:
        if (known && !table_->isClosed(handles_.value(widget)))
            refresh(widget);
        break;
    case QEvent::Close:
        // An accepted close hides the window before the close call returns;
        // a refused one does not, and the mark is dropped afterwards.
        if (known) {
            closing_.insert(widget);
            // The widget may be gone when this runs; its pointer is used only as a key.
            QMetaObject::invokeMethod(
                this, [this, widget] { closing_.remove(widget); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

Hwnd WindowBus::registerWindow(QWidget* window)
{
    return window ? track(window) : kNoWindow;
}

// Null for a closed window too, even while its widget lives on hidden, and for a handle of this
// process that belongs to no tracked widget.
QWidget* WindowBus::localWindow(Hwnd handle) const
{
    if (!isLocalHandle(handle) || table_->isClosed(handle))
        return nullptr;
    const auto it = widgets_.find(handle);
    return it == widgets_.end() ? nullptr : it->second.data();
}

// ---- actions and deliveries, on the UI thread

bool WindowBus::applyShow(Hwnd handle, ShowCommand command)
{
    // A closed window counts as gone, so a show command does not bring its hidden widget back.
    QWidget* window = localWindow(handle);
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
        // The attribute keeps show from activating the window. It is put back afterwards, so later
        // shows follow the window's own setting.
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
    // Recorded before the return, so a peer that asks for the state right after sees the result of
    // the command.
    refresh(window);
    return true;
}

bool WindowBus::applyRaise(Hwnd handle)
{
    QWidget* window = localWindow(handle);
    if (!window)
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

// True means the window is gone for others. A handle that names no open window counts as success,
// and so does a widget deleted while closing, which the QPointer notices. When the close is
// refused, as by a user who cancels a question, the widget is still there and its record open, so
// the result is false.
bool WindowBus::applyClose(Hwnd handle)
{
    QPointer<QWidget> window = localWindow(handle);
    if (!window)
        return true;
    if (window->close())
        table_->close(handle); // also when it was hidden already
    return window.isNull() || table_->isClosed(handle);
}

void WindowBus::deliverPosted(Hwnd handle, MsgId msg, WParam wParam, LParam lParam,
                              const MessageSender& sender)
{
    // Gone since it was posted: dropped.
    if (table_->isClosed(handle) || !halv::isWindow(handle))
        return;
    // A send would hold this thread until the other one has handled the message, so it is posted
    // on. The sender scope below would be of no use there, as it holds for this thread only.
    if (!WindowTable::instance().handleOnThisThread(handle)) {
        postMessage(handle, msg, wParam, lParam); // a window of another thread of ours
        return;
    }
    // The wait in the queue is already over, so the handler is called directly, and the sender
    // stays known for just that call.
    SenderScope scope(sender);
    sendMessage(handle, msg, wParam, lParam);
}

// Gives nullopt when the handle is not an open window of this process or its handler does not
// answer within 25 seconds, the same limit the asking process waits. A result of 0 is a real
// answer.
std::optional<LResult> WindowBus::deliverSent(Hwnd handle, MsgId msg, WParam wParam, LParam lParam,
                                              const MessageSender& sender)
{
    if (!isLocalHandle(handle) || table_->isClosed(handle) || !halv::isWindow(handle))
        return std::nullopt;
    SenderScope scope(sender);
    LResult result = 0;
    if (!sendMessageTimeout(handle, msg, wParam, lParam, kSendTimeoutMs, &result))
        return std::nullopt;
    return result;
}

void WindowBus::deliverText(Hwnd handle, MsgId msg, const QString& text, LParam lParam,
                            const MessageSender& sender)
{
    if (table_->isClosed(handle) || !halv::isWindow(handle))
        return;
    const QString copy = text; // ours, for the length of the call
    {
        // The wParam will be the address of copy. It is listed for the length of the call alone,
        // so messageText answers null for a plain number, and also for an address a handler kept
        // after it returned. The entry must go before copy is destroyed.
        std::lock_guard lock(g_textsMutex);
        g_texts.insert(&copy);
    }
    {
        SenderScope scope(sender);
        sendMessage(handle, msg, reinterpret_cast<WParam>(&copy), lParam);
    }
    std::lock_guard lock(g_textsMutex);
    g_texts.erase(&copy);
}

void WindowBus::deliverBroadcast(MsgId msg, WParam wParam, LParam lParam, const MessageSender& sender)
{
    // One queued delivery per window, as posts to each of them would be.
    for (const Hwnd target : WindowTable::instance().broadcastTargets()) {
        // Everything is captured by value, since the original message is gone when the call runs.
        // A window that closes in between is dropped by deliverPosted.
        QMetaObject::invokeMethod(
            this, [this, target, msg, wParam, lParam, sender] { deliverPosted(target, msg, wParam, lParam, sender); },
            Qt::QueuedConnection);
    }
}

// The number is compared as an address and not followed, because an ordinary message can carry any
// value in its wParam. The text may be read only while its handler runs; a handler that needs it
// longer must copy it.
const QString* WindowBus::messageText(WParam wParam)
{
    const auto* text = reinterpret_cast<const QString*>(wParam);
    std::lock_guard lock(g_textsMutex);
    return g_texts.count(text) != 0 ? text : nullptr;
}

std::optional<MessageSender> WindowBus::currentSender()
{
    if (!t_sender)
        return std::nullopt;
    return *t_sender;
}

// False outside a delivery from the bus, and also for a text this program posted to its own
// window, as that carries our own process id.
bool WindowBus::fromOtherProcess()
{
    return t_sender && t_sender->pid != QCoreApplication::applicationPid();
}

// ---- any process

Hwnd WindowBus::findWindow(const QString& caption)
{
    // Our own windows win over those of others, and a match here saves the bus calls.
    if (const auto own = table_->find(caption))
        return own->handle;
    const QList<Hwnd> others = findElsewhere(caption, true);
    return others.isEmpty() ? kNoWindow : others.front();
}

QList<Hwnd> WindowBus::findWindows(const QString& caption)
{
    QList<Hwnd> found;
    if (caption.isEmpty())
        return found;
    for (const WindowRecord& record : table_->all())
        if (record.caption == caption)
            found.append(record.handle);
    // Own windows come first. Each other process adds at most one handle, as its answer to Find
    // holds a single one.
    return found + findElsewhere(caption, false);
}

QList<Hwnd> WindowBus::findWindows(const std::function<bool(const QString&)>& captionMatches)
{
    QList<Hwnd> found;
    for (const WindowRecord& record : table_->all())
        if (captionMatches(record.caption))
            found.append(record.handle);
    // A predicate cannot cross the bus, so each peer sends all its windows and the captions are
    // tested here.
    for (QDBusPendingCall& call : askOtherProcesses(QStringLiteral("Windows"), {})) {
        call.waitForFinished();
        if (call.isError() || call.reply().arguments().isEmpty())
            continue;
        const QVariantMap windows = qdbus_cast<QVariantMap>(call.reply().arguments().first());
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            // The map's keys are handles written in decimal. A peer that names a handle of this
            // process is not believed, as our own windows were taken from the table above.
            const auto handle = static_cast<Hwnd>(it.key().toULongLong());
            if (handle != kNoWindow && !isLocalHandle(handle) && captionMatches(it.value().toString()))
                found.append(handle);
        }
    }
    return found;
}

QList<QDBusPendingCall> WindowBus::askOtherProcesses(const QString& method, const QList<QVariant>& args)
{
    QList<QDBusPendingCall> pending;
    if (!connected_)
        return pending;
    const auto names = callDaemon(QStringLiteral("ListNames"), {});
    if (!names || names->arguments().isEmpty())
        return pending;
    // Ask every suite process at once; a hung one costs one time limit, not one each.
    const QString self = serviceNameOf(ownPid());
    for (const QString& name : names->arguments().first().toStringList()) {
        if (!name.startsWith(QLatin1String(kSuiteServicePrefix)) || name == self)
            continue;
        // A process of another scope carries the same name prefix but exports a different path, so
        // its call ends in an error, which the callers skip.
        QDBusMessage call = QDBusMessage::createMethodCall(name, pathOf(), interfaceOf(), method);
        call.setArguments(args);
        // The time limits run side by side: with three hung peers the waits end after about 2
        // seconds, not 6.
        pending.append(QDBusConnection::sessionBus().asyncCall(call, kQueryTimeoutMs));
    }
    return pending;
}

QList<Hwnd> WindowBus::findElsewhere(const QString& caption, bool firstOnly)
{
    QList<Hwnd> found;
    // Untitled windows share the empty caption, so it identifies none of them and nobody is asked.
    if (caption.isEmpty())
        return found;
    for (QDBusPendingCall& call : askOtherProcesses(QStringLiteral("Find"), {caption})) {
        call.waitForFinished();
        // With firstOnly, the winner is the first hit in the daemon's order of names, not the
        // quickest answer.
        if ((firstOnly && !found.isEmpty()) || call.isError() || call.reply().arguments().isEmpty())
            continue;
        const auto handle = static_cast<Hwnd>(call.reply().arguments().first().toULongLong());
        if (handle != kNoWindow && !isLocalHandle(handle))
            found.append(handle);
    }
    return found;
}

bool WindowBus::isWindow(Hwnd handle)
{
    if (handle == kNoWindow || handle == HWND_BROADCAST)
        return false;
    // A closed window may still have a live handle while its widget is merely hidden, so the table
    // is asked before the message layer.
    if (isLocalHandle(handle) && table_->isClosed(handle))
        return false;
    return halv::isWindow(handle); // other processes: through the hooks
}

std::optional<WindowRecord> WindowBus::windowInfo(Hwnd handle)
{
    if (isLocalHandle(handle))
        return table_->get(handle);
    if (!connected_)
        return std::nullopt;
    const auto reply = callRemote(handle, QStringLiteral("Info"), {quint64(handle)}, kQueryTimeoutMs);
    // The answer is a found flag, the caption, and the visible, minimised and maximised flags, in
    // this order. A shorter one, or a first value of false, means there is no such window to
    // describe.
    if (!reply || reply->arguments().size() < 5 || !reply->arguments().at(0).toBool())
        return std::nullopt;
    const QList<QVariant> args = reply->arguments();
    WindowRecord record;
    record.handle = handle;
    record.caption = args.at(1).toString();
    record.visible = args.at(2).toBool();
    record.minimized = args.at(3).toBool();
    record.maximized = args.at(4).toBool();
    return record;
}

bool WindowBus::showWindow(Hwnd handle, ShowCommand command)
{
    // Our own windows need no bus, so this test comes before connected_ is asked.
    if (isLocalHandle(handle))
        return applyShow(handle, command);
    return connected_
        && remoteBool(handle, QStringLiteral("Show"), {quint64(handle), int(command)}, kActionTimeoutMs);
}

bool WindowBus::bringToFront(Hwnd handle)
{
    if (isLocalHandle(handle))
        return applyRaise(handle);
    return connected_ && remoteBool(handle, QStringLiteral("Raise"), {quint64(handle)}, kActionTimeoutMs);
}

bool WindowBus::sendClose(Hwnd handle)
{
    if (isLocalHandle(handle))
        return applyClose(handle);
    if (!connected_)
        return false;
    // The wait is the long one, as the peer may be asking its user. A program that ends with its
    // last window may be gone before it replies, so a missing reply alone does not mean the close
    // failed.
    if (const auto reply = callRemote(handle, QStringLiteral("Close"), {quint64(handle)}, kSendTimeoutMs))
        return reply->arguments().first().toBool();
    // No answer: gone when its process or window no longer exists.
    return !isWindow(handle);
}

bool WindowBus::postClose(Hwnd handle)
{
    if (isLocalHandle(handle)) {
        if (!localWindow(handle))
            return false;
        // Queued, so the caller's code finishes before the close begins. The handle is kept rather
        // than the widget: applyClose looks it up anew and finds nothing if the window went
        // meanwhile.
        QMetaObject::invokeMethod(this, [this, handle] { applyClose(handle); }, Qt::QueuedConnection);
        return true;
    }
    if (!connected_ || !isWindow(handle))
        return false;
    QDBusMessage call = remoteCallMessage(handle, QStringLiteral("Close"));
    call << quint64(handle);
    // The reply is not awaited: true means the request was handed to the bus, not that the window
    // closed or agreed to.
    return QDBusConnection::sessionBus().send(call);
}

bool WindowBus::postText(Hwnd window, MsgId msg, const QString& text, LParam lParam)
{
    if (msg == 0)
        return false;
    if (isLocalHandle(window)) {
        if (table_->isClosed(window) || !halv::isWindow(window))
            return false;
        // Without a bus the connection name is empty, but the process id still marks the text as
        // our own.
        const MessageSender self{unique_, QCoreApplication::applicationPid()};
        QMetaObject::invokeMethod(
            this, [this, window, msg, text, lParam, self] { deliverText(window, msg, text, lParam, self); },
            Qt::QueuedConnection);
        return true;
    }
    const QString name = messageNameFor(msg);
    if (!connected_ || (msg >= kFirstRegisteredMessage && name.isEmpty()))
        return false;
    return remoteBool(window, QStringLiteral("PostText"), {quint64(window), uint(msg), name, text, qint64(lParam)},
                      kQueryTimeoutMs);
}

void WindowBus::broadcast(const QString& name, WParam wParam, LParam lParam)
{
    // Other processes are reached through the message layer's broadcast hook. A name that gets no
    // message number sends nothing.
    const MsgId msg = registerWindowMessage(name);
    if (msg != 0)
        postMessage(HWND_BROADCAST, msg, wParam, lParam);
}

// ---- single instance

QString WindowBus::instanceServiceName(const QString& program)
{
    // Bus name elements allow [A-Za-z0-9_] and must not start with a digit;
    // everything else is written as _XX so that different programs never share a name.
    QString element;
    const QByteArray utf8 = program.toUtf8();
    // Works on UTF-8 bytes, so one letter may give several escapes. "Chart 2" becomes "Chart_202":
    // the blank is hex 20, and the digit stays because it is not first. "2x" becomes "_32x". An
    // underscore is itself written "_5F", so it cannot be mistaken for the start of an escape.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.at(i));
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (alpha || (digit && i > 0))
            element += QLatin1Char(char(c));
        else
            element += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    // A bus name element must not be empty. A lone underscore cannot clash with another program,
    // as every escape has two digits after it.
    if (element.isEmpty())
        element = QStringLiteral("_");
    return kInstancePrefix + element;
}

bool WindowBus::claimInstance(const QString& program)
{
    if (!connected_)
        return true; // nobody else can be seen: we are the instance
    // The name belongs to our connection, so the daemon frees it when the process ends, even by a
    // crash; no stale claim has to be cleared.
    const auto reply = callDaemon(QStringLiteral("RequestName"),
                                  {instanceServiceName(program), 4u /* do not queue */});
    if (!reply || reply->arguments().isEmpty())
        return false;
    const uint result = reply->arguments().first().toUInt();
    // Claiming a name we already hold succeeds again. Answer 3, held by another connection, gives
    // false, as a missing answer did above.
    return result == 1u /* primary owner */ || result == 4u /* already ours */;
}

void WindowBus::releaseInstance(const QString& program)
{
    if (connected_)
        callDaemon(QStringLiteral("ReleaseName"), {instanceServiceName(program)});
}

// Also true when this process holds the name itself, so a program looking for others must ask
// before it claims.
bool WindowBus::isInstanceRunning(const QString& program)
{
    if (!connected_)
        return false;
    const auto reply = callDaemon(QStringLiteral("NameHasOwner"), {instanceServiceName(program)});
    return reply && !reply->arguments().isEmpty() && reply->arguments().first().toBool();
}

// The id comes from the daemon, not from what the peer says of itself. 0 means it is unknown: an
// empty name, no bus, or a connection that has ended. Our own connection is answered without a
// call.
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
