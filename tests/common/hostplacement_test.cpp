// The host window's place as the controls keep it: the rectangle with its
// ".Maximized" flag under one name, read back by the flag's stored type.
#include "common/hostplacement.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString kKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Placed");
const QString kName = QStringLiteral("RectPosition.IBM - Somewhere");

} // namespace

TEST(HostPlacement, TheMaximizedFlagIsADword)
{
    // Only the data bytes of the built value are kept, so a row can pair them with a type of its
    // own.
    const auto dword = [](uint32_t n) { return RegValue::fromDword(QString(), n).data; };
    struct Case {
        const char* what;
        uint32_t type;
        QByteArray data;
        uint32_t flag;
    };
    // The flag counts only when the stored type is a DWORD: the text row holds the two bytes '0'
    // and NUL, the binary row a single byte 1, and both must read as 0.
    const Case cases[] = {
        {"0", REG_DWORD_T, dword(0), 0},
        {"1", REG_DWORD_T, dword(1), 1},
        {"2", REG_DWORD_T, dword(2), 2},
        {"256: its first byte is 0", REG_DWORD_T, dword(256), 256},
        {"the text 0", REG_SZ_T, QByteArray("0", 2), 0},
        {"one byte of binary", REG_BINARY_T, QByteArray(1, '\1'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryStore::writeValue(RegRoot::CurrentUser, kKey, RegValue{kName + ".Maximized", c.type, c.data});
        EXPECT_EQ(HostPlacement::ReadMaximizedFlag(kKey, kName), c.flag);
        // The plain form is true for a nonzero flag, so 256 counts as maximized although its
        // lowest byte is 0.
        EXPECT_EQ(HostPlacement::ReadMaximized(kKey, kName), c.flag != 0);
    }
}

TEST(HostPlacement, WrittenReadAndForgottenUnderOneName)
{
    // Both reads must cope with a name that holds nothing yet.
    EXPECT_FALSE(HostPlacement::ReadStoredRect(kKey, kName));
    EXPECT_FALSE(HostPlacement::ReadMaximized(kKey, kName));

    ASSERT_TRUE(HostPlacement::Write(kKey, kName, QRect(40, 50, 700, 480), true));
    EXPECT_EQ(HostPlacement::ReadStoredRect(kKey, kName), QRect(40, 50, 700, 480));
    // The fallback 7 differs from both flag values, so a missing value cannot pass for a written
    // 1.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, kKey, kName + ".Maximized", 7), 1u);

    HostPlacement::Forget(kKey, kName);
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kKey, kName));
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kKey, kName + ".Maximized"));
}
