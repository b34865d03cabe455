/*
 * Splits a server list text into addresses and ports and mirrors them into numbered registry keys.
 * Parse fills two parallel lists, in which one index means one server, and Save writes what the
 * last Parse left. Save also prunes old keys, so the registry matches the list in length as well.
 */
#include "appbar/halvserversipandports.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QRegularExpression>

using namespace halv;

const QString& CHalvServersIPAndPorts::KeyPath()
{
    return halv::kServersIPAndPortsKey;
}

void CHalvServersIPAndPorts::Parse(const QString& text)
{
    m_addresses.clear();
    m_ports.clear();
    for (const QString& token : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // From "S,LIST,alpha 5009,beta 5010" the first two tokens have no blank and are dropped;
        // alpha becomes entry 0 with the port text " 5009", beta entry 1.
        const qsizetype blank = token.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        m_addresses << token.left(blank);
        m_ports << token.mid(blank);
    }
}

QString CHalvServersIPAndPorts::GetServerKeyName(int index)
{
    // Two digits are a minimum: index 0 gives Server01, index 99 gives Server100.
    return QStringLiteral("Server%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

void CHalvServersIPAndPorts::Save() const
{
    // Without this return, the pruning below would count every numbered key as beyond the end and
    // delete it.
    if (m_addresses.isEmpty())
        return;
    for (int i = 0; i < m_addresses.size(); ++i) {
        const QString key = QStringLiteral("%1\\%2").arg(KeyPath(), GetServerKeyName(i));
        HKEY handle = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, key, KeyAllAccess, &handle) != kRegSuccess)
            continue;
        for (const auto& [name, value] : {std::pair{halv::kServerIPValue, m_addresses[i]},
                                          std::pair{halv::kServerPortValue, m_ports[i]}}) {
            // The extra byte is the terminating null, which QByteArray keeps behind its data.
            const QByteArray bytes = value.toUtf8();
            // A refused write is logged by the registry store; the feed client
            // keeps the list it had.
            RegSetValueEx(handle, name, REG_SZ_T, bytes.constData(), uint32_t(bytes.size() + 1));
        }
        RegCloseKey(handle);
    }
    // Entries beyond the new list's end are stale.
    static const QRegularExpression entryName(QStringLiteral("^Server(\\d+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The number counts, not its spelling: with three entries Server04 and Server4 both go,
    // Server03 stays. Keys with other names are left alone.
    for (const QString& name : RegistryStore::subKeys(RegRoot::CurrentUser, KeyPath())) {
        const auto match = entryName.match(name);
        if (match.hasMatch() && match.captured(1).toLongLong() > m_addresses.size())
            RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("%1\\%2").arg(KeyPath(), name));
    }
}
