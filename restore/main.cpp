// Backtrove: removes the application bar's saved docking state, so the bar
// starts at its default place next time. Shows nothing and ends with 0,
// unless the settings file cannot be used (1) or its command line is wrong (2).
#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "platform/registrystore.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace halv;
    const CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: backtrove\n"
                       "Removes the application bar's saved docking state (the value \"Toolbar\" under\n"
                       "\"%1\" of the registry file), so that the bar starts\n"
                       "at its default place next time. Shows nothing and takes no arguments.\n"
                       "The registry file is $HALV_REGISTRY when set, otherwise\n"
                       "$XDG_CONFIG_HOME/halv/registry.db (~/.config/halv/registry.db).\n"
                       "\n"
                       "  -h, --help   this text\n"
                       "  --version    the suite's version\n").arg(kSuiteInterfaceKey),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    if (!commandLine.arguments().isEmpty())
        return commandLine.unknownOption(commandLine.arguments().first());

    QString problem;
    if (!RegistryStore::check(&problem, [](const QString& note) {
            std::fprintf(stderr, "backtrove: %s\n", qPrintable(note)); // that it waits for a lock
        })) {
        std::fprintf(stderr, "backtrove: %s\n", qPrintable(problem));
        return 1;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, halv::kSuiteInterfaceKey,
                     KeyAllAccess, &key) == kRegSuccess) {
        // A missing value is the goal too; other failures are logged by the store.
        RegDeleteValue(key, QStringLiteral("Toolbar"));
        RegCloseKey(key);
    }
    return 0;
}
