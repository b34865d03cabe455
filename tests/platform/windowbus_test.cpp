#include "platform/windowbus.h"

#include "support/testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

using halv::BusMessage;
using halv::ShowCommand;
using halv::WindowBus;
using halv::WindowId;

namespace {

constexpr int kWaitMs = 10000;

// A captioned window in a second process (tests/platform/peer).
class Peer {
public:
    explicit Peer(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(e);
        process_.start(halvtest::binPath(QStringLiteral("windowbus_peer")), args);
    }

    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Waits for the READY line and gives the window id it announces.
    WindowId waitReady()
    {
        if (!QTest::qWaitFor([this] { return output_().contains("READY ") || exited(); }, kWaitMs))
            return {};
        const QList<QByteArray> words = out_.mid(out_.indexOf("READY ")).split('\n').first().split(' ');
        if (words.size() != 3)
            return {};
        return {QString::fromLatin1(words.at(1)), words.at(2).toULongLong()};
    }

    bool exited() const { return process_.state() == QProcess::NotRunning; }
    bool waitExit() { return QTest::qWaitFor([this] { return exited(); }, kWaitMs); }
    qint64 pid() const { return process_.processId(); }
    QByteArray stdOut() { return output_(); }
    QByteArray stdErr() { return process_.readAllStandardError(); }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

private:
    const QByteArray& output_()
    {
        out_ += process_.readAllStandardOutput();
        return out_;
    }

    QProcess process_;
    QByteArray out_;
};

QString uniqueCaption(const char* what)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// Collects what reaches one window, in order.
struct Inbox {
    QList<BusMessage> messages;
    void attach(QWidget* window)
    {
        WindowBus::instance().setMessageHandler(window, [this](const BusMessage& m) { messages.append(m); });
    }
    // Tests run side by side on one bus, so other tests' peers may answer
    // broadcasts too: `text`, when given, picks the one meant.
    const BusMessage* named(const QString& name, const QString& text = {}) const
    {
        for (const BusMessage& m : messages) {
            if (m.name == name && (text.isNull() || m.text == text))
                return &m;
        }
        return nullptr;
    }
    bool waitFor(const QString& name, const QString& text = {})
    {
        return QTest::qWaitFor([&] { return named(name, text) != nullptr; }, kWaitMs);
    }
};

} // namespace

TEST(WindowBus, ConnectsToTheSessionBus)
{
    WindowBus& bus = WindowBus::instance();
    ASSERT_TRUE(bus.isConnected()) << "tests run under dbus-run-session";
    EXPECT_FALSE(bus.processName().isEmpty());
    EXPECT_EQ(bus.serviceName(),
              QStringLiteral("org.halv.Suite.p%1").arg(QCoreApplication::applicationPid()));
}

TEST(WindowBus, TopLevelWindowsAreFoundByTheirCurrentCaption)
{
    WindowBus& bus = WindowBus::instance();
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Workspace - Tech - Watch List"));

    const WindowId id = bus.findWindow(QStringLiteral("Workspace - Tech - Watch List"));
    ASSERT_FALSE(id.isNull()) << "a captioned window is found before it is shown";
    EXPECT_EQ(bus.localWindow(id), window.get());
    EXPECT_TRUE(bus.findWindow(QStringLiteral("Workspace - Tech")).isNull()) << "exact match only";
    EXPECT_TRUE(bus.findWindow(QStringLiteral("workspace - tech - watch list")).isNull());
    EXPECT_TRUE(bus.findWindow(QString()).isNull());

    window->setWindowTitle(QStringLiteral("Untitled - Watch List"));
    EXPECT_TRUE(bus.findWindow(QStringLiteral("Workspace - Tech - Watch List")).isNull());
    EXPECT_EQ(bus.findWindow(QStringLiteral("Untitled - Watch List")), id) << "the handle stays";

    // Child widgets and popups are not top-level windows of the suite.
    auto* child = new QWidget(window.get());
    child->setWindowTitle(QStringLiteral("A Child"));
    QWidget popup(nullptr, Qt::Popup);
    popup.setWindowTitle(QStringLiteral("A Popup"));
    popup.show();
    EXPECT_TRUE(bus.findWindow(QStringLiteral("A Child")).isNull());
    EXPECT_TRUE(bus.findWindow(QStringLiteral("A Popup")).isNull());

    window.reset();
    EXPECT_TRUE(bus.findWindow(QStringLiteral("Untitled - Watch List")).isNull());
    EXPECT_FALSE(bus.isWindow(id));
}

TEST(WindowBus, ShowCommandsOnOwnWindow)
{
    WindowBus& bus = WindowBus::instance();
    QWidget window;
    window.setWindowTitle(uniqueCaption("Show Commands"));
    window.show();
    const WindowId id = bus.registerWindow(&window);

    struct Step {
        ShowCommand command;
        bool visible, minimized, maximized;
    };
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
    EXPECT_TRUE(bus.findWindow(window.windowTitle()) == id) << "hidden windows are still found";
    EXPECT_TRUE(bus.bringToFront(id));
}

TEST(WindowBus, ClosedWindowIsGoneAndRefusedCloseStays)
{
    WindowBus& bus = WindowBus::instance();

    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } refusing;
    refusing.setWindowTitle(uniqueCaption("Refusing"));
    refusing.show();
    const WindowId stays = bus.registerWindow(&refusing);
    EXPECT_FALSE(bus.sendClose(stays));
    EXPECT_EQ(bus.findWindow(refusing.windowTitle()), stays);

    // Closed without being deleted: gone for the bus, as a destroyed window is,
    // until it is shown again.
    QWidget window;
    window.setWindowTitle(uniqueCaption("Closing"));
    window.show();
    const WindowId id = bus.registerWindow(&window);
    EXPECT_TRUE(bus.sendClose(id));
    EXPECT_FALSE(bus.isWindow(id));
    EXPECT_TRUE(bus.findWindow(window.windowTitle()).isNull());
    EXPECT_FALSE(bus.postMessage(id, QStringLiteral("ANY"), 0, 0));
    window.show();
    EXPECT_EQ(bus.findWindow(window.windowTitle()), id);

    // A user's close (not through the bus) counts the same.
    window.close();
    EXPECT_FALSE(bus.isWindow(id));

    // Posted close, with delete on close.
    auto* posted = new QWidget;
    posted->setAttribute(Qt::WA_DeleteOnClose);
    posted->setWindowTitle(uniqueCaption("Posted Close"));
    posted->show();
    const WindowId postedId = bus.registerWindow(posted);
    QPointer<QWidget> watch = posted;
    EXPECT_TRUE(bus.postClose(postedId));
    EXPECT_TRUE(bus.isWindow(postedId)) << "a posted close waits for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));
    EXPECT_FALSE(bus.isWindow(postedId));
}

TEST(WindowBus, PostedMessagesArriveLaterOnTheUiThreadInOrder)
{
    WindowBus& bus = WindowBus::instance();
    QWidget window;
    window.setWindowTitle(uniqueCaption("Poster"));
    Inbox inbox;
    inbox.attach(&window);
    const WindowId id = bus.registerWindow(&window);

    ASSERT_TRUE(bus.postMessage(id, QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"), 0, 0,
                                QStringLiteral("MSFT")));
    ASSERT_TRUE(bus.postMessage(id, QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"), 0, 0,
                                QStringLiteral("IBM")));
    EXPECT_TRUE(inbox.messages.isEmpty()) << "posting never calls the handler directly";
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox.messages.size() == 2; }, kWaitMs));
    EXPECT_EQ(inbox.messages.at(0).text, QStringLiteral("MSFT"));
    EXPECT_EQ(inbox.messages.at(1).text, QStringLiteral("IBM"));
    EXPECT_FALSE(inbox.messages.at(0).broadcast);
    EXPECT_EQ(inbox.messages.at(0).target, id.handle);
    EXPECT_EQ(inbox.messages.at(0).senderPid, QCoreApplication::applicationPid());

    EXPECT_FALSE(bus.postMessage({}, QStringLiteral("X"), 0, 0)) << "null window";
    EXPECT_FALSE(bus.postMessage(id, QString(), 0, 0)) << "no message name";
}

TEST(WindowBus, MessageToAWindowDestroyedBeforeDeliveryIsDropped)
{
    WindowBus& bus = WindowBus::instance();
    int calls = 0;
    auto window = std::make_unique<QWidget>();
    bus.setMessageHandler(window.get(), [&](const BusMessage&) { ++calls; });
    ASSERT_TRUE(bus.postMessage(bus.registerWindow(window.get()), QStringLiteral("LATE"), 1, 2));
    window.reset();

    QWidget other;
    Inbox inbox;
    inbox.attach(&other);
    bus.postMessage(bus.registerWindow(&other), QStringLiteral("AFTER"), 0, 0);
    ASSERT_TRUE(inbox.waitFor(QStringLiteral("AFTER")));
    EXPECT_EQ(calls, 0);
}

TEST(WindowBus, BroadcastReachesEveryWindowOfThisProcess)
{
    WindowBus& bus = WindowBus::instance();
    QWidget a, b;
    Inbox inboxA, inboxB;
    inboxA.attach(&a);
    inboxB.attach(&b);
    bus.broadcast(QStringLiteral("NYRODOCS CONNECT STATUS MSG"), 1, 4242);
    ASSERT_TRUE(inboxA.waitFor(QStringLiteral("NYRODOCS CONNECT STATUS MSG")));
    ASSERT_TRUE(inboxB.waitFor(QStringLiteral("NYRODOCS CONNECT STATUS MSG")));
    const BusMessage& m = inboxA.messages.first();
    EXPECT_TRUE(m.broadcast);
    EXPECT_EQ(m.wParam, 1);
    EXPECT_EQ(m.lParam, 4242);
    EXPECT_EQ(m.sender, bus.processName());
}

TEST(WindowBus, FindsShowsAndClosesAWindowOfAnotherProcess)
{
    WindowBus& bus = WindowBus::instance();
    const QString caption = uniqueCaption("Peer News") + QStringLiteral(" ~ Nyro - News");
    Peer peer({QStringLiteral("--caption"), caption});
    const WindowId announced = peer.waitReady();
    ASSERT_FALSE(announced.isNull()) << peer.stdErr().constData();

    const WindowId id = bus.findWindow(caption);
    ASSERT_EQ(id, announced);
    EXPECT_FALSE(bus.isLocal(id));
    EXPECT_EQ(bus.localWindow(id), nullptr);
    EXPECT_TRUE(bus.isWindow(id));
    EXPECT_EQ(bus.processIdOf(id.process), peer.pid());
    EXPECT_FALSE(bus.isWindow({id.process, id.handle + 1000}));

    ASSERT_TRUE(bus.showWindow(id, ShowCommand::ShowMinimized));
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
    EXPECT_FALSE(bus.isWindow(id));
    EXPECT_TRUE(bus.findWindow(caption).isNull());
    ASSERT_TRUE(peer.waitExit()) << "its last window closed";
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_FALSE(bus.showWindow(id, ShowCommand::Restore)) << "a gone process answers nothing";
    EXPECT_TRUE(bus.sendClose(id));
}

TEST(WindowBus, ForeignWindowThatRefusesToCloseStays)
{
    WindowBus& bus = WindowBus::instance();
    const QString caption = uniqueCaption("Stubborn");
    Peer peer({QStringLiteral("--caption"), caption, QStringLiteral("--refuse-close")});
    const WindowId id = peer.waitReady();
    ASSERT_FALSE(id.isNull());
    EXPECT_FALSE(bus.sendClose(id));
    EXPECT_EQ(bus.findWindow(caption), id);
    EXPECT_FALSE(peer.exited());
}

TEST(WindowBus, PostedCloseReachesAnotherProcess)
{
    WindowBus& bus = WindowBus::instance();
    Peer peer({QStringLiteral("--caption"), uniqueCaption("Post Close")});
    const WindowId id = peer.waitReady();
    ASSERT_FALSE(id.isNull());
    EXPECT_TRUE(bus.postClose(id));
    EXPECT_TRUE(peer.waitExit());
}

TEST(WindowBus, BroadcastAndPostAcrossProcesses)
{
    WindowBus& bus = WindowBus::instance();
    QWidget window;
    window.setWindowTitle(uniqueCaption("Test Host"));
    Inbox inbox;
    inbox.attach(&window);

    const QString caption = uniqueCaption("Peer Symbol");
    Peer peer({QStringLiteral("--caption"), caption, QStringLiteral("--reply-to"), window.windowTitle()});
    const WindowId peerId = peer.waitReady();
    ASSERT_FALSE(peerId.isNull());

    // Broadcast by name; the peer acknowledges with a broadcast of its own,
    // carrying the process id it saw as the sender.
    bus.broadcast(QStringLiteral("HALV TEST PING"), 41, 0);
    ASSERT_TRUE(inbox.waitFor(QStringLiteral("HALV TEST PONG"), caption)) << peer.stdErr().constData();
    const BusMessage pong = *inbox.named(QStringLiteral("HALV TEST PONG"), caption);
    EXPECT_EQ(pong.wParam, 42);
    EXPECT_EQ(pong.lParam, QCoreApplication::applicationPid());
    EXPECT_TRUE(pong.broadcast);
    EXPECT_EQ(pong.sender, peerId.process);
    EXPECT_EQ(pong.senderPid, peer.pid());
    // Our own windows get the broadcast too, once: the copy that the bus hands
    // back to us (before the peer's answer) is not delivered again.
    EXPECT_EQ(std::count_if(inbox.messages.begin(), inbox.messages.end(),
                            [](const BusMessage& m) { return m.name == QLatin1String("HALV TEST PING"); }),
              1);

    // A text to one window: the peer finds our window by caption and posts it back.
    const QString text = QStringLiteral("BRK.B, ünïcode;\r\n");
    ASSERT_TRUE(bus.postMessage(peerId, QStringLiteral("HALV TEST TEXT"), 1, 7, text));
    ASSERT_TRUE(inbox.waitFor(QStringLiteral("HALV TEST ECHO")));
    const BusMessage echo = *inbox.named(QStringLiteral("HALV TEST ECHO"));
    EXPECT_EQ(echo.text, text);
    EXPECT_EQ(echo.wParam, 1);
    EXPECT_EQ(echo.lParam, 7);
    EXPECT_FALSE(echo.broadcast);
    EXPECT_EQ(echo.senderPid, peer.pid());

    // The caption follows a rename in the other process.
    const QString renamed = caption + QStringLiteral(" (renamed)");
    ASSERT_TRUE(bus.postMessage(peerId, QStringLiteral("HALV TEST RENAME"), 0, 0, renamed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.findWindow(renamed) == peerId; }, kWaitMs));
    EXPECT_TRUE(bus.findWindow(caption).isNull());
}

TEST(WindowBus, SingleInstanceByWellKnownName)
{
    WindowBus& bus = WindowBus::instance();
    const QString program = uniqueCaption("HalvNyro");
    EXPECT_FALSE(bus.isInstanceRunning(program));
    {
        Peer first({QStringLiteral("--caption"), uniqueCaption("First"), QStringLiteral("--instance"), program});
        ASSERT_FALSE(first.waitReady().isNull());
        EXPECT_TRUE(bus.isInstanceRunning(program));
        EXPECT_FALSE(bus.claimInstance(program)) << "another process holds it";

        Peer second({QStringLiteral("--caption"), uniqueCaption("Second"), QStringLiteral("--instance"), program});
        ASSERT_TRUE(second.waitExit());
        EXPECT_EQ(second.exitCode(), 2);
        EXPECT_TRUE(second.stdOut().contains("INSTANCE TAKEN"));
    }
    // The name goes with the process that held it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.isInstanceRunning(program); }, kWaitMs));
    EXPECT_TRUE(bus.claimInstance(program));
    EXPECT_TRUE(bus.claimInstance(program)) << "claiming again is fine for the owner";
    EXPECT_TRUE(bus.isInstanceRunning(program));
    bus.releaseInstance(program);
    EXPECT_FALSE(bus.isInstanceRunning(program));
}

TEST(WindowBus, InstanceNamesAreValidAndDistinct)
{
    const QStringList programs = {QStringLiteral("HalvNyro"), QStringLiteral("a b"), QStringLiteral("a_b"),
                                  QStringLiteral("a.b"),      QStringLiteral("9lives"), QStringLiteral("Ünï"),
                                  QString()};
    QSet<QString> seen;
    WindowBus& bus = WindowBus::instance();
    for (const QString& program : programs) {
        const QString name = WindowBus::instanceServiceName(program);
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        EXPECT_TRUE(bus.claimInstance(program)) << name.toStdString();
        EXPECT_TRUE(bus.isInstanceRunning(program));
    }
    EXPECT_EQ(seen.size(), programs.size());
    EXPECT_EQ(WindowBus::instanceServiceName(QStringLiteral("HalvNyro")), QStringLiteral("org.halv.Instance.HalvNyro"));
}

TEST(WindowBus, UnknownProcessesAnswerNothingWithoutHanging)
{
    WindowBus& bus = WindowBus::instance();
    const WindowId nobody{QStringLiteral(":1.99999"), 0x100};
    EXPECT_FALSE(bus.isWindow(nobody));
    EXPECT_FALSE(bus.windowInfo(nobody));
    EXPECT_FALSE(bus.showWindow(nobody, ShowCommand::Restore));
    EXPECT_FALSE(bus.bringToFront(nobody));
    EXPECT_TRUE(bus.sendClose(nobody)) << "nothing is left of it";
    EXPECT_EQ(bus.processIdOf(nobody.process), 0);
}

TEST(WindowBus, WithoutASessionBusOnlyThisProcessCounts)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=%1/no-such-bus").arg(halvtest::tempRoot()));
    env.remove(QStringLiteral("DISPLAY"));
    Peer probe({QStringLiteral("--probe")}, env);
    ASSERT_TRUE(probe.waitExit());
    const QByteArray out = probe.stdOut();
    const QByteArray err = probe.stdErr();
    EXPECT_EQ(probe.exitCode(), 0) << out.constData() << err.constData();
    EXPECT_FALSE(out.contains("FAIL")) << out.constData();
    EXPECT_EQ(err.count("no D-Bus session bus"), 1) << err.constData();
}
