/*
 * Deletes one named value of the current user under the older settings key, looking it up first so
 * an absent name causes no delete.
 */
#include "controls/timesales/window/appsetting.h"

#include "controls/timesales/window/tnswindowconstants.h"

#include "platform/registrystore.h"

namespace halv::timesales {

void DeleteAppSetting(const QString& name)
{
    const QString key = timesales::kOlderSettingsKey;
    if (RegistryStore::value(RegRoot::CurrentUser, key, name))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
}

} // namespace halv::timesales
