// The bar's context menu as a function of the feed state and the settings,
// the QMenu built from it, and the connect command.
#include "appbar/connectcommand.h"
#include "appbar/feedconnection.h"
#include "appbar/menubuilder.h"
#include "appbar/tallybarmenu.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using namespace TallybarCmd;

// Looks an entry up by id. A miss is recorded as a failure naming the id, but the test goes on, so
// one missing entry doesn't hide the checks after it. The reference points into the caller's
// vector, which must outlive it.
const TallybarMenuItem& item(const std::vector<TallybarMenuItem>& items, int id)
{
    const TallybarMenuItem* found = TallybarMenu::Find(items, id);
    EXPECT_NE(found, nullptr) << id;
    // Static, so the reference returned for a missing id stays valid after the function ends.
    static const TallybarMenuItem none;
    return found ? *found : none;
}

} // namespace

// Runs the four combinations of the two flags. The connect entry must come first and be the
// default in every one of them, while the workspace manager is enabled in the connected-and-linked
// row alone.
TEST(TallybarMenu, ConnectEntryFollowsTheFeedFlags)
{
    struct Case {
        bool connected, link;
        const char* text;
    };
    const Case cases[] = {
        {false, false, "Launch NyroFeed and &Connect"},
        {false, true, "Force NyroFeed to &Connect"},
        {true, true, "Dis&connect from NyroFeed"},
        {true, false, "&Connect to NyroFeed"},
    };
    for (const Case& c : cases) {
        TallybarMenuState s;
        s.connected = c.connected;
        s.link = c.link;
        const auto items = TallybarMenu::Build(s);
        // Stops here on an empty menu, because front() on an empty vector is undefined.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().id, Connect);
        // Converted to std::string so that it compares by content with the C string and prints
        // readably on failure.
        EXPECT_EQ(items.front().text.toStdString(), c.text);
        EXPECT_TRUE(items.front().isDefault);
        // The workspace manager needs the whole feed.
        EXPECT_EQ(item(items, WorkspaceManager).enabled, c.connected && c.link);
    }
}

// Edge -2 marks AttachNone, and 0, 1, 2, 3 mark left, top, right and bottom. Workspace state 0
// disables all three workspace commands, 1 enables minimize and close, 2 enables restore and
// close. Auto-hide depends on always-on-top: without it the entry is grayed and unchecked even
// when its own setting is true, as in the second row.
TEST(TallybarMenu, ChecksRadioMarksAndGraysFollowTheSettings)
{
    struct Case {
        const char* what;
        bool onTop, autoHide;
        int edge;
        int workspace;
        bool autoConnect, ticker;
        bool topChecked, hideChecked, hideEnabled;
        int radioOn;
        bool restore, minimize, close;
        const char* autoText;
    };
    // Columns follow the struct's order: a label, six settings that go in, then the expected
    // marks, enabled states and text.
    const Case cases[] = {
        {"floating, nothing on", false, false, -2, 0, false, false, false, false, false, AttachNone, false,
         false, false, "Turn On Auto Connect"},
        {"auto-hide without on-top is grayed and unchecked", false, true, 0, 1, true, true, false, false,
         false, AttachLeft, false, true, true, "Turn Off Auto Connect"},
        {"on top and auto-hide", true, true, 1, 2, false, false, true, true, true, AttachTop, true, false,
         true, "Turn On Auto Connect"},
        {"on top only, right", true, false, 2, 0, true, false, true, false, true, AttachRight, false, false,
         false, "Turn Off Auto Connect"},
        {"bottom", false, false, 3, 1, false, false, false, false, false, AttachBottom, false, true, true,
         "Turn On Auto Connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TallybarMenuState s;
        s.alwaysOnTop = c.onTop;
        s.autoHide = c.autoHide;
        s.edge = c.edge;
        s.workspaceState = c.workspace;
        s.autoConnect = c.autoConnect;
        s.newsTickerShown = c.ticker;
        const auto items = TallybarMenu::Build(s);
        EXPECT_EQ(item(items, AlwaysOnTop).checked, c.topChecked);
        EXPECT_EQ(item(items, AutoHide).checked, c.hideChecked);
        EXPECT_EQ(item(items, AutoHide).enabled, c.hideEnabled);
        // Comparing all five attach entries with the expected id proves that exactly one is
        // marked. With edge 1, AttachTop is checked and the other four are not.
        for (int id : {AttachTop, AttachLeft, AttachBottom, AttachRight, AttachNone}) {
            EXPECT_TRUE(item(items, id).radio);
            EXPECT_EQ(item(items, id).checked, id == c.radioOn) << id;
        }
        EXPECT_EQ(item(items, RestoreWorkspace).enabled, c.restore);
        EXPECT_EQ(item(items, MinimizeWorkspace).enabled, c.minimize);
        EXPECT_EQ(item(items, CloseWorkspace).enabled, c.close);
        EXPECT_EQ(item(items, ToggleAutoConnect).text.toStdString(), c.autoText);
        EXPECT_EQ(item(items, NewsTicker).checked, c.ticker);
    }
}

TEST(TallybarMenu, OrderEndsWithAboutBeforeExitAndNoMenuWhileLaunching)
{
    TallybarMenuState s;
    auto items = TallybarMenu::Build(s);
    // The indexes below reach back to size() - 4. The size is unsigned, so a shorter list would
    // wrap around to a huge index.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items.back().id, Exit);
    EXPECT_EQ(items.back().text.toStdString(), "E&xit\tAlt+F4");
    EXPECT_TRUE(items[items.size() - 2].isSeparator());
    EXPECT_EQ(items[items.size() - 3].id, About);
    EXPECT_EQ(items[items.size() - 3].text.toStdString(), "&About Halv Nyro...");
    EXPECT_TRUE(items[items.size() - 4].isSeparator());

    // The same state gave a full menu above, so the empty result comes from this flag alone.
    s.menuAllowed = false;
    EXPECT_TRUE(TallybarMenu::Build(s).empty());
}

// Follows one state through both stages: the item list is built first, then turned into a QMenu
// whose actions are looked up again by command id.
TEST(MenuBuilder, BuildsActionsWithIdsMarksAndDefault)
{
    TallybarMenuState s;
    s.connected = s.link = true;
    s.alwaysOnTop = true;
    // Edge 1 selects AttachTop, and workspace state 1 leaves RestoreWorkspace disabled; both are
    // checked on the finished actions below.
    s.edge = 1;
    s.workspaceState = 1;
    // The caller owns the returned menu. The actions looked up below are used while it is alive.
    std::unique_ptr<QMenu> menu(MenuBuilder::Build(TallybarMenu::Build(s)));

    QAction* connect = MenuBuilder::FindAction(menu.get(), Connect);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->text(), QStringLiteral("Dis&connect from NyroFeed"));
    EXPECT_EQ(menu->defaultAction(), connect);
    EXPECT_TRUE(connect->font().bold());

    QAction* top = MenuBuilder::FindAction(menu.get(), AttachTop);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isChecked());
    ASSERT_NE(top->actionGroup(), nullptr);
    // Two attach actions in the same group show that the radio entries belong together, so
    // checking one can uncheck another.
    EXPECT_EQ(top->actionGroup(), MenuBuilder::FindAction(menu.get(), AttachNone)->actionGroup());
    EXPECT_FALSE(MenuBuilder::FindAction(menu.get(), RestoreWorkspace)->isEnabled());
    EXPECT_TRUE(MenuBuilder::FindAction(menu.get(), AlwaysOnTop)->isChecked());
    EXPECT_EQ(MenuBuilder::CommandId(MenuBuilder::FindAction(menu.get(), Exit)), Exit);

    // The menu is never popped up, so it is given its natural size before being drawn into the
    // picture.
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(halvtest::outputDir() + QStringLiteral("/tallybar-context-menu.png")));
    // A submenu is a separate widget that doesn't appear in its parent's picture, so it is found
    // by title and saved on its own.
    for (QMenu* sub : menu->findChildren<QMenu*>()) {
        if (sub->title() != QStringLiteral("&Attach to..."))
            continue;
        sub->adjustSize();
        EXPECT_TRUE(sub->grab().save(halvtest::outputDir() + QStringLiteral("/tallybar-context-menu-attach.png")));
    }
}

namespace {
// Stands in for the bar: it notes the name of the method called instead of acting, and answers
// HasMonitorThread from a field the test sets.
class FakeBar : public FeedConnection {
public:
    void Disconnect() override { calls.push_back("Disconnect"); }
    bool HasMonitorThread() const override { return thread; }
    void SendConnect() override { calls.push_back("SendConnect"); }
    void StartFeedClient() override { calls.push_back("StartFeedClient"); }
    bool thread = false;
    std::vector<std::string> calls;
};
} // namespace

// With both flags set the command disconnects, and connected without a link does nothing. With a
// link alone it sends the connect request, provided there is a monitor thread. With neither flag
// it starts the feed client, whatever the thread answer is.
TEST(ConnectCommand, ActsOnTheBarByTheFeedFlags)
{
    struct Case {
        bool connected, link, thread;
        const char* call; // empty: nothing
    };
    const Case cases[] = {
        {true, true, true, "Disconnect"},   {true, false, true, ""},
        {false, true, true, "SendConnect"}, {false, true, false, ""},
        {false, false, false, "StartFeedClient"}, {false, false, true, "StartFeedClient"},
    };
    for (const Case& c : cases) {
        FakeBar bar;
        bar.thread = c.thread;
        ConnectCommand::Run(c.connected, c.link, bar);
        if (*c.call) {
            // A size of exactly one rules out extra calls and makes the index below valid.
            ASSERT_EQ(bar.calls.size(), 1u);
            EXPECT_EQ(bar.calls[0], c.call);
        } else {
            EXPECT_TRUE(bar.calls.empty());
        }
    }
}
