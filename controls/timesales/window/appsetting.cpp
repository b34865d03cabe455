#include "controls/timesales/window/appsetting.h"

#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "platform/registrystore.h"

namespace halv {

bool ReadAppSetting(const QString& name, QString& text)
{
    text.clear();
    const auto v = RegistryStore::value(RegRoot::CurrentUser, QString::fromLatin1(timesales::kSettingsKey), name);
    if (!v)
        return false;
    QByteArray bytes = v->data;
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    if (bytes.size() + 1 > timesales::kAppSettingBytes)
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

void WriteAppSetting(const QString& name, const QString& text)
{
    if (RegistryStore::writeString(RegRoot::CurrentUser, QString::fromLatin1(timesales::kSettingsKey), name, text) !=
        kRegSuccess)
        qCWarning(lcTimeSales) << "setting not written:" << name;
}

void DeleteAppSetting(const QString& name)
{
    const QString key = QString::fromLatin1(timesales::kOlderSettingsKey);
    if (RegistryStore::value(RegRoot::CurrentUser, key, name))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
}

} // namespace halv
