#pragma once

#include <QString>

namespace nyro {

// The feed's ports under HKEY_CURRENT_USER under the feed's start-up key,
// read by the clients' own rule (feedwire/feedports.h), so the server listens
// where the clients will connect.
class StartupPorts {
public:
    static const QString& keyPath();

    // The stored text as atoi reads it, truncated to 16 bits (so text that is
    // not a number gives 0). A value that is missing, not a string, not
    // NUL-terminated or longer than 255 bytes is replaced by defaultPort's
    // text, and defaultPort is returned.
    static quint16 read(const QString& valueName, quint16 defaultPort);
};

} // namespace nyro
