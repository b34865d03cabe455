// nyrolink: the simulated local feed client and market.
#include "nyrolink/clientlog.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "platform/productversion.h"

#include <QCoreApplication>
#include <cstdio>

// The feed client's version, as the main program reads it from this file.
HALV_EMBED_PRODUCT_VERSION("5.2.0.0");

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    nyro::FeedOptions options;
    QString error;
    if (!options.parse(args, &error)) {
        if (error.isEmpty()) { // --help
            std::fputs(nyro::FeedOptions::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "nyrolink: %s\n\n%s", qPrintable(error),
                     nyro::FeedOptions::helpText().toLocal8Bit().constData());
        return 2;
    }
    if (!options.readRegistryPorts(&error)) {
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(error));
        return 1;
    }

    if (!options.logFile.isEmpty() && !nyro::ClientLog::open(options.logFile, &error)) {
        std::fprintf(stderr, "nyrolink: %s\n", qPrintable(error));
        return 1;
    }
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
    std::fflush(stdout);
    return app.exec();
}
