/*
 * Reads the upgrade hosts and ports from the current user's registry and lays them out as an
 * ordered list of connection tries. Each value falls back on its own, so one bad entry does not
 * disturb the other three.
 */
#include "appbar/upgradehosts.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

using namespace halv;

namespace {
// The port is stored as text. Empty text, "abc", "-1", "0" and "70000" all give the fallback,
// while " 5020 " is trimmed and accepted; the range check also keeps the cast from cutting the
// number short.
unsigned short readPort(const QString& name, unsigned short fallback)
{
    bool ok = false;
    const uint port = RegistryStore::readString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), name)
                          .trimmed()
                          .toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? static_cast<unsigned short>(port) : fallback;
}

// A value of blanks only is empty after trimming and gives the fallback.
QString readHost(const QString& name, const QString& fallback)
{
    const QString host =
        RegistryStore::readString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), name).trimmed();
    return host.isEmpty() ? fallback : host;
}
} // namespace

const QString& CUpgradeHosts::KeyPath()
{
    static const QString path = halv::kSuiteUpgradeKey;
    return path;
}

CUpgradeHosts CUpgradeHosts::Read()
{
    // The new object already holds the default hosts, which serve as the fallbacks for its own
    // fields.
    CUpgradeHosts hosts;
    hosts.primaryHost = readHost(QStringLiteral("PrimaryHost"), hosts.primaryHost);
    hosts.backupHost = readHost(QStringLiteral("BackupHost"), hosts.backupHost);
    hosts.firstPort = readPort(kUpgradeFirstPortValue, kUpgradeFirstPort);
    hosts.secondPort = readPort(kUpgradeSecondPortValue, kUpgradeSecondPort);
    return hosts;
}

// Pairs are not merged when they are equal: with the same primary and backup host, the list holds
// each host and port pair twice.
std::vector<std::pair<QString, unsigned short>> CUpgradeHosts::Attempts() const
{
    return {{primaryHost, firstPort}, {primaryHost, secondPort}, {backupHost, firstPort},
            {backupHost, secondPort}};
}
