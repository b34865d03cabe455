#pragma once

// A key handle held for its owner, who also closes it.

#include "platform/registrystore.h"

#include <QString>

class CRegistryKey {
public:
    CRegistryKey() = default;
    // Leaves the key as it is: the owner closes it.
    ~CRegistryKey() = default;

    // Opens an existing key below HKEY_CURRENT_USER with all access; root and
    // access are taken for the callers' sake but not used.
    bool Open(halv::HKEY root, const QString& path, uint32_t access);
    void Close();

    halv::HKEY GetKey() const { return m_hKey; }
    bool IsOpen() const { return m_bIsOpen; }

private:
    halv::HKEY m_hKey = nullptr;
    bool m_bIsOpen = false;
};
