#include "common/registrykey.h"

bool CRegistryKey::Open(halv::HKEY /*root*/, const QString& path, uint32_t /*access*/)
{
    m_bIsOpen = halv::RegOpenKeyEx(halv::HKEY_CURRENT_USER, path, halv::KeyAllAccess, &m_hKey)
        == halv::kRegSuccess;
    return m_bIsOpen;
}

void CRegistryKey::Close()
{
    // Closing what was never opened leaves the key closed, not "open".
    if (!m_hKey) {
        m_bIsOpen = false;
        return;
    }
    m_bIsOpen = halv::RegCloseKey(m_hKey) != halv::kRegSuccess;
    m_hKey = nullptr;
}
