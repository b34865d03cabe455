// The scanner's window: its panes, bars and settings, and how it shows a lost feed link.
#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/marketscanreg.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/mainframe.h"

#include "common/feedlinkstate.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

using namespace halv;
using namespace halv::scan;

namespace {

// Builds the scanner's window on a document and checks what the window shows and what it saves.
// Bar flags, the selected tab and the window's place go through the registry, where a later frame
// or a CMarketScanReg reads them. A frame saves only if its document has heard from the feed.
// Marks for a stale link come from the document's FeedLinkState, which the last test sets by hand
// instead of opening a link.
TEST(ScanFrame, SettingsPaneTakesAShareOfTheHeightButNotTooLittle)
{
    // The share is about 31.6 percent, with 230 as the least: 1000 gives 316, while 727 gives just
    // under 230 and is lifted to it.
    EXPECT_EQ(CMainFrame::SettingsPaneHeight(500), 230);
    EXPECT_EQ(CMainFrame::SettingsPaneHeight(727), 230);
    EXPECT_EQ(CMainFrame::SettingsPaneHeight(1000), 316);
}

TEST(ScanFrame, StartsWithEverythingShownAndTheSettingsToggle)
{
    CMarketScanDoc doc;
    CMainFrame frame(&doc);
    // In Qt isVisible() is true only when the parents are shown too, so the frame has to be shown
    // before its bars are asked.
    frame.show();
    EXPECT_TRUE(frame.findChild<QToolBar*>(QStringLiteral("scanToolBar"))->isVisible());
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.SettingsFlag(), 8);
    EXPECT_TRUE(frame.SettingsPane()->isVisible());
    frame.ShowSettingsPane(0);
    EXPECT_FALSE(frame.SettingsPane()->isVisible());
    EXPECT_EQ(frame.findChild<QSplitter*>(QStringLiteral("scanSplitter"))->sizes().first(), 0);
    frame.ShowSettingsPane(8);
    EXPECT_TRUE(frame.SettingsPane()->isVisible());
}

TEST(ScanFrame, SavedCustomTabShowsTheSettingsPaneAnyway)
{
    const CMarketScanReg reg;
    // The order is tool bar, status bar, settings pane; 8 means shown and 0 hidden.
    reg.SaveBars(8, 8, 0);
    CMarketScanDoc doc;
    {
        // The document has not heard from the feed, so this frame writes nothing and 8, 8, 0 still
        // stands for the second one; only the tab value differs.
        CMainFrame frame(&doc);
        EXPECT_EQ(frame.SettingsFlag(), 0);
    }
    reg.SetSettingsTabSelected(1);
    CMainFrame frame(&doc);
    EXPECT_EQ(frame.SettingsFlag(), 8);
}

TEST(ScanFrame, WritesItsSettingsOnlyOnceTheFeedAcknowledgedUs)
{
    DialogScript script;
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\MarketScan");
    CMarketScanDoc doc;
    {
        CMainFrame frame(&doc);
        frame.ShowSettingsPane(0);
    }
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, key));
    doc.OnLevel1ConnectStatus(); // no server list: it says so and ends, but the feed answered
    ASSERT_TRUE(doc.IsLevel1Ready());
    {
        CMainFrame frame(&doc);
        frame.ShowSettingsPane(0);
    }
    const CMarketScanReg reg;
    // Tool and settings start at the opposite of what is expected, so a load that changed nothing
    // would fail.
    int tool = 0, status = 0, settings = 8;
    reg.LoadBars(tool, status, settings);
    EXPECT_EQ(tool, 8);
    EXPECT_EQ(settings, 0);
    int l = 0, t = 0, r = 0, b = 0;
    reg.LoadWindowRect(l, t, r, b);
    EXPECT_GT(r - l, 0);
    EXPECT_GT(b - t, 0);
}

// A lost link and a feed that does not answer are both said and greyed; the
// second is live again, in the same window, at the link's next line.
TEST(ScanFrame, AStaleFeedLinkIsSaidAndTheResultsGreyedUntilItIsLiveAgain)
{
    const struct {
        const char* name;
        std::function<void(FeedLinkState&)> stale;
    } cases[] = {
        {"lost", [](FeedLinkState& link) { link.SetLost(); }},
        {"unanswered", [](FeedLinkState& link) { link.SetUnanswered(27); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMarketScanDoc doc;
        CMainFrame frame(&doc);
        frame.show();
        // Collected once, before the link goes stale. The texts are read at each call, so the
        // message has to appear in, and leave, labels that are already there.
        const auto labels = frame.statusBar()->findChildren<QLabel*>();
        const auto said = [&](const QString& text) {
            return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
        };
        doc.Level1LinkState().SetLive();
        EXPECT_FALSE(FeedLinkState::IsMarkedStale(frame.GridPane()));
        c.stale(doc.Level1LinkState());
        const QString text = doc.Level1LinkState().StatusText();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(FeedLinkState::IsMarkedStale(frame.GridPane()));
        EXPECT_TRUE(said(text));
        if (doc.Level1LinkState().IsDown())
            continue; // a lost link stays lost
        doc.Level1LinkState().SetLive();
        EXPECT_FALSE(FeedLinkState::IsMarkedStale(frame.GridPane()));
        EXPECT_FALSE(said(text));
    }
}

} // namespace
