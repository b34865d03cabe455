// The snap quote's registry values: display settings, recent symbols and the
// per-window values, with values of the wrong type or size.
#include "controls/snapquote/snapquotesettingskey.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::snapquote;

namespace {

// Checks how the snap quote's settings are laid out in the registry and what loading does with
// values it cannot use. Writes and reads go through SnapQuoteSettingsKey on one side and directly
// through RegistryStore on the other, so stored types and bytes are tested apart from the code
// that interprets them. All tests share one key under the current user, and each begins by
// deleting it.
const QString kKey = SnapQuoteSettingsKey::KeyPath();

class SnapQuoteSettings : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTree(HKEY_CURRENT_USER, kKey); }
    // Stores the bytes exactly as given, with no terminating NUL added and no match enforced
    // between type and content. That is how the tests plant values the settings code would not
    // write itself.
    static void put(const QString& name, const QByteArray& bytes, uint32_t type)
    {
        RegValue value;
        value.name = name;
        value.type = type;
        value.data = bytes;
        RegistryStore::writeValue(RegRoot::CurrentUser, kKey, value);
    }
    static SnapQuoteDisplaySettings load()
    {
        // Starts from a default-constructed struct, so a value that is missing or refused shows up
        // as its default.
        SnapQuoteDisplaySettings s;
        SnapQuoteSettingsKey key;
        key.Load(s);
        return s;
    }
};

TEST_F(SnapQuoteSettings, EmptyKeyMeansExchangeFormatting)
{
    const SnapQuoteDisplaySettings s = load();
    EXPECT_FALSE(s.rawPrices);
    EXPECT_EQ(s.colors.upward, 65280u);
    EXPECT_EQ(s.fontName, "Arial");
}

TEST_F(SnapQuoteSettings, SaveAndLoadRoundTrip)
{
    SnapQuoteDisplaySettings s;
    s.fontSize = 10.5f;
    s.italic = true;
    s.rawPrices = true;
    s.colors.background = 0x123456;
    {
        // The inner scope destroys the key object before the registry is read back.
        SnapQuoteSettingsKey key;
        key.Save(s);
    }
    // The size is stored as whole-number text, so 10.5 is saved as "10" and comes back as 10.0.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kKey, "FontSize"), "10");
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kKey, "UpTickColor"), "65280");
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, kKey, "FontName");
    EXPECT_TRUE(stored && stored->data.endsWith('\0'));
    const SnapQuoteDisplaySettings back = load();
    EXPECT_EQ(back.fontSize, 10.0f);
    EXPECT_TRUE(back.italic);
    EXPECT_TRUE(back.rawPrices);
    EXPECT_EQ(back.colors.background, 0x123456u);
}

TEST_F(SnapQuoteSettings, WrongTypesKeepDefaults)
{
    // Four ways to be unusable: a binary number where text is expected, text far too long,
    // letters, and a negative number. Each colour falls back to its own default without disturbing
    // the others.
    put("UpTickColor", QByteArray("\x01\x02\x03\x04", 4), REG_DWORD_T);
    put("BackColor", QByteArray(3000, '7'), REG_SZ_T);
    put("ForeColor", "abc", REG_SZ_T);
    put("DownTickColor", "-1", REG_SZ_T);
    // Half of the 16 bytes a rectangle takes, so it cannot be decoded; the flag below is text
    // where a DWORD is expected.
    put("RectPosition.IBM - SnapQuote", QByteArray(8, '\1'), REG_BINARY_T);
    put("ShowFundamentalData.IBM - SnapQuote", "1", REG_SZ_T);
    const SnapQuoteDisplaySettings s = load();
    EXPECT_EQ(s.colors.upward, kDefaultUpward);
    EXPECT_EQ(s.colors.background, kDefaultBackground);
    EXPECT_EQ(s.colors.foreground, kDefaultForeground);
    EXPECT_EQ(s.colors.downward, kDefaultDownward);
    // An empty colour is a missing one, not black.
    put("BackColor", "", REG_SZ_T);
    EXPECT_EQ(load().colors.background, kDefaultBackground);
    QRect rect(1, 2, 3, 4);
    bool show = false;
    SnapQuoteSettingsKey key;
    // On failure the outputs keep what the caller put in them, so a window can pass its current
    // geometry in and go on using it.
    EXPECT_FALSE(SnapQuoteSettingsKey::ReadWindowSettings("IBM - SnapQuote", rect, show, key.Key()));
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    EXPECT_FALSE(show);
}

TEST_F(SnapQuoteSettings, WindowValuesUnderTheCaptionAndDeletedByTheSymbol)
{
    SnapQuoteSettingsKey::WriteWindowSettings("MSFT - SnapQuote", QRect(10, 20, 475, 385), false);
    const auto rect = RegistryStore::value(RegRoot::CurrentUser, kKey, "RectPosition.MSFT - SnapQuote");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->type, REG_BINARY_T);
    EXPECT_EQ(rect->data.size(), 16);
    // The fallback of 7 differs from both flag values, so the 0 must come from the registry.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, kKey, "ShowFundamentalData.MSFT - SnapQuote", 7), 0u);
    QRect back;
    bool show = true;
    {
        SnapQuoteSettingsKey key;
        EXPECT_TRUE(SnapQuoteSettingsKey::ReadWindowSettings("MSFT - SnapQuote", back, show, key.Key()));
    }
    EXPECT_EQ(back, QRect(10, 20, 475, 385));
    EXPECT_FALSE(show);
    // Writing and reading take the full caption, but deleting takes the bare symbol and finds both
    // values under "MSFT - SnapQuote".
    SnapQuoteSettingsKey::DeleteWindowSettings("MSFT");
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kKey, "RectPosition.MSFT - SnapQuote"));
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kKey, "ShowFundamentalData.MSFT - SnapQuote"));
}

TEST_F(SnapQuoteSettings, RecentSymbolsWithoutNulAndShortened)
{
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("S%1").arg(i);
    SnapQuoteSettingsKey::SaveRecentSymbols(twenty);
    const auto first = RegistryStore::value(RegRoot::CurrentUser, kKey, "SQ0");
    ASSERT_TRUE(first);
    // Recent symbols are stored without a terminating NUL, unlike FontName above.
    EXPECT_EQ(first->data, QByteArray("S0"));
    EXPECT_EQ(SnapQuoteSettingsKey::LoadRecentSymbols(), twenty);
    // Saving a shorter list also removes the leftover values SQ5 to SQ19; otherwise the next load
    // would bring the old symbols back.
    SnapQuoteSettingsKey::SaveRecentSymbols(twenty.mid(0, 5));
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, kKey, "SQ4"));
    for (int i = 5; i < 20; ++i)
        EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kKey, QStringLiteral("SQ%1").arg(i)));
    // A value the bar's prompt wrote (with its NUL), a duplicate and one too long.
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, "SQ1", "IBM");
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, "SQ2", "S0");
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, "SQ3", QString(31, 'X'));
    // SQ0 is still "S0", SQ1 is now "IBM", SQ2 repeats "S0" and SQ3 has 31 characters. The last
    // two are skipped without ending the load, so "S4" from SQ4 is still found.
    EXPECT_EQ(SnapQuoteSettingsKey::LoadRecentSymbols(), (QStringList{"S0", "IBM", "S4"}));
}

} // namespace
