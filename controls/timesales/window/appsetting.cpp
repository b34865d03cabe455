#include "controls/timesales/window/appsetting.h"

#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "platform/registrystore.h"

namespace halv {

bool ReadAppSetting(const QString& name, QString& text)
{
    // The control's buffer takes a value of any type, cut at its first NUL.
    const auto read = RegistryStore::readText(RegRoot::CurrentUser, timesales::kSettingsKey, name,
                                              {timesales::kAppSettingBytes, false, true});
    text = read.value_or(QString());
    return read.has_value();
}

void WriteAppSetting(const QString& name, const QString& text)
{
    if (RegistryStore::writeString(RegRoot::CurrentUser, timesales::kSettingsKey, name, text) !=
        kRegSuccess)
        qCWarning(lcTimeSales) << "setting not written:" << name;
}

void DeleteAppSetting(const QString& name)
{
    const QString key = timesales::kOlderSettingsKey;
    if (RegistryStore::value(RegRoot::CurrentUser, key, name))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
}

} // namespace halv
