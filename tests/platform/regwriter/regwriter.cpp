// halv_regwriter <registry file> <name> <count>: writes <count> values into
// "Software\Writers\Shared" and one key per value below "Software\Writers\<name>".
#include "platform/registrystore.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    qputenv("HALV_REGISTRY", argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    using namespace halv;
    for (int i = 0; i < count; ++i) {
        const QString item = QStringLiteral("%1-%2").arg(name).arg(i);
        if (RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Writers\\Shared"),
                                       item, item)
                != kRegSuccess
            || RegistryStore::writeDword(RegRoot::CurrentUser,
                                         QStringLiteral("Software\\Writers\\%1\\%2").arg(name).arg(i),
                                         QStringLiteral("Index"), uint32_t(i))
                != kRegSuccess) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
