#pragma once

// The local feed client's ports under HKEY_CURRENT_USER
// "Software\Halv\NyroFeed\Startup", one decimal text value per port. A missing
// or unreadable value is written back with its default.

#include "platform/registrystore.h"

class CHalvPorts {
public:
    CHalvPorts() = default;
    // The key is only open during GetPort; a copy starts without one.
    CHalvPorts(const CHalvPorts&) {}
    CHalvPorts& operator=(const CHalvPorts&) { return *this; }
    virtual ~CHalvPorts();

    // atoi of the stored text, truncated to 16 bits; a text that is not a
    // number gives 0, which is returned and left as it is.
    unsigned short GetPort(const char* valueName, const char* defaultText,
                           unsigned short defaultPort);

private:
    void CloseKey();
    bool WriteDefault(const char* valueName, const char* defaultText);

    halv::HKEY m_key = nullptr;
};
