/*
 * Exercises WindowBus and the message functions that work with it, first on windows of this
 * process and then against a second process. Recorder is the receiving end: its handle's procedure
 * stores what arrives, while the tests run the event loop until the wanted entry is there. Peer
 * starts the other program and reads from its READY line the handle to address, so a test waits
 * for that line before it sends anything. uniqueCaption puts this process's pid into names, since
 * several test processes may share one bus.
 */
#include "platform/windowbus.h"
#include "platform/windowhandle.h"

#include "support/testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace halv;

namespace {

// The waits end as soon as their condition holds, so a generous limit costs time only when
// something fails.
constexpr int kWaitMs = 10000;

// Tests call this afresh for each lookup and rely on getting the same id for the same name.
MsgId msgId(const char* name) { return registerWindowMessage(QString::fromLatin1(name)); }

// A captioned window in a second process (tests/platform/peer).
class Peer {
public:
    // Only starts the process and does not wait for it. The offscreen platform is set last, so it
    // also wins over an environment handed in by the test.
    explicit Peer(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(e);
        process_.start(halvtest::binPath(QStringLiteral("windowbus_peer")), args);
    }

    // Keeps a peer from outliving its test, also when a failed ASSERT leaves the test early.
    // kill() only asks for the end, hence the wait before process_ is destroyed.
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Waits for the READY line and gives the handle it announces.
    Hwnd waitReady()
    {
        // Runs the event loop while waiting, so this process can still answer bus calls from the
        // peer. Watching for an exit too makes a peer that fails at its start show up at once and
        // not after the full limit.
        if (!QTest::qWaitFor([this] { return output().contains("READY ") || exited(); }, kWaitMs))
            return kNoWindow;
        // A line such as "READY 65536" splits into two words, the second being the handle in
        // decimal.
        const QList<QByteArray> words = out_.mid(out_.indexOf("READY ")).split('\n').first().split(' ');
        return words.size() == 2 ? static_cast<Hwnd>(words.at(1).toULongLong()) : kNoWindow;
    }

    bool exited() const { return process_.state() == QProcess::NotRunning; }
    bool waitExit() { return QTest::qWaitFor([this] { return exited(); }, kWaitMs); }
    qint64 pid() const { return process_.processId(); }
    // Reading drains the pipe, so the pieces are gathered in out_ and each call can search all the
    // output so far.
    const QByteArray& output()
    {
        out_ += process_.readAllStandardOutput();
        return out_;
    }
    // Unlike output(), this keeps nothing: a second call returns only what was written since the
    // first.
    QByteArray errors() { return process_.readAllStandardError(); }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

private:
    QProcess process_;
    QByteArray out_;
};

// With pid 4711, "Plain" becomes "Plain 4711", which no other running test process uses.
QString uniqueCaption(const char* what)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// One delivered message with the facts that the bus offers only while the procedure runs, copied
// so that a test can look at them later. A message without a text or a known sender leaves those
// two unset.
struct Received {
    MsgId msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::optional<QString> text;
    std::optional<MessageSender> sender;
    bool foreign = false;
};

// A top-level window with its own handle that records what reaches it.
class Recorder : public QWidget {
public:
    explicit Recorder(const QString& caption = {})
    {
        setWindowTitle(caption);
        // The handle member is already built when the constructor's body runs, so it can be
        // attached here in place of one made by the bus.
        WindowBus::instance().attachHandle(this, handle);
    }
    // Runs while the members and the QWidget part still exist, so the handle, whose procedure uses
    // this object, is gone before they are.
    ~Recorder() override { handle.destroyWindow(); }

    // Gives the first match, or null. The pointer leads into the list and may dangle once another
    // message is appended, so use it at once or copy the entry.
    const Received* find(MsgId msg) const
    {
        for (const Received& r : received) {
            if (r.msg == msg)
                return &r;
        }
        return nullptr;
    }
    bool waitFor(MsgId msg) { return QTest::qWaitFor([&] { return find(msg) != nullptr; }, kWaitMs); }
    qsizetype count(MsgId msg) const
    {
        return std::count_if(received.begin(), received.end(), [msg](const Received& r) { return r.msg == msg; });
    }

    QList<Received> received;
    // Declared after received, so the list exists before the procedure can run and is destroyed
    // after the handle.
    WindowHandle handle{[this](MsgId m, WParam w, LParam l) {
        Received r{m, w, l, std::nullopt, WindowBus::currentSender(), WindowBus::fromOtherProcess()};
        // Text is recognised by asking the bus about wParam, never by casting it. The copy is
        // needed because the pointer is valid only during this call.
        if (const QString* text = WindowBus::messageText(w))
            r.text = *text;
        received.append(r);
        return LResult(0);
    }};
};

} // namespace

TEST(WindowBus, ConnectsToTheSessionBus)
{
    WindowBus& bus = WindowBus::instance();
    // Stops here without a bus, since the name and pid checks below depend on the connection.
    ASSERT_TRUE(bus.isConnected()) << "tests run under dbus-run-session";
    EXPECT_FALSE(bus.processName().isEmpty());
    // Goes round in a circle: this process's bus name must lead back to its own pid.
    EXPECT_EQ(bus.processIdOf(bus.processName()), QCoreApplication::applicationPid());
}

TEST(WindowBus, TopLevelWindowsAreFoundByTheirCurrentCaption)
{
    WindowBus& bus = WindowBus::instance();
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Workspace - Tech - Watch List"));

    const Hwnd id = bus.findWindow(QStringLiteral("Workspace - Tech - Watch List"));
    ASSERT_NE(id, kNoWindow) << "a captioned window is found before it is shown";
    EXPECT_EQ(bus.localWindow(id), window.get());
    EXPECT_TRUE(bus.isWindow(id));
    EXPECT_EQ(processOfWindow(id), std::uint32_t(QCoreApplication::applicationPid()));
    EXPECT_EQ(bus.findWindow(QStringLiteral("Workspace - Tech")), kNoWindow) << "exact match only";
    EXPECT_EQ(bus.findWindow(QStringLiteral("workspace - tech - watch list")), kNoWindow);
    // An empty caption must not pick up some untitled window.
    EXPECT_EQ(bus.findWindow(QString()), kNoWindow);

    window->setWindowTitle(QStringLiteral("Untitled - Watch List"));
    EXPECT_EQ(bus.findWindow(QStringLiteral("Workspace - Tech - Watch List")), kNoWindow);
    EXPECT_EQ(bus.findWindow(QStringLiteral("Untitled - Watch List")), id) << "the handle stays";

    // Child widgets and popups are not top-level windows of the suite.
    auto* child = new QWidget(window.get());
    child->setWindowTitle(QStringLiteral("A Child"));
    QWidget popup(nullptr, Qt::Popup);
    popup.setWindowTitle(QStringLiteral("A Popup"));
    // Shown on purpose, so that the popup is left out for its kind and not for being hidden.
    popup.show();
    EXPECT_EQ(bus.findWindow(QStringLiteral("A Child")), kNoWindow);
    EXPECT_EQ(bus.findWindow(QStringLiteral("A Popup")), kNoWindow);

    // Destruction has to clear both ways to the window, the search by caption and the handle kept
    // in id.
    window.reset();
    EXPECT_EQ(bus.findWindow(QStringLiteral("Untitled - Watch List")), kNoWindow);
    EXPECT_FALSE(bus.isWindow(id));
}

TEST(WindowBus, OwnHandleReplacesTheBusHandle)
{
    WindowBus& bus = WindowBus::instance();
    Recorder window(uniqueCaption("Own Handle"));
    EXPECT_EQ(bus.findWindow(window.windowTitle()), window.handle.hwnd());
    // Registering a window that has its own handle returns that handle and makes no second one.
    EXPECT_EQ(bus.registerWindow(&window), window.handle.hwnd());

    // A window without one gets a bus handle that closes it on WM_CLOSE.
    QWidget plain;
    plain.setWindowTitle(uniqueCaption("Plain"));
    plain.show();
    const Hwnd handle = bus.registerWindow(&plain);
    // Sent through the message functions and not through the bus's own close, so this covers the
    // procedure behind a handle that the bus made.
    ASSERT_TRUE(postMessage(handle, WM_CLOSE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plain.isVisible(); }, kWaitMs));
    // The widget still exists here, as it was closed and not deleted, yet its handle no longer
    // counts as a window.
    EXPECT_FALSE(bus.isWindow(handle));
}

TEST(WindowBus, ShowCommandsOnOwnWindow)
{
    WindowBus& bus = WindowBus::instance();
    QWidget window;
    window.setWindowTitle(uniqueCaption("Show Commands"));
    window.show();
    const Hwnd id = bus.registerWindow(&window);

    struct Step {
        ShowCommand command;
        bool visible, minimized, maximized;
    };
    // Each step starts from the state the one before it left, so the order matters. Restore
    // appears three times with different results: from minimised to normal, from minimised back to
    // maximised, and from maximised to normal.
    const Step steps[] = {
        {ShowCommand::Minimize, true, true, false},
        {ShowCommand::Restore, true, false, false},
        {ShowCommand::ShowMaximized, true, false, true},
        {ShowCommand::ShowMinimized, true, true, false},
        {ShowCommand::Restore, true, false, true}, // back to maximised, as before minimising
        {ShowCommand::Restore, true, false, false},
        {ShowCommand::Hide, false, false, false},
        {ShowCommand::ShowNoActivate, true, false, false},
        {ShowCommand::ShowNormal, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.command));
        ASSERT_TRUE(bus.showWindow(id, step.command));
        const auto info = bus.windowInfo(id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->visible, step.visible);
        EXPECT_EQ(info->minimized, step.minimized);
        EXPECT_EQ(info->maximized, step.maximized);
        EXPECT_EQ(window.isVisible(), step.visible);
    }
    bus.showWindow(id, ShowCommand::Hide);
    EXPECT_EQ(bus.findWindow(window.windowTitle()), id) << "hidden windows are still found";
    // The window is hidden at this point, and bringing it to the front must still be answered with
    // true.
    EXPECT_TRUE(bus.bringToFront(id));
}

TEST(WindowBus, ClosedWindowIsGoneAndRefusedCloseStays)
{
    WindowBus& bus = WindowBus::instance();

    class Refusing : public QWidget {
    protected:
        // Ignoring the event is how a Qt widget refuses to close.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } refusing;
    refusing.setWindowTitle(uniqueCaption("Refusing"));
    refusing.show();
    const Hwnd stays = bus.registerWindow(&refusing);
    // The result tells whether the window is gone, not whether the request arrived, so a refusal
    // gives false.
    EXPECT_FALSE(bus.sendClose(stays));
    EXPECT_EQ(bus.findWindow(refusing.windowTitle()), stays);

    // Closed without being deleted: gone for the bus, as a destroyed window is,
    // until it is shown again.
    Recorder window(uniqueCaption("Closing"));
    window.show();
    const Hwnd id = window.handle.hwnd();
    EXPECT_TRUE(bus.sendClose(id));
    EXPECT_FALSE(bus.isWindow(id));
    EXPECT_EQ(bus.findWindow(window.windowTitle()), kNoWindow);
    // The widget and its handle object are still alive, but a closed window must not accept texts
    // either.
    EXPECT_FALSE(bus.postText(id, msgId("ANY"), QStringLiteral("x")));
    window.show();
    // Showing the window again brings back the same handle, so an id that somebody kept works once
    // more.
    EXPECT_EQ(bus.findWindow(window.windowTitle()), id);

    // A user's close (not through the bus) counts the same, hidden or not.
    window.close();
    EXPECT_FALSE(bus.isWindow(id));
    window.show();
    // Closing a hidden window changes nothing on screen, so the bus cannot go by visibility alone
    // to notice the close.
    window.hide();
    EXPECT_TRUE(bus.sendClose(id));
    EXPECT_EQ(bus.findWindow(window.windowTitle()), kNoWindow);

    // Posted close, with delete on close.
    auto* posted = new QWidget;
    posted->setAttribute(Qt::WA_DeleteOnClose);
    posted->setWindowTitle(uniqueCaption("Posted Close"));
    posted->show();
    const Hwnd postedId = bus.registerWindow(posted);
    // The close deletes the widget, after which the plain pointer must not be used. The QPointer
    // turns null at that moment and so serves as the signal to wait for.
    QPointer<QWidget> watch = posted;
    EXPECT_TRUE(bus.postClose(postedId));
    EXPECT_TRUE(bus.isWindow(postedId)) << "a posted close waits for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));
    EXPECT_FALSE(bus.isWindow(postedId));
    // The same call that worked above is refused once the handle is dead.
    EXPECT_FALSE(bus.postClose(postedId));
}

TEST(WindowBus, TextMessagesArriveLaterAndOnlyTheirTextIsReadable)
{
    WindowBus& bus = WindowBus::instance();
    // Has no caption, as the messages below are addressed by handle.
    Recorder window;
    const MsgId change = msgId("SNAP QUOTE CHANGE SYMBOL MSG");

    ASSERT_TRUE(bus.postText(window.handle.hwnd(), change, QStringLiteral("MSFT")));
    ASSERT_TRUE(bus.postText(window.handle.hwnd(), change, QStringLiteral("IBM"), 7));
    EXPECT_TRUE(window.received.isEmpty()) << "posting never calls the procedure directly";
    // Also fixes the order: the entries below must stand in the order in which they were posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.received.size() == 2; }, kWaitMs));
    EXPECT_EQ(window.received.at(0).text, QStringLiteral("MSFT"));
    EXPECT_EQ(window.received.at(1).text, QStringLiteral("IBM"));
    EXPECT_EQ(window.received.at(1).lParam, 7);
    ASSERT_TRUE(window.received.at(0).sender);
    EXPECT_EQ(window.received.at(0).sender->pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(window.received.at(0).foreign);

    // A plain post of the same message: its wParam is no text, whatever it holds.
    QString elsewhere = QStringLiteral("not a message text");
    // The address points to a live QString, so reading it would even succeed. Only knowing which
    // texts the bus itself is delivering can tell the two apart.
    ASSERT_TRUE(postMessage(window.handle.hwnd(), change, reinterpret_cast<WParam>(&elsewhere)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.received.size() == 3; }, kWaitMs));
    EXPECT_FALSE(window.received.at(2).text);
    EXPECT_FALSE(window.received.at(2).sender) << "not a bus message";
    // This value did stand for a text while its message was being delivered; afterwards it must be
    // refused like any other number.
    EXPECT_EQ(WindowBus::messageText(window.received.at(0).wParam), nullptr) << "valid during the call only";

    EXPECT_FALSE(bus.postText(kNoWindow, change, QStringLiteral("X")));
    // Message 0 is refused even though the window exists.
    EXPECT_FALSE(bus.postText(window.handle.hwnd(), 0, QStringLiteral("X")));
}

TEST(WindowBus, TextToAWindowDestroyedBeforeDeliveryIsDropped)
{
    WindowBus& bus = WindowBus::instance();
    auto gone = std::make_unique<Recorder>();
    ASSERT_TRUE(bus.postText(gone->handle.hwnd(), msgId("LATE"), QStringLiteral("x")));
    // No event loop has run since the post, so the text is still waiting when its target goes.
    gone.reset();

    Recorder other;
    // Posted after the first text, so once it arrives the earlier one has had its turn. The count
    // then shows that the late text was not handed to the new window instead.
    bus.postText(other.handle.hwnd(), msgId("AFTER"), QStringLiteral("y"));
    ASSERT_TRUE(other.waitFor(msgId("AFTER")));
    EXPECT_EQ(other.count(msgId("LATE")), 0);
}

TEST(WindowBus, FindsShowsAndClosesAWindowOfAnotherProcess)
{
    WindowBus& bus = WindowBus::instance();
    const QString caption = uniqueCaption("Peer News") + QStringLiteral(" ~ Nyro - News");
    Peer peer({QStringLiteral("--caption"), caption});
    const Hwnd announced = peer.waitReady();
    ASSERT_NE(announced, kNoWindow) << peer.errors().constData();

    const Hwnd id = bus.findWindow(caption);
    ASSERT_EQ(id, announced);
    // Found by what its caption holds, as a window of another name is.
    const QString tail = caption.mid(3);
    EXPECT_EQ(bus.findWindows([&](const QString& c) { return c.endsWith(tail); }), QList<Hwnd>{id});
    EXPECT_TRUE(bus.findWindows([](const QString& c) { return c.endsWith(QLatin1String("no such end")); }).isEmpty());
    EXPECT_EQ(processOfWindow(id), std::uint32_t(peer.pid()));
    EXPECT_EQ(bus.localWindow(id), nullptr);
    EXPECT_TRUE(bus.isWindow(id));
    EXPECT_TRUE(isWindow(id)) << "the message layer asks the bus";
    // A handle carries the pid in its upper half. Adding 1000 changes the lower half, so this asks
    // the same peer about a window it does not have.
    EXPECT_FALSE(bus.isWindow(static_cast<Hwnd>(quint64(id) + 1000)));

    // The window list each process exports.
    QDBusMessage list = QDBusMessage::createMethodCall(WindowBus::serviceNameOf(processOfWindow(id)),
                                                       QStringLiteral("/org/halv/Suite/Windows/s") + WindowBus::suiteScope(),
                                                       QStringLiteral("org.halv.Suite.Windows"),
                                                       QStringLiteral("Windows"));
    // Calls the exported interface directly, without WindowBus, so a change to its path, its name
    // or the form of its answer fails here.
    const QDBusMessage windows = QDBusConnection::sessionBus().call(list, QDBus::Block, kWaitMs);
    ASSERT_EQ(windows.type(), QDBusMessage::ReplyMessage);
    // The answer maps each handle, written in decimal, to its caption.
    EXPECT_EQ(qdbus_cast<QVariantMap>(windows.arguments().first()).value(QString::number(quint64(id))).toString(),
              caption);

    ASSERT_TRUE(bus.showWindow(id, ShowCommand::ShowMinimized));
    // Read without a wait in between: showWindow may return only when the other process has
    // carried out the command.
    auto info = bus.windowInfo(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->caption, caption);
    EXPECT_TRUE(info->minimized);
    ASSERT_TRUE(bus.showWindow(id, ShowCommand::Restore));
    EXPECT_FALSE(bus.windowInfo(id)->minimized);
    EXPECT_TRUE(bus.bringToFront(id));
    ASSERT_TRUE(bus.showWindow(id, ShowCommand::Hide));
    EXPECT_FALSE(bus.windowInfo(id)->visible);
    EXPECT_EQ(bus.findWindow(caption), id) << "hidden windows are found";
    ASSERT_TRUE(bus.showWindow(id, ShowCommand::Show));

    EXPECT_TRUE(bus.sendClose(id));
    // Holds at once, as sendClose waits for the outcome, unlike postClose.
    EXPECT_FALSE(bus.isWindow(id));
    EXPECT_EQ(bus.findWindow(caption), kNoWindow);
    ASSERT_TRUE(peer.waitExit()) << "its last window closed";
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_FALSE(bus.showWindow(id, ShowCommand::Restore)) << "a gone process answers nothing";
    EXPECT_FALSE(postMessage(id, WM_CLOSE));
    // True although no one answers, because the result says that the window is gone.
    EXPECT_TRUE(bus.sendClose(id));
}

TEST(WindowBus, ForeignWindowThatRefusesToCloseStays)
{
    WindowBus& bus = WindowBus::instance();
    const QString caption = uniqueCaption("Stubborn");
    Peer peer({QStringLiteral("--caption"), caption, QStringLiteral("--refuse-close")});
    const Hwnd id = peer.waitReady();
    ASSERT_NE(id, kNoWindow);
    EXPECT_FALSE(bus.sendClose(id));
    // A plain WM_CLOSE answers 0 while the window stays, so this value does not tell that the
    // close was refused; sendClose above does.
    EXPECT_EQ(sendMessage(id, WM_CLOSE), 0);
    EXPECT_EQ(bus.findWindow(caption), id);
    // The process is still running, so the window found above is a live one and no leftover entry.
    EXPECT_FALSE(peer.exited());
}

TEST(WindowBus, CloseMessagePostedToAnotherProcess)
{
    Peer peer({QStringLiteral("--caption"), uniqueCaption("Post Close")});
    const Hwnd id = peer.waitReady();
    ASSERT_NE(id, kNoWindow);
    // The first peer is closed through the message functions, the second one below through the
    // bus. Each ends with its window, hence two processes.
    EXPECT_TRUE(postMessage(id, WM_CLOSE));
    EXPECT_TRUE(peer.waitExit());

    Peer second({QStringLiteral("--caption"), uniqueCaption("Post Close 2")});
    const Hwnd other = second.waitReady();
    ASSERT_NE(other, kNoWindow);
    EXPECT_TRUE(WindowBus::instance().postClose(other));
    EXPECT_TRUE(second.waitExit());
}

TEST(WindowBus, MessagesAcrossProcesses)
{
    WindowBus& bus = WindowBus::instance();
    Recorder window(uniqueCaption("Test Host"));
    const QString caption = uniqueCaption("Peer Symbol");
    // The peer is given our window's caption and looks up the handle to answer to by itself.
    Peer peer({QStringLiteral("--caption"), caption, QStringLiteral("--reply-to"), window.windowTitle()});
    const Hwnd peerId = peer.waitReady();
    ASSERT_NE(peerId, kNoWindow);

    // Broadcast by name; the peer acknowledges with a broadcast of its own.
    // Tests run side by side on one bus, so other peers may answer too.
    bus.broadcast(QStringLiteral("HALV TEST PING"), 41, 0);
    const MsgId pong = msgId("HALV TEST PONG");
    // Searches the list afresh on each call, since a pointer kept from an earlier call may dangle
    // after the next message. The pid test leaves out answers from peers of other tests.
    auto peerPong = [&]() -> const Received* {
        for (const Received& r : window.received) {
            if (r.msg == pong && r.sender && r.sender->pid == peer.pid())
                return &r;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return peerPong() != nullptr; }, kWaitMs)) << peer.errors().constData();
    // The peer answers with the number it got plus one: 41 comes back as 42.
    EXPECT_EQ(peerPong()->wParam, 42u);
    EXPECT_EQ(peerPong()->lParam, QCoreApplication::applicationPid()) << "the peer knew who sent it";
    EXPECT_EQ(bus.processIdOf(peerPong()->sender->connection), peer.pid());
    // Worker threads broadcast too (the feed links announce their state so).
    std::thread([] { postMessage(HWND_BROADCAST, msgId("HALV TEST PING"), 99, 0); }).join();
    // The first answer is still in the list, so the number tells them apart: 99 comes back as 100.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(window.received.begin(), window.received.end(), [&](const Received& r) {
                return r.msg == pong && r.wParam == 100 && r.sender && r.sender->pid == peer.pid();
            });
        },
        kWaitMs));
    // Our own windows get each broadcast too, once: the copy that the bus
    // hands back to us (before the peer's answer) is not delivered again.
    EXPECT_EQ(window.count(msgId("HALV TEST PING")), 2);

    // A text to one window: the peer finds our window by caption and posts it back.
    const QString text = QStringLiteral("BRK.B, ünïcode;\r\n");
    ASSERT_TRUE(bus.postText(peerId, msgId("HALV TEST TEXT"), text, 7));
    ASSERT_TRUE(window.waitFor(msgId("HALV TEST ECHO")));
    // Copied, as find() returns a pointer into a list that grows with later messages.
    const Received echo = *window.find(msgId("HALV TEST ECHO"));
    EXPECT_EQ(echo.text, text);
    EXPECT_EQ(echo.lParam, 7);
    ASSERT_TRUE(echo.sender);
    EXPECT_EQ(echo.sender->pid, peer.pid());
    EXPECT_TRUE(echo.foreign);

    // The same message as a plain post carries no text: an address from
    // another process is never read.
    ASSERT_TRUE(postMessage(peerId, msgId("HALV TEST TEXT"), WParam(0x7fff0000), 9));
    ASSERT_TRUE(window.waitFor(msgId("HALV TEST NOTEXT")));
    EXPECT_EQ(window.find(msgId("HALV TEST NOTEXT"))->lParam, 9);

    // Numbered messages both ways, and a send with its answer.
    ASSERT_TRUE(postMessage(peerId, msgId("HALV TEST POST"), 5, -6));
    ASSERT_TRUE(window.waitFor(msgId("HALV TEST POSTED")));
    EXPECT_EQ(window.find(msgId("HALV TEST POSTED"))->wParam, 5u);
    EXPECT_EQ(window.find(msgId("HALV TEST POSTED"))->lParam, -6);
    EXPECT_TRUE(window.find(msgId("HALV TEST POSTED"))->foreign) << "its wParam is no address of ours";
    // Blocks until the peer has answered: 40 + 2 = 42.
    EXPECT_EQ(sendMessage(peerId, msgId("HALV TEST ADD"), 40, 2), 42);
    LResult sum = 0;
    // The return value tells that an answer came within 5000 ms; the answer itself arrives in sum.
    EXPECT_TRUE(sendMessageTimeout(peerId, msgId("HALV TEST ADD"), 1, 2, 5000, &sum));
    EXPECT_EQ(sum, 3);

    // The caption follows a rename in the other process.
    const QString renamed = caption + QStringLiteral(" (renamed)");
    ASSERT_TRUE(bus.postText(peerId, msgId("HALV TEST RENAME"), renamed));
    // The rename was only posted, so it takes effect in the peer some time after postText returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.findWindow(renamed) == peerId; }, kWaitMs));
    EXPECT_EQ(bus.findWindow(caption), kNoWindow);
}

TEST(WindowBus, SingleInstanceByWellKnownName)
{
    WindowBus& bus = WindowBus::instance();
    // The pid in the name keeps test processes running side by side from taking each other's
    // instance.
    const QString program = uniqueCaption("HalvNyro");
    EXPECT_FALSE(bus.isInstanceRunning(program));
    {
        // Lives only inside this block. Its destructor kills the process, and that is what frees
        // the name for the checks after it.
        Peer first({QStringLiteral("--caption"), uniqueCaption("First"), QStringLiteral("--instance"), program});
        ASSERT_NE(first.waitReady(), kNoWindow);
        EXPECT_TRUE(bus.isInstanceRunning(program));
        EXPECT_FALSE(bus.claimInstance(program)) << "another process holds it";

        Peer second({QStringLiteral("--caption"), uniqueCaption("Second"), QStringLiteral("--instance"), program});
        // Must end by itself, without being closed: it finds the name taken, says so and exits
        // with 2.
        ASSERT_TRUE(second.waitExit());
        EXPECT_EQ(second.exitCode(), 2);
        EXPECT_TRUE(second.output().contains("INSTANCE TAKEN"));
    }
    // The name goes with the process that held it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.isInstanceRunning(program); }, kWaitMs));
    EXPECT_TRUE(bus.claimInstance(program));
    EXPECT_TRUE(bus.claimInstance(program)) << "claiming again is fine for the owner";
    EXPECT_TRUE(bus.isInstanceRunning(program));
    // Two successful claims need just one release, as the check below shows.
    bus.releaseInstance(program);
    EXPECT_FALSE(bus.isInstanceRunning(program));
}

TEST(WindowBus, InstanceNamesAreValidAndDistinct)
{
    // The three spellings of a and b would become one name if unsuitable characters were simply
    // replaced by an underscore. A D-Bus name also may not have a part that is empty or begins
    // with a digit, which the last entries and "9lives" try out.
    const QStringList programs = {QStringLiteral("HalvNyro"), QStringLiteral("a b"), QStringLiteral("a_b"),
                                  QStringLiteral("a.b"),      QStringLiteral("9lives"), QStringLiteral("Ünï"),
                                  QString()};
    QSet<QString> seen;
    WindowBus& bus = WindowBus::instance();
    for (const QString& program : programs) {
        const QString name = WindowBus::instanceServiceName(program);
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        // A claim succeeds only if the bus accepts the name, so this checks its validity as well.
        EXPECT_TRUE(bus.claimInstance(program)) << name.toStdString();
        EXPECT_TRUE(bus.isInstanceRunning(program));
    }
    // A name that needs no change stays readable, and its full form is fixed here.
    EXPECT_EQ(WindowBus::instanceServiceName(QStringLiteral("HalvNyro")),
              QStringLiteral("org.halv.Instance.HalvNyro"));
}

TEST(WindowBus, UnknownProcessesAnswerNothingWithoutHanging)
{
    WindowBus& bus = WindowBus::instance();
    // No process has pid 0x7ffffffe.
    const auto nobody = static_cast<Hwnd>((quint64(0x7ffffffe) << 32) | 0x10000);
    EXPECT_FALSE(bus.isWindow(nobody));
    EXPECT_FALSE(bus.windowInfo(nobody));
    EXPECT_FALSE(bus.showWindow(nobody, ShowCommand::Restore));
    EXPECT_FALSE(bus.bringToFront(nobody));
    EXPECT_FALSE(bus.postClose(nobody));
    EXPECT_TRUE(bus.sendClose(nobody)) << "nothing is left of it";
    EXPECT_FALSE(bus.postText(nobody, msgId("X"), QStringLiteral("x")));
    EXPECT_FALSE(postMessage(nobody, msgId("X"), 1, 2));
    EXPECT_EQ(sendMessage(nobody, msgId("X"), 1, 2), 0);
    // An unknown connection gives 0, which is no process's pid on the bus.
    EXPECT_EQ(bus.processIdOf(QStringLiteral(":1.99999")), 0);
}

TEST(WindowBus, WithoutASessionBusOnlyThisProcessCounts)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing listens at this path, so the peer starts with an address that leads to no bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=%1/no-such-bus").arg(halvtest::tempRoot()));
    // D-Bus can also find or start a session bus through the X display, so that way is closed too.
    env.remove(QStringLiteral("DISPLAY"));
    Peer probe({QStringLiteral("--probe")}, env);
    ASSERT_TRUE(probe.waitExit());
    const QByteArray out = probe.output();
    // Kept in a variable because errors() drains the pipe, and the text is used more than once
    // below.
    const QByteArray err = probe.errors();
    EXPECT_EQ(probe.exitCode(), 0) << out.constData() << err.constData();
    EXPECT_FALSE(out.contains("FAIL")) << out.constData();
    // The missing bus is to be reported once, however many calls run into it.
    EXPECT_EQ(err.count("no D-Bus session bus"), 1) << err.constData();
}
