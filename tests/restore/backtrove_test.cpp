// Backtrove runs as its own process on the test's registry file.
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString kInterface = QStringLiteral("Software\\Halv\\HalvNyro\\Interface");

int runBacktrove()
{
    // Let the program see everything this process wrote.
    RegistryStore::close();
    QProcess process;
    process.start(halvtest::binPath(QStringLiteral("backtrove")), {});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    RegistryStore::close();
    return process.exitCode();
}

} // namespace

TEST(Backtrove, RemovesOnlyTheSavedBarState)
{
    const QByteArray state(48, '\x07');
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kInterface,
                                        {QStringLiteral("Toolbar"), REG_BINARY_T, state}),
              kRegSuccess);
    RegistryStore::writeString(RegRoot::CurrentUser, kInterface, QStringLiteral("ShowLogo"),
                               QStringLiteral("1"));
    RegistryStore::writeDword(RegRoot::CurrentUser, kInterface + QStringLiteral("\\Workspaces\\Day"),
                              QStringLiteral("Kept"), 5);
    // A "Toolbar" value elsewhere is not the bar's.
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro"),
                               QStringLiteral("Toolbar"), QStringLiteral("other"));

    EXPECT_EQ(runBacktrove(), 0);

    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kInterface, QStringLiteral("Toolbar")));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kInterface, QStringLiteral("ShowLogo")),
              QStringLiteral("1"));
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser,
                                       kInterface + QStringLiteral("\\Workspaces\\Day"),
                                       QStringLiteral("Kept")),
              5u);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro"),
                                        QStringLiteral("Toolbar")),
              QStringLiteral("other"));
}

TEST(Backtrove, EndsWithZeroWhenTheValueOrKeyIsMissing)
{
    // No key at all: nothing is created.
    EXPECT_EQ(runBacktrove(), 0);
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, kInterface));

    // The key without the value: it stays as it was.
    RegistryStore::writeString(RegRoot::CurrentUser, kInterface, QStringLiteral("ShowLogo"),
                               QStringLiteral("0"));
    EXPECT_EQ(runBacktrove(), 0);
    const QList<RegValue> values = RegistryStore::values(RegRoot::CurrentUser, kInterface);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.first().name, QStringLiteral("ShowLogo"));

    // Run twice in a row after a value: the second finds nothing and still ends with 0.
    RegistryStore::writeValue(RegRoot::CurrentUser, kInterface,
                              {QStringLiteral("Toolbar"), REG_BINARY_T, QByteArray(48, '\0')});
    EXPECT_EQ(runBacktrove(), 0);
    EXPECT_EQ(runBacktrove(), 0);
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kInterface, QStringLiteral("Toolbar")));
}
