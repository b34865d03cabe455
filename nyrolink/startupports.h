#pragma once

#include <QString>

namespace nyro {

// The feed's ports under HKEY_CURRENT_USER "Software\Halv\NyroFeed\Startup",
// read the way every client reads them, so the server listens where the
// clients will connect: decimal text values, a missing or unreadable one
// written back with its default.
class StartupPorts {
public:
    static const QString& keyPath();

    // The stored text as atoi reads it, truncated to 16 bits (so text that is
    // not a number gives 0). A value that is missing, not a string, not
    // NUL-terminated or longer than 255 bytes is replaced by defaultText, and
    // defaultPort is returned.
    static quint16 read(const QString& valueName, const char* defaultText, quint16 defaultPort);
};

} // namespace nyro
