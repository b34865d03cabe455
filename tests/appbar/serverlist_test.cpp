// The service's server list: parsing, the numbered keys, and "AutoConnect".
#include "appbar/autoconnect.h"
#include "appbar/halvserversipandports.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {
QString entryKey(const QString& name) { return CHalvServersIPAndPorts::KeyPath() + QLatin1Char('\\') + name; }
QString ip(const QString& name) { return RegistryStore::readString(RegRoot::CurrentUser, entryKey(name), QStringLiteral("IP")); }
QString port(const QString& name) { return RegistryStore::readString(RegRoot::CurrentUser, entryKey(name), QStringLiteral("Port")); }
} // namespace

TEST(ServerList, ParseTakesTokensWithABlank)
{
    struct Row {
        const char* text;
        QStringList addresses;
        QStringList ports;
    };
    const Row rows[] = {
        {"S,IP,10.0.0.1 60020,10.0.0.2 5020,host.example 25", {"10.0.0.1", "10.0.0.2", "host.example"},
         {" 60020", " 5020", " 25"}},
        // An entry without a blank takes no number; runs of commas are one separator.
        {"S,IP,,10.0.0.1 1,nospace,,10.0.0.2 2,", {"10.0.0.1", "10.0.0.2"}, {" 1", " 2"}},
        // Only the first blank splits: the rest stays in the port text.
        {"S,IP,a b c", {"a"}, {" b c"}},
        {"S,IP", {}, {}},
        {"", {}, {}},
    };
    CHalvServersIPAndPorts list;
    for (const Row& r : rows) {
        list.Parse(QString::fromLatin1(r.text));
        EXPECT_EQ(list.Addresses(), r.addresses) << r.text;
        EXPECT_EQ(list.Ports(), r.ports) << r.text;
    }
}

TEST(ServerList, KeyNames)
{
    EXPECT_EQ(CHalvServersIPAndPorts::GetServerKeyName(0), QStringLiteral("Server01"));
    EXPECT_EQ(CHalvServersIPAndPorts::GetServerKeyName(5), QStringLiteral("Server06"));
    EXPECT_EQ(CHalvServersIPAndPorts::GetServerKeyName(11), QStringLiteral("Server12"));
    EXPECT_EQ(CHalvServersIPAndPorts::GetServerKeyName(99), QStringLiteral("Server100"));
    EXPECT_EQ(CHalvServersIPAndPorts::KeyPath(), QStringLiteral("Software\\Halv\\NyroFeed\\ServersIPAndPorts"));
}

TEST(ServerList, SaveWritesEntriesAndRemovesStaleOnes)
{
    // An unrelated key beside the entries is left alone.
    RegistryStore::writeString(RegRoot::CurrentUser, entryKey(QStringLiteral("Notes")), QStringLiteral("x"),
                               QStringLiteral("kept"));
    CHalvServersIPAndPorts list;
    list.Parse(QStringLiteral("S,IP,10.0.0.1 1,10.0.0.2 2,10.0.0.3 3,10.0.0.4 4,10.0.0.5 5,10.0.0.6 25"));
    list.Save();
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("Server%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(ip(name), QStringLiteral("10.0.0.%1").arg(i));
    }
    EXPECT_EQ(port(QStringLiteral("Server06")), QStringLiteral(" 25")); // the mail relay, blank kept
    const auto value = RegistryStore::value(RegRoot::CurrentUser, entryKey(QStringLiteral("Server01")), QStringLiteral("IP"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, uint32_t(REG_SZ_T));

    // A shorter list rewrites its entries and removes the ones above it, so
    // no stale mail relay stays behind.
    list.Parse(QStringLiteral("S,IP,192.168.1.1 7,192.168.1.2 8"));
    list.Save();
    EXPECT_EQ(ip(QStringLiteral("Server01")), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(port(QStringLiteral("Server02")), QStringLiteral(" 8"));
    for (const char* gone : {"Server03", "Server06"})
        EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, entryKey(QString::fromLatin1(gone)))) << gone;
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, entryKey(QStringLiteral("Notes"))));

    // A list without entries (a damaged line) leaves the stored list alone.
    list.Parse(QStringLiteral("S,IP"));
    list.Save();
    EXPECT_EQ(ip(QStringLiteral("Server02")), QStringLiteral("192.168.1.2"));
}

TEST(AutoConnect, DefaultWrittenAndToggled)
{
    const QString key = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
    const QString name = QStringLiteral("AutoConnect");
    EXPECT_FALSE(GetAutoConnect());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, key, name), QStringLiteral("0"));

    SetAutoConnect(1);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, key, name), QStringLiteral("1"));
    EXPECT_TRUE(GetAutoConnect());

    // Only the low 16 bits count; a non-number is 0; a number value is rewritten as "0".
    RegistryStore::writeString(RegRoot::CurrentUser, key, name, QStringLiteral("65536"));
    EXPECT_FALSE(GetAutoConnect());
    RegistryStore::writeString(RegRoot::CurrentUser, key, name, QStringLiteral("65537"));
    EXPECT_TRUE(GetAutoConnect());
    RegistryStore::writeString(RegRoot::CurrentUser, key, name, QStringLiteral("yes"));
    EXPECT_FALSE(GetAutoConnect());
    RegistryStore::writeDword(RegRoot::CurrentUser, key, name, 1);
    EXPECT_FALSE(GetAutoConnect());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, key, name), QStringLiteral("0"));
}
