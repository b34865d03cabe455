// The ticker's settings: defaults, stored values out of range, the layout
// they give, and the settings sheet's pages.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerlayout.h"
#include "controls/ticker/engine/tickersettings.h"
#include "controls/ticker/pages/generalpage.h"
#include "platform/registrystore.h"

#include <QRadioButton>
#include <QCheckBox>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::ticker;

namespace {

// Follows the ticker's settings from stored text to what the user sees. Settings are loaded,
// applied and saved back, with the registry store read directly through Stored and Store to check
// both ends. The layout number, 1 to 8, links the parts: TickerLayout turns it into lines, fonts
// and cell width, and the general page translates it to and from radio buttons.
QString Stored(const char* name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, ticker::kTickerKey, QString::fromLatin1(name));
}

void Store(const char* name, const char* text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, ticker::kTickerKey, QString::fromLatin1(name),
                               QString::fromLatin1(text));
}

TEST(TickerSettings, AFreshProfileScrollsLayoutOneRightToLeftFourPixelsEvery50Ms)
{
    CTickerSettings settings;
    settings.LoadSettings();
    // Called after the load and before anything is checked. Layout 1 goes with four lines in small
    // fonts, as the first row of the layout table below also says.
    settings.ApplyAppState();
    EXPECT_EQ(settings.appState, 1);
    EXPECT_EQ(settings.numberLines, 4);
    EXPECT_EQ(settings.largeFonts, 0);
    EXPECT_EQ(settings.direction, 2);
    EXPECT_EQ(settings.tickerShift, 4);
    EXPECT_EQ(settings.timerInterval, 50);
    EXPECT_EQ(settings.backColor, 0u);
    EXPECT_EQ(settings.NeutralColor(), 0xFFFFFFu);
    settings.SaveSettings();
    // Colours are saved as decimal text: 16777215 is 0xFFFFFF, 16776960 is 0xFFFF00, 65280 is
    // 0xFF00 and 255 is 0xFF.
    EXPECT_EQ(Stored("SymbolColor"), QStringLiteral("16777215"));
    EXPECT_EQ(Stored("VolumeColor"), QStringLiteral("16776960"));
    EXPECT_EQ(Stored("UpTickColor"), QStringLiteral("65280"));
    EXPECT_EQ(Stored("DownTickColor"), QStringLiteral("255"));
    // Numbers too are written as string values, which is why Stored can read them all.
    EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, ticker::kTickerKey, "TimerInterval")->type, REG_SZ_T);
}

TEST(TickerSettings, StoredValuesOutOfRangeAreMadeSafe)
{
    Store("AppState", "9");
    Store("TickerShift", "0");
    Store("TimerInterval", "-5");
    Store("BackColor", ""); // empty: the default stays
    CTickerSettings settings;
    settings.LoadSettings();
    settings.ApplyAppState();
    // Bad values are not all treated alike: layout 9 falls back to 1, while the step of 0 and the
    // interval of -5 are raised to the minimum of 1.
    EXPECT_EQ(settings.appState, 1);
    EXPECT_EQ(settings.tickerShift, 1); // a step of 0 would divide by zero
    EXPECT_EQ(settings.timerInterval, 1);
    EXPECT_EQ(settings.backColor, 0u);
    settings.SaveSettings();
    // Saving writes the corrected layout, so the stored 9 does not come back at the next load.
    EXPECT_EQ(Stored("AppState"), QStringLiteral("1"));
}

TEST(TickerLayout, EachLayoutHasItsLinesFontsAndCellWidth)
{
    struct Row {
        int lines;
        bool large;
        int cellChars, gap, offset;
    };
    // Row order is layout order, 1 to 8. Layouts 3 and 4 both have two lines and differ only in
    // cell width, 17 against 27 characters; 7 and 8 differ likewise, 14 against 23.
    const Row rows[] = {{4, false, 17, 2, 0}, {3, false, 17, 2, 0}, {2, false, 17, 2, 0}, {2, false, 27, 2, 0},
                        {4, true, 14, 1, 5},  {3, true, 14, 1, 5},  {2, true, 14, 1, 5},  {2, true, 23, 1, 5}};
    int state = 1;
    for (const Row& r : rows) {
        const TickerLayout layout = TickerLayout::ForAppState(state);
        EXPECT_EQ(layout.lines, r.lines) << state;
        EXPECT_EQ(layout.largeFonts, r.large) << state;
        EXPECT_EQ(layout.cellChars, r.cellChars) << state;
        EXPECT_EQ(layout.lineGap, r.gap) << state;
        EXPECT_EQ(layout.fractionOffset, r.offset) << state;
        // Stepping with Next instead of adding one checks the cycle as well, including the wrap
        // from 8 to 1.
        state = TickerLayout::Next(state);
    }
    EXPECT_EQ(state, 1); // eight steps come back to the start
}

struct GeneralCase {
    const char* name;
    const char* fonts; // object names of the radios checked
    const char* format;
    int appState, lines, largeFonts;
};

class GeneralPageMapping : public testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralPageMapping, FontsAndLineFormatGiveTheLayout)
{
    const GeneralCase& c = GetParam();
    CGeneralPage page;
    // A start at layout 3 means that a case expecting another layout fails if OnApply merely hands
    // back what it was given. It has to be set before OnInitPage, which checks the buttons from
    // it.
    page.m_appState = 3;
    page.OnInitPage();
    page.findChild<QRadioButton*>(QString::fromLatin1(c.fonts))->setChecked(true);
    page.findChild<QRadioButton*>(QString::fromLatin1(c.format))->setChecked(true);
    page.findChild<QRadioButton*>("212")->setChecked(true);
    page.findChild<QCheckBox*>("240")->setChecked(false);
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(page.m_appState, c.appState);
    EXPECT_EQ(page.m_lines, c.lines);
    EXPECT_EQ(page.m_largeFonts, c.largeFonts);
    EXPECT_EQ(page.m_direction, 1);
    EXPECT_EQ(page.m_decimal, 0);

    // Opened again on that layout, the page checks the same buttons.
    CGeneralPage again;
    again.m_appState = c.appState;
    again.m_direction = 1;
    again.OnInitPage();
    EXPECT_TRUE(again.findChild<QRadioButton*>(QString::fromLatin1(c.fonts))->isChecked());
    EXPECT_TRUE(again.findChild<QRadioButton*>(QString::fromLatin1(c.format))->isChecked());
    EXPECT_TRUE(again.findChild<QRadioButton*>("212")->isChecked());
}

// Formats 215 to 218 give layouts 1 to 4 in small fonts (213), and large fonts (214) add 4: 214
// with 216 is 2 + 4 = 6. The special format 218 has two lines like 217 but is a layout of its own.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GeneralPageMapping,
    testing::Values(GeneralCase{"SmallFour", "213", "215", 1, 4, 0}, GeneralCase{"SmallThree", "213", "216", 2, 3, 0},
                    GeneralCase{"SmallTwo", "213", "217", 3, 2, 0}, GeneralCase{"SmallSpecial", "213", "218", 4, 2, 0},
                    GeneralCase{"LargeFour", "214", "215", 5, 4, 1}, GeneralCase{"LargeThree", "214", "216", 6, 3, 1},
                    GeneralCase{"LargeTwo", "214", "217", 7, 2, 1}, GeneralCase{"LargeSpecial", "214", "218", 8, 2, 1}),
    [](const testing::TestParamInfo<GeneralCase>& info) { return std::string(info.param.name); });

TEST(GeneralPage, ALayoutOutsideOneToEightChecksNoFontsOrFormatAndAppliesLayoutOne)
{
    CGeneralPage page;
    page.m_appState = 12;
    page.OnInitPage();
    // Layout 12 matches no button, so both groups stay empty. OnApply must cope with that and fall
    // back to layout 1 instead of passing 12 on.
    for (const char* id : {"213", "214", "215", "216", "217", "218"})
        EXPECT_FALSE(page.findChild<QRadioButton*>(id)->isChecked()) << id;
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(page.m_appState, 1);
    EXPECT_EQ(page.m_lines, 4);
}

} // namespace
