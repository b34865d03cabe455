/*
 * Drives a property sheet through its tabbed and wizard modes and checks which page hooks run, in
 * what order, and what the sheet returns. The pages of a test write their hook calls to one shared
 * string list, so the order across pages can be compared as a whole, and public flags on a page
 * make it refuse a step. Modal tests set up a ModalWatcher first, because DoModal returns only
 * after the callback has closed the sheet; the others use show() and press buttons directly.
 */
#include "common/bkpropertysheet.h"
#include "common/propertypage.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// A page that logs its hooks and can be told to refuse.
class LogPage : public PropertyPage {
public:
    // The log is kept by reference, so the list has to outlive the page. The tests declare it
    // first for that reason.
    LogPage(const QString& caption, QStringList& log) : PropertyPage(caption), m_log(log)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(caption, this));
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }

    void OnInitPage() override { m_log << caption() + QStringLiteral(":init"); }
    // In wizard mode the page sets the sheet's buttons each time it becomes active, so every step
    // shows the set belonging to the current page.
    bool OnSetActive() override
    {
        m_log << caption() + QStringLiteral(":active");
        if (sheet() && sheet()->IsWizardMode())
            sheet()->SetWizardButtons(wizardButtons);
        return true;
    }
    // The call is logged before the answer is given, so a refused leave also adds a ":kill" entry.
    bool OnKillActive() override
    {
        m_log << caption() + QStringLiteral(":kill");
        return !refuseLeave;
    }
    bool OnApply() override
    {
        m_log << caption() + QStringLiteral(":apply");
        return !refuseApply;
    }
    void OnCancel() override { m_log << caption() + QStringLiteral(":cancel"); }
    // Not logged, so a refused cancel leaves no trace; only OnCancel adds an entry.
    bool OnQueryCancel() override { return !refuseCancel; }
    // The target is a page index, or kWizardDefault for the neighbouring page, or kWizardStay to
    // remain.
    int OnWizardNext() override { return nextTarget; }
    int OnWizardBack() override { return backTarget; }
    bool OnWizardFinish() override
    {
        m_log << caption() + QStringLiteral(":finish");
        return !refuseFinish;
    }

    QLineEdit* edit = nullptr;
    bool refuseLeave = false, refuseApply = false, refuseCancel = false, refuseFinish = false;
    int nextTarget = kWizardDefault, backTarget = kWizardDefault;
    unsigned wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;

private:
    QStringList& m_log;
};

} // namespace

TEST(CBkPropertySheet, PagesOnTabsAndTheLastActivePage)
{
    QStringList log;
    // Pages are declared before the sheet, so they are destroyed after it and the sheet never
    // holds a page that is already gone.
    LogPage appearance(QStringLiteral("Appearance"), log), advanced(QStringLiteral("Advanced"), log);
    // The last argument is the start page, so Advanced at index 1 opens first.
    CBkPropertySheet sheet(QStringLiteral("Properties"), nullptr, 1);
    sheet.AddPage(&appearance);
    sheet.AddPage(&advanced);
    sheet.ShowApplyButton(false);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(1), &advanced);
    EXPECT_EQ(sheet.GetPageIndex(&appearance), 0);
    EXPECT_EQ(appearance.sheet(), &sheet);

    ModalWatcher watcher([&](QWidget*) {
        auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Appearance"));
        EXPECT_EQ(tabs->currentIndex(), 1); // the start page
        // isHidden asks about the button's own hidden state, so the check does not depend on
        // whether its parent is showing.
        EXPECT_TRUE(sheet.button(ID_APPLY_NOW)->isHidden());
        tabs->setCurrentIndex(0);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(watcher.fired());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(sheet.LastActivePage(), 0);
    // Pages are initialised only when first shown, so Appearance has no entries until the tab
    // changes. OK asks the active page alone whether it can be left, then applies the shown pages
    // in index order, not in the order they were visited.
    EXPECT_EQ(log, (QStringList{"Advanced:init", "Advanced:active", "Advanced:kill", "Appearance:init",
                                "Appearance:active", "Appearance:kill", "Appearance:apply",
                                "Advanced:apply"}));
}

TEST(CBkPropertySheet, CancelRecordsThePageAndTellsShownPagesOnly)
{
    QStringList log;
    LogPage a(QStringLiteral("A"), log), b(QStringLiteral("B"), log), c(QStringLiteral("C"), log);
    CBkPropertySheet sheet(QStringLiteral("Settings"));
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    sheet.SetStartPage(1);
    ModalWatcher watcher([&](QWidget*) {
        b.refuseCancel = true;
        sheet.PressButton(PSBTN_CANCEL); // refused: stays open
        EXPECT_TRUE(sheet.isVisible());
        b.refuseCancel = false;
        QTest::keyClick(&sheet, Qt::Key_Escape); // Esc is Cancel
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.LastActivePage(), 1);
    // One ":cancel" entry for two attempts: the refused one stops at OnQueryCancel. A and C were
    // never shown and hear nothing.
    EXPECT_EQ(log, (QStringList{"B:init", "B:active", "B:cancel"}));
}

TEST(CBkPropertySheet, ApplyEnablesWithChangesAndKeepsTheSheetOpen)
{
    QStringList log;
    LogPage a(QStringLiteral("A"), log), b(QStringLiteral("B"), log);
    CBkPropertySheet sheet(QStringLiteral("Settings"));
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.show();
    QPushButton* apply = sheet.button(ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->objectName(), QString::number(ID_APPLY_NOW));
    EXPECT_FALSE(apply->isEnabled());

    a.SetModified();
    EXPECT_TRUE(apply->isEnabled());
    // Drops the init and active entries from show(), leaving only what Apply causes.
    log.clear();
    // Apply runs the active page's OnKillActive as a check without leaving the page, so no new
    // ":active" entry follows.
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(log, (QStringList{"A:kill", "A:apply"})); // B never shown: not applied

    // A page that refuses to apply keeps the sheet open on it.
    ASSERT_TRUE(sheet.SetActivePage(1));
    // Page 1 is active here while page 0 refuses, so the sheet has to switch back to index 0 to
    // show the page that failed.
    a.refuseApply = true;
    sheet.PressButton(PSBTN_OK);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    a.refuseApply = false;
    sheet.PressButton(PSBTN_OK);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), IDOK);
}

TEST(CBkPropertySheet, APageThatRefusesToBeLeftKeepsItsTab)
{
    QStringList log;
    LogPage a(QStringLiteral("A"), log), b(QStringLiteral("B"), log);
    CBkPropertySheet sheet(QStringLiteral("Settings"));
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.show();
    auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"));
    // One refusal has to block three routes: a tab change, SetActivePage and OK. The tab widget's
    // own index must also end up back at 0, or the tab and the shown page would disagree.
    a.refuseLeave = true;
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.SetActivePage(1));
    sheet.PressButton(PSBTN_OK);
    EXPECT_TRUE(sheet.isVisible());
    a.refuseLeave = false;
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(b.isVisible());
}

TEST(CBkPropertySheet, WizardRoads)
{
    QStringList log;
    LogPage start(QStringLiteral("Add Ledgera Wizard - Start"), log);
    LogPage symbols(QStringLiteral("Add Ledgera Wizard - Add Symbols"), log);
    LogPage holdings(QStringLiteral("Add Ledgera Wizard - Specify Holdings"), log);
    LogPage finish(QStringLiteral("Add Ledgera Wizard - Finish"), log);
    // Start offers no Back and Finish swaps Next for Finish; the button checks below rest on these
    // two masks.
    start.wizardButtons = PSWIZB_NEXT;
    finish.wizardButtons = PSWIZB_BACK | PSWIZB_FINISH;
    CBkPropertySheet sheet(QStringLiteral("Wizard"));
    // Has to be set before a page becomes active, because LogPage sets its buttons only when the
    // sheet reports wizard mode.
    sheet.SetWizardMode();
    for (LogPage* p : {&start, &symbols, &holdings, &finish})
        sheet.AddPage(p);

    ModalWatcher watcher([&](QWidget*) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Add Ledgera Wizard - Start"));
        EXPECT_FALSE(sheet.button(ID_WIZBACK)->isEnabled());
        EXPECT_TRUE(sheet.button(ID_WIZFINISH)->isHidden());
        sheet.PressButton(PSBTN_BACK); // disabled: nothing
        EXPECT_EQ(sheet.GetActiveIndex(), 0);

        start.refuseLeave = true; // validation fails: stays
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        start.refuseLeave = false;
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(sheet.button(ID_WIZBACK)->isEnabled());

        // The page agrees to be left, yet kWizardStay alone is enough to stop the move.
        symbols.nextTarget = PropertyPage::kWizardStay;
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        symbols.nextTarget = 3; // no symbols: straight to Finish
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 3);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Add Ledgera Wizard - Finish"));
        EXPECT_TRUE(sheet.button(ID_WIZNEXT)->isHidden());
        EXPECT_TRUE(sheet.button(ID_WIZFINISH)->isEnabled());

        // The default would step back from 3 to 2 and initialise holdings, which the check after
        // DoModal rules out.
        finish.backTarget = 1; // and Back returns to Symbols
        sheet.PressButton(PSBTN_BACK);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // symbols.nextTarget is still 3, so Next skips index 2 again.
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 3);

        finish.refuseFinish = true;
        sheet.PressButton(PSBTN_FINISH);
        EXPECT_TRUE(sheet.isVisible());
        finish.refuseFinish = false;
        sheet.PressButton(PSBTN_FINISH);
    });
    // A finished wizard returns the Finish button's id, not IDOK, so callers must compare with
    // that.
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(ID_WIZFINISH, 12325);
    EXPECT_FALSE(holdings.IsInitialised());
    EXPECT_EQ(sheet.LastActivePage(), 3);
    // Two entries, one for the refused press and one for the accepted press, as OnWizardFinish
    // logs before it answers.
    EXPECT_EQ(log.count(QStringLiteral("Add Ledgera Wizard - Finish:finish")), 2);
}

TEST(CBkPropertySheet, WizardCancel)
{
    QStringList log;
    LogPage one(QStringLiteral("One"), log), two(QStringLiteral("Two"), log);
    CBkPropertySheet sheet(QStringLiteral("Wizard"));
    sheet.SetWizardMode();
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ModalWatcher watcher([&](QWidget*) {
        sheet.PressButton(PSBTN_NEXT);
        // Next has shown both pages by now, so both get OnCancel, including the one no longer
        // active.
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.LastActivePage(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("One:cancel")));
    EXPECT_TRUE(log.contains(QStringLiteral("Two:cancel")));
}

TEST(CBkPropertySheet, PagesOutliveOrDieWithTheSheetAsOwned)
{
    QStringList log;
    LogPage callers(QStringLiteral("Callers"), log);
    // QPointer turns null when its object is destroyed, so it can be tested safely after the sheet
    // is gone.
    QPointer<PropertyPage> owned;
    {
        CBkPropertySheet sheet(QStringLiteral("Settings"));
        sheet.AddPage(&callers);
        auto page = std::make_unique<LogPage>(QStringLiteral("Owned"), log);
        owned = page.get();
        // Passing a unique_ptr hands the page to the sheet, while AddPage with a plain pointer
        // leaves ownership with the caller.
        sheet.AddPage(std::move(page));
        sheet.show();
        // The sheet gives the caller's page a parent while it holds it. Its destructor must undo
        // that, because Qt deletes the children of a destroyed widget and this page lives on the
        // stack.
        EXPECT_EQ(callers.parentWidget() != nullptr, true);
    }
    EXPECT_TRUE(owned.isNull());
    EXPECT_EQ(callers.parentWidget(), nullptr);
    EXPECT_EQ(callers.sheet(), nullptr);
}

TEST(CBkPropertySheet, Screenshot)
{
    QStringList log;
    LogPage appearance(QStringLiteral("Appearance"), log), advanced(QStringLiteral("Advanced"), log);
    CBkPropertySheet sheet(QStringLiteral("Properties"));
    sheet.AddPage(&appearance);
    sheet.AddPage(&advanced);
    sheet.resize(360, 240);
    sheet.show();
    // The window has to be exposed before grabbing. The test then checks only that a non-empty
    // image file was written, not what it looks like.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("propertysheet.png"));
    ASSERT_TRUE(sheet.grab().save(path));
    EXPECT_GT(QFileInfo(path).size(), 0);
}
