#pragma once

// One registry value addressed by one full path: key path, '\', value name.
// Text form (REG_SZ) and number form (4-byte REG_DWORD).

#include "platform/registrystore.h"

#include <QString>
#include <cstdint>

struct CRegistryValue {
    halv::HKEY m_hRootKey = halv::HKEY_CURRENT_USER;
    halv::HKEY m_hKey = nullptr; // open only while an operation runs
    QString m_strValueName;
    QString m_strKeyPath;
    QString m_strValue;   // text last read or to be written
    QString m_strDefault; // returned when the value cannot be read
    bool m_bLoaded = false;
    bool m_bForceWrite = false; // write even when the text equals the held one
    uint32_t m_dwValue = 0;
    uint32_t m_dwDefault = 0;

    // Splits fullPath at its last '\'; a path without '\' names a value
    // directly under the root.
    void SetPath(const QString& fullPath, const QString& defaultText, bool forceWrite,
                 halv::HKEY root = halv::HKEY_CURRENT_USER);
    void SetPath(const QString& fullPath, uint32_t defaultNumber, bool forceWrite,
                 halv::HKEY root = halv::HKEY_CURRENT_USER);

    // The stored text, or the default when the key or a REG_SZ/REG_EXPAND_SZ
    // value cannot be read.
    QString Read();
    // Writes m_strValue as REG_SZ with its NUL, creating the key when missing.
    void Write();
    // Holds and writes text, unless it equals the loaded text and force-write is off.
    void Write(const QString& text);

    // The stored 4-byte REG_DWORD, or the default number.
    uint32_t ReadNumber();
    void WriteNumber();
    void WriteNumber(uint32_t number);

private:
    void Reset(const QString& fullPath, bool forceWrite, halv::HKEY root);
    void WriteBytes(uint32_t type, const void* data, uint32_t size);
    void CloseKey();
};
