// The control as the bar opens it: registered by path, created by ProgID in
// a host popup with ResizeParentWindow set before StockSymbol, against a
// feed that logs every client line.
#include "chainregistry.h"

#include "common/popupdialog.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "platform/symbolcontrol.h"
#include "platform/windowmessages.h"
#include "support/postedmarker.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Opens the control from its built library inside host popups, with the feed running as a process
// of its own. The setup starts the feed and registers the library, since a popup can create the
// control only after that. Tests then reach the control through the platform's interface or its
// children's object names, and compare titles, sizes and stored positions. Closing a popup is a
// step of its own, because the position is looked for in the registry afterwards, under a name
// that ends in the symbol.
const QString kLibrary = QStringLiteral(HALV_CONTROLS_DIR "/halv_optionchains.so");

class ChainHost : public ::testing::Test {
protected:
    // Only sets the feed up. It is started in SetUp, because a failed ASSERT returns from its
    // function, which a constructor does not allow.
    ChainHost()
        : logPath(halvtest::tempRoot() + QStringLiteral("/nyrolink-chains.log")),
          feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0", "--log", logPath})
    {
    }
    static void SetUpTestSuite() { Corewell::IsSuiteRunning(0); }
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        const auto hr = ControlHost::registerServer(kLibrary);
        // Two things can fail here: the call may give no result at all, or the library's
        // registration may return a code other than S_OK.
        ASSERT_TRUE(hr.has_value());
        ASSERT_EQ(*hr, S_OK);
    }
    // A popup as the bar opens it.
    CPopupDialog* openPopup(const QString& symbol)
    {
        // The popup is handed out as a plain pointer and goes away through close(), which each
        // test that opens one calls at its end.
        auto* popup = new CPopupDialog(CPopupDialog::LinkedRequest(SuiteControl::OptionChains,
                                                                  QStringLiteral("Option Chains"), symbol));
        popup->Create();
        return popup;
    }
    // The control comes from the plugin, whose own classes a test cannot
    // cast to: it is reached as the platform's symbol control.
    static SymbolControl* control(const CPopupDialog* popup)
    {
        // Gives null when the popup holds no control or one of another kind, so the tests check
        // the result before they go on.
        return qobject_cast<SymbolControl*>(popup->control());
    }
    // Destroying the window may delete the object only in a later turn of the event loop, so this
    // waits until the guarded pointer turns null. After that the popup must not be used.
    void close(CPopupDialog* popup)
    {
        QPointer<CPopupDialog> alive(popup);
        popup->DestroyWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, halvtest::kWaitLimitMs));
    }
    QList<QByteArray> logged() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    }
    // Declared before the feed because members are built in this order and the feed's arguments
    // include the path.
    QString logPath;
    halvtest::TestFeed feed;
};

TEST_F(ChainHost, RegistersUnderItsProgIdWithBothCategories)
{
    // Follows the chain a host would take: from the ProgID to the class id, and from that to the
    // library file.
    const QString clsid = ControlRegistry::clsidOf(QString::fromLatin1(kProgId));
    EXPECT_EQ(clsid, QString::fromLatin1(kClsid));
    EXPECT_EQ(ControlRegistry::libraryOf(clsid), kLibrary);
    const QStringList categories = ControlRegistry::implementedCategories(clsid);
    EXPECT_TRUE(categories.contains(QString::fromLatin1(kCatIdSafeForScripting)));
    EXPECT_TRUE(categories.contains(QString::fromLatin1(kCatIdSafeForInitializing)));
}

TEST_F(ChainHost, SymbolInCapitalsTitlesTheHost)
{
    // Given in small letters to show that the control, its symbol box and the title all use
    // capitals.
    CPopupDialog* popup = openPopup(QStringLiteral("ibm"));
    SymbolControl* chains = control(popup);
    ASSERT_TRUE(chains);
    EXPECT_EQ(chains->StockSymbol(), "IBM");
    ASSERT_TRUE(chains->findChild<QComboBox*>("210"));
    EXPECT_EQ(chains->findChild<QComboBox*>("210")->currentText(), "IBM");
    EXPECT_EQ(popup->windowTitle(), "IBM - Option Chains");
    close(popup);
}

TEST_F(ChainHost, HostPositionIsKeptPerSymbol)
{
    CPopupDialog* popup = openPopup(QStringLiteral("ibm"));
    ASSERT_TRUE(control(popup));
    EXPECT_EQ(popup->size(), QSize(620, 460)) << "no position stored yet";
    popup->setGeometry(40, 50, 500, 400);
    close(popup);

    const auto stored = RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("RectPosition.IBM"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_BINARY_T);
    ASSERT_EQ(stored->data.size(), 16);
    // The 16 bytes are four little-endian 32-bit numbers: left, top, right and bottom. Right is at
    // offset 8 and is the edge past the last pixel, 40 + 500 = 540, where QRect::right() would
    // give 539.
    const qint32 right = qFromLittleEndian<qint32>(stored->data.constData() + 8);
    EXPECT_EQ(right, 540);
    // The fallback is 7, so a missing value cannot pass for a stored 0.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, kSettingsKey,
                                       QStringLiteral("RectPosition.IBM.Maximized"), 7),
              0u);

    popup = openPopup(QStringLiteral("IBM"));
    ASSERT_TRUE(control(popup));
    EXPECT_EQ(popup->geometry(), QRect(40, 50, 500, 400));
    close(popup);

    // A symbol without a stored position opens at 620 by 460, not at the place just kept for IBM,
    // and gets an entry of its own on closing.
    popup = openPopup(QStringLiteral("msft"));
    ASSERT_TRUE(control(popup));
    EXPECT_EQ(popup->size(), QSize(620, 460));
    EXPECT_EQ(popup->windowTitle(), "MSFT - Option Chains");
    close(popup);
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("RectPosition.MSFT")));
}

// Get Data titles a window the user made full size and leaves it so, for
// the same symbol and for another.
TEST_F(ChainHost, GetDataKeepsAMaximizedWindowMaximized)
{
    CPopupDialog* popup = openPopup(QStringLiteral("IBM"));
    SymbolControl* chains = control(popup);
    ASSERT_TRUE(chains);
    popup->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isMaximized(); }, halvtest::kWaitLimitMs));
    // The window system answers the state with the full size a turn later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup->frameGeometry() == popup->screen()->availableGeometry(); }, halvtest::kWaitLimitMs));
    const QRect full = popup->geometry();
    auto* box = chains->findChild<QComboBox*>("210");
    ASSERT_TRUE(box);
    // The first round asks for the symbol already shown, so the title matches at once and the wait
    // for it proves nothing about pending work. That is why the posted messages are let through
    // before the state and geometry are compared.
    for (const char* symbol : {"IBM", "MSFT"}) {
        box->setEditText(QString::fromLatin1(symbol));
        // Stands for Enter pressed in the host, which makes the control request the symbol in its
        // box.
        sendMessage(chains->hwnd(), WM_POPUP_RETURN_KEY);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return popup->windowTitle() == QString::fromLatin1(symbol) + QStringLiteral(" - Option Chains"); },
            halvtest::kWaitLimitMs));
        // Whatever the new title set going, a place or a size, has come through.
        ASSERT_TRUE(halvtest::EarlierPostsHandled());
        EXPECT_TRUE(popup->isMaximized()) << symbol;
        EXPECT_EQ(popup->geometry(), full) << symbol;
    }
    close(popup);
}

// With no symbol the host keeps the caption it was given, and its position is stored under the
// bare "RectPosition." with nothing after the dot.
TEST_F(ChainHost, ResizeFlagBeforeAnySymbolKeepsTheCaption)
{
    auto* popup = new CPopupDialog(CPopupDialog::LinkedRequest(SuiteControl::OptionChains,
                                                              QStringLiteral("Option Chains"), QString()));
    popup->Create();
    ASSERT_TRUE(control(popup));
    EXPECT_EQ(popup->windowTitle(), "Option Chains");
    EXPECT_EQ(popup->size(), QSize(620, 460));
    close(popup);
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("RectPosition.")));
}

} // namespace
