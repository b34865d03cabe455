// The window's settings through the "General" and "Colors" pages and back:
// request values reach the registry only with "Save settings as default",
// colours always; a cancelled sheet takes nothing back.
#include "common/appsetting.h"
#include "common/bkpropertysheet.h"
#include "common/colorswatch.h"
#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/tnssettings.h"
#include "controls/timesales/window/tnssettingspages.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

struct TnsSettingsRoundTrip : ::testing::Test {
    void SetUp() override
    {
        const QString key = kSettingsKey;
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, key))
            RegistryStore::deleteValue(RegRoot::CurrentUser, key, v.name);
        settings.Load(QStringLiteral("20261214"));
    }
    // The Settings command's part for the two pages: fill, run, take back on OK.
    bool runSheet(bool saveAsDefault, bool ok)
    {
        CBkPropertySheet sheet("Settings");
        CGeneralPage general;
        CColorsPage colors;
        sheet.AddPage(&general);
        sheet.AddPage(&colors);
        CTNSSettingsPages::Fill(settings, 0, general, colors);
        DialogScript script;
        script.answerColor(QColor(1, 1, 1)).answerColor(QColor(0x12, 0x34, 0x56));
        ModalWatcher watcher([&](QWidget*) {
            general.findChild<QComboBox*>("229")->setCurrentIndex(kMinute);
            general.findChild<QRadioButton*>("231")->click();
            general.findChild<QDateTimeEdit*>("233")->setDate(QDate(2026, 12, 10));
            general.findChild<QDateTimeEdit*>("234")->setDate(QDate(2026, 12, 11));
            general.findChild<QCheckBox*>("235")->click();
            if (saveAsDefault)
                general.findChild<QCheckBox*>("223")->click();
            sheet.SetActivePage(1);
            QTest::mouseClick(colors.Swatch(231), Qt::LeftButton);
            colors.OnReset();
            QTest::mouseClick(colors.Swatch(231), Qt::LeftButton);
            sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
        });
        if (sheet.DoModal() != IDOK)
            return false;
        CTNSSettingsPages::TakeBack(general, colors, settings);
        return true;
    }
    static QString stored(const char* name)
    {
        QString text;
        return ReadAppSetting(timesales::kSettingsKey, QString::fromLatin1(name), text) ? text : QStringLiteral("<missing>");
    }
    CTNSSettings settings;
};

} // namespace

TEST_F(TnsSettingsRoundTrip, SaveAsDefaultStoresTheRequestValues)
{
    ASSERT_TRUE(runSheet(true, true));
    EXPECT_EQ(settings.dataType, kMinute);
    EXPECT_EQ(settings.requestType, 5);
    EXPECT_TRUE(settings.saveRequestSettings);
    settings.Save(CTNSSettings::IntervalView, {}, true);
    EXPECT_EQ(stored("DataType"), "1");
    EXPECT_EQ(stored("RequestType"), "5");
    EXPECT_EQ(stored("MostRecentRequestTypes"), "0,5,6,8,9");
    EXPECT_EQ(stored("RequestBeginDate"), "20261214,20261210,20261214,20261214,20261214");
    EXPECT_EQ(stored("RequestFilterChecked"), "0,1,0,0,0");
    EXPECT_EQ(stored("ColorUpTick"), QString::number(CColorSwatch::ToColorRef(QColor(0x12, 0x34, 0x56))));
}

TEST_F(TnsSettingsRoundTrip, WithoutSaveAsDefaultOnlyColoursAreStored)
{
    ASSERT_TRUE(runSheet(false, true));
    EXPECT_FALSE(settings.saveRequestSettings);
    EXPECT_EQ(settings.requestType, 5); // used by the next request all the same
    settings.Save(CTNSSettings::IntervalView, {}, true);
    EXPECT_EQ(stored("RequestType"), "<missing>");
    EXPECT_EQ(stored("MostRecentRequestTypes"), "<missing>");
    EXPECT_EQ(stored("ColorUpTick"), QString::number(CColorSwatch::ToColorRef(QColor(0x12, 0x34, 0x56))));
}

TEST_F(TnsSettingsRoundTrip, CancelAfterResetTakesNothingBack)
{
    settings.colours[3] = 0x0000FF;
    const CTNSSettings before = settings;
    EXPECT_FALSE(runSheet(true, false));
    EXPECT_EQ(settings.colours, before.colours);
    EXPECT_EQ(settings.requestType, before.requestType);
    EXPECT_EQ(settings.dataType, before.dataType);
}
