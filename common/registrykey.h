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

    // Values of the open key. The getters return the registry's status
    // (0 on success).
    halv::RegStatus SetDword(uint32_t value, const QString& name);
    // As REG_SZ with its terminating NUL.
    halv::RegStatus SetString(const QString& text, const QString& name);
    // Up to 4 bytes of whatever type is stored; value keeps what it held when
    // the read fails.
    halv::RegStatus GetDword(const QString& name, uint32_t& value) const;
    // A REG_SZ or REG_EXPAND_SZ text of at most 255 characters with its NUL
    // (256 bytes); text is emptied when the read fails.
    halv::RegStatus GetString(const QString& name, QString& text) const;

    halv::HKEY GetKey() const { return m_hKey; }
    bool IsOpen() const { return m_bIsOpen; }

private:
    halv::HKEY m_hKey = nullptr;
    bool m_bIsOpen = false;
};
