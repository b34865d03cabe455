// The Tallybar's context menu on the bar itself: the menu it shows for its
// live state, and the commands it runs from it (connect, auto-connect,
// docking, Properties, news ticker, About, message of the day).
#include "appbar/aboutdlg.h"
#include "appbar/autoconnect.h"
#include "appbar/bartoolbar.h"
#include "appbar/bkpropappearance.h"
#include "appbar/briskovappbar.h"
#include "appbar/colorbox.h"
#include "appbar/feedmessages.h"
#include "appbar/menubuilder.h"
#include "appbar/newstickerdlg.h"
#include "appbar/propadvanced.h"
#include "appbar/tallybarmenu.h"
#include "common/bkpropertysheet.h"
#include "platform/appbarshell.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/recordingappbarshell.h"
#include "platform/registrystore.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/testenv.h"
#include "support/urlrecorder.h"

using namespace halv;

namespace {

// The bar without a real feed client: launches are recorded, no monitor
// thread starts.
class TestBar : public CBriskovAppBar {
public:
    // Tests compare this with exact values, because showing the bar and the Connect command both
    // end in a launch.
    int launches = 0;

protected:
    // Reports success with process id 0, so the bar carries on as if the client had started, and
    // connection state changes only when a test feeds it a message.
    bool LaunchFeedClient(const QString&, const QStringList&, qint64* pid, int*) override
    {
        ++launches;
        *pid = 0;
        return true;
    }
    bool FeedClientAnswers() override { return false; }
    // With no monitor thread, HasMonitorThread() stays false, which the connect test relies on for
    // its linked but unconnected case.
    CNyroFeedMonitorThread* CreateMonitorThread() override { return nullptr; }
    void EndProgram(int) override {}
};

using Pages = halvtest::UrlRecorder;

// The cast to a reference throws std::bad_cast if the installed shell is not the recording one, so
// a wrong setup stops the test at once instead of giving empty rectangles.
RecordingAppBarShell& shell()
{
    return dynamic_cast<RecordingAppBarShell&>(AppBarShell::instance());
}

// Delivers the message the way the feed client would. Callers check the bar's state on the next
// line, so the message has to be handled before this returns.
void feed(CBriskovAppBar& bar, MsgId msg, WParam wParam = 0)
{
    sendMessage(bar.GetSafeHwnd(), msg, wParam, 0);
}

// Right-clicks the bar; once its menu is up, inspect sees it and the entry
// with the id is clicked (0: the menu is closed without a choice). False
// when no menu came up.
bool rightClick(CBriskovAppBar& bar, int id, const std::function<void(QMenu&)>& inspect = {})
{
    // The open menu runs its own event loop inside sendEvent, so code after that call waits until
    // the menu is gone. The poll timer therefore does the work: it ticks within that loop, finds
    // the menu, inspects it and clicks.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before anything else, so that a later tick cannot inspect and click the same
        // menu again, for example while the wait for a submenu processes events.
        poll.stop();
        seen = true;
        if (inspect)
            inspect(*menu);
        QAction* action = id ? MenuBuilder::FindAction(menu, id) : nullptr;
        // An id that the menu lacks closes it too, and the result is still true; callers see
        // whether the command ran by its effect on the bar.
        if (!action) {
            menu->close();
            return;
        }
        // An entry of a submenu: open the submenu from its parent entry.
        QMenu* owner = menu;
        // Looks one level down. If the entry sits directly in the context menu, no submenu matches
        // and owner stays the menu itself.
        for (QAction* entry : menu->actions()) {
            if (entry->menu() && entry->menu()->actions().contains(action)) {
                menu->setActiveAction(entry);
                owner = entry->menu();
                // The click position comes from the submenu's layout, so the submenu has to be on
                // screen first.
                EXPECT_TRUE(QTest::qWaitFor([&] { return owner->isVisible(); }, halvtest::kWaitLimitMs));
            }
        }
        // A real click rather than trigger(), so the menu's own handling is tested as well: a
        // disabled entry does not run.
        QTest::mouseClick(owner, Qt::LeftButton, {}, owner->actionGeometry(action).center());
    });
    // A menu that nothing closes must not hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    poll.start();
    guard.start(10000);
    const QPoint at = bar.mapToGlobal(QPoint(20, 20));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), at);
    // Returns after the menu has closed, or at once if none was opened. The lambdas hold
    // references to locals here, and both timers end with this function.
    QApplication::sendEvent(&bar, &event);
    return seen;
}

// A missing entry gives a null string, so the comparison in the test fails with readable text
// instead of dereferencing a null action.
QString textOf(QMenu& menu, int id)
{
    QAction* action = MenuBuilder::FindAction(&menu, id);
    return action ? action->text() : QString();
}

} // namespace

TEST(TallybarWiring, RightClickShowsTheMenuOfTheBarsLiveState)
{
    // Stored before the bar is built, so the setting is in place whenever the bar reads it.
    SetAutoConnect(1);
    TestBar bar;
    // This one message brings up both the connection and the link, which the two assertions
    // confirm before the menu is judged by them.
    feed(bar, WM_FEED_READY);
    ASSERT_TRUE(bar.IsFeedConnected());
    ASSERT_TRUE(bar.HasFeedLink());

    EXPECT_TRUE(rightClick(bar, 0, [](QMenu& menu) {
        EXPECT_EQ(textOf(menu, TallybarCmd::Connect), QStringLiteral("Dis&connect from NyroFeed"));
        EXPECT_EQ(menu.defaultAction(), MenuBuilder::FindAction(&menu, TallybarCmd::Connect));
        EXPECT_EQ(textOf(menu, TallybarCmd::ToggleAutoConnect), QStringLiteral("Turn Off Auto Connect"));
        EXPECT_TRUE(MenuBuilder::FindAction(&menu, TallybarCmd::WorkspaceManager)->isEnabled());
        EXPECT_FALSE(MenuBuilder::FindAction(&menu, TallybarCmd::CloseWorkspace)->isEnabled());
        EXPECT_FALSE(MenuBuilder::FindAction(&menu, TallybarCmd::NewsTicker)->isChecked());
        EXPECT_FALSE(MenuBuilder::FindAction(&menu, TallybarCmd::AutoHide)->isEnabled());
        EXPECT_EQ(textOf(menu, TallybarCmd::About), QStringLiteral("&About Halv Nyro..."));
        // A bar that was never placed keeps the default bottom edge.
        EXPECT_TRUE(MenuBuilder::FindAction(&menu, TallybarCmd::AttachBottom)->isChecked());
    }));
    EXPECT_TRUE(bar.AutoConnectFlag());

    // A feed that lost its link: the workspace manager grays out.
    feed(bar, WM_FEED_DISCONNECTED, 1);
    const auto items = TallybarMenu::Build(bar.MenuState());
    EXPECT_EQ(TallybarMenu::Find(items, TallybarCmd::Connect)->text, QStringLiteral("Launch NyroFeed and &Connect"));
    EXPECT_FALSE(TallybarMenu::Find(items, TallybarCmd::WorkspaceManager)->enabled);
}

TEST(TallybarWiring, NoMenuWhileAWorkspaceIsBeingLaunched)
{
    TestBar bar;
    bar.EnableBar(false);
    // Without a menu the event returns before the poll timer can tick, so false comes back
    // immediately and the guard's ten seconds are not spent.
    EXPECT_FALSE(rightClick(bar, 0));
    bar.EnableBar(true);
    // The same bar shows its menu again, which ties the refusal to the disabled state and not to
    // the way the test clicks.
    EXPECT_TRUE(rightClick(bar, 0));
}

TEST(TallybarWiring, ConnectCommandRunsAgainstTheBar)
{
    DialogScript script;
    TestBar bar;
    // Neither connected nor linked: the feed client is started.
    EXPECT_TRUE(rightClick(bar, TallybarCmd::Connect, [](QMenu& menu) {
        EXPECT_EQ(textOf(menu, TallybarCmd::Connect), QStringLiteral("Launch NyroFeed and &Connect"));
    }));
    EXPECT_EQ(bar.launches, 1);

    // Connected with the link up: the entry disconnects.
    feed(bar, WM_FEED_READY);
    EXPECT_TRUE(rightClick(bar, TallybarCmd::Connect));
    EXPECT_FALSE(bar.IsFeedConnected());
    EXPECT_FALSE(bar.HasFeedLink());
    EXPECT_FALSE(bar.ToolBar()->IsButtonEnabled(20006));
    // Still the one launch from the first click: the same command id disconnected this time
    // instead of starting the client again.
    EXPECT_EQ(bar.launches, 1);

    // Linked but not connected, without a monitor thread: nothing to ask.
    feed(bar, WM_FEED_CONNECTED);
    feed(bar, WM_FEED_DISCONNECTED, 0);
    ASSERT_TRUE(bar.HasFeedLink());
    ASSERT_FALSE(bar.HasMonitorThread());
    bar.OnCommand(TallybarCmd::Connect);
    EXPECT_EQ(bar.launches, 1);
    EXPECT_FALSE(bar.IsFeedConnected());
}

TEST(TallybarWiring, AutoConnectWritesTheOppositeOfWhatTheMenuShowed)
{
    SetAutoConnect(1);
    TestBar bar;
    // The menu opens with the setting at 1 and offers to turn it off. The store then changes to 0,
    // and the click writes the opposite of the shown 1, which is 0. Had the command read the store
    // again, it would have written 1 and the next check would fail.
    EXPECT_TRUE(rightClick(bar, TallybarCmd::ToggleAutoConnect, [](QMenu&) {
        // Changed behind the open menu: the menu's value counts.
        SetAutoConnect(0);
    }));
    EXPECT_FALSE(GetAutoConnect());
    EXPECT_TRUE(rightClick(bar, TallybarCmd::ToggleAutoConnect, [](QMenu& menu) {
        EXPECT_EQ(textOf(menu, TallybarCmd::ToggleAutoConnect), QStringLiteral("Turn On Auto Connect"));
    }));
    EXPECT_TRUE(GetAutoConnect());
}

TEST(TallybarWiring, HasItsWindowIconAndF1OpensHelp)
{
    Pages pages;
    DialogScript script;
    TestBar bar;
    bar.SetSlideAnimation(false);
    bar.show();
    // Showing the bar starts the client by itself, but not necessarily before show() returns, so
    // the test waits for that launch before going on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.launches == 1; }, halvtest::kWaitLimitMs));
    EXPECT_FALSE(bar.windowIcon().isNull());
    // An icon made from a file that cannot be loaded is still not null in Qt, so the rendered
    // pixmap is checked too.
    EXPECT_FALSE(bar.windowIcon().pixmap(16, 16).isNull());
    // Saving fails for a null pixmap, so this also proves the larger size, and it leaves the
    // picture in the output folder.
    EXPECT_TRUE(bar.windowIcon().pixmap(48, 48).save(halvtest::outputDir() + QStringLiteral("/tallybar-icon.png")));

    QApplication::setActiveWindow(&bar);
    // Qt shortcuts fire in the active window, so the key is sent only once the bar has become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    QTest::keyClick(&bar, Qt::Key_F1);
    ASSERT_EQ(pages.opened.size(), 1);
    EXPECT_EQ(pages.opened.front().path(), QStringLiteral("/product/help/index.cfm"));
}

TEST(TallybarWiring, DocksAndFloatsByMenu)
{
    TestBar bar;
    bar.move(120, 80);
    bar.SetSlideAnimation(false);
    bar.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.launches == 1; }, halvtest::kWaitLimitMs));
    // A fresh registry: floating, not on top, not hidden.
    ASSERT_EQ(bar.GetState().edge, ABE_FLOAT);
    ASSERT_EQ(bar.GetState().alwaysOnTop, 0);
    ASSERT_EQ(bar.GetState().autoHide, 0);

    // Edge numbers are those of the Windows ABE_ constants: 0 left, 1 top, 2 right, 3 bottom. The
    // bar moves straight from one edge to the next without floating in between, so re-docking is
    // covered as well.
    const struct {
        int command;
        int edge;
    } cases[] = {{TallybarCmd::AttachTop, 1},
                 {TallybarCmd::AttachLeft, 0},
                 {TallybarCmd::AttachBottom, 3},
                 {TallybarCmd::AttachRight, 2}};
    for (const auto& c : cases) {
        EXPECT_TRUE(rightClick(bar, c.command)) << c.command;
        EXPECT_EQ(bar.GetState().edge, c.edge) << c.command;
        // A docked bar must hold a strip of the desktop in the recording shell; after AttachNone
        // below, that strip must be released again.
        EXPECT_FALSE(shell().reservedRect(bar.GetSafeHwnd()).isEmpty()) << c.command;
        EXPECT_EQ(TallybarMenu::Find(TallybarMenu::Build(bar.MenuState()), c.command)->checked, true);
    }
    EXPECT_TRUE(rightClick(bar, TallybarCmd::AttachNone));
    EXPECT_EQ(bar.GetState().edge, ABE_FLOAT);
    EXPECT_TRUE(shell().reservedRect(bar.GetSafeHwnd()).isEmpty());
    EXPECT_EQ(bar.size(), QSize(262, 259));

    // Preferences: on top, then auto-hide, which needs it; docking has
    // changed neither.
    bar.OnCommand(TallybarCmd::AttachTop);
    ASSERT_EQ(bar.GetState().alwaysOnTop, 0);
    ASSERT_EQ(bar.GetState().autoHide, 0);
    EXPECT_TRUE(rightClick(bar, TallybarCmd::AlwaysOnTop));
    EXPECT_NE(bar.GetState().alwaysOnTop, 0);
    // The order matters: the auto-hide entry is disabled while the bar is not on top, and a click
    // on a disabled entry would change nothing.
    EXPECT_TRUE(rightClick(bar, TallybarCmd::AutoHide));
    EXPECT_NE(bar.GetState().autoHide, 0);
    EXPECT_TRUE(rightClick(bar, TallybarCmd::AlwaysOnTop)); // off again takes auto-hide with it
    EXPECT_EQ(bar.GetState().alwaysOnTop, 0);
    EXPECT_EQ(bar.GetState().autoHide, 0);
}

TEST(TallybarWiring, PropertiesOkAppliesTheAppearanceAndReopensOnTheLastPage)
{
    TestBar bar;
    ASSERT_EQ(bar.Settings().bkColor, 0xC0C0C0u);
    const QString folder = QDir::tempPath() + QStringLiteral("/my-lists");

    // Set up before the command, because the sheet is modal: rightClick comes back only after this
    // callback has pressed a button. The controls are looked up by object name, which here is
    // their numeric id as text.
    ModalWatcher watcher([&](QWidget* dialog) {
        auto* sheet = qobject_cast<CBkPropertySheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        auto* page = sheet->findChild<CBkPropAppearance*>();
        ASSERT_NE(page, nullptr);
        page->findChild<CColorBox*>(QStringLiteral("10102"))->setCurrentIndex(0); // red
        page->findChild<QCheckBox*>(QStringLiteral("1000"))->click();             // shading off
        // Besides giving access to the folder field, this makes page 1 the active one when OK is
        // pressed, and that is the index later found in curPropPage.
        ASSERT_TRUE(sheet->SetActivePage(1));
        sheet->findChild<CPropAdvanced*>()->findChild<QLineEdit*>(QStringLiteral("1073"))->setText(folder);
        // OK is pressed from the second page, yet the colour and shading chosen on the first must
        // be applied too.
        sheet->PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(rightClick(bar, TallybarCmd::Options));
    EXPECT_TRUE(watcher.fired());
    // Colours are stored in blue-green-red order, so the red picked in the sheet reads 0x0000FF.
    EXPECT_EQ(bar.Settings().bkColor, 0x0000FFu);
    EXPECT_EQ(bar.Settings().bkIndex, 0u);
    EXPECT_FALSE(bar.Settings().showShading);
    EXPECT_EQ(bar.Settings().capColor, 0x800000u);
    EXPECT_EQ(bar.Settings().curPropPage, 1u);
    EXPECT_EQ(bar.MyListsFolder(), folder);

    // The auto-launch entry opens the same sheet, on the Advanced page now;
    // Cancel keeps the folder.
    ModalWatcher again([&](QWidget* dialog) {
        auto* sheet = qobject_cast<CBkPropertySheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        sheet->findChild<CPropAdvanced*>()->findChild<QLineEdit*>(QStringLiteral("1073"))->setText(QStringLiteral("/x"));
        sheet->PressButton(PSBTN_CANCEL);
    });
    // Sent directly, since this command id is not one of the TallybarCmd entries used for the
    // context menu.
    bar.OnCommand(CWorkspaceSession::ID_AUTOLAUNCH_OPTIONS);
    EXPECT_TRUE(again.fired());
    EXPECT_EQ(bar.MyListsFolder(), folder);
    EXPECT_EQ(bar.Settings().bkColor, 0x0000FFu);
}

TEST(TallybarWiring, NewsTickerShowsHidesAndFollowsItsWindow)
{
    TestBar bar;
    // The window does not exist until the command is first used.
    EXPECT_EQ(bar.NewsTicker(), nullptr);
    EXPECT_TRUE(rightClick(bar, TallybarCmd::NewsTicker));
    // A QPointer turns null if the window is deleted, so the later checks would notice a ticker
    // that was destroyed instead of hidden.
    QPointer<CNewsTickerDlg> ticker = bar.NewsTicker();
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_EQ(ticker->parentWidget(), nullptr);
    EXPECT_TRUE(bar.MenuState().newsTickerShown);

    bar.OnCommand(TallybarCmd::NewsTicker);
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_FALSE(bar.MenuState().newsTickerShown);

    // Closed by its own frame: the menu shows it unchecked, and the entry
    // brings the same window back.
    bar.OnCommand(TallybarCmd::NewsTicker);
    // No command reaches the bar here, so the menu state has to come from the window's actual
    // visibility and not from the last toggle.
    ticker->close();
    EXPECT_FALSE(bar.MenuState().newsTickerShown);
    bar.OnCommand(TallybarCmd::NewsTicker);
    EXPECT_EQ(bar.NewsTicker(), ticker.data());
    EXPECT_TRUE(ticker->isVisible());
}

TEST(TallybarWiring, AboutAndMessageOfTheDay)
{
    TestBar bar;
    QString caption;
    ModalWatcher watcher([&](QWidget* dialog) {
        EXPECT_NE(qobject_cast<CAboutDlg*>(dialog), nullptr);
        // Copied out while the dialog is still open, because it may be gone by the time rightClick
        // returns.
        caption = dialog->windowTitle();
        // Closing the dialog lets the menu command return. The type check above is an EXPECT, so a
        // different QDialog would be reported and still closed.
        qobject_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(rightClick(bar, TallybarCmd::About));
    EXPECT_TRUE(watcher.fired());
    EXPECT_EQ(caption, QStringLiteral("About Halv Nyro"));

    // Created just before the command, so the count of one page belongs to the message of the day
    // alone.
    Pages pages;
    EXPECT_TRUE(rightClick(bar, TallybarCmd::MessageOfTheDay));
    ASSERT_EQ(pages.opened.size(), 1);
    EXPECT_EQ(pages.opened[0].path(), QStringLiteral("/product/motd/motd.cfm"));
}

