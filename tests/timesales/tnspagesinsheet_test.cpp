// The "General" and "Colors" pages in a settings sheet: what OK takes back,
// what Cancel keeps, the colour dialog and the reset, with screenshots.
#include "common/bkpropertysheet.h"
#include "common/colorswatch.h"
#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"
#include "generalpagevalues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::history;
using namespace halv::timesales;

namespace {

// Works the two pages inside a modal CBkPropertySheet as a user would, then checks the values they
// hold once it has closed. Controls are found by object name, which is their id in decimal. A test
// makes a Sheet and a DialogScript, then calls run with an action that changes controls and looks
// at their state. The script has to exist before run, because message boxes and the font and
// colour dialogs open inside it and are answered and counted there.
template <typename W> W* child(QWidget* parent, int id)
{
    auto* widget = parent->findChild<W*>(QString::number(id));
    EXPECT_TRUE(widget) << id;
    return widget;
}

// The pages as the window fills them from its settings.
struct Sheet {
    Sheet()
    {
        halvtest::FillAsWindow(general.values());
        sheet.AddPage(&general);
        sheet.AddPage(&colors);
        sheet.resize(640, 560);
    }
    // Runs the sheet; the action works inside it, then OK or Cancel.
    int run(const std::function<void()>& action, bool ok)
    {
        // DoModal doesn't return until the sheet closes, so the watcher must be in place first:
        // its callback works inside the modal loop and presses the button that ends it.
        ModalWatcher watcher([&](QWidget*) {
            action();
            sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
        });
        return sheet.DoModal();
    }
    // Declared first so that it is destroyed last: Qt takes a destroyed child out of its parent,
    // so the sheet can't delete the pages, which are members here.
    CBkPropertySheet sheet{"Settings"};
    CGeneralPage general;
    CColorsPage colors;
};

} // namespace

TEST(TnsPagesInSheet, GeneralMinuteDateRangeWithFilterIsTakenBackOnOK)
{
    Sheet s;
    DialogScript script;
    const int result = s.run([&] {
        child<QComboBox>(&s.general, 229)->setCurrentIndex(kMinute);
        EXPECT_TRUE(child<QComboBox>(&s.general, 243)->isEnabled());
        child<QRadioButton>(&s.general, 231)->click();
        EXPECT_TRUE(child<QDateTimeEdit>(&s.general, 233)->isEnabled());
        child<QDateTimeEdit>(&s.general, 233)->setDate(QDate(2026, 12, 10));
        child<QDateTimeEdit>(&s.general, 234)->setDate(QDate(2026, 12, 11));
        // A click turns a box over, so the flags expected below rest on both boxes starting
        // unticked.
        child<QCheckBox>(&s.general, 235)->click();
        EXPECT_TRUE(child<QDateTimeEdit>(&s.general, 236)->isEnabled());
        child<QCheckBox>(&s.general, 223)->click();
        s.sheet.grab().save(halvtest::outputDir() + "/tns_settings_general.png");
    }, true);
    ASSERT_EQ(result, IDOK);
    const GeneralPageValues& v = s.general.values();
    EXPECT_EQ(v.dataType, kMinute);
    EXPECT_EQ(v.requestType, 5);
    // The request type is kept twice, as the current one and as the last one used for minute data.
    EXPECT_EQ(v.mostRecentRequestType[kMinute], 5);
    EXPECT_EQ(v.startDates[kMinute], "20261210");
    EXPECT_EQ(v.stopDates[kMinute], "20261211");
    // The test ticks the filter but leaves its times alone, so these come from the page itself.
    EXPECT_EQ(v.filterStartTimes[kMinute], "093000");
    EXPECT_EQ(v.filterStopTimes[kMinute], "160000");
    EXPECT_TRUE(v.filterFlags[kMinute]);
    EXPECT_TRUE(v.saveAsDefault);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST(TnsPagesInSheet, WeeklyAllowsOnlyDatapoints)
{
    Sheet s;
    DialogScript script;
    s.run([&] {
        child<QComboBox>(&s.general, 229)->setCurrentIndex(kWeekly);
        // Choosing weekly checks 316 by itself and disables the other two buttons, so OK gives
        // request type 8 without a click on any of them.
        EXPECT_TRUE(child<QRadioButton>(&s.general, 316)->isChecked());
        EXPECT_FALSE(child<QRadioButton>(&s.general, 315)->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(&s.general, 231)->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(&s.general, 226)->isEnabled());
    }, true);
    EXPECT_EQ(s.general.values().requestType, 8);
}

TEST(TnsPagesInSheet, OutOfRangeDatapointsShowTheMessageOnOK)
{
    Sheet s;
    DialogScript script;
    s.run([&] { child<QLineEdit>(&s.general, 317)->setText("2000001"); }, true);
    // The number out of range isn't stored: the count for kTick is 1000 after OK.
    EXPECT_EQ(s.general.values().datapoints[kTick], 1000);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, "Invalid Setting");
}

TEST(TnsPagesInSheet, FontDialogRebuildsTheDescription)
{
    Sheet s;
    DialogScript script;
    QFont chosen("DejaVu Sans");
    chosen.setPointSizeF(10.5);
    chosen.setBold(true);
    script.answerFont(chosen);
    s.run([&] { child<QPushButton>(&s.general, 211)->click(); }, true);
    const GeneralPageValues& v = s.general.values();
    EXPECT_EQ(v.fontFace, "DejaVu Sans");
    EXPECT_TRUE(v.bold);
    EXPECT_FLOAT_EQ(v.pointSize, 10.5f);
    EXPECT_EQ(s.general.model().controls.fontDescription, "DejaVu Sans,BOLD,Size: 10.5");
}

TEST(TnsPagesInSheet, ColorsResetThenPickOneField)
{
    Sheet s;
    TnsColors mine;
    mine.backgroundOne = 0x102030;
    mine.upTick = 0x00FF00;
    s.colors.SetColors(mine);
    DialogScript script;
    // Answers are used in order: the first colour dialog picks a colour, the second is cancelled.
    script.answerColor(QColor(1, 2, 3)).cancelColor();
    s.run([&] {
        s.sheet.SetActivePage(1);
        child<QPushButton>(&s.colors, 248)->click();
        EXPECT_EQ(s.colors.Colors(), TnsColors{});
        EXPECT_EQ(s.colors.Swatch(229)->Color(), 0xFFFFFFu);
        s.sheet.grab().save(halvtest::outputDir() + "/tns_settings_colors.png");
        QTest::mouseClick(s.colors.Swatch(237), Qt::LeftButton);
        QTest::mouseClick(s.colors.Swatch(231), Qt::LeftButton); // cancelled
    }, true);
    TnsColors expected;
    // Red is the lowest byte, so red 1, green 2, blue 3 gives 0x030201. The cancelled swatch keeps
    // its default, which leaves this the one field that differs.
    expected.backgroundTwo = 0x030201;
    EXPECT_EQ(s.colors.Colors(), expected);
    EXPECT_EQ(s.colors.Swatch(237)->Color(), 0x030201u);
    EXPECT_EQ(s.colors.Swatch(229)->Color(), 0xFFFFFFu);
    EXPECT_EQ(script.count(DialogKind::Color), 2);
}
