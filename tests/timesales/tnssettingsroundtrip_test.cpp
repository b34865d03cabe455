// The window's settings through the "General" and "Colors" pages and back
// on OK: request values reach the registry only with "Save settings as
// default", colours always. What Cancel keeps is the window's part
// (tnssettingsinwindow_test.cpp).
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

#include <string>
#include <vector>

using namespace halv;
using namespace halv::history;
using namespace halv::timesales;

namespace {

// A stored value, or "<missing>".
struct Stored {
    const char* name;
    QString value;
};

// One run of the sheet with the save box ticked or not, and the registry values expected after
// Save. "<missing>" means the value must not have been written at all.
struct RoundTripCase {
    const char* name;
    bool saveAsDefault;
    std::vector<Stored> stored;
};

// The registry text of the second colour picked in runSheet; the two must be changed together.
QString UpTickRef()
{
    return QString::number(CColorSwatch::ToColorRef(QColor(0x12, 0x34, 0x56)));
}

struct TnsSettingsRoundTrip : ::testing::TestWithParam<RoundTripCase> {
    // The key is emptied first, or a value left by an earlier case would hide that this one stored
    // nothing. The fixed date then becomes the default begin date of each request slot.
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
        // The answers are used in order: the first pick is undone by the reset, and the second is
        // the one that must be stored.
        script.answerColor(QColor(1, 1, 1)).answerColor(QColor(0x12, 0x34, 0x56));
        // Set up before DoModal, which blocks; the steps run while the sheet is open and end by
        // pressing a button, which lets DoModal return.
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
            // Resetting between two picks shows that a colour chosen after a reset still counts.
            colors.OnReset();
            QTest::mouseClick(colors.Swatch(231), Qt::LeftButton);
            sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
        });
        // Leaving here on Cancel skips TakeBack, so the settings object keeps what it had.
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

TEST_P(TnsSettingsRoundTrip, OKTakesTheSheetBackAndSaveStoresWhatTheFlagAllows)
{
    const RoundTripCase& c = GetParam();
    ASSERT_TRUE(runSheet(c.saveAsDefault, true));
    EXPECT_EQ(settings.dataType, kMinute);
    // The save box decides what is stored, not what the window asks for next.
    EXPECT_EQ(settings.requestType, 5); // used by the next request either way
    EXPECT_EQ(settings.saveRequestSettings, c.saveAsDefault);
    // TakeBack changes only the object in memory; the registry is written here.
    settings.Save(CTNSSettings::IntervalView, {}, true);
    for (const Stored& s : c.stored)
        EXPECT_EQ(stored(s.name), s.value) << s.name;
}

// Minute data is type 1, so the sheet changes entry 1 of each list and leaves the others. The
// recent types start as 0,3,6,8,9 and become 0,5,6,8,9; the begin dates all start as 20261214, and
// entry 1 becomes 20261210. Without the save box none of the request values listed exists
// afterwards, but the up-tick colour is stored in both cases.
INSTANTIATE_TEST_SUITE_P(
    Sheet, TnsSettingsRoundTrip,
    ::testing::Values(
        RoundTripCase{"SaveAsDefaultStoresTheRequestValues",
                      true,
                      {{"DataType", "1"},
                       {"RequestType", "5"},
                       {"MostRecentRequestTypes", "0,5,6,8,9"},
                       {"RequestBeginDate", "20261214,20261210,20261214,20261214,20261214"},
                       {"RequestFilterChecked", "0,1,0,0,0"},
                       {"ColorUpTick", UpTickRef()}}},
        RoundTripCase{"WithoutSaveAsDefaultOnlyColoursAreStored",
                      false,
                      {{"RequestType", "<missing>"},
                       {"MostRecentRequestTypes", "<missing>"},
                       {"RequestBeginDate", "<missing>"},
                       {"ColorUpTick", UpTickRef()}}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });
