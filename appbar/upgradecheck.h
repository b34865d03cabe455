#pragma once

// The upgrade check's conversation: the upgrade hosts in their order, the
// version server they name, and the version it reports. The monitor thread
// runs it once at start; "Check for Software Updates..." runs it again when
// the user asks.

#include <QString>
#include <optional>

class CLookupSocket;

namespace halv {

class CUpgradeCheck {
public:
    // The service's current version; nullopt when no upgrade host or version
    // server answered. Blocks, each call at most one step of the socket.
    static std::optional<QString> ServiceVersion(CLookupSocket& socket);
};

} // namespace halv
