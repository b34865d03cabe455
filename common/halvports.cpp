#include "common/halvports.h"

#include <cstdlib>
#include <cstring>

using namespace halv;

namespace {
const QString kStartupKey = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
constexpr uint32_t kTextBuffer = 255;
} // namespace

CHalvPorts::~CHalvPorts()
{
    CloseKey();
}

void CHalvPorts::CloseKey()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

bool CHalvPorts::WriteDefault(const char* valueName, const char* defaultText)
{
    return RegSetValueEx(m_key, QString::fromLatin1(valueName), REG_SZ_T, defaultText,
                         uint32_t(std::strlen(defaultText) + 1))
        == kRegSuccess;
}

unsigned short CHalvPorts::GetPort(const char* valueName, const char* defaultText,
                                   unsigned short defaultPort)
{
    const QString name = QString::fromLatin1(valueName);
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyRead, &m_key) == kRegSuccess) {
        char text[kTextBuffer];
        uint32_t type = 0;
        uint32_t size = sizeof text;
        // Only a string that ends inside the buffer with its NUL is taken.
        if (RegQueryValueEx(m_key, name, &type, text, &size) == kRegSuccess
            && (type == REG_SZ_T || type == REG_EXPAND_SZ_T) && size > 0
            && text[size - 1] == '\0') {
            CloseKey();
            // atoi, with glibc's behaviour on overflow defined.
            return static_cast<unsigned short>(static_cast<int>(std::strtol(text, nullptr, 10)));
        }
        CloseKey();
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyAllAccess, &m_key) == kRegSuccess)
            WriteDefault(valueName, defaultText);
    } else if (RegCreateKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyAllAccess, &m_key)
               == kRegSuccess) {
        WriteDefault(valueName, defaultText);
    }
    CloseKey();
    return defaultPort;
}
