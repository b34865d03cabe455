// The depth settings' registry values: defaults, the forms each value is
// read and written in, and junk that must leave the defaults.
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/l2settings.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::depth;

namespace {

// Plants raw registry values, loads them through CL2Settings and compares the fields, or saves and
// compares the raw values. Put and Get go to RegistryStore directly, so the stored form is checked
// apart from the class that reads and writes it. The fixture empties the key before and after a
// test, because a value left behind would hide the defaults that the next one expects.
const QString kKey = depth::kSettingsKey;

class L2SettingsTest : public ::testing::Test {
protected:
    // Writes a dummy value so that the key exists before Clear lists its values.
    void SetUp() override { RegistryStore::writeString(RegRoot::CurrentUser, kKey, "x", "x"); Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, kKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, kKey, v.name);
    }
    static void Put(const char* name, const QString& text)
    {
        RegistryStore::writeString(RegRoot::CurrentUser, kKey, QString::fromLatin1(name), text);
    }
    static QString Get(const char* name)
    {
        return RegistryStore::readString(RegRoot::CurrentUser, kKey, QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(L2SettingsTest, NoKeyGivesDefaultsAndSavingWritesEveryValue)
{
    CL2Settings s;
    s.LoadAll();
    EXPECT_TRUE(s.DisplayBidAsk && s.DisplayLevelOne && s.DisplayTimeAndSales && s.DisplayMMIDHighlight);
    EXPECT_TRUE(s.DisplayPriceBar && s.DisplaySizeBar && s.GrayOut && s.StickyLinkNews);
    EXPECT_FALSE(s.TierSortOrder || s.TierSortType || s.MMIDSortOrder || s.DisplayLevel2Grid);
    EXPECT_EQ(s.m_background[0], Rgb(255, 255, 0));
    EXPECT_EQ(s.m_foreground[4], Rgb(255, 255, 255));
    EXPECT_EQ(s.m_background[kColorClose], Rgb(192, 192, 192));
    EXPECT_EQ(s.m_font.face, QStringLiteral("Courier New"));
    // Height is ten times the stored size: 100 here is saved as FontSize 10.
    EXPECT_EQ(s.m_font.height, 100);

    s.SaveAll();
    // Thirty-two values in all; the exact count catches one left out of SaveAll as well as one
    // added to it.
    EXPECT_EQ(RegistryStore::values(RegRoot::CurrentUser, kKey).size(), 17u + 10u + 1u + 4u);
    EXPECT_EQ(Get("TierSortOrder"), QStringLiteral("D"));
    EXPECT_EQ(Get("TierSortType"), QStringLiteral("S"));
    EXPECT_EQ(Get("DisplayBidAsk"), QStringLiteral("1"));
    EXPECT_EQ(Get("FontSize"), QStringLiteral("10"));
    // Nineteen separators make twenty pieces, one per tier, with none trailing.
    EXPECT_EQ(Get("TierColors").count(QChar(0x05)), 19);
}

struct FlagCase {
    const char* row;
    const char* name;
    const char* text;
    bool CL2Settings::*flag;
    bool expected;
};

class L2SettingsFlag : public L2SettingsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(L2SettingsFlag, ReadsItsForm)
{
    const FlagCase& c = GetParam();
    Put(c.name, QString::fromLatin1(c.text));
    CL2Settings s;
    s.LoadDisplay();
    EXPECT_EQ(s.*c.flag, c.expected) << c.name << " \"" << c.text << "\"";
}

// Three readings are covered. DisplayLevelOne and GrayOut are off only for a leading 0, so even
// "no" is on. The StickyLink flags need a 1, so an empty value turns StickyLinkNews off although
// its default is on. The sort flags compare the first letter with its case, so "Time" selects by
// time but "t" does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, L2SettingsFlag,
    ::testing::Values(
        FlagCase{"EmptyIsNotZero", "DisplayLevelOne", "", &CL2Settings::DisplayLevelOne, true},
        FlagCase{"ZeroIsOff", "DisplayLevelOne", "0", &CL2Settings::DisplayLevelOne, false},
        FlagCase{"AnyOtherFirstCharacterIsOn", "GrayOut", "no", &CL2Settings::GrayOut, true},
        FlagCase{"StickyEmptyIsOff", "StickyLinkNews", "", &CL2Settings::StickyLinkNews, false}, // only '1' is on
        FlagCase{"StickyOneIsOn", "StickyLinkChart", "1", &CL2Settings::StickyLinkChart, true},
        FlagCase{"LowerCaseTypeIsBySize", "TierSortType", "t", &CL2Settings::TierSortType, false},
        FlagCase{"TimeTypeIsByTime", "TierSortType", "Time", &CL2Settings::TierSortType, true},
        FlagCase{"TierOrderA", "TierSortOrder", "A", &CL2Settings::TierSortOrder, true},
        FlagCase{"MakerOrderLowerCaseA", "MMIDSortOrder", "a", &CL2Settings::MMIDSortOrder, false}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.row); });

TEST_F(L2SettingsTest, AFlagTextPastTheBufferCountsAsMissing)
{
    // Read by its first character this would be off; the default coming back shows that the text
    // was not used at all.
    Put("DisplayLevelOne", QString(300, u'0'));
    CL2Settings s;
    s.LoadDisplay();
    EXPECT_TRUE(s.DisplayLevelOne);
}

TEST_F(L2SettingsTest, TierColors)
{
    std::array<ColorRef, kColorCount> bg{}, fg{};
    CL2Settings::SetDefaultColors(bg, fg);
    const auto defaults = bg;

    // The literal is split after \x05 because a hex escape takes in the hex digits that follow:
    // \x053 would be one character.
    CL2Settings::ParseTierColors(QStringLiteral("1,2\x05" "3,4\x05" "5,6"), bg, fg);
    EXPECT_EQ(bg[0], 1u);
    EXPECT_EQ(fg[2], 6u);
    EXPECT_EQ(bg[3], defaults[3]); // tiers without a piece keep theirs

    QStringList pieces;
    for (int i = 0; i < 25; ++i)
        pieces.append(QStringLiteral("%1,%2").arg(i + 100).arg(i + 200));
    CL2Settings::ParseTierColors(pieces.join(QChar(0x05)), bg, fg);
    // Piece 19, which is 119,219, is the last one used; pieces 20 to 24 are dropped.
    EXPECT_EQ(bg[19], 119u);
    EXPECT_EQ(bg[kColorClose], defaults[kColorClose]); // only 20 tiers

    // Round trip of the written form.
    std::array<ColorRef, kColorCount> bg2 = defaults, fg2{};
    CL2Settings::ParseTierColors(CL2Settings::FormatTierColors(bg, fg), bg2, fg2);
    EXPECT_EQ(bg2, bg);

    // Junk, half numbers and negative numbers leave a tier its defaults.
    Put("TierColors", QStringLiteral("garbage\x05" "12abc,34\x05" ",\x05" "5,\x05" "-1,7\x05" " 9 ,10"));
    CL2Settings s;
    s.LoadColors();
    // One bad half rejects the pair: in "5," the background could be read, yet the tier keeps its
    // default. The sixth piece shows that blanks around a number are accepted.
    for (int tier = 0; tier < 5; ++tier) {
        EXPECT_EQ(s.m_background[size_t(tier)], defaults[size_t(tier)]) << tier;
    }
    EXPECT_EQ(s.m_background[5], 9u);
    EXPECT_EQ(s.m_foreground[5], 10u);
    RegistryStore::writeDword(RegRoot::CurrentUser, kKey, QStringLiteral("MarketOpenBackground"), Rgb(1, 2, 3));
    Put("MarketCloseBackground", QStringLiteral("12")); // not a DWORD: default
    s.LoadColors();
    EXPECT_EQ(s.m_background[kColorOpen], Rgb(1, 2, 3));
    EXPECT_EQ(s.m_background[kColorClose], Rgb(192, 192, 192));
}

TEST_F(L2SettingsTest, FontForms)
{
    Put("FontBold", QStringLiteral("2"));
    Put("FontSize", QStringLiteral("12"));
    Put("FontItalic", QStringLiteral("1"));
    Put("FontFace", QString(40, u'F'));
    CL2Settings s;
    s.LoadFont();
    EXPECT_EQ(s.m_font.weight, 700);
    EXPECT_EQ(s.m_font.height, 120);
    EXPECT_TRUE(s.m_font.italic);
    EXPECT_EQ(s.m_font.face, QString(31, u'F')); // cut to what the face holds
    // Saving writes the normal form: the 2 was read as bold and goes back as 1.
    s.SaveFont();
    EXPECT_EQ(Get("FontBold"), QStringLiteral("1"));
    EXPECT_EQ(Get("FontSize"), QStringLiteral("12"));
    EXPECT_EQ(Get("FontFace").size(), 31);

    // Unreadable text differs from a missing value, which would give the default height of 100.
    Put("FontSize", QStringLiteral("big"));
    s.LoadFont();
    EXPECT_EQ(s.m_font.height, 0); // no digits: 0, as stored
}
