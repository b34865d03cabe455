// The snap quote library as hosts use it: registered by path, created by
// ProgID in a host popup, retargeted from another process, with its chart,
// time and sales and headlines commands, and unregistered.
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "controls/snapquote/snapquoteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Each fixture test starts a feed in a process of its own and registers the library before its
// body runs, so lookups by ProgID and class id have an entry to find. The popup test then works
// from outside the control: it reads the status label, triggers the popup's actions by id and
// looks for windows by caption on the window bus. Effects that come through the event loop or from
// another process are awaited up to kWaitLimitMs instead of being read once.
const QString kLibrary = QStringLiteral(HALV_CONTROLS_DIR "/halv_snapquote.so");
const QString kProgId = QString::fromLatin1(snapquote::kProgId);

// A popup without this label gives an empty string, so a wait polling it runs to its limit instead
// of dereferencing null.
QString statusOf(const CPopupDialog* popup)
{
    const auto* status = popup->findChild<QLabel*>(QStringLiteral("203"));
    return status ? status->text() : QString();
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The enabled check matters
// because QAction::trigger() does nothing on a disabled action.
void trigger(const CPopupDialog* popup, unsigned id)
{
    auto* action = popup->findChild<QAction*>(QString::number(id));
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

class SnapQuotePlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Corewell::IsSuiteRunning(0); }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without a
        // feed or a registered library.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        const auto hr = ControlHost::registerServer(kLibrary);
        ASSERT_TRUE(hr.has_value());
        ASSERT_EQ(*hr, S_OK);
    }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
};

TEST_F(SnapQuotePlugin, RegistersWithBothCategoriesWhichOutliveUnregistering)
{
    const QString clsid = QString::fromLatin1(snapquote::kClsid);
    EXPECT_EQ(ControlRegistry::clsidOf(kProgId), clsid);
    EXPECT_EQ(ControlRegistry::libraryOf(clsid), kLibrary);
    const QStringList categories = ControlRegistry::implementedCategories(clsid);
    EXPECT_TRUE(categories.contains(QString::fromLatin1(kCatIdSafeForScripting)));
    EXPECT_TRUE(categories.contains(QString::fromLatin1(kCatIdSafeForInitializing)));

    // The categories of the class are read before this call, since it removes the class's entries.
    // The descriptions belong to the categories, which other controls share, and so must remain.
    const auto hr = ControlHost::unregisterServer(kLibrary);
    ASSERT_TRUE(hr.has_value());
    EXPECT_EQ(*hr, S_OK);
    EXPECT_TRUE(ControlRegistry::clsidOf(kProgId).isEmpty());
    EXPECT_EQ(ControlRegistry::categoryDescription(QString::fromLatin1(kCatIdSafeForScripting)),
              "Controls that are safely scriptable");
    EXPECT_EQ(ControlRegistry::categoryDescription(QString::fromLatin1(kCatIdSafeForInitializing)),
              "Controls safely initializable from persistent data");
}

TEST(ComponentCategory, LongDescriptionCutAt127AndClassMarked)
{
    const QString catid = QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000201}");
    const QString clsid = QString::fromLatin1(snapquote::kClsid);
    // COM's CATEGORYINFO holds 128 characters of description with the terminating null, so of the
    // 200 sent here 127 are kept, and the call still returns S_OK.
    EXPECT_EQ(ControlRegistry::registerCategory(catid, QString(200, QLatin1Char('d'))), S_OK);
    EXPECT_EQ(ControlRegistry::categoryDescription(catid), QString(127, QLatin1Char('d')));
    EXPECT_EQ(ControlRegistry::registerClassInCategory(clsid, catid), S_OK);
    EXPECT_TRUE(ControlRegistry::implementedCategories(clsid).contains(catid));
    EXPECT_FALSE(succeeded(ControlRegistry::registerClassInCategory(QStringLiteral("not a guid"), catid)));
}

TEST_F(SnapQuotePlugin, PopupNamesItselfAndAnotherProcessRetargetsIt)
{
    DialogScript script;
    auto* popup = new CPopupDialog;
    popup->m_strCaption = QStringLiteral("SnapQuote");
    popup->m_nCommandId = 20081;
    popup->m_strProgId = kProgId;
    popup->m_strSymbol = QStringLiteral("IBM");
    popup->m_bResize = true;
    ASSERT_TRUE(popup->Create());
    // Becomes null when the popup is deleted, which is how the end of the test sees it go; the raw
    // pointer must not be used after that.
    QPointer<CPopupDialog> alive(popup);
    EXPECT_EQ(popup->windowTitle(), "IBM - SnapQuote");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(popup) == "NYSE"; }, halvtest::kWaitLimitMs)) << statusOf(popup).toStdString();

    QProcess poster;
    poster.start(halvtest::binPath(QStringLiteral("halv_posttext")),
                 {QStringLiteral("IBM - SnapQuote"), QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"), QStringLiteral("msft")});
    // Waiting with qWaitFor keeps this process's event loop turning, so the popup can take the
    // message while the poster is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return poster.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(poster.exitCode(), 0) << poster.readAllStandardError().constData();
    // The symbol was posted as "msft" and the title shows "MSFT": it is put in capitals on the
    // way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->windowTitle() == "MSFT - SnapQuote"; }, halvtest::kWaitLimitMs));

    // Neither chart nor time and sales is built yet: each popup fails its own way.
    for (unsigned id : {snapquote::ID_CHART, snapquote::ID_TIME_AND_SALES})
        trigger(popup, id);
    // Read without a wait, so both errors must be recorded before trigger() returns. Only the
    // start of each text is compared.
    const auto history = Dialogs::history();
    int errors = 0;
    for (const auto& record : history)
        if (record.text.startsWith("Error loading ActiveX Control: Chart (SnapQuote)")
            || record.text.startsWith("Error loading ActiveX Control: Time & Sales (SnapQuote)"))
            ++errors;
    EXPECT_EQ(errors, 2);

    // Headlines open the news program under the snap quote's name.
    trigger(popup, snapquote::ID_HEADLINES);
    const QString caption = CNewsLauncher::NewsCaption(QStringLiteral("SnapQuote"));
    // EXPECT, not ASSERT, so that a missing news window still lets the popup be destroyed below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, halvtest::kWaitLimitMs));

    popup->DestroyWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, halvtest::kWaitLimitMs));
    // Closing the snap quote closes its news window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) == kNoWindow; }, halvtest::kWaitLimitMs));
}

} // namespace
