// A second suite process for the common tests: finds a window by caption on
// the window bus and posts it a registered message with a text.
//   posttext <caption> <message name> <text>
// Exits 0 when the post was accepted, 1 when no such window was found, 2 when
// the post failed.
#include "platform/windowbus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

using namespace halv;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 3;
    WindowBus& bus = WindowBus::instance();
    // The caller's window may still be on its way onto the bus.
    const QDeadlineTimer deadline(10000);
    Hwnd window = kNoWindow;
    while ((window = bus.findWindow(args.at(1))) == kNoWindow && !deadline.hasExpired())
        QThread::msleep(20);
    if (window == kNoWindow)
        return 1;
    return bus.postText(window, registerWindowMessage(args.at(2)), args.at(3)) ? 0 : 2;
}
