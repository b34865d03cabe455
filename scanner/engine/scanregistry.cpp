/*
 * Reads and writes single settings by full path and finds the user's login id. Nothing is cached,
 * so every call goes back to the underlying store.
 */
#include "scanner/engine/scanregistry.h"

#include "scanner/engine/scanconstants.h"

#include "common/halvregbase.h"
#include "common/registryvalue.h"
#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"

namespace halv::scan {

void SetRegString(const QString& path, const QString& value)
{
    CHalvRegBase::WriteRegString(path, value);
}

int GetRegInt(const QString& path, int defaultValue)
{
    // The default passes through uint32_t and back, so a negative one such as -1 returns
    // unchanged.
    CRegistryValue value;
    value.SetPath(path, uint32_t(defaultValue), true);
    return int(value.ReadNumber());
}

void SetRegInt(const QString& path, int value)
{
    CRegistryValue reg;
    reg.SetPath(path, uint32_t(0), true);
    reg.WriteNumber(uint32_t(value));
}

QString ReadLoginId()
{
    const QString login = Corewell::GetLoginId();
    if (!login.isEmpty())
        return login;
    // The suite key is joined to the value name with its own backslash here.
    return CHalvRegBase::ReadRegString(kSuiteStartupKey + QLatin1Char('\\') + kLoginValue, QString());
}

} // namespace halv::scan
