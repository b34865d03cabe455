// The chart's "Settings" sheet offscreen: each page at the default settings
// (screenshots), the pages' own rules driven through their controls, the
// colour dialog answered through the facade, and the fields stored back with
// their registry writes.
#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/linepicturectrl.h"
#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/window/chartsettings.h"
#include "controls/chart/window/chartsresizer.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/settingsheetexchange.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::chart;

namespace {

// Controls are found by object name, which is the control id in decimal, so id 233 is looked up as
// "233", among nested children too. A miss is recorded with its id and the null pointer is still
// returned, because a fatal ASSERT cannot leave a function that returns a value.
template <typename W> W* child(QWidget* parent, int id)
{
    auto* widget = parent->findChild<W*>(QString::number(id));
    EXPECT_TRUE(widget) << id;
    return widget;
}

// Reads the raw text of the value, so a test can check the exact format that was written and not
// just what a later load makes of it.
QString Stored(const QString& name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey, name);
}

CChartSettings Loaded()
{
    // The fixed date keeps whatever depends on it the same on any day the tests run. A new object
    // per call means the fields come from the registry as it stands at that moment.
    CChartSettings settings(QDate(2026, 12, 15));
    settings.Load();
    return settings;
}

// The sheet as the chart window fills it from a fresh user's settings.
struct Sheet {
    Sheet() : settings(Loaded())
    {
        // The page opens on data type 0, the one the data page test treats as ticks. The fixed
        // size below keeps the screenshots comparable between runs.
        sheet.SetValues(CSettingSheetExchange::Fill(settings, 0, 0));
        sheet.resize(720, 500);
    }
    // Runs the sheet on a page; the action works inside it, then OK or Cancel.
    int run(int page, const std::function<void()>& action, bool ok = true)
    {
        // The watcher has to exist before DoModal, which does not return until the sheet is
        // closed. The page is selected before the action so that its controls are shown, and the
        // button comes last because it ends the loop. An ASSERT that fails inside the action
        // leaves just that lambda, so the button is still pressed and the test cannot hang there.
        ModalWatcher watcher([&](QWidget*) {
            sheet.SetActivePage(page);
            action();
            sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
        });
        return sheet.DoModal();
    }
    void save(const char* name)
    {
        // The pages' layouts settle first, as they do before a real paint.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // grab() paints the sheet into a pixmap, so no visible screen is needed. A false result
        // from save(), for instance when the output directory is missing, fails the test with the
        // picture's name.
        EXPECT_TRUE(sheet.grab().save(halvtest::outputDir() + QLatin1Char('/') + QLatin1String(name), "PNG")) << name;
    }
    // Nothing in this struct calls Store, so edits made in the controls have to be read from
    // sheet.Values(), not from these settings.
    CChartSettings settings;
    CSettingSheet sheet{QString::fromLatin1(kSheetCaption)};
};

} // namespace

TEST(ChartSettingSheet, FivePagesInOrderWithOkAndCancelOnly)
{
    Sheet s;
    DialogScript script;
    s.run(0, [&] {
        // The sheet holds one tab widget, so the search needs no name. The captions are compared
        // as a whole list, which checks their number and order together.
        const auto* tabs = s.sheet.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        EXPECT_EQ(captions, (QStringList{"General", "Data", "Upper Studies", "Lower Studies", "Colors"}));
        EXPECT_EQ(s.sheet.windowTitle(), "Settings");
        EXPECT_FALSE(s.sheet.HasApplyButton());
        // Without the close, minimize and maximize hints the title bar offers no way out that
        // bypasses the two buttons.
        EXPECT_FALSE(s.sheet.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(s.sheet.windowFlags() & Qt::WindowMinMaxButtonsHint);
    });
}

TEST(ChartSettingSheet, EachPageAtTheDefaultSettings)
{
    // A single sheet walks through the pages in one modal run and ends with Cancel, so taking
    // pictures does not depend on the values passing the checks made on OK.
    Sheet s;
    DialogScript script;
    s.run(0, [&] {
        s.save("chart-settings-general.png");
        s.sheet.SetActivePage(1);
        s.save("chart-settings-data.png");
        s.sheet.SetActivePage(2);
        s.save("chart-settings-upper.png");
        s.sheet.SetActivePage(3);
        auto* available = child<QListWidget>(&s.sheet.m_lowerPage, 328);
        auto* displayed = child<QListWidget>(&s.sheet.m_lowerPage, 329);
        ASSERT_EQ(displayed->count(), 1);
        EXPECT_EQ(displayed->item(0)->text(), "Volume (VOL)");
        s.save("chart-settings-lower-volume.png");
        // Selecting a row in the available list is enough to switch the properties panel; the
        // study need not be displayed. With no study moved yet, row 0 is RSI and row 4 is MACD.
        available->setCurrentRow(0);
        EXPECT_EQ(child<QGroupBox>(&s.sheet.m_lowerPage, 335)->title(), "RSI Properties...");
        s.save("chart-settings-lower-rsi.png");
        available->setCurrentRow(4);
        EXPECT_EQ(child<QGroupBox>(&s.sheet.m_lowerPage, 335)->title(), "MACD Properties...");
        s.save("chart-settings-lower-macd.png");
        s.sheet.SetActivePage(4);
        s.save("chart-settings-colors.png");
    }, false);
    // Turning the pages, selecting studies and cancelling must not raise a message.
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST(ChartSettingSheet, GeneralPageSwitchesAndChecks)
{
    Sheet s;
    DialogScript script;
    // The answer is set before the sheet runs, because the refused OK below opens a message box
    // from inside the action.
    script.answerMessageBox(IDOK);
    CSettingPage* page = &s.sheet.m_generalPage;
    const int result = s.run(0, [&] {
        auto* grid = child<QCheckBox>(page, 233);
        EXPECT_TRUE(child<QComboBox>(page, 230)->isEnabled());
        // The grid box starts checked, so the first click clears it and disables combo 230. The
        // second click puts the initial state back for the rest of the test.
        grid->click();
        EXPECT_FALSE(child<QComboBox>(page, 230)->isEnabled());
        grid->click();

        // Radio 310 both enables and checks box 311, while 309 clears and disables it, so a
        // disabled box is not left checked.
        child<QRadioButton>(page, 310)->click();
        EXPECT_TRUE(child<QCheckBox>(page, 311)->isChecked());
        EXPECT_TRUE(child<QCheckBox>(page, 311)->isEnabled());
        child<QRadioButton>(page, 309)->click();
        EXPECT_FALSE(child<QCheckBox>(page, 311)->isChecked());
        EXPECT_FALSE(child<QCheckBox>(page, 311)->isEnabled());

        // No data points chosen: refused, and the sheet stays open.
        child<QComboBox>(page, 232)->setCurrentIndex(-1);
        // This OK comes from inside the action, ahead of the one run() presses. An index of -1
        // means no selection, so validation refuses and the modal loop goes on.
        s.sheet.PressButton(PSBTN_OK);
        EXPECT_TRUE(s.sheet.isVisible());
        // A valid choice is needed again here, or the closing OK from run() would be refused as
        // well.
        child<QComboBox>(page, 232)->setCurrentIndex(5);
        child<QComboBox>(page, 231)->setCurrentIndex(0);
    });
    EXPECT_EQ(result, IDOK);
    // Two presses of OK but one message: the first was refused and the second went through.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "You must select a valid No. of Display Pts.");
    EXPECT_EQ(script.last()->caption, "Error");
    const SettingSheetValues v = s.sheet.Values();
    EXPECT_EQ(v.general.dataPoints, 5);
    EXPECT_EQ(v.general.chartType, 0);
    EXPECT_EQ(v.general.scale, 0);
}

TEST(ChartSettingSheet, DataPageWeeklyAndClearedSettings)
{
    Sheet s;
    DialogScript script;
    CDataSettingPage* page = &s.sheet.m_dataPage;
    s.run(1, [&] {
        EXPECT_FALSE(child<QWidget>(page, 345)->isVisible()) << "the streaming note is not for ticks";
        // Type 3 allows one request form: 316 is chosen for the user, its alternatives 315 and 231
        // and the box 226 are disabled, and the note 345 appears.
        child<QComboBox>(page, 229)->setCurrentIndex(3);
        EXPECT_TRUE(child<QRadioButton>(page, 316)->isChecked());
        EXPECT_FALSE(child<QRadioButton>(page, 315)->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(page, 231)->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(page, 226)->isEnabled());
        EXPECT_TRUE(child<QWidget>(page, 345)->isVisible());
        // Back on type 1, button 248 refills the fields for the type now shown, which puts 5 into
        // the days box, and checks the save-as-default box 223.
        child<QComboBox>(page, 229)->setCurrentIndex(1);
        child<QPushButton>(page, 248)->click();
        EXPECT_EQ(child<QSpinBox>(page, 240)->value(), 5);
        EXPECT_TRUE(child<QCheckBox>(page, 223)->isChecked());
    });
    const auto& d = s.sheet.Values().data;
    EXPECT_EQ(d.dataType, 1);
    // Days are held per data type. The sheet closes on type 1 with 5 days, while type 0 has its
    // own value of 1.
    EXPECT_EQ(d.days[0], 1);
    EXPECT_EQ(d.days[1], 5);
    // The request is held per type too, so the entry of type 3 can be read although type 1 was
    // selected at the end.
    EXPECT_EQ(d.mostRecentRequestType[3], 8);
    EXPECT_TRUE(d.saveAsDefault);
}

TEST(ChartSettingSheet, UpperStudiesGroupsKindsWidthAndDeviations)
{
    Sheet s;
    DialogScript script;
    CUpperStudiesSettingPage* page = &s.sheet.m_upperPage;
    s.run(2, [&] {
        // Averages (277) and bands (272) exclude each other. Turning the averages on enables their
        // period box 255; turning the bands on then clears 277, disables 255 and enables the
        // deviations field 275.
        child<QCheckBox>(page, 277)->click();
        EXPECT_TRUE(child<QSpinBox>(page, 255)->isEnabled());
        child<QCheckBox>(page, 272)->click();
        EXPECT_FALSE(child<QCheckBox>(page, 277)->isChecked()) << "bands hide the averages";
        EXPECT_FALSE(child<QSpinBox>(page, 255)->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(page, 275)->isEnabled());

        auto* deviations = child<QLineEdit>(page, 275);
        // A second decimal point is not accepted: "1.2.3" is cut to "1.2" and the cursor stands at
        // its end, position 3. The typed X below goes through the keyboard path and leaves the
        // text as it is.
        deviations->setText("1.2.3");
        EXPECT_EQ(deviations->text(), "1.2");
        EXPECT_EQ(deviations->cursorPosition(), 3);
        QTest::keyClick(deviations, Qt::Key_X);
        EXPECT_EQ(deviations->text(), "1.2");

        auto* kind = child<QComboBox>(page, 334);
        // Kind 4 has box 338 checked and locked, and kind 1 releases it, so the state of the box
        // has to be refreshed whenever the kind changes.
        kind->setCurrentIndex(4);
        EXPECT_TRUE(child<QCheckBox>(page, 338)->isChecked());
        EXPECT_FALSE(child<QCheckBox>(page, 338)->isEnabled());
        kind->setCurrentIndex(1);
        EXPECT_TRUE(child<QCheckBox>(page, 338)->isEnabled());
        auto* width = child<QSpinBox>(page, 320);
        // Selecting the old number first makes the typed digits replace it. The 11 ends up as the
        // maximum of 10, and the line preview takes that width at once, before OK.
        width->selectAll();
        QTest::keyClicks(width, "11");
        EXPECT_EQ(width->value(), 10);
        EXPECT_EQ(page->findChild<CLinePictureCtrl*>("1001")->LineWidth(), 10);
    });
    const auto& u = s.sheet.Values().upper;
    EXPECT_TRUE(u.bandsShown);
    EXPECT_FALSE(u.averagesShown);
    EXPECT_DOUBLE_EQ(u.bandsDeviations, 1.2);
    // The width belongs to the kind selected while it was typed, here index 1.
    EXPECT_EQ(u.kinds[1].width, 10);
}

TEST(ChartSettingSheet, LowerStudiesListsAndPanel)
{
    Sheet s;
    DialogScript script;
    CLowerStudiesSettingPage* page = &s.sheet.m_lowerPage;
    s.run(3, [&] {
        auto* available = child<QListWidget>(page, 328);
        auto* displayed = child<QListWidget>(page, 329);
        available->setCurrentRow(0); // RSI
        // The displayed list starts as Volume alone. Button 330 appends RSI, and box 336 appends
        // MACD without using that button, giving Volume, RSI, MACD.
        child<QPushButton>(page, 330)->click();
        available->setCurrentRow(3); // MACD, after RSI left the list
        EXPECT_EQ(child<QGroupBox>(page, 335)->title(), "MACD Properties...");
        child<QCheckBox>(page, 336)->click();
        ASSERT_EQ(displayed->count(), 3);
        displayed->setCurrentRow(0); // Volume
        // Up on the first row wraps round to the end, so the order becomes RSI, MACD, Volume. The
        // selection follows the moved study, so pressing the button again would act on Volume once
        // more.
        child<QPushButton>(page, 331)->click();
        EXPECT_EQ(displayed->item(2)->text(), "Volume (VOL)") << "Up on the top study moves it to the bottom";
        EXPECT_EQ(displayed->currentRow(), 2);

        displayed->setCurrentRow(1); // MACD
        auto* custom = child<QRadioButton>(page, 294);
        // The custom choice reveals the period boxes, which is why they are checked for visibility
        // before being set.
        custom->click();
        EXPECT_EQ(custom->text(), "custom:");
        EXPECT_TRUE(child<QSpinBox>(page, 270)->isVisible());
        child<QSpinBox>(page, 270)->setValue(30);
        child<QSpinBox>(page, 272)->setValue(20);
    });
    // The periods 30 and 20 break the rule that the short one is below the long one, and exactly
    // one message is expected for it.
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "MACD short period must be shorter then MACD long period");
    EXPECT_EQ(s.sheet.Values().lower.displayed, (std::vector<int>{kRsiStudy, kMacdStudy, kVolumeStudy}));
}

TEST(ChartSettingSheet, AColourPickedForMacdSurvivesSwitchingTheIndicator)
{
    Sheet s;
    DialogScript script;
    // The click on the colour button opens a modal dialog, so its answer has to be in place
    // beforehand.
    script.answerColor(QColor(10, 20, 30));
    CColorPage* page = &s.sheet.m_colorPage;
    s.run(4, [&] {
        auto* indicator = child<QComboBox>(page, 344);
        indicator->setCurrentIndex(kMacdStudy);
        auto* data = page->findChild<CButtonForColor*>("264");
        QTest::mouseClick(data, Qt::LeftButton);
        // Going to RSI shows that study's own colour, 0, on the same button. Returning to MACD
        // must bring back the picked colour, so the page has to keep a pick for the indicator it
        // was made for.
        indicator->setCurrentIndex(kRsiStudy);
        EXPECT_EQ(data->Color(), 0u);
        indicator->setCurrentIndex(kMacdStudy);
        EXPECT_EQ(CColorSwatch::ToQColor(data->Color()), QColor(10, 20, 30));
    });
    ASSERT_EQ(script.count(DialogKind::Color), 1);
    EXPECT_TRUE(script.shown(DialogKind::Color)[0].flags & CC_SOLIDCOLOR);
    // The values hold the packed colour form, so the expected QColor is converted before the
    // comparison.
    EXPECT_EQ(s.sheet.Values().colors.studyData[kMacdStudy], CColorSwatch::ToColorRef(QColor(10, 20, 30)));
}

TEST(ChartSettingSheet, TheMouseOverAColourButtonGivesItTheFocusAndThePressedLook)
{
    QWidget window;
    auto* other = new QPushButton(&window);
    auto* button = new CButtonForColor(&window, 0xFF);
    // Moved down by 40 so that it does not lie on the other button; the third point of the enter
    // event, (2, 42), carries the same offset.
    button->move(0, 40);
    window.show();
    window.activateWindow();
    // A widget can report focus only in an active window, so a failure here stops the test before
    // the focus checks mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With the focus elsewhere the button starts flat, so the later change can be credited to the
    // enter event.
    other->setFocus();
    EXPECT_EQ(button->CurrentLook(), CButtonForColor::Look::Flat);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 42));
    // sendEvent delivers the event directly, so the new focus and look can be checked without
    // running the event loop.
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(button->CurrentLook(), CButtonForColor::Look::Pressed);
}

TEST(ChartSettingSheet, CancelChangesNothing)
{
    Sheet s;
    DialogScript script;
    // An edit is pending when Cancel is pressed, so IDCANCEL is checked for a changed sheet and
    // not merely an untouched one.
    const int result = s.run(0, [&] { child<QComboBox>(&s.sheet.m_generalPage, 231)->setCurrentIndex(0); }, false);
    EXPECT_EQ(result, IDCANCEL);
}

// The stored side, without widgets.

TEST(ChartSettingExchange, OkWritesWhatChangedAndALaterLoadReadsItBack)
{
    CChartSettings s = Loaded();
    // Data type 2 is opened here, and it brings its own request type, 6, where a sheet opened on
    // another type may hold a different one.
    SettingSheetValues v = CSettingSheetExchange::Fill(s, 2, 0);
    EXPECT_EQ(v.general.chartType, 1);
    EXPECT_EQ(v.lower.displayed, (std::vector<int>{kVolumeStudy}));
    EXPECT_EQ(v.data.requestType, 6);

    v.general.chartType = 0;
    v.general.showGrid = false;
    v.colors.background = 0;
    v.colors.priceData = 0xFFFFFF;
    v.colors.studyData[kRsiStudy] = 0x00FF00;
    v.lower.displayed = {kRsiStudy, kMacdStudy};
    v.lower.period[kRsiStudy] = 9;
    v.lower.rsiUpper = 75;
    // Entry 2 is the parallel trendline: colour, width and the extendable flag, checked below as
    // width "4" and extendable 0.
    v.upper.kinds[2] = {0x0000FF, 4, false};
    v.upper.bandsDeviations = 2.5;
    v.data.datapoints[2] = 250;
    // With the old value deleted, the text found later can only have been written by Store.
    RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, "RequestDatapoints");
    // Store updates the settings and the registry and reports by flag what changed, so the caller
    // can refresh just those parts.
    const SettingChanges c = CSettingSheetExchange::Store(v, s);
    EXPECT_TRUE(c.priceStyle);
    EXPECT_TRUE(c.grid);
    EXPECT_TRUE(c.colors);
    EXPECT_TRUE(c.studyList);
    EXPECT_EQ(c.studyTypes, (std::vector<int>{kRsiStudy, kMacdStudy}));
    // The new list is handed back in the result while the settings keep the old one.
    // ReassignFractions needs both, to match the old panes to the new studies.
    EXPECT_NE(s.studyTypes, c.studyTypes) << "the resizer takes the list over";
    EXPECT_TRUE(c.studyParameters);
    EXPECT_TRUE(c.trendlines);
    EXPECT_TRUE(c.overlays);
    EXPECT_TRUE(c.dataKind);
    // Neither the zoom nor the y axis was edited, so their flags must stay false beside the many
    // that are set.
    EXPECT_FALSE(c.zoom);
    EXPECT_FALSE(c.yAxis);

    EXPECT_EQ(Stored("Candle Price Chart Style"), "0");
    EXPECT_EQ(Stored("GRID"), "0");
    EXPECT_EQ(Stored("RequestDataType"), "2");
    // The value holds one number per data type, joined by commas. Entry 2 was changed to 250 and
    // the other four keep 1000.
    EXPECT_EQ(Stored("RequestDatapoints"), "1000,1000,250,1000,1000");
    // One period per study in the order of the study numbers: RSI is study 0, so its 9 stands
    // first. MACD is study 4, hence the "4" for study chart 1 below.
    EXPECT_EQ(Stored("STUDY AVG PERIOD"), "9,20,20,9,18,5,10,14,14,14");
    EXPECT_EQ(Stored("Number of displayed study charts"), "2");
    EXPECT_EQ(Stored("Type of study chart 1"), "4");
    EXPECT_EQ(Stored("Parallel Trendline Width"), "4");
    EXPECT_EQ(Stored("BB DIVIATIONS NUMBER"), "2.500000");
    // As the window does: the panes re-divided for the new list.
    CChartsResizer(s).ReassignFractions(c.studyTypes);

    // A second object is loaded from the registry, so what it holds proves the writes and not just
    // the fields changed in memory.
    const CChartSettings again = Loaded();
    EXPECT_EQ(again.pane.candleStyle, 0);
    EXPECT_EQ(again.pane.background, QColor(0, 0, 0));
    EXPECT_EQ(again.pane.priceData, QColor(255, 255, 255));
    EXPECT_EQ(again.studyTypes, (std::vector<int>{kRsiStudy, kMacdStudy}));
    // Three panes, the price and two studies, have four boundaries, since the bottom edge is
    // stored as well.
    EXPECT_EQ(again.paneTops.size(), 4u);
    EXPECT_EQ(again.studyValues.value("RSI Upper Level"), 75);
    EXPECT_EQ(again.studyDataColor[kRsiStudy], 0x00FF00);
    EXPECT_EQ(again.trendlineValues.value("Parallel Trendline Extendable"), 0);
    const SettingSheetValues back = CSettingSheetExchange::Fill(again, 2, 0);
    EXPECT_EQ(back.lower.displayed, v.lower.displayed);
    EXPECT_EQ(back.lower.rsiUpper, 75);
}

TEST(ChartSettingExchange, AnUnchangedSheetWritesNoScalarAndChangesNothing)
{
    CChartSettings s = Loaded();
    // The value is removed while the loaded settings still hold it. Storing the same values must
    // then leave it missing, which a Store that wrote regardless would not.
    RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, "GRID");
    const SettingChanges c = CSettingSheetExchange::Store(CSettingSheetExchange::Fill(s, 0, 0), s);
    // The flags are joined into one condition, so a single change reported for an untouched sheet
    // fails the test.
    EXPECT_FALSE(c.priceStyle || c.grid || c.colors || c.studyList || c.studyParameters || c.overlays ||
                 c.trendlines || c.yAxis || c.zoom || c.dataKind || c.interval);
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, "GRID")) << "written only when changed";
}
