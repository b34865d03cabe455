/*
 * Maps each of the feed client's ports to its registry value and default, and reads the registry
 * on each call. The enum overload of read() picks the table row and hands its name and default to
 * the other overload.
 */
#include "feedwire/feedports.h"
#include "feedwire/feedwirelog.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

namespace halv {

const std::array<FeedPorts::Entry, 4>& FeedPorts::entries()
{
    static const std::array<Entry, 4> table = {{
        {FeedPort::Level1, "Level1Port", 5009},
        {FeedPort::Level2, "Level2Port", 9200},
        {FeedPort::Lookup, "LookupPort", 9100},
        {FeedPort::Admin, "AdminPort", 9300},
    }};
    return table;
}

const FeedPorts::Entry& FeedPorts::entry(FeedPort port)
{
    // The enum value is the row number, so the table must keep the enum's order: Lookup is 2, the
    // third row.
    return entries()[static_cast<size_t>(port)];
}

quint16 FeedPorts::read(FeedPort port)
{
    const Entry& e = entry(port);
    return read(QString::fromLatin1(e.valueName), e.defaultPort);
}

quint16 FeedPorts::read(const QString& valueName, quint16 defaultPort)
{
    const auto port = static_cast<quint16>(RegistryStore::readNumberTextOrWriteDefault(
        RegRoot::CurrentUser, kFeedStartupKey, valueName, defaultPort));
    // Kept as the clients have always read it, but no link can reach port 0.
    if (port == 0)
        qCWarning(lcFeedwire, "\"%s\" under the feed's start-up key reads as port 0", qUtf8Printable(valueName));
    return port;
}

} // namespace halv
