// The real time-and-sales control from the bar's button and from the snap
// quote's, once the bar has registered the controls.
#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/briskovappbar.h"
#include "appbar/controlregistration.h"
#include "appbar/feedmessages.h"
#include "common/popupdialog.h"
#include "controls/snapquote/bksnapquotectrl.h"
#include "controls/snapquote/snapquoteconstants.h"
#include "controls/snapquote/snapquotedlg.h"
#include "outside/corewell/corewell.h"
#include "platform/controlregistry.h"
#include "platform/dialogscript.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace halv;

TEST(TimeAndSalesFromTheBar, TheBarsButtonAndTheSnapQuotesButtonOpenIt)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    DialogScript script;
    CControlRegistration registration;
    registration.RegisterControls(nullptr);
    const QString progId = QStringLiteral("Brisko.BrxTimeAndSales.1");
    ASSERT_TRUE(ControlRegistry::libraryOf(ControlRegistry::clsidOf(progId)).endsWith("/halv_timesales.so"));

    CBriskovAppBar bar;
    sendMessage(bar.GetSafeHwnd(), WM_FEED_READY, 0, 0);
    bar.ToolBar()->Button(ApplicationTable::CommandOf(AppTimeAndSales))->click();
    ASSERT_EQ(bar.Popups().size(), 1);
    CPopupDialog* tns = bar.Popups()[0];
    ASSERT_NE(tns->control(), nullptr);
    EXPECT_NE(tns->control()->findChild<QComboBox*>(QStringLiteral("symbolBox")), nullptr);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0) << "the login test passes";

    // Its snap quote popup opens, and a second press retargets the same one.
    QLineEdit* edit = tns->control()->findChild<QComboBox*>(QStringLiteral("symbolBox"))->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("ibm"));
    QTest::keyClick(edit, Qt::Key_Return);
    auto popupsTitled = [](const QString& part) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            // The plugin has its own copy of the class: matched by name.
            n += w->isVisible() && w->windowTitle().contains(part) && w->inherits("halv::CPopupDialog");
        return n;
    };
    auto* snapAction = tns->control()->findChild<QAction*>(QStringLiteral("207"));
    ASSERT_NE(snapAction, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapAction->isEnabled() && qobject_cast<QWidget*>(snapAction->parent())->isEnabled(); }, 30000));
    snapAction->trigger();
    EXPECT_EQ(popupsTitled(QStringLiteral("SnapQuote")), 1);
    snapAction->trigger();
    EXPECT_EQ(popupsTitled(QStringLiteral("SnapQuote")), 1);
    // The chart opens in a popup of its own, charting the same symbol.
    const int boxes = script.count(DialogKind::MessageBox);
    tns->control()->findChild<QAction*>(QStringLiteral("208"))->trigger();
    EXPECT_EQ(script.count(DialogKind::MessageBox), boxes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popupsTitled(QStringLiteral("IBM - Chart")) == 1; }, halvtest::kWaitLimitMs));

    // The snap quote's Time & Sales button opens one for its symbol.
    QWidget snapHost;
    auto* snap = new snapquote::CBkSnapQuoteCtrl(&snapHost);
    snapHost.show();
    snap->putProperty(kDispStockSymbol, QStringLiteral("IBM"));
    snap->Child()->OnCommand(snapquote::ID_TIME_AND_SALES);
    CPopupDialog* fromSnap = snap->Child()->TimeSalesPopup();
    ASSERT_NE(fromSnap, nullptr);
    ASSERT_NE(fromSnap->control(), nullptr);
    auto* box = fromSnap->control()->findChild<QComboBox*>(QStringLiteral("symbolBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fromSnap->windowTitle() == "IBM - Time & Sales"; }, halvtest::kWaitLimitMs))
        << fromSnap->windowTitle().toStdString();
    fromSnap->DestroyWindow();
    tns->DestroyWindow();
}
