/*
 * Keeps text settings under the current user's registry root, folding a missing value and a
 * refused empty one into the same false result.
 */
#include "common/appsetting.h"

#include "common/commonlog.h"
#include "platform/registrystore.h"

namespace halv {

bool ReadAppSetting(const QString& key, const QString& name, QString& text, AppSettingRead how)
{
    const auto read = RegistryStore::readText(RegRoot::CurrentUser, key, name, {how.bytes, false, true});
    // Overwritten on failure too, so a caller's default must be set after the call.
    text = read.value_or(QString());
    return read.has_value() && !(how.nonEmpty && text.isEmpty());
}

void WriteAppSetting(const QString& key, const QString& name, const QString& text)
{
    if (RegistryStore::writeString(RegRoot::CurrentUser, key, name, text) != kRegSuccess)
        qCWarning(lcCommon) << "setting not written:" << key << name;
}

} // namespace halv
