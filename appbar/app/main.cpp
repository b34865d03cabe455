// HalvNyro: the main program of the suite.
#include "appbar/briskovapp.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/productversion.h"
#include "platform/commandline.h"
#include "platform/application.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {
// The bar only asks its monitor thread to quit; give it a moment to close
// its links before the process goes.
constexpr int kThreadEndMs = 3000;
} // namespace

int main(int argc, char** argv)
{
    // Before the application object: a help request needs no display.
    const halv::CommandLine commandLine(argc, argv, CBriskovApp::UsageText(), QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    // Also before it: a wrong option is told without a display.
    if (const QString unknown = CBriskovApp::UnknownArgument(commandLine.programArguments()); !unknown.isEmpty())
        return commandLine.unknownOption(unknown);

    halv::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvNyro"));
    QApplication::setQuitOnLastWindowClosed(false);

    CBriskovApp halvNyro(QApplication::arguments().mid(1));
    const bool served = halvNyro.InitInstance();
    const int code = served ? 0 : halvNyro.ExitCode();

    const QDeadlineTimer deadline(kThreadEndMs);
    QTimer wake; // so that the wait below looks again now and then
    wake.start(20);
    while (CNyroFeedMonitorThread::RunningCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (CNyroFeedMonitorThread::RunningCount() > 0) {
        // Still inside the blocking upgrade check: end without it.
        std::fflush(nullptr);
        _exit(code);
    }
    return code;
}
