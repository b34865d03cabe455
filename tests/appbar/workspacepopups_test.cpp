// A workspace of two applications opened in real host popups: the test
// control registered under the snap quote's and the chart's ProgIDs.
#include "appbar/workspaceinfo.h"
#include "appbar/workspacesession.h"
#include "common/popupdialog.h"
#include "fakelauncher.h"
#include "platform/controlregistry.h"
#include "platform/windowmessages.h"
#include "support/testcontrol.h"
#include "support/testenv.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace halv;

namespace {


// Opens host popups as the bar does.
class PopupLauncher : public FakeLauncher {
public:
    // The request is recorded even if the window cannot be created. The handle is taken after
    // Create and is the key by which the session later names this popup.
    halv::Hwnd OpenPopup(const WorkspacePopup& request) override
    {
        opened.push_back(request);
        auto* popup = new CPopupDialog(request);
        if (!popup->Create())
            return kNoWindow;
        const Hwnd h = popup->GetSafeHwnd();
        popups[h] = popup;
        return h;
    }
    // Popups that are already gone have a null pointer and are skipped. The closing is not
    // reported through onPopupDestroyed here, unlike in DestroyPopup.
    void DestroyAllPopups() override
    {
        for (auto& [h, popup] : popups)
            if (popup)
                popup->DestroyWindow();
        popups.clear();
    }
    void DestroyPopup(Hwnd h) override
    {
        if (popups[h])
            popups[h]->DestroyWindow();
        // Erased before the report, so the callback finds the popup already gone from the map.
        // This also removes the empty entry that the lookup above makes for an unknown handle.
        popups.erase(h);
        if (onPopupDestroyed)
            onPopupDestroyed(h);
    }
    bool IsWindow(Hwnd h) override { return halv::isWindow(h); }
    void ShowPopup(Hwnd h, ShowCommand command) override
    {
        CPopupDialog* popup = popups[h];
        if (!popup)
            return;
        if (command == ShowCommand::Minimize)
            popup->showMinimized();
        else
            popup->showNormal();
    }

    // The pointers turn null when a popup deletes itself, so a closed window is not used through a
    // stale address.
    std::map<Hwnd, QPointer<CPopupDialog>> popups;
};

// The test control lists what it was given in its "received" property. Without a popup or a
// control the list is empty, and the checks on it fail instead of crashing.
QStringList received(const CPopupDialog* popup)
{
    return popup && popup->control() ? popup->control()->property("received").toStringList() : QStringList();
}

} // namespace

TEST(WorkspacePopups, SavedClosedAndRelaunchedComesBackWithItsSymbols)
{
    // Must come before the launch, because the popups create their controls by these ProgIDs.
    for (const QString& progId : {QStringLiteral("Brisko.SnapQuote.1"), QStringLiteral("Brisko.Chart.1")})
        halvtest::registerAs(progId);

    WorkspaceInfo day;
    day.AddApplication(QStringLiteral("Day"), {QStringLiteral("SnapQuote - IBM"), QStringLiteral("Chart - MSFT")},
                       {81, 83});
    ASSERT_TRUE(day.Save());

    PopupLauncher bar;
    CWorkspaceSession session(bar);
    // Lets the session forget each popup that DestroyPopup closes, as it would with the real bar.
    bar.onPopupDestroyed = [&](Hwnd h) { session.PopupClosed(h); };

    // The second round shows that closing left nothing behind that hinders a new launch of the
    // same workspace.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(session.LaunchWorkspace(QStringLiteral("Day")), 0);
        ASSERT_EQ(session.popups().size(), 2);
        const CPopupDialog* snap = bar.popups[session.popups()[0]];
        const CPopupDialog* chart = bar.popups[session.popups()[1]];
        ASSERT_TRUE(snap && chart);
        EXPECT_EQ(snap->windowTitle(), QStringLiteral("IBM - SnapQuote"));
        EXPECT_EQ(chart->windowTitle(), QStringLiteral("MSFT - Chart"));
        EXPECT_TRUE(received(snap).contains(QStringLiteral("put 1 IBM"))) << received(snap).join('|').toStdString();
        EXPECT_TRUE(received(chart).contains(QStringLiteral("put 1 MSFT")));

        session.MinimizeWorkspace();
        // The window system may apply a changed state later, so the state is awaited and not read
        // at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return snap->isMinimized() && chart->isMinimized(); }, halvtest::kWaitLimitMs));
        session.RestoreWorkspace();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !snap->isMinimized() && !chart->isMinimized(); }, halvtest::kWaitLimitMs));

        // Taken before the close, since the popups may be deleted only once events are handled.
        // The plain pointers must not be used after that.
        QPointer<const CPopupDialog> watchSnap(snap), watchChart(chart);
        EXPECT_TRUE(session.CloseWorkspace());
        EXPECT_TRUE(session.popups().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return watchSnap.isNull() && watchChart.isNull(); }, halvtest::kWaitLimitMs));
    }
}
