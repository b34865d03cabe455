// Backtrove: removes the application bar's saved docking state, so the bar
// starts at its default place next time. Shows nothing and always ends with 0.
#include "platform/registrystore.h"

#include "feedwire/suiteconstants.h"
int main()
{
    using namespace halv;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, halv::kSuiteInterfaceKey,
                     KeyAllAccess, &key) == kRegSuccess) {
        // A missing value is the goal too; other failures are logged by the store.
        RegDeleteValue(key, QStringLiteral("Toolbar"));
        RegCloseKey(key);
    }
    return 0;
}
