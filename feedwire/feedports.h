#pragma once

// The local feed client's four ports under the feed's start-up key in
// HKEY_CURRENT_USER (kFeedStartupKey), one decimal text value each, and the
// one rule every client and the feed client itself read them by.

#include <QString>
#include <array>

namespace halv {

enum class FeedPort { Level1, Level2, Lookup, Admin };

class FeedPorts {
public:
    struct Entry {
        FeedPort port;
        const char* valueName;
        quint16 defaultPort;
    };

    static const std::array<Entry, 4>& entries();
    static const Entry& entry(FeedPort port);

    // The stored text as atoi reads it, cut to 16 bits: " 5009" is 5009,
    // "9101x" is 9101, "70000" is 4464, and text that is not a number is 0
    // and left as it is. A value that is missing, not a string, or longer
    // than the clients' 255-byte buffer is written back with its default,
    // which is returned.
    static quint16 read(FeedPort port);
    static quint16 read(const QString& valueName, quint16 defaultPort);
};

} // namespace halv
