// A second suite process for the Corewell tests: it starts as the main program
// does, asking IsSuiteRunning(0). It prints "RUNNING" and exits with 1 when
// another instance holds the name; otherwise it prints "CLAIMED" and keeps the
// name until it is killed.
#include "outside/corewell/corewell.h"
#include "platform/commandline.h"
#include "feedwire/suiteconstants.h"
#include "platform/application.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: corewell_peer\n"
                       "A second suite process for the Corewell tests: prints RUNNING and ends with 1\n"
                       "when another instance runs, else prints CLAIMED and runs until killed.\n"),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    if (const QStringList own = commandLine.programArguments(); !own.isEmpty())
        return commandLine.unknownOption(own.first());
    halv::Application app(argc, argv);
    if (Corewell::IsSuiteRunning(0)) {
        std::puts("RUNNING");
        return 1;
    }
    std::puts("CLAIMED");
    std::fflush(stdout);
    return app.exec();
}
