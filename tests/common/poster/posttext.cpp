// A second suite process for the common tests: finds a window by caption on
// the window bus and posts it a registered message with a text.
//   posttext <caption> <message name> <text>
// Exits 0 when the post was accepted, 1 when no such window was found, 3 when
// the post failed, 2 for a wrong command line.
#include "platform/commandline.h"
#include "feedwire/suiteconstants.h"
#include "platform/windowbus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

using namespace halv;

int main(int argc, char** argv)
{
    const CommandLine commandLine(argc, argv,
                                  QStringLiteral("Usage: halv_posttext CAPTION MESSAGE TEXT\n"
                                                 "Posts TEXT with the registered MESSAGE to the window CAPTION\n"
                                                 "on the window bus: 0 posted, 1 no such window, 3 the post failed.\n"),
                                  QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    // Read before the application object: a wrong one is told without a display.
    const QStringList args = QStringList{QString()} + commandLine.programArguments();
    for (const QString& argument : args.mid(1))
        if (argument.startsWith(QLatin1Char('-')))
            return commandLine.unknownOption(argument);
    if (args.size() != 4)
        return commandLine.fail(QStringLiteral("needs CAPTION MESSAGE TEXT"));
    QApplication app(argc, argv);
    WindowBus& bus = WindowBus::instance();
    // The caller's window may still be on its way onto the bus.
    const QDeadlineTimer deadline(10000);
    Hwnd window = kNoWindow;
    while ((window = bus.findWindow(args.at(1))) == kNoWindow && !deadline.hasExpired())
        QThread::msleep(20);
    if (window == kNoWindow)
        return 1;
    return bus.postText(window, registerWindowMessage(args.at(2)), args.at(3)) ? 0 : 3;
}
