#include "appbar/autoconnect.h"

#include "platform/registrystore.h"

#include <cstdlib>
#include <mutex>

using namespace halv;

namespace {
const QString kStartupKey = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
const QString kValueName = QStringLiteral("AutoConnect");
constexpr uint32_t kTextBuffer = 255;

// The process's one key object: each call opens and closes it.
std::mutex& keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

void writeText(HKEY key, const QByteArray& text)
{
    RegSetValueEx(key, kValueName, REG_SZ_T, text.constData(), uint32_t(text.size() + 1));
}
} // namespace

bool GetAutoConnect()
{
    std::lock_guard lock(keyMutex());
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyRead, &key) != kRegSuccess) {
        if (RegCreateKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyAllAccess, &key) == kRegSuccess) {
            writeText(key, "0");
            RegCloseKey(key);
        }
        return false;
    }
    char text[kTextBuffer];
    uint32_t type = 0;
    uint32_t size = sizeof text;
    const bool read = RegQueryValueEx(key, kValueName, &type, text, &size) == kRegSuccess
        && (type == REG_SZ_T || type == REG_EXPAND_SZ_T) && size > 0 && text[size - 1] == '\0';
    RegCloseKey(key);
    if (!read) {
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyAllAccess, &key) == kRegSuccess) {
            writeText(key, "0");
            RegCloseKey(key);
        }
        return false;
    }
    return static_cast<unsigned short>(std::strtol(text, nullptr, 10)) != 0;
}

void SetAutoConnect(unsigned short value)
{
    std::lock_guard lock(keyMutex());
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kStartupKey, KeyAllAccess, &key) != kRegSuccess)
        return;
    writeText(key, QByteArray::number(value));
    RegCloseKey(key);
}
