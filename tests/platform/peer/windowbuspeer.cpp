// A second process of the suite for the window bus tests. It shows one
// window with the caption given and answers the test's messages:
//   "HALV TEST PING" (broadcast)  -> broadcasts "HALV TEST PONG": wParam + 1, lParam the
//                                    sender's process id as the bus told us
//   "HALV TEST TEXT" (postText)   -> posts the text back as "HALV TEST ECHO" to the window
//                                    captioned by --reply-to; without a text (a plain post
//                                    with any wParam) posts "HALV TEST NOTEXT" there instead
//   "HALV TEST RENAME" (postText) -> takes the text as the new caption
//   "HALV TEST POST" (posted)     -> posts "HALV TEST POSTED" with the same values back
//   "HALV TEST ADD" (sent)        -> answers wParam + lParam
//   WM_CLOSE                      -> closes the window
// It prints "READY <handle>" once it can be found.
//
//   --caption C  --reply-to T  --refuse-close  --instance NAME  --probe
// --probe checks the bus's answers inside this process and exits (used
// without a session bus).
#include "platform/commandline.h"
#include "feedwire/suiteconstants.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"
#include "platform/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QWidget>
#include <cstdio>

using namespace halv;

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

MsgId msgId(const char* name) { return registerWindowMessage(QString::fromLatin1(name)); }

class PeerWindow : public QWidget {
public:
    bool refuseClose = false;
    QString replyTo;
    WindowHandle handle{[this](MsgId m, WParam w, LParam l) { return proc(m, w, l); }};

    ~PeerWindow() override { handle.destroyWindow(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }

private:
    LResult proc(MsgId m, WParam w, LParam l)
    {
        WindowBus& bus = WindowBus::instance();
        if (m == WM_CLOSE) {
            close();
        } else if (m == msgId("HALV TEST PING")) {
            const auto sender = WindowBus::currentSender();
            postMessage(HWND_BROADCAST, msgId("HALV TEST PONG"), w + 1, sender ? LParam(sender->pid) : 0);
        } else if (m == msgId("HALV TEST TEXT")) {
            const Hwnd back = bus.findWindow(replyTo);
            if (const QString* text = WindowBus::messageText(w))
                bus.postText(back, msgId("HALV TEST ECHO"), *text, l);
            else
                postMessage(back, msgId("HALV TEST NOTEXT"), 0, l);
        } else if (m == msgId("HALV TEST RENAME")) {
            if (const QString* text = WindowBus::messageText(w))
                setWindowTitle(*text);
        } else if (m == msgId("HALV TEST POST")) {
            postMessage(bus.findWindow(replyTo), msgId("HALV TEST POSTED"), w, l);
        } else if (m == msgId("HALV TEST ADD")) {
            return LResult(w) + l;
        }
        return 0;
    }
};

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
    WindowBus& bus = WindowBus::instance();
    int heard = 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Probe Window"));
    WindowHandle handle([&](MsgId m, WParam, LParam) {
        if (m == msgId("HALV TEST PROBE"))
            ++heard;
        return LResult(0);
    });
    bus.attachHandle(&window, handle);
    window.show();
    bool ok = true;
    auto check = [&](bool value, const char* what) {
        say(QStringLiteral("%1 %2").arg(value ? QStringLiteral("ok") : QStringLiteral("FAIL"),
                                        QString::fromLatin1(what)));
        ok = ok && value;
    };
    // A window of a process that is not us.
    const auto foreign = static_cast<Hwnd>((quint64(QCoreApplication::applicationPid() + 1) << 32) | 0x10000);
    check(!bus.isConnected(), "not connected");
    const Hwnd own = bus.findWindow(QStringLiteral("Probe Window"));
    check(own == handle.hwnd() && bus.localWindow(own) == &window, "finds own window");
    check(bus.findWindow(QStringLiteral("Somebody Else")) == kNoWindow, "finds nothing else");
    check(!bus.isInstanceRunning(QStringLiteral("HalvNyro")), "no instance running");
    check(bus.claimInstance(QStringLiteral("HalvNyro")), "claim works");
    check(!bus.isInstanceRunning(QStringLiteral("HalvNyro")), "still no other instance");
    check(!bus.isWindow(foreign), "foreign handle is no window");
    check(!postMessage(foreign, msgId("X"), 0, 0), "foreign post refused");
    check(sendMessage(foreign, WM_CLOSE) == 0, "foreign send answers 0");
    check(!bus.postText(foreign, msgId("X"), QStringLiteral("x")), "foreign text refused");
    check(!bus.showWindow(foreign, ShowCommand::Restore), "foreign show refused");
    bus.broadcast(QStringLiteral("HALV TEST PROBE"), 1, 2);
    check(waitFor([&] { return heard == 1; }, 5000), "broadcast reaches own window");
    check(bus.showWindow(own, ShowCommand::Minimize) && window.isMinimized(), "minimises own window");
    check(WindowBus::instance().findWindow(QStringLiteral("x")) == kNoWindow, "quiet again");
    handle.destroyWindow();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: windowbus_peer [--caption C] [--reply-to T] [--refuse-close] [--instance NAME] [--probe]\n"
                       "A second suite process for the window bus tests: one window that answers\n"
                       "the tests' messages, or with --probe a check of the bus inside this process.\n"),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    // The arguments are read before the application object: a wrong one is
    // told without a display.
    const QStringList args = QStringList{QString()} + commandLine.programArguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--caption") || a == QLatin1String("--reply-to") || a == QLatin1String("--instance"))
            ++i;
        else if (a != QLatin1String("--probe") && a != QLatin1String("--refuse-close"))
            return commandLine.unknownOption(a);
    }
    halv::Application app(argc, argv);
    auto option = [&](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    if (args.contains(QStringLiteral("--probe")))
        return probe();

    WindowBus& bus = WindowBus::instance();
    const QString instance = option(QStringLiteral("--instance"));
    if (!instance.isEmpty() && !bus.claimInstance(instance)) {
        say(QStringLiteral("INSTANCE TAKEN"));
        return 2;
    }

    PeerWindow window;
    window.refuseClose = args.contains(QStringLiteral("--refuse-close"));
    window.replyTo = option(QStringLiteral("--reply-to"));
    window.setWindowTitle(option(QStringLiteral("--caption")));
    const Hwnd handle = bus.attachHandle(&window, window.handle);
    window.show();
    say(QStringLiteral("READY %1").arg(quint64(handle)));
    return app.exec();
}
