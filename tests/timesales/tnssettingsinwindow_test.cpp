// The window's Settings sheet with its "General" and "Colors" pages against
// nyrolink: a minute date range with a daily filter goes out as one HIT
// line and shows its bars, and the window stores what the sheet took back
// (which values, by "Save settings as default": tnssettingsroundtrip_test.cpp);
// Cancel leaves the window's request and colours as they were; a new up-tick
// colour reaches the next rows.
#include "common/colorswatch.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/timeandsalesctrl.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::history;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = halvtest::TnsWindowHost::kLimitMs;

// Runs the real window against a feed in its own process. Tests change settings through the sheet,
// then check three places: the feed's log, the grid and the registry.
struct TnsSettingsInWindow : ::testing::Test {
    TnsSettingsInWindow()
        : logPath(halvtest::tempRoot() + "/nyrolink-sheet.log"),
          feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0", "--log", logPath})
    {
    }
    void SetUp() override
    {
        // The feed has to be up before the window opens, because opening it already loads a
        // symbol.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
        ASSERT_TRUE(window.open("ibm"));
        list = window.list;
    }
    bool waitLoaded() { return window.waitLoaded(); }
    // Runs Settings; the action works on the two pages inside the sheet.
    bool settings(const std::function<void(CSettingsPropSheet&, CGeneralPage&, CColorsPage&)>& action, bool ok = true)
    {
        return list->OnSettings([&](CSettingsPropSheet& sheet) {
            // DoModal blocks, so the work is queued beforehand and runs once the sheet's own event
            // loop starts. The captured references stay valid because DoModal returns only after
            // the button press below.
            QTimer::singleShot(0, &sheet, [&] {
                auto* general = qobject_cast<CGeneralPage*>(sheet.GetPage(0));
                auto* colors = qobject_cast<CColorsPage*>(sheet.GetPage(1));
                EXPECT_TRUE(general && colors);
                if (general && colors)
                    action(sheet, *general, *colors);
                // Pressed even if the pages were not found; otherwise the sheet would stay open
                // and the test would hang.
                sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
            });
            return sheet.DoModal();
        });
    }
    // Minute bars of 2024-01-02 to 2024-01-03, 09:30 to 16:00 each day.
    static void minuteRange(CGeneralPage& general, bool saveAsDefault)
    {
        // The constant is used as the list index, so the order of the combo box entries must
        // follow the data type constants.
        general.findChild<QComboBox*>("229")->setCurrentIndex(kMinute);
        general.findChild<QComboBox*>("243")->setCurrentIndex(0);
        general.findChild<QRadioButton*>("231")->click();
        general.findChild<QDateTimeEdit*>("233")->setDate(QDate(2024, 1, 2));
        general.findChild<QDateTimeEdit*>("258")->setTime(QTime(9, 30));
        general.findChild<QDateTimeEdit*>("234")->setDate(QDate(2024, 1, 3));
        general.findChild<QDateTimeEdit*>("259")->setTime(QTime(16, 0));
        // click() toggles, so the filter ends up on only if the box was clear when the sheet
        // opened. The same holds for "223" below.
        general.findChild<QCheckBox*>("235")->click();
        general.findChild<QDateTimeEdit*>("236")->setTime(QTime(9, 30));
        general.findChild<QDateTimeEdit*>("237")->setTime(QTime(16, 0));
        if (saveAsDefault)
            general.findChild<QCheckBox*>("223")->click();
    }
    // Returns the log entries that contain the prefix, each cut to start at it, so whatever the
    // log puts in front does not matter. A log that cannot be opened gives an empty list, which
    // lets callers poll until an entry appears.
    QList<QByteArray> logged(const char* prefix) const
    {
        QList<QByteArray> out;
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& entry : file.readAll().split('\n'))
                if (const qsizetype at = entry.indexOf(prefix); at >= 0)
                    out << entry.mid(at);
        return out;
    }
    // The marker tells a value that was never stored from one stored as empty text.
    static QString stored(const char* name)
    {
        return RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey,
                                         QString::fromLatin1(name), QStringLiteral("<missing>"));
    }
    int column(const char* title) const { return window.column(title); }

    // Must stay declared before the feed: members are initialised in this order, and the feed's
    // arguments use the path.
    QString logPath;
    halvtest::TestFeed feed;
    halvtest::TnsWindowHost window;
    CListDlg* list = nullptr;
};

} // namespace

TEST_F(TnsSettingsInWindow, MinuteDateRangeWithFilterRequestsHitAndShowsThoseBars)
{
    ASSERT_TRUE(settings([&](CSettingsPropSheet& sheet, CGeneralPage& general, CColorsPage&) {
        EXPECT_EQ(sheet.GetPage(0)->caption(), "General");
        EXPECT_EQ(sheet.GetPage(1)->caption(), "Colors");
        EXPECT_EQ(sheet.GetPageCount(), 5);
        minuteRange(general, true);
        sheet.grab().save(halvtest::outputDir() + "/timesales-settings-general.png");
        sheet.SetActivePage(1);
        sheet.grab().save(halvtest::outputDir() + "/timesales-settings-colors.png");
    }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(list->DataType(), kMinute);
    // The log is written by another process, so the line may not be readable at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logged("HIT,").isEmpty(); }, kLimitMs));
    const QByteArray hit = logged("HIT,").last();
    // Dates and times from separate fields are joined: 2024-01-02 and 09:30 become "20240102
    // 093000". The daily filter follows as times alone. The symbol was opened as "ibm" and goes
    // out in capitals.
    EXPECT_TRUE(hit.startsWith("HIT,IBM,60,20240102 093000,20240103 160000,,093000,160000,")) << hit.constData();

    // Row 0 is the header, so data rows run from 1 to this count.
    const int rows = list->Grid()->GetRowCount() - 1;
    ASSERT_GT(rows, 0);
    const int date = column("Date"), time = column("Time");
    ASSERT_GE(date, 0);
    ASSERT_GE(time, 0);
    for (int row = 1; row <= rows; ++row) {
        const QString d = list->Grid()->GetItemText(row, date), t = list->Grid()->GetItemText(row, time);
        EXPECT_TRUE(d == "2024-01-02" || d == "2024-01-03") << d.toStdString();
        // Comparing text works because the times are zero-padded to one width; both ends of the
        // range are allowed.
        EXPECT_TRUE(t >= "09:30:00" && t <= "16:00:00") << t.toStdString();
    }
    // "Save settings as default" was checked: the window stored the request.
    EXPECT_EQ(stored("RequestType"), "5");
}

TEST_F(TnsSettingsInWindow, CancelAfterChangesAndAResetKeepsTheRequestAndTheColours)
{
    // Noted before the sheet opens. A value not stored yet reads as "<missing>" and must still do
    // so afterwards.
    const int dataType = list->DataType();
    const QString upTick = stored("ColorUpTick"), requestType = stored("RequestType");
    DialogScript script;
    script.answerColor(QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(settings([&](CSettingsPropSheet& sheet, CGeneralPage& general, CColorsPage& colors) {
        // Saving as default is ticked on purpose, so that Cancel alone is what keeps the request
        // out of the registry.
        minuteRange(general, true);
        sheet.SetActivePage(1);
        QTest::mouseClick(colors.Swatch(231), Qt::LeftButton);
        // The reset follows a picked colour, so Cancel has two colour changes to discard.
        colors.OnReset();
    }, false));
    EXPECT_EQ(list->DataType(), dataType);
    EXPECT_EQ(stored("ColorUpTick"), upTick);
    EXPECT_EQ(stored("RequestType"), requestType);
}

TEST_F(TnsSettingsInWindow, ANewUpTickColourShowsInTheNextRequestsRows)
{
    const QColor pick(0x12, 0x34, 0x56);
    const std::uint32_t ref = CColorSwatch::ToColorRef(pick);
    DialogScript script;
    script.answerColor(pick);
    ASSERT_TRUE(settings([&](CSettingsPropSheet& sheet, CGeneralPage&, CColorsPage& colors) {
        sheet.SetActivePage(1);
        QTest::mouseClick(colors.Swatch(231), Qt::LeftButton);
    }));
    // The colour is looked for in rows loaded after OK, so the new load must finish first.
    ASSERT_TRUE(waitLoaded());
    const int price = column("Price");
    ASSERT_GE(price, 0);
    bool found = false;
    // Not every row need be an up tick, so one price cell in the new colour is enough.
    for (int row = 1; row < list->Grid()->GetRowCount() && !found; ++row) {
        GridNotifyRecord r;
        r.row = row, r.col = price;
        // Asks the list for the cell's colours directly, so the check does not depend on the grid
        // being painted.
        list->OnGetDispInfo(r);
        found = r.item.fgColour == pick;
    }
    EXPECT_TRUE(found) << "an up tick in the new colour";
    // The registry holds the colour as a decimal number in text form.
    EXPECT_EQ(stored("ColorUpTick"), QString::number(ref));
}
