/*
 * Checks how a port number is read from text in the current user's registry, and what is written
 * back when that text cannot be used. GetPort takes a value name, a default text and a default
 * number; the tests then look at what the store holds. A value that is missing or does not read as
 * text is replaced by the default text. The first test needs the key to be absent, so nothing may
 * write it earlier in the same store.
 */
#include "common/halvports.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString kStartup = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");

std::optional<RegValue> stored(const char* name)
{
    return RegistryStore::value(RegRoot::CurrentUser, kStartup, name);
}

} // namespace

TEST(CHalvPorts, MissingKeyIsCreatedWithTheDefault)
{
    ASSERT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, kStartup));
    CHalvPorts ports;
    EXPECT_EQ(ports.GetPort("Level1Port", "5009", 5009), 5009);
    const auto v = stored("Level1Port");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, uint32_t(REG_SZ_T));
    // Five bytes: the four digits and the NUL that ends them, which is stored as part of the
    // value.
    EXPECT_EQ(v->data, QByteArray("5009", 5));

    // A missing value in an existing key is written back too.
    EXPECT_EQ(ports.GetPort("LookupPort", "9100", 9100), 9100);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kStartup, "LookupPort"), "9100");
}

TEST(CHalvPorts, StoredTextIsReadWithAtoi)
{
    // The number is cut to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Text without a
    // number gives 0 and not the default 9300, since the default stands in only for a value that
    // cannot be read.
    struct Case {
        QByteArray text; // with its NUL
        unsigned short port;
    } cases[] = {
        {QByteArray("5010", 5), 5010},
        {QByteArray("70000", 6), 4464}, // low 16 bits
        {QByteArray(" 42x", 5), 42},
        {QByteArray("-1", 3), 65535},
        {QByteArray("abc", 4), 0},
        {QByteArray("", 1), 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kStartup,
                                            RegValue{"AdminPort", REG_SZ_T, c.text}),
                  kRegSuccess);
        EXPECT_EQ(CHalvPorts().GetPort("AdminPort", "9300", 9300), c.port) << c.text.constData();
        // A text that reads, number or not, is left as it was.
        EXPECT_EQ(stored("AdminPort")->data, c.text) << c.text.constData();
    }
}

TEST(CHalvPorts, UnreadableValueIsOverwrittenWithTheDefault)
{
    // 6000 differs from the default 5009, so a value taken by mistake would show in the result.
    // The long text is 301 bytes with its NUL.
    const uint32_t number = 6000;
    struct Case {
        const char* what;
        RegValue value;
    } cases[] = {
        {"dword", RegValue{"Level1Port", REG_DWORD_T,
                           QByteArray(reinterpret_cast<const char*>(&number), 4)}},
        {"binary", RegValue{"Level1Port", REG_BINARY_T, QByteArray("6000", 5)}},
        {"no NUL", RegValue{"Level1Port", REG_SZ_T, QByteArray("6000", 4)}},
        {"too long", RegValue{"Level1Port", REG_SZ_T, QByteArray(300, '1') + '\0'}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kStartup, c.value), kRegSuccess);
        EXPECT_EQ(CHalvPorts().GetPort("Level1Port", "5009", 5009), 5009) << c.what;
        const auto v = stored("Level1Port");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, uint32_t(REG_SZ_T)) << c.what;
        EXPECT_EQ(v->data, QByteArray("5009", 5)) << c.what;
    }
}

TEST(CHalvPorts, LongestTextThatFitsIsRead)
{
    // 4 digits, 250 blanks and the NUL make 255, and the number ends at the first blank. The
    // result 9201 is one off the default 9200, so falling back to the default would be noticed.
    const QByteArray text = QByteArray("9201") + QByteArray(250, ' ') + '\0'; // 255 bytes
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kStartup,
                                        RegValue{"Level2Port", REG_SZ_T, text}),
              kRegSuccess);
    EXPECT_EQ(CHalvPorts().GetPort("Level2Port", "9200", 9200), 9201);
}
