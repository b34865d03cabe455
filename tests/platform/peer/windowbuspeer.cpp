// A second process of the suite for the window bus tests. It shows one
// window with the caption given and answers the test's messages:
//   "HALV TEST PING" (broadcast)  -> broadcasts "HALV TEST PONG", wParam + 1, our caption
//   "HALV TEST TEXT" (posted)     -> posts "HALV TEST ECHO" with the same values to the
//                                    window captioned by --reply-to
//   "HALV TEST RENAME" (posted)   -> takes the text as the new caption
// It prints "READY <connection> <handle>" once it can be found.
//
//   --caption C  --reply-to T  --refuse-close  --instance NAME  --probe
// --probe checks the bus's answers inside this process and exits (used
// without a session bus).
#include "platform/windowbus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QWidget>
#include <cstdio>

namespace {

class PeerWindow : public QWidget {
public:
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

template <typename Pred>
bool waitFor(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return pred();
}

// Without a session bus: our own windows and broadcasts still work, nothing
// else is found and no other instance is seen.
int probe()
{
    halv::WindowBus& bus = halv::WindowBus::instance();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Probe Window"));
    window.show();
    int heard = 0;
    bus.setMessageHandler(&window, [&](const halv::BusMessage& m) {
        if (m.name == QLatin1String("HALV TEST PROBE"))
            ++heard;
    });
    bool ok = true;
    auto check = [&](bool value, const char* what) {
        say(QStringLiteral("%1 %2").arg(value ? QStringLiteral("ok") : QStringLiteral("FAIL"),
                                        QString::fromLatin1(what)));
        ok = ok && value;
    };
    check(!bus.isConnected(), "not connected");
    const halv::WindowId own = bus.findWindow(QStringLiteral("Probe Window"));
    check(bus.localWindow(own) == &window, "finds own window");
    check(bus.findWindow(QStringLiteral("Somebody Else")).isNull(), "finds nothing else");
    check(!bus.isInstanceRunning(QStringLiteral("HalvNyro")), "no instance running");
    check(bus.claimInstance(QStringLiteral("HalvNyro")), "claim works");
    check(!bus.isInstanceRunning(QStringLiteral("HalvNyro")), "still no other instance");
    check(!bus.isWindow({QStringLiteral(":1.999"), 0x100}), "foreign id is no window");
    check(!bus.postMessage({QStringLiteral(":1.999"), 0x100}, QStringLiteral("X"), 0, 0),
          "foreign post refused");
    bus.broadcast(QStringLiteral("HALV TEST PROBE"), 1, 2);
    check(waitFor([&] { return heard == 1; }, 5000), "broadcast reaches own window");
    check(bus.showWindow(own, halv::ShowCommand::Minimize) && window.isMinimized(),
          "minimises own window");
    // A second instance of the bus in use does not warn again.
    check(halv::WindowBus::instance().findWindow(QStringLiteral("x")).isNull(), "quiet again");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    if (args.contains(QStringLiteral("--probe")))
        return probe();

    halv::WindowBus& bus = halv::WindowBus::instance();
    const QString instance = option(QStringLiteral("--instance"));
    if (!instance.isEmpty() && !bus.claimInstance(instance)) {
        say(QStringLiteral("INSTANCE TAKEN"));
        return 2;
    }

    PeerWindow window;
    window.refuseClose = args.contains(QStringLiteral("--refuse-close"));
    window.setWindowTitle(option(QStringLiteral("--caption")));
    const QString replyTo = option(QStringLiteral("--reply-to"));
    bus.setMessageHandler(&window, [&](const halv::BusMessage& m) {
        if (m.name == QLatin1String("HALV TEST PING") && m.broadcast) {
            bus.broadcast(QStringLiteral("HALV TEST PONG"), m.wParam + 1, m.senderPid,
                          window.windowTitle());
        } else if (m.name == QLatin1String("HALV TEST TEXT") && !m.broadcast) {
            bus.postMessage(bus.findWindow(replyTo), QStringLiteral("HALV TEST ECHO"), m.wParam,
                            m.lParam, m.text);
        } else if (m.name == QLatin1String("HALV TEST RENAME")) {
            window.setWindowTitle(m.text);
        }
    });
    window.show();
    const halv::WindowId id = bus.registerWindow(&window);
    say(QStringLiteral("READY %1 %2").arg(id.process).arg(id.handle));
    return app.exec();
}
