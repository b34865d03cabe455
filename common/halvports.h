#pragma once

// The local feed client's ports under the feed's start-up key in
// HKEY_CURRENT_USER, one decimal text value per port, read by
// the feed's one rule (feedwire/feedports.h): a missing or unreadable value
// is written back with its default.

class CHalvPorts {
public:
    CHalvPorts() = default;
    virtual ~CHalvPorts();

    // atoi of the stored text, truncated to 16 bits; a text that is not a
    // number gives 0, which is returned and left as it is. defaultText is
    // what defaultPort reads as.
    unsigned short GetPort(const char* valueName, const char* defaultText,
                           unsigned short defaultPort);
};
