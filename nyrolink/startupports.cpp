/*
 * Passes both calls straight to the feed's own code, so key and port rules live there.
 */
#include "nyrolink/startupports.h"

#include "feedwire/feedports.h"

#include "feedwire/suiteconstants.h"
namespace nyro {

const QString& StartupPorts::keyPath()
{
    return halv::kFeedStartupKey;
}

quint16 StartupPorts::read(const QString& valueName, quint16 defaultPort)
{
    return halv::FeedPorts::read(valueName, defaultPort);
}

} // namespace nyro
