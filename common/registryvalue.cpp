/*
 * Splits a full path into key path and value name, then reads or writes that one value, opening
 * the key for each operation and closing it afterwards. SetPath comes first, because it supplies
 * the names and the default that the other methods use. Reads and writes share the held value and
 * m_bLoaded, which lets a later write of an unchanged value be skipped unless force-write is on.
 */
#include "common/registryvalue.h"

using namespace halv;

namespace {

QString trimBackslashes(QString text)
{
    while (text.startsWith(QLatin1Char('\\')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

} // namespace

void CRegistryValue::Reset(const QString& fullPath, bool forceWrite, HKEY root)
{
    m_bForceWrite = forceWrite;
    m_hRootKey = root;
    // The held value came from the former path, so it must not cause the first write to the new
    // one to be skipped.
    m_bLoaded = false;
    QString path = fullPath;
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    // "\Software\App\Size" has lost its leading '\' by now and splits into key "Software\App" and
    // value "Size". A path ending in '\' gives an empty value name.
    const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
    if (last < 0) {
        m_strKeyPath.clear();
        m_strValueName = path;
        return;
    }
    m_strKeyPath = trimBackslashes(path.left(last));
    m_strValueName = trimBackslashes(path.mid(last + 1));
}

void CRegistryValue::SetPath(const QString& fullPath, const QString& defaultText, bool forceWrite,
                             HKEY root)
{
    m_strDefault = defaultText;
    Reset(fullPath, forceWrite, root);
}

void CRegistryValue::SetPath(const QString& fullPath, uint32_t defaultNumber, bool forceWrite,
                             HKEY root)
{
    m_dwDefault = defaultNumber;
    Reset(fullPath, forceWrite, root);
}

void CRegistryValue::CloseKey()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

QString CRegistryValue::Read()
{
    QString result = m_strDefault;
    if (RegOpenKeyEx(m_hRootKey, m_strKeyPath, KeyRead, &m_hKey) != kRegSuccess)
        return result;
    uint32_t type = 0;
    uint32_t size = 0;
    // The first query passes no buffer and learns only type and size, so the buffer can fit the
    // text. The type is tested again after the second query because the value may change between
    // the two calls.
    if (RegQueryValueEx(m_hKey, m_strValueName, &type, nullptr, &size) == kRegSuccess
        && (type == REG_SZ_T || type == REG_EXPAND_SZ_T)) {
        QByteArray bytes(qsizetype(size), '\0');
        if (RegQueryValueEx(m_hKey, m_strValueName, &type, bytes.data(), &size) == kRegSuccess
            && (type == REG_SZ_T || type == REG_EXPAND_SZ_T)) {
            // Never past the stored bytes, with or without their NUL.
            bytes.resize(qsizetype(size));
            m_strValue = RegValue{m_strValueName, type, bytes}.text();
            m_bLoaded = true;
            result = m_strValue;
        }
    }
    CloseKey();
    return result;
}

void CRegistryValue::WriteBytes(uint32_t type, const void* data, uint32_t size)
{
    if (RegCreateKeyEx(m_hRootKey, m_strKeyPath, KeyWrite, &m_hKey) != kRegSuccess)
        return;
    // Only a successful store marks the held value as matching the registry.
    if (RegSetValueEx(m_hKey, m_strValueName, type, data, size) == kRegSuccess)
        m_bLoaded = true;
    CloseKey();
}

void CRegistryValue::Write()
{
    const RegValue v = RegValue::fromString(m_strValueName, m_strValue);
    WriteBytes(REG_SZ_T, v.data.constData(), uint32_t(v.data.size()));
}

void CRegistryValue::Write(const QString& text)
{
    // Until a read or write has succeeded, m_strValue says nothing about the registry, so even an
    // equal text is written.
    if (!m_bForceWrite && m_bLoaded && text == m_strValue)
        return;
    m_strValue = text;
    Write();
}

uint32_t CRegistryValue::ReadNumber()
{
    uint32_t result = m_dwDefault;
    if (RegOpenKeyEx(m_hRootKey, m_strKeyPath, KeyRead, &m_hKey) != kRegSuccess)
        return result;
    uint32_t type = 0;
    uint32_t number = 0;
    uint32_t size = sizeof number;
    // size goes in as 4 and comes back as the stored length, so a shorter REG_DWORD yields the
    // default, as does any other type.
    if (RegQueryValueEx(m_hKey, m_strValueName, &type, &number, &size) == kRegSuccess
        && type == REG_DWORD_T && size == sizeof number) {
        m_dwValue = number;
        m_bLoaded = true;
        result = number;
    }
    CloseKey();
    return result;
}

void CRegistryValue::WriteNumber()
{
    WriteBytes(REG_DWORD_T, &m_dwValue, sizeof m_dwValue);
}

void CRegistryValue::WriteNumber(uint32_t number)
{
    if (!m_bForceWrite && m_bLoaded && number == m_dwValue)
        return;
    m_dwValue = number;
    WriteNumber();
}
