// halv_regwriter <registry file> <name> <count>: writes <count> values into
// "Software\Writers\Shared" and one key per value below "Software\Writers\<name>".
// With "-" for <count> it holds the file open instead, as a running program
// does: for each line on stdin it writes that value into
// "Software\Writers\<name>" and answers "ok" or "failed <why>", until stdin ends.
#include "platform/commandline.h"
#include "platform/registrystore.h"
#include "feedwire/suiteconstants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Drives RegistryStore from a process of its own, in one of two modes picked by the third
// argument. Both share the same start: help and option checks, then the registry path goes into
// the environment, then the writes begin. The counted mode stops at the first failed write with
// exit code 1, while the line mode reports a failure on stdout, carries on with the next line and
// ends with 0.
int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: halv_regwriter REGISTRY-FILE NAME COUNT\n"
                       "Writes COUNT values into \"Software\\Writers\\Shared\" and one key per value\n"
                       "below \"Software\\Writers\\NAME\" of REGISTRY-FILE. With \"-\" for COUNT, writes\n"
                       "a value of each line read on stdin into \"Software\\Writers\\NAME\" and answers\n"
                       "\"ok\" or \"failed\" with the cause, until stdin ends.\n"),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    // A lone "-" selects the line mode and must pass here. Anything else with a leading dash
    // counts as an option, a negative count such as -5 included.
    for (const QString& argument : commandLine.arguments())
        if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
            return commandLine.unknownOption(argument);
    if (argc != 4)
        return commandLine.fail(QStringLiteral("needs REGISTRY-FILE NAME COUNT"));
    qputenv("HALV_REGISTRY", argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    // For "-" this gives 0, which goes unused because the line mode returns before the loop.
    const int count = std::atoi(argv[3]);
    using namespace halv;
    if (std::strcmp(argv[3], "-") == 0) {
        const QString key = QStringLiteral("Software\\Writers\\%1").arg(name);
        char line[4096];
        // A line must fit into 4095 bytes, newline included, to be taken as one item.
        while (std::fgets(line, sizeof line, stdin)) {
            const QString item = QString::fromLocal8Bit(line).trimmed();
            if (RegistryStore::writeString(RegRoot::CurrentUser, key, item, item) == kRegSuccess)
                std::printf("ok\n");
            else
                std::printf("failed %s\n", qUtf8Printable(RegistryStore::lastError()));
            // A piped stdout is buffered in blocks, so without the flush a caller waiting for its
            // answer would never see it.
            std::fflush(stdout);
        }
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // For name A the items are A-0, A-1 and so on, so writers with different names add to the
        // shared key without replacing each other's values.
        const QString item = QStringLiteral("%1-%2").arg(name).arg(i);
        if (RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Writers\\Shared"),
                                       item, item)
                != kRegSuccess
            || RegistryStore::writeDword(RegRoot::CurrentUser,
                                         QStringLiteral("Software\\Writers\\%1\\%2").arg(name).arg(i),
                                         QStringLiteral("Index"), uint32_t(i))
                != kRegSuccess) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
