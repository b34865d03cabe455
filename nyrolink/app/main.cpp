// nyrolink: the simulated local feed client and market.
#include "nyrolink/clientlog.h"
#include "nyrolink/descriptorroom.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "platform/commandline.h"
#include "platform/productversion.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

// The feed client's version, as the main program reads it from this file.
#define NYROLINK_VERSION "5.2.0.0"
HALV_EMBED_PRODUCT_VERSION(NYROLINK_VERSION);

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(argc, argv, nyro::FeedOptions::helpText(),
                                        QStringLiteral(NYROLINK_VERSION));
    nyro::FeedOptions options;
    QString error;
    if (!options.parse(commandLine.arguments(), &error))
        return commandLine.fail(error);
    if (options.helpAsked)
        return commandLine.printHelp();
    if (options.versionAsked)
        return commandLine.printVersion();

    QCoreApplication app(argc, argv);
    // Room for many clients: each level-1 client a writer thread writes
    // holds two descriptors.
    if (!nyro::DescriptorRoom::setLimit(options.maxFiles, &error))
        std::fprintf(stderr, "nyrolink: the open-file limit stays as it was: %s\n", qPrintable(error));
    // Default ports in place of a damaged store's would hide the damage.
    if (!halv::RegistryStore::check(&error)) {
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(error));
        return 1;
    }
    if (!options.readRegistryPorts(&error)) {
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(error));
        return 1;
    }

    QString warning;
    options.readRegistryHours(&warning);
    if (!warning.isEmpty())
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(warning));

    // A log it cannot write is a wrong argument: one line, before any port.
    if (!options.logFile.isEmpty() && !nyro::ClientLog::open(options.logFile, &error))
        return commandLine.fail(error);
    nyro::FeedService service(options);
    switch (service.start(&error)) {
    case nyro::FeedService::StartResult::AlreadyRunning:
        return 0; // the running instance serves; the main program starts us on every reconnect
    case nyro::FeedService::StartResult::Failed:
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(error));
        return 1;
    case nyro::FeedService::StartResult::Ok:
        break;
    }
    std::fprintf(stdout, "nyrolink listening on 127.0.0.1: level-1 %u, level-2 %u, lookup %u, admin %u\n",
                 options.level1Port, options.level2Port, options.lookupPort, options.adminPort);
    const nyro::SessionClock& clock = service.engine().clock();
    std::string when;
    clock.appendDateCompact(when);
    when += ' ';
    nyro::SessionClock::appendTime(when, clock.timeOfDayUs(), false);
    if (service.demoSession())
        std::fprintf(stdout, "nyrolink session: demo, %s ET (the exchange is closed now; --hours real, or registry "
                             "value \"SessionHours\" \"real\", keeps its hours)\n", when.c_str());
    else
        std::fprintf(stdout, "nyrolink session: %s ET\n", when.c_str());
    std::fflush(stdout);
    return app.exec();
}
