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

namespace {

// The buffer the suite reads a text value into.
constexpr uint32_t kStringBuffer = 256;
constexpr halv::RegStatus kUnsupportedType = 1630; // ERROR_UNSUPPORTED_TYPE

} // namespace

halv::RegStatus CRegistryKey::SetDword(uint32_t value, const QString& name)
{
    return halv::RegSetValueEx(m_hKey, name, halv::REG_DWORD_T, &value, sizeof value);
}

halv::RegStatus CRegistryKey::SetString(const QString& text, const QString& name)
{
    const halv::RegValue v = halv::RegValue::fromString(name, text);
    return halv::RegSetValueEx(m_hKey, name, halv::REG_SZ_T, v.data.constData(), uint32_t(v.data.size()));
}

halv::RegStatus CRegistryKey::GetDword(const QString& name, uint32_t& value) const
{
    uint32_t type = 0;
    uint32_t size = sizeof value;
    return halv::RegQueryValueEx(m_hKey, name, &type, &value, &size);
}

halv::RegStatus CRegistryKey::GetString(const QString& name, QString& text) const
{
    text.clear();
    QByteArray bytes(kStringBuffer, '\0');
    uint32_t type = 0;
    uint32_t size = kStringBuffer;
    const halv::RegStatus rc = halv::RegQueryValueEx(m_hKey, name, &type, bytes.data(), &size);
    if (rc != halv::kRegSuccess)
        return rc;
    // Only a text, and only one that ends, with its NUL, inside the buffer.
    if (type != halv::REG_SZ_T && type != halv::REG_EXPAND_SZ_T)
        return kUnsupportedType;
    bytes.resize(size);
    if (!bytes.contains('\0') && size >= kStringBuffer)
        return halv::kRegMoreData;
    text = halv::RegValue{name, type, bytes}.text();
    return halv::kRegSuccess;
}
