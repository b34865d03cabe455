// scan: the market scanner. Links to the local feed client, asks the scan
// login server where its scan server is, logs in there and shows the ranked
// result symbols live.

#include "scanner/frame/marketscanapp.h"
#include "scanner/engine/scanconstants.h"

#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "platform/application.h"

#include <QApplication>

namespace {

const char* const kUsage =
    "Usage: scan\n"
    "The market scanner: ranks the market's symbols on the service's scan server and shows\n"
    "them live from the local feed client. Started by the suite's main program.\n"
    "It ends when its window closes or when any of its links fails. Exit status: 0, 1 when\n"
    "its settings file cannot be used, or 3 when a socket error ended it (the error's\n"
    "number is written to standard error).\n"
    "  -h, --help     Show this help and exit.\n"
    "  --version      Show the version and exit.\n";

} // namespace

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(argc, argv, QString::fromLatin1(kUsage),
                                        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    if (!commandLine.arguments().isEmpty())
        return commandLine.unknownOption(commandLine.arguments().first());

    halv::Application app(argc, argv);
    // The title captions the message boxes. It is the application's name, not
    // a display name, which the desktop would add to the window's caption.
    QApplication::setApplicationName(QString::fromLatin1(halv::scan::kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(halv::kSuiteVersion));
    halv::scan::CMarketScanApp scan;
    return scan.Run();
}
