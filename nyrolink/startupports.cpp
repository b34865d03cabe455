#include "startupports.h"

#include "platform/registrystore.h"

#include <cstdlib>

namespace nyro {

namespace {
constexpr int kTextBuffer = 255; // the clients' read buffer, NUL included
}

const QString& StartupPorts::keyPath()
{
    static const QString path = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
    return path;
}

quint16 StartupPorts::read(const QString& valueName, const char* defaultText, quint16 defaultPort)
{
    using namespace halv;
    const std::optional<RegValue> v = RegistryStore::value(RegRoot::CurrentUser, keyPath(), valueName);
    if (v && (v->type == REG_SZ_T || v->type == REG_EXPAND_SZ_T) && !v->data.isEmpty()
        && v->data.size() <= kTextBuffer && v->data.endsWith('\0')) {
        // atoi, with glibc's behaviour on overflow defined.
        return quint16(int(std::strtol(v->data.constData(), nullptr, 10)));
    }
    RegistryStore::writeString(RegRoot::CurrentUser, keyPath(), valueName, QString::fromLatin1(defaultText));
    return defaultPort;
}

} // namespace nyro
