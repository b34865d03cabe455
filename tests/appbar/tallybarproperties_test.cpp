// The Properties sheet with its Appearance and Advanced pages: what they
// show from the settings, what they store and when, and Cancel.
#include "appbar/aboutdlg.h"
#include "appbar/bkpropappearance.h"
#include "appbar/colorbox.h"
#include "appbar/propadvanced.h"
#include "appbar/tallybarproperties.h"
#include "appbar/tallybarsettings.h"
#include "appbar/workspaceinfo.h"
#include "common/bkpropertysheet.h"
#include "common/usecolorprinting.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/urlrecorder.h"
#include "support/testenv.h"

using namespace halv;

namespace {


using UrlRecorder = halvtest::UrlRecorder;

// Runs the sheet; `steps` acts on it while it is shown and ends it.
int runSheet(TallybarProperties& props, const std::function<void(CBkPropertySheet&)>& steps)
{
    // Queued before DoModal, which blocks: the timer fires once the sheet's event loop runs. The
    // steps must end by pressing a button that closes the sheet, or DoModal would not return.
    // Capturing by reference works because the arguments outlive that call.
    QTimer::singleShot(0, [&] { steps(*props.Sheet()); });
    return props.DoModal();
}

// Finds a control by its object name, which on these pages is a number written as text. A miss is
// reported with that name.
template <class T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST(TallybarProperties, AppearanceShowsTheSettingsAndApplyHandsThemOver)
{
    // Both workspaces are saved before the sheet exists, because the page fills its list from the
    // saved ones. Morning goes in first, so finding Evening at index 0 shows that the list is
    // sorted.
    WorkspaceInfo a;
    a.AddApplication(QStringLiteral("Morning"), {QStringLiteral("Chart - IBM")}, {83});
    ASSERT_TRUE(a.Save());
    WorkspaceInfo b;
    b.AddApplication(QStringLiteral("Evening"), {QStringLiteral("Chart - GE")}, {83});
    ASSERT_TRUE(b.Save());

    TallybarProperties::Input in;
    // Lower case on purpose: the page must still select Morning, and the result must carry the
    // saved spelling.
    in.appearance.workspace = QStringLiteral("morning");
    TallybarProperties props(nullptr, in);
    // Collects every applied signal, so the size check below also shows that OK hands the settings
    // over once, not twice.
    QList<AppearanceSettings> applied;
    QObject::connect(props.Appearance(), &CBkPropAppearance::applied,
                     [&](const AppearanceSettings& s) { applied.append(s); });

    const int result = runSheet(props, [&](CBkPropertySheet& sheet) {
        QWidget* page = props.Appearance();
        auto* bk = child<CColorBox>(page, "10102");
        auto* cap = child<CColorBox>(page, "10103");
        EXPECT_EQ(bk->currentIndex(), 13); // silver
        EXPECT_EQ(bk->ColorAt(13), 0xC0C0C0u);
        EXPECT_EQ(cap->currentIndex(), 10);
        auto* list = child<QComboBox>(page, "233");
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Evening")); // sorted
        EXPECT_EQ(list->currentText(), QStringLiteral("Morning"));
        EXPECT_FALSE(list->isEnabled()); // auto-launch is off

        sheet.resize(440, 380);
        EXPECT_TRUE(sheet.grab().save(halvtest::outputDir() + QStringLiteral("/properties-appearance.png")));

        child<QCheckBox>(page, "1000")->click(); // shading off
        // Turning shading off grays the caption colour and its label, but the colour keeps its
        // value, as the result shows.
        EXPECT_FALSE(cap->isEnabled());
        EXPECT_FALSE(child<QLabel>(page, "1020")->isEnabled());
        // Moves from index 13 to the first colour. The result must then hold both the new index
        // and its colour value as decimal text, "0" and "255".
        bk->setCurrentIndex(0);
        // Switching auto-launch on is what enables the workspace list.
        child<QCheckBox>(page, "1002")->click();
        EXPECT_TRUE(list->isEnabled());
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, IDOK);
    // Guards front() below, which needs at least one element.
    ASSERT_EQ(applied.size(), 1);
    const AppearanceSettings& s = applied.front();
    EXPECT_FALSE(s.showShading);
    EXPECT_EQ(s.bkColor, QStringLiteral("255"));
    EXPECT_EQ(s.bkIndex, QStringLiteral("0"));
    EXPECT_EQ(s.capColor, QStringLiteral("8388608")); // kept while grayed
    EXPECT_EQ(s.capIndex, QStringLiteral("10"));
    EXPECT_TRUE(s.launchWorkspace);
    EXPECT_EQ(s.workspace, QStringLiteral("Morning"));
    // The settings kept by the sheet must match those sent with the signal, so a caller may use
    // either.
    EXPECT_EQ(props.AppearanceResult(), s);
}

// Opens the sheet on each page in turn and switches back and forth twice. Starting on page 0 the
// visits are 1, 0, 1, 0, and the size must stay what it was at first.
TEST(TallybarProperties, TheSheetIsSizedOnceForItsWidestPage)
{
    for (int start : {0, 1}) {
        SCOPED_TRACE(start);
        TallybarProperties::Input in;
        in.curPropPage = start;
        TallybarProperties props(nullptr, in);
        runSheet(props, [&](CBkPropertySheet& sheet) {
            auto* tabs = child<QTabWidget>(&sheet, "tabs");
            // Delivers pending layout requests first, so that the size taken as the reference is
            // the settled one.
            QCoreApplication::sendPostedEvents();
            const QSize first = sheet.size();
            for (int round = 0; round < 2; ++round)
                for (int page : {1 - start, start}) {
                    tabs->setCurrentIndex(page);
                    // A page change may post layout work. It is carried out before measuring,
                    // otherwise a late resize would go unnoticed.
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                    EXPECT_EQ(sheet.size(), first) << page;
                    // Every page fits without being squeezed.
                    EXPECT_GE(tabs->currentWidget()->width(), tabs->currentWidget()->minimumSizeHint().width());
                }
            sheet.PressButton(PSBTN_CANCEL);
        });
    }
}

// No workspace is saved here, so the name "Gone" matches nothing in the list. OK keeps the launch
// switch on but drops the name.
TEST(TallybarProperties, AutoLaunchWithoutWorkspacesStoresAnEmptyName)
{
    TallybarProperties::Input in;
    in.appearance.workspace = QStringLiteral("Gone");
    in.appearance.launchWorkspace = true;
    TallybarProperties props(nullptr, in);
    runSheet(props, [&](CBkPropertySheet& sheet) { sheet.PressButton(PSBTN_OK); });
    EXPECT_TRUE(props.AppearanceResult().launchWorkspace);
    EXPECT_TRUE(props.AppearanceResult().workspace.isEmpty());
}

// Covers three moments of storing: reading the printing switch writes its missing value at once,
// the registration button writes on the click, and the folder and printing choice are stored by
// OK.
TEST(TallybarProperties, AdvancedStoresItsValuesWhenThePartSays)
{
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup"),
                               QStringLiteral("1"));
    EXPECT_FALSE(ReadUseColorPrinting()); // missing: written 0
    EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, halv::kLoginKey, QStringLiteral("UseColorPrinting"))->dword(),
              0u);

    // Answers the dialogs the page opens, so the folder button gets its path without anyone
    // choosing one.
    DialogScript script;
    script.answerFolder(QStringLiteral("/tmp/lists"));
    TallybarProperties::Input in;
    in.curPropPage = 1;
    in.myListsFolder = QStringLiteral("/old/lists/");
    TallybarProperties props(nullptr, in);
    const int result = runSheet(props, [&](CBkPropertySheet& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), 1); // the page it closed on
        QWidget* page = props.Advanced();
        EXPECT_TRUE(child<QCheckBox>(page, "1075")->isChecked());
        EXPECT_EQ(child<QLineEdit>(page, "1073")->text(), QStringLiteral("/old/lists/"));
        sheet.resize(440, 380);
        EXPECT_TRUE(sheet.grab().save(halvtest::outputDir() + QStringLiteral("/properties-advanced.png")));

        // Checked while the sheet is still open: the flag is in the registry before OK is pressed.
        child<QPushButton>(page, "1049")->click();
        EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, halv::kLoginKey, QStringLiteral("Register"))->dword(), 1u);
        ASSERT_NE(script.last(), nullptr);
        EXPECT_EQ(script.last()->caption, QStringLiteral("Registration Flag Set Successful"));

        // The chosen folder replaces the old text entirely and is shown as it came, with no slash
        // added at the end.
        child<QPushButton>(page, "1074")->click();
        EXPECT_EQ(child<QLineEdit>(page, "1073")->text(), QStringLiteral("/tmp/lists"));
        child<QCheckBox>(page, "1069")->click();
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ReadUseColorPrinting());
    EXPECT_EQ(props.MyListsFolder(), QStringLiteral("/tmp/lists"));
    // OK stores the folder in the registry as well as returning it through MyListsFolder.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser,
                                        QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard"),
                                        QStringLiteral("My Watch Lists")),
              QStringLiteral("/tmp/lists"));
    EXPECT_EQ(props.CurPropPage(), 1);
    // The message switch was not clicked, so OK must leave its stored value as it was.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup")),
              QStringLiteral("1"));
}

// The message switch is the exception to Cancel: its new value stays, while the folder and the
// printing choice go back to what they were.
TEST(TallybarProperties, CancelKeepsFolderAndPrintingButStoresTheMessageOfTheDaySwitch)
{
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup"),
                               QStringLiteral("1"));
    DialogScript script;
    // Answers are used in order: No for the first click, Yes for the second, and OK for the hint
    // that follows the Yes. That makes the three message boxes counted below.
    script.answerMessageBox(IDNO).answerMessageBox(IDYES).answerMessageBox(IDOK);
    TallybarProperties::Input in;
    in.curPropPage = 1;
    in.myListsFolder = QStringLiteral("/old/lists/");
    TallybarProperties props(nullptr, in);
    const int result = runSheet(props, [&](CBkPropertySheet& sheet) {
        QWidget* page = props.Advanced();
        auto* motd = child<QCheckBox>(page, "1075");
        motd->click(); // No: checked again
        EXPECT_TRUE(motd->isChecked());
        motd->click(); // Yes: stays off, with the hint
        EXPECT_FALSE(motd->isChecked());
        ASSERT_EQ(script.count(DialogKind::MessageBox), 3);
        // The second button is the default, so pressing Enter at the question means No.
        EXPECT_EQ(script.shown()[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // The mask leaves just the icon bits, so the check doesn't depend on which buttons the
        // hint has.
        EXPECT_EQ(script.shown()[2].flags & MB_ICONMASK, MB_ICONINFORMATION);
        child<QCheckBox>(page, "1069")->click();
        child<QLineEdit>(page, "1073")->setText(QStringLiteral("/elsewhere"));
        // Leaves the Advanced page before cancelling, so the result must report page 0, not the
        // page it opened on. The last page is remembered even on Cancel.
        sheet.SetActivePage(0);
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Written as "0" although the sheet was cancelled.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup")),
              QStringLiteral("0"));
    EXPECT_FALSE(ReadUseColorPrinting());
    EXPECT_EQ(props.MyListsFolder(), QStringLiteral("/old/lists/"));
    EXPECT_EQ(props.CurPropPage(), 0);
}

TEST(TallybarProperties, WithoutTheStartupKeyTheSwitchIsOffAndNotWritten)
{
    {
        // The inner block destroys the page before the key is looked for, so a write from its
        // destructor would be caught too.
        CPropAdvanced page;
        EXPECT_FALSE(page.ShowMotdAtStartup());
    }
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, halv::kSuiteStartupKey));
}

// The login name contains characters that would break up a query string. They must arrive escaped:
// & as %26, = as %3D and the space as %20.
TEST(TallybarProperties, MessageOfTheDayOpensTheEncodedAddressInTheBrowser)
{
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey,
                               QStringLiteral("Login"), QStringLiteral("joe&x=1 b"));
    // Must exist before the call below, so that the address is recorded when it is opened.
    UrlRecorder recorder;
    CPropAdvanced page;
    // Called directly on a page that was never shown: the handler needs no sheet around it.
    page.OnShowMotdNow();
    ASSERT_EQ(recorder.opened.size(), 1);
    // Asks for the fully encoded form, because the default form of toString may decode the space
    // again and hide what is being tested.
    const QString url = recorder.opened[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.endsWith(QStringLiteral("/product/motd/motd.cfm?version=" HALV_SUITE_VERSION
                                            "&loginid=joe%26x%3D1%20b&product=Halv%20Nyro")))
        << url.toStdString();
}

// The dialog is never run. Its controls and texts must be in place once the constructor has
// finished.
TEST(AboutDialog, ShowsProductVersionAndSupport)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Halv Nyro"));
    // Read through the property system, so the test relies on a property called title and not on
    // the widget's class.
    EXPECT_EQ(dlg.findChild<QWidget*>(QStringLiteral("1047"))->property("title").toString(),
              QStringLiteral("About Halv Nyro..."));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("1041"))->text(),
              QStringLiteral("Halv Nyro --- Version " HALV_SUITE_VERSION "\nPowered by Halv NyroFeed."));
    EXPECT_EQ(dlg.Text(), CAboutDlg::SupportAddress());
    EXPECT_TRUE(dlg.grab().save(halvtest::outputDir() + QStringLiteral("/about.png")));
}


// Text that isn't a whole non-negative number must not change a colour. "12ab" starts with digits,
// yet it has to be rejected entirely, not read as 12.
TEST(TallybarProperties, ColoursThatDoNotReadAsColoursKeepTheDefaults)
{
    // A default-constructed object holds the built-in colours that the reads below are compared
    // with.
    const TallybarSettings defaults;
    for (const char* text : {"", "-1", "blue", "12ab"}) {
        SCOPED_TRACE(text);
        for (const char* name : {"BkColor", "CapColor"})
            RegistryStore::writeString(RegRoot::CurrentUser, TallybarSettings::InterfaceKey(), QString::fromLatin1(name),
                                       QString::fromLatin1(text));
        const TallybarSettings read = TallybarSettings::Read();
        EXPECT_EQ(read.bkColor, defaults.bkColor);
        EXPECT_EQ(read.capColor, defaults.capColor);
    }
    // The counter-check: a proper number in the same place is read as 255, so the defaults above
    // were due to the bad text and not to a value that is never read.
    RegistryStore::writeString(RegRoot::CurrentUser, TallybarSettings::InterfaceKey(), QStringLiteral("BkColor"),
                               QStringLiteral("255"));
    EXPECT_EQ(TallybarSettings::Read().bkColor, 255u);
}
