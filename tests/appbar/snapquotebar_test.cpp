// The real snap quote from the bar, once the bar has registered the
// controls: its button, a workspace that names a symbol, and another
// process retargeting it by its caption.
#include "appbar/bartoolbar.h"
#include "appbar/briskovappbar.h"
#include "appbar/controlregistration.h"
#include "appbar/feedmessages.h"
#include "appbar/workspaceinfo.h"
#include "appbar/workspacesession.h"
#include "common/popupdialog.h"
#include "outside/corewell/corewell.h"
#include "platform/controlregistry.h"
#include "platform/dialogscript.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString kProgId = QStringLiteral("Brisko.SnapQuote.1");

// Gives an empty text both for a missing popup and for a missing label, so a wait can poll it
// before the control has built its window.
QString statusOf(const CPopupDialog* popup)
{
    const auto* status = popup ? popup->findChild<QLabel*>(QStringLiteral("203")) : nullptr;
    return status ? status->text() : QString();
}

// The wait turns this process's event loop, so its windows go on handling messages while the other
// program runs. True means that program ended with exit code 0, not that the popup has taken the
// symbol: the caller waits for that.
bool postFromAnotherProcess(const QString& caption, const QString& symbol)
{
    QProcess poster;
    poster.start(halvtest::binPath(QStringLiteral("halv_posttext")),
                 {caption, QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"), symbol});
    return QTest::qWaitFor([&] { return poster.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs) && poster.exitCode() == 0;
}

} // namespace

TEST(SnapQuoteFromTheBar, ButtonWorkspaceAndRetarget)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    DialogScript script;
    CControlRegistration registration;
    registration.RegisterControls(nullptr);
    // Makes sure the name leads to the real control's library before any popup is opened from it.
    ASSERT_TRUE(ControlRegistry::libraryOf(ControlRegistry::clsidOf(kProgId)).endsWith("/halv_snapquote.so"));

    CBriskovAppBar bar;
    // The button clicked next comes with this message. It is sent, not posted, so it has been
    // handled by the time the call returns.
    sendMessage(bar.GetSafeHwnd(), WM_FEED_READY, 0, 0);
    bar.ToolBar()->Button(20081)->click();
    ASSERT_EQ(bar.Popups().size(), 1);
    CPopupDialog* snap = bar.Popups()[0];
    ASSERT_NE(snap->control(), nullptr);
    EXPECT_EQ(snap->windowTitle(), "SnapQuote");
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0) << "the login test passes";

    // The popup is found by its current caption, so this must come before a symbol changes the
    // title. The symbol is sent in lower case and shown as "IBM".
    ASSERT_TRUE(postFromAnotherProcess(QStringLiteral("SnapQuote"), QStringLiteral("ibm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snap->windowTitle() == "IBM - SnapQuote"; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(snap) == "NYSE"; }, halvtest::kWaitLimitMs));
    // The first popup has to go, or the count of one awaited below could not tell the workspace's
    // popup from it.
    snap->DestroyWindow();

    // A workspace gives the symbol as the popup opens, before the link is up.
    WorkspaceInfo day;
    // The symbol travels in the saved caption: "SnapQuote - MSFT" opens a popup titled "MSFT -
    // SnapQuote".
    day.AddApplication(QStringLiteral("Day"), {QStringLiteral("SnapQuote - MSFT")}, {81});
    ASSERT_TRUE(day.Save());
    CWorkspaceSession session(bar);
    ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Day")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.Popups().size() == 1; }, halvtest::kWaitLimitMs));
    CPopupDialog* fromWorkspace = bar.Popups()[0];
    EXPECT_EQ(fromWorkspace->windowTitle(), "MSFT - SnapQuote");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !statusOf(fromWorkspace).isEmpty(); }, halvtest::kWaitLimitMs))
        << "the workspace's symbol gets live values";
    // The exchange differs from the one IBM showed, so the value belongs to the workspace's
    // symbol.
    EXPECT_EQ(statusOf(fromWorkspace), "NASDAQ");
    EXPECT_TRUE(session.CloseWorkspace());
}
