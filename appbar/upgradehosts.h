#pragma once

// Where the upgrade check looks: the service's primary and backup upgrade
// hosts, each tried on the two fixed ports, under HKEY_CURRENT_USER
// "Software\Halv\HalvNyro\Upgrade":
//   "PrimaryHost", "BackupHost"  host names or addresses ("127.0.0.1");
//   "FirstPort", "SecondPort"    60020 and 5020; only tests, whose machine
//                                may have those ports taken, set them.
// Missing values take their defaults and are not written.

#include "feedwire/suiteconstants.h"

#include <QString>
#include <utility>
#include <vector>

struct CUpgradeHosts {
    static const QString& KeyPath();

    QString primaryHost = QStringLiteral("127.0.0.1");
    QString backupHost = QStringLiteral("127.0.0.1");
    unsigned short firstPort = halv::kUpgradeFirstPort;
    unsigned short secondPort = halv::kUpgradeSecondPort;

    static CUpgradeHosts Read();
    // Primary on both ports, then the backup on both: the order of the tries.
    std::vector<std::pair<QString, unsigned short>> Attempts() const;
};
