// The Tallybar: its buttons, the applications they open, the web pages, the
// exit, and how it looks.
#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/briskovapp.h"
#include "appbar/briskovappbar.h"
#include "appbar/controlregistration.h"
#include "appbar/feedmessages.h"
#include "appbar/samplelists.h"
#include "appbar/servicepages.h"
#include "appbar/upgradehosts.h"
#include "nyrolink/upgradeserver.h"
#include "common/custombutton.h"
#include "common/halvregbase.h"
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "feedwire/suitecontrols.h"
#include "appbar/menubuilder.h"
#include "outside/corewell/corewell.h"
#include "feedwire/suiteconstants.h"
#include "platform/controlregistry.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/processend.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"
#include "portfolio/prtfixture.h"
#include "support/postedmarker.h"
#include "support/testcontrol.h"
#include "support/testfeed.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"
#include "support/windowcommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <csignal>
#include <sqlite3.h>

using namespace halv;

namespace {

const QString kStartup = QStringLiteral("Software\\Halv\\HalvNyro\\Startup");

using Pages = halvtest::UrlRecorder;

void feed(CBriskovAppBar& bar, MsgId msg, WParam wParam = 0)
{
    sendMessage(bar.GetSafeHwnd(), msg, wParam, 0);
}

QList<unsigned> expectedButtons()
{
    return {20003, 20005, 20006, 20011, 20013, 20016, 20022, 20066, 20081, 20083, 20091, 20001, 20004};
}


} // namespace

TEST(Tallybar, FeedReadyBuildsTheButtonsInTableOrderAndARebuildMakesNoDuplicates)
{
    DialogScript script;
    CBriskovAppBar bar;
    EXPECT_EQ(bar.ToolBar()->Commands(), QList<unsigned>{20004});
    EXPECT_EQ(bar.ToolTipText(20004), QStringLiteral("Help (F1)"));

    for (int round = 0; round < 2; ++round) {
        feed(bar, WM_FEED_READY);
        EXPECT_EQ(bar.ToolBar()->Commands(), expectedButtons()) << round;
        for (unsigned command : expectedButtons())
            EXPECT_TRUE(bar.ToolBar()->IsButtonEnabled(command)) << command;
    }
    EXPECT_TRUE(bar.IsFeedConnected());
    EXPECT_TRUE(bar.IsConnectedOnce());
    EXPECT_EQ(bar.ToolTipText(20006), QStringLiteral("Watch list"));
    EXPECT_EQ(bar.ToolTipText(20081), QStringLiteral("SnapQuote"));
    EXPECT_EQ(bar.ToolTipText(20001), QStringLiteral("Workspaces"));
    EXPECT_EQ(bar.ToolBar()->Button(20011)->toolTip(), QStringLiteral("Market Depth"));

    // Feed down: only help stays; the service link down keeps the admin link.
    feed(bar, WM_FEED_DISCONNECTED, 0);
    EXPECT_FALSE(bar.IsFeedConnected());
    EXPECT_TRUE(bar.HasFeedLink());
    for (unsigned command : expectedButtons())
        EXPECT_EQ(bar.ToolBar()->IsButtonEnabled(command), command == 20004) << command;
    feed(bar, WM_FEED_DISCONNECTED, 1);
    EXPECT_FALSE(bar.HasFeedLink());
    feed(bar, WM_FEED_CONNECTED);
    EXPECT_TRUE(bar.ToolBar()->IsButtonEnabled(20083));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST(Tallybar, StartupPagesAreEncodedAndTheUpgradePageOpensOnce)
{
    RegistryStore::writeString(RegRoot::CurrentUser, kStartup, QStringLiteral("ShowMOTDAtStartup"), QStringLiteral("1"));
    RegistryStore::writeString(RegRoot::CurrentUser, kStartup, QStringLiteral("ShowUpgrade"), QStringLiteral("1"));
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\NyroFeed\\Startup"),
                               QStringLiteral("Login"), QStringLiteral("joe&product=x y"));
    Pages pages;
    DialogScript script;
    CBriskovAppBar bar;
    feed(bar, WM_FEED_READY);
    ASSERT_EQ(pages.opened.size(), 2);
    const QUrl motd = pages.opened[0];
    EXPECT_EQ(motd.path(), QStringLiteral("/product/motd/motd.cfm"));
    const QUrlQuery query(motd);
    // The login cannot add a key of its own.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("loginid"), QUrl::FullyDecoded), QStringLiteral("joe&product=x y"));
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("product"), QUrl::FullyDecoded), QStringList{"Halv Nyro"});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), QStringLiteral(HALV_SUITE_VERSION));
    EXPECT_EQ(pages.opened[1].path(), QStringLiteral("/Product/AutoUpgrade/index.cfm"));
    EXPECT_EQ(QUrlQuery(pages.opened[1]).queryItemValue(QStringLiteral("Version")), QStringLiteral(HALV_SUITE_VERSION));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kStartup, QStringLiteral("ShowUpgrade")), QStringLiteral("0"));

    feed(bar, WM_FEED_READY);
    ASSERT_EQ(pages.opened.size(), 3);
    EXPECT_EQ(pages.opened[2].path(), QStringLiteral("/product/motd/motd.cfm"));

    // The service pages of the menu.
    for (unsigned id : {CBriskovAppBar::ID_SUPPORT_CHAT, CBriskovAppBar::ID_PREMIUM, CBriskovAppBar::ID_REFERRALS})
        bar.OnCommand(id);
    ASSERT_EQ(pages.opened.size(), 6);
    EXPECT_EQ(pages.opened[3].path(), QStringLiteral("/product/redirects/supportchat.cfm"));
    EXPECT_EQ(pages.opened[4].path(), QStringLiteral("/product/redirects/premiumservicecatalog.cfm"));
    EXPECT_EQ(pages.opened[5].path(), QStringLiteral("/product/redirects/referrals.cfm"));
    EXPECT_EQ(QUrlQuery(pages.opened[5]).queryItemValue(QStringLiteral("loginid"), QUrl::FullyDecoded),
              QStringLiteral("joe&product=x y"));
}

// "Check for Software Updates..." asks the upgrade service and says what it
// found: a newer version (and offers its page), none, or no answer at all.
TEST(Tallybar, CheckForUpdatesSaysWhatItFound)
{
    const quint16 first = halvtest::freePort(), second = halvtest::freePort();
    RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QStringLiteral("FirstPort"),
                               QString::number(first));
    RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QStringLiteral("SecondPort"),
                               QString::number(second));
    Pages pages;
    DialogScript script;
    CBriskovAppBar bar;
    bar.SetUpdateCheckStepMs(2000);

    // Nobody answers.
    script.answerMessageBox(IDOK);
    bar.OnCommand(CBriskovAppBar::ID_UPGRADE);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("The update service could not be reached")))
        << script.last()->text.toStdString();
    EXPECT_TRUE(pages.opened.isEmpty());

    const struct {
        const char* version;
        const char* says;
        bool page;
    } cases[] = {
        {"99.0.0.0", "Version 99.0.0.0 of Halv Nyro is available", true},
        {"1.0.0.0", "is up to date: no newer version was found.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        nyro::UpgradeServer server(QString::fromLatin1(c.version));
        QString error;
        ASSERT_TRUE(server.listen(&error)) << error.toStdString();
        const qsizetype before = pages.opened.size();
        script.answerMessageBox(c.page ? IDYES : IDOK);
        bar.OnCommand(CBriskovAppBar::ID_UPGRADE);
        EXPECT_TRUE(script.last()->text.contains(QLatin1String(c.says))) << script.last()->text.toStdString();
        ASSERT_EQ(pages.opened.size(), before + (c.page ? 1 : 0));
        if (c.page)
            EXPECT_EQ(pages.opened.last().path(), QStringLiteral("/Product/AutoUpgrade/index.cfm"));
    }
}

TEST(Tallybar, ReadLoginIdWritesAMissingValueEmpty)
{
    const QString key = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
    EXPECT_EQ(ServicePages::ReadLoginId(), QString());
    const auto written = RegistryStore::value(RegRoot::CurrentUser, key, QStringLiteral("Login"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text(), QString());
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("Login"), QStringLiteral("trader7"));
    EXPECT_EQ(ServicePages::ReadLoginId(), QStringLiteral("trader7"));
}

// Notes the programs the bar starts instead of starting them.
class LaunchRecordingBar : public CBriskovAppBar {
public:
    QStringList launched;
    bool registering = true; // off: a control whose library is gone stays gone

protected:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam) override
    {
        if (msg == WM_REGISTER_CONTROLS && !registering)
            return 0;
        return CBriskovAppBar::WindowProc(msg, wParam, lParam);
    }

    bool LaunchProgram(const QString& program, const QStringList& arguments, int*) override
    {
        launched << QStringList(program) + arguments;
        return true;
    }
};

TEST(Tallybar, EachButtonOpensItsApplicationOrFailsAsTheSuiteFails)
{
    halvtest::registerAs(QStringLiteral("Brisko.SnapQuote.1"));
    halvtest::registerAs(QStringLiteral("Brisko.Ledgera.1"));
    CNewsLauncher::SetNewsProgram(halvtest::tempRoot() + QStringLiteral("/no-news"));
    DialogScript script;
    LaunchRecordingBar bar;
    feed(bar, WM_FEED_READY);

    // A suite control opens in its popup, owned by the bar.
    bar.ToolBar()->Button(20081)->click();
    ASSERT_EQ(bar.Popups().size(), 1);
    CPopupDialog* snap = bar.Popups()[0];
    EXPECT_EQ(snap->windowTitle(), QStringLiteral("SnapQuote"));
    EXPECT_EQ(snap->m_strProgId, QStringLiteral("Brisko.SnapQuote.1"));
    EXPECT_EQ(snap->m_owner, bar.GetSafeHwnd());
    EXPECT_EQ(snap->m_strHelpTopic, QStringLiteral("snapquot"));
    ASSERT_NE(snap->control(), nullptr);
    EXPECT_TRUE(snap->isVisible());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);

    // The option chains are there: their popup opens with the control in it.
    script.clearShown();
    bar.ToolBar()->Button(20016)->click();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Brisko.BrxOptionChains.1"));
    EXPECT_NE(bar.Popups()[1]->control(), nullptr);
    EXPECT_EQ(bar.Popups()[1]->windowTitle(), QStringLiteral("Option Chains"));
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // The broadcast-message control opens in a popup of its own.
    script.clearShown();
    bar.ToolBar()->Button(20091)->click();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Brisko.SendBroadcastMsgsCtrl.1"));
    EXPECT_NE(bar.Popups()[1]->control(), nullptr);
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // So is the market depth control, which places and titles its popup.
    bar.ToolBar()->Button(20011)->click();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Halv.LevelTwo.1"));
    ASSERT_NE(bar.Popups()[1]->control(), nullptr);
    EXPECT_EQ(bar.Popups()[1]->windowTitle(), QStringLiteral(" - Market Depth"));
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // So is time and sales; without a logged-in main program its window says so and stays empty.
    script.clearShown();
    bar.ToolBar()->Button(20003)->click();
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Brisko.BrxTimeAndSales.1"));
    EXPECT_NE(bar.Popups()[1]->control(), nullptr);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Please login before using Time and Sales"));
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // And the ticker, which says so too and stays empty.
    script.clearShown();
    bar.ToolBar()->Button(20066)->click();
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Brisko.BrxTicker.1"));
    EXPECT_NE(bar.Popups()[1]->control(), nullptr);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, QStringLiteral("Ticker"));
    EXPECT_EQ(script.last()->text, QStringLiteral("You must be logged on before running this application."));
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // So is the chart; without a logged-in main program it says so and stays empty.
    script.clearShown();
    bar.ToolBar()->Button(20083)->click();
    ASSERT_EQ(bar.Popups().size(), 2);
    EXPECT_EQ(bar.Popups()[1]->m_strProgId, QStringLiteral("Brisko.Chart.1"));
    EXPECT_NE(bar.Popups()[1]->control(), nullptr);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Please login before using charts"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Login Verification Error"));
    bar.Popups()[1]->DestroyWindow();
    ASSERT_EQ(bar.Popups().size(), 1);

    // A control whose library is gone, and which registering again does not
    // bring back: the popup's error, the button off.
    bar.registering = false;
    ASSERT_EQ(ControlRegistry::registerClass({QStringLiteral("Brisko.Chart.1"),
                                              QStringLiteral("{0F3E7A52-9C41-4B8D-8E27-5D1A6C3B9F04}"),
                                              QStringLiteral("Brisko.Chart.1")},
                                             halvtest::tempRoot() + QStringLiteral("/gone/halv_chart.so")),
              S_OK);
    struct Failing {
        unsigned command;
        const char* caption;
    };
    for (const Failing& f : {Failing{20083, "Chart"}}) {
        script.clearShown();
        bar.ToolBar()->Button(f.command)->click();
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << f.caption;
        EXPECT_EQ(script.last()->caption, QStringLiteral("Error - ") + QString::fromLatin1(f.caption));
        EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("Error loading ActiveX Control: "))) << f.caption;
        EXPECT_FALSE(bar.ToolBar()->IsButtonEnabled(f.command)) << f.caption;
        EXPECT_EQ(bar.Popups().size(), 1) << f.caption;
    }

    // The scan program starts from the bar's own folder, with no arguments.
    script.clearShown();
    bar.ToolBar()->Button(20022)->click();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_EQ(bar.launched, QStringList{QFileInfo(halvtest::binPath(QStringLiteral("scan"))).absoluteFilePath()});

    // The news program that cannot start. (The watch list program's button
    // is tested with the program.)
    struct Program {
        unsigned command;
        QString text;
    };
    const Program programs[] = {
        {20013, QStringLiteral("Failed to Start News Application")},
    };
    for (const Program& p : programs) {
        script.clearShown();
        bar.ToolBar()->Button(p.command)->click();
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << p.command;
        EXPECT_EQ(script.last()->text, p.text);
        EXPECT_TRUE(bar.ToolBar()->IsButtonEnabled(p.command)); // the bar stays as it was
    }

    // One portfolio at a time; after it closes a new one opens.
    script.clearShown();
    bar.OnCommand(20005);
    ASSERT_NE(bar.PortfolioPopup(), nullptr);
    EXPECT_EQ(bar.PortfolioPopup()->windowTitle(), QStringLiteral("Ledgera"));
    bar.OnCommand(20005);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("You can only have one copy of Ledgera running at a time!"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Portfolio"));
    EXPECT_EQ(bar.Popups().size(), 2);
    bar.PortfolioPopup()->DestroyWindow();
    EXPECT_EQ(bar.PortfolioPopup(), nullptr);
    EXPECT_EQ(bar.Popups().size(), 1);
    bar.OnCommand(20005);
    EXPECT_NE(bar.PortfolioPopup(), nullptr);

    // Every other popup application opens anew on every press.
    bar.OnCommand(20081);
    EXPECT_EQ(bar.Popups().size(), 3);

    // The service link lost: the bar offers to close its windows, once it
    // shows the feed down.
    bool shownDown = false;
    script.answerMessageBox([&](const DialogRecord&) {
        shownDown = !bar.IsFeedConnected() && !bar.HasFeedLink() && !bar.ToolBar()->IsButtonEnabled(20081)
                 && bar.ToolBar()->IsButtonEnabled(20004);
        return IDYES;
    });
    script.clearShown();
    feed(bar, WM_FEED_DISCONNECTED, 1);
    EXPECT_TRUE(shownDown);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("NyroFeed has been disconnected from the server.\r\n"
                                                  "Would you like to close all open windows?"));
    EXPECT_TRUE(bar.Popups().isEmpty());
    EXPECT_EQ(bar.PortfolioPopup(), nullptr);
    CNewsLauncher::SetNewsProgram(QString());
}

TEST(Tallybar, WorkspaceLaunchesOnTheFirstConnectOfARunOnly)
{
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Interface");
    RegistryStore::writeDword(RegRoot::CurrentUser, key, QStringLiteral("LaunchWorkspace"), 1);
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("Workspace"), QStringLiteral("Gone"));
    RegistryStore::writeDword(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Login"),
                              QStringLiteral("Register"), 0);
    DialogScript script;
    CBriskovAppBar bar;
    bar.OnInitDialog();
    feed(bar, WM_FEED_CONNECTED);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_EQ(bar.Workspace().state(), CWorkspaceSession::None);
    feed(bar, WM_FEED_READY);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Auto-Launch has attempted to launch a workspace that is no longer "
                                                  "in the system.\n\nDo you want edit these settings now?"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Halv Nyro"));
    EXPECT_EQ(script.last()->flags, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);

    // The service going down and up again, or the link lost and back, is no
    // new start: nothing is launched again.
    for (WParam down : {WParam(0), WParam(1)}) {
        feed(bar, WM_FEED_DISCONNECTED, down);
        feed(bar, WM_FEED_CONNECTED);
        EXPECT_EQ(script.count(DialogKind::MessageBox), 1) << down;
    }
}

TEST(Tallybar, ExitBroadcastsTheCloseSavesTheStateAndEnds)
{
    std::vector<MsgId> heard;
    WindowHandle quoteboard([&heard](MsgId msg, WParam, LParam) {
        heard.push_back(msg);
        return LResult(0);
    });
    DialogScript script;
    CBriskovAppBar bar;
    feed(bar, WM_FEED_READY);
    // An open window goes with the bar, told of the close and keeping its place.
    for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, CPopupDialog::PositionsKey()))
        RegistryStore::deleteValue(RegRoot::CurrentUser, CPopupDialog::PositionsKey(), v.name);
    bar.OnCommand(20005);
    const QPointer<CPopupDialog> portfolio = bar.PortfolioPopup();
    ASSERT_NE(portfolio, nullptr);
    QSignalSpy finished(&bar, &QDialog::finished);
    bar.OnCommand(CBriskovAppBar::ID_CLOSE);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return portfolio.isNull(); }, halvtest::kWaitLimitMs)) << "the window outlived the bar";
    bool placeKept = false;
    for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, CPopupDialog::PositionsKey()))
        placeKept |= v.name.endsWith(QLatin1String(".Left"));
    EXPECT_TRUE(placeKept);
    const MsgId close = registerWindowMessage(QStringLiteral("HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(heard.begin(), heard.end(), close) == 1; }, halvtest::kWaitLimitMs));
    const auto toolbar = RegistryStore::value(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Interface"),
                                              QStringLiteral("Toolbar"));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->data.size(), 48);
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Interface"),
                                       QStringLiteral("ShowShading"), 7),
              1u);
    EXPECT_FALSE(bar.IsFeedConnected());
}

// Exit comes while the portfolio's own menu (Always on Top) is open: the
// menu closes with nothing chosen, the bar ends, and the window goes once
// the code that ran its menu has returned.
TEST(Tallybar, ExitWhileThePortfoliosMenuIsOpenClosesTheMenuFirst)
{
    DialogScript script;
    CBriskovAppBar bar;
    feed(bar, WM_FEED_READY);
    bar.OnCommand(20005);
    const QPointer<CPopupDialog> portfolio = bar.PortfolioPopup();
    ASSERT_NE(portfolio, nullptr);
    QSignalSpy finished(&bar, &QDialog::finished);
    QTimer exit;
    QObject::connect(&exit, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        exit.stop();
        bar.OnCommand(CBriskovAppBar::ID_CLOSE);
    });
    exit.start(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), portfolio->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(portfolio, &event);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_FALSE(portfolio.isNull()) << "the window went while its menu was still open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return portfolio.isNull(); }, halvtest::kWaitLimitMs)) << "the window outlived the bar";
}

// Exit with a changed portfolio and another window open, the feed client
// running: the portfolio asks about its changes, and the link the exit
// itself ends is not taken for a lost feed while it asks.
TEST(Tallybar, ExitAsksOnlyTheWindowsOwnQuestions)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    CControlRegistration().RegisterControls(nullptr);
    const QString folder = halvtest::tempRoot() + QStringLiteral("/exit-ledgera");
    QDir().mkpath(folder);
    const QString prt = folder + QStringLiteral("/Retirement.prt");
    {
        QFile file(prt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(halvtest::kWorkedExamplePrt), halvtest::kWorkedExamplePrt.size());
    }
    const QString ledgera = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ledgera");
    RegistryStore::writeDword(RegRoot::CurrentUser, ledgera, QStringLiteral("# of Files"), 1);
    RegistryStore::writeString(RegRoot::CurrentUser, ledgera, QStringLiteral("File #1"), prt);

    DialogScript script;
    CBriskovAppBar bar;
    bool linkLost = false;
    QObject::connect(&bar, &CBriskovAppBar::feedMessage, [&](unsigned msg, qulonglong wParam) {
        linkLost |= msg == WM_FEED_DISCONNECTED && wParam == 1;
    });
    bar.StartFeedClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.IsFeedConnected(); }, halvtest::kWaitLimitMs));

    bar.OnCommand(20005);
    ASSERT_NE(bar.PortfolioPopup(), nullptr);
    QList<QTreeWidget*> lists;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lists.clear();
        for (QTreeWidget* list : bar.PortfolioPopup()->findChildren<QTreeWidget*>())
            if (list->inherits("halv::portfolio::CPortList") && list->topLevelItemCount() > 0)
                lists << list;
        return !lists.isEmpty();
    }, halvtest::kWaitLimitMs)) << "the portfolio did not show its file";
    // A new sort order is a change the close asks about.
    for (QTreeWidget* list : lists)
        for (int column = 0; column < list->columnCount(); ++column)
            emit list->header()->sectionClicked(column);
    bar.OnCommand(20081);
    ASSERT_EQ(bar.Popups().size(), 2);

    // The portfolio's question stays open until the bar has heard that the
    // link the exit ends is gone.
    const auto answer = [&](const DialogRecord& r) {
        if (r.text.startsWith(QStringLiteral("Save changes before closing"))) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return linkLost; }, halvtest::kWaitLimitMs));
        }
        return r.flags & (MB_YESNO | MB_YESNOCANCEL) ? IDNO : IDOK;
    };
    for (int i = 0; i < 4; ++i)
        script.answerMessageBox(answer);
    script.clearShown();
    QSignalSpy finished(&bar, &QDialog::finished);
    bar.OnCommand(CBriskovAppBar::ID_EXIT_BAR);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(linkLost);
    QStringList asked;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        asked << r.text;
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes before closing Ledgera Retirement?")}) << asked.join(u'|').toStdString();
}

namespace {

// The program's start and its bar's whole run in this process: this process
// is the main program already.
class BarRun : public CBriskovApp {
public:
    BarRun() : CBriskovApp({}) {}

protected:
    bool IsSuiteRunning() override { return false; }
};

CBriskovAppBar* runningBar()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* bar = qobject_cast<CBriskovAppBar*>(w))
            return bar;
    return nullptr;
}

enum class ExitRoute { Menu, WindowBus, EndSignal };

// The bar's Exit as the route brings it, while a window's question runs.
void exitBy(ExitRoute route, CBriskovAppBar* bar)
{
    switch (route) {
    case ExitRoute::Menu:
        // The bar's context menu, its Exit entry chosen with the keyboard.
        QTimer::singleShot(0, bar, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* exit = menu ? MenuBuilder::FindAction(menu, TallybarCmd::Exit) : nullptr;
            if (!exit) {
                ADD_FAILURE() << "no Exit in the bar's menu";
                if (menu)
                    menu->close();
                return;
            }
            menu->setActiveAction(exit);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        bar->OnContextMenu(bar->mapToGlobal(QPoint(20, 20)));
        return;
    case ExitRoute::WindowBus:
        postMessage(bar->GetSafeHwnd(), WM_COMMAND, WParam(TallybarCmd::Exit), 0);
        return;
    case ExitRoute::EndSignal: {
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) {
            ADD_FAILURE() << "the bar does not take SIGTERM: a session's end would kill it unsaved";
            bar->OnCommand(CBriskovAppBar::ID_EXIT_BAR);
            return;
        }
        ::raise(SIGTERM);
        return;
    }
    }
}

const char* routeName(ExitRoute route)
{
    return route == ExitRoute::Menu ? "menu" : route == ExitRoute::WindowBus ? "window bus" : "SIGTERM";
}

void clearValues(const QString& key)
{
    for (const QString& name : RegistryStore::valueNames(RegRoot::CurrentUser, key))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
}

// The window of the command opened from the running bar, its question asked
// from an event of its own as a click asks it, and once the question shows
// the bar's Exit by the route. The bar's run ends in run().
struct ExitWhileAsking {
    SuiteControl control;
    int asks; // the window's command that opens its question
    ExitRoute route;
    std::function<void(CPopupDialog*)> prepare; // what the user did in the window first

    QPointer<CPopupDialog> window;
    QString asked;
    bool exited = false;

    void start()
    {
        CBriskovAppBar* bar = runningBar();
        if (!bar)
            return ADD_FAILURE() << "no bar";
        const auto& entry = SuiteControls::entry(control);
        if (control == SuiteControl::Portfolio)
            bar->OnCommand(SuiteControls::commandId(control));
        else
            bar->OpenPopup(CPopupDialog::LinkedRequest(control, QString::fromLatin1(entry.caption), QStringLiteral("IBM")));
        const QList<CPopupDialog*> popups = bar->Popups();
        if (popups.isEmpty())
            return ADD_FAILURE() << "the window did not open";
        window = popups.constLast();
        if (prepare)
            prepare(window);
        QAction* ask = halvtest::enabledCommand(window, asks);
        if (!ask)
            return ADD_FAILURE() << "no command " << asks;
        ModalWatcher::onNextModal([this, bar](QWidget* dialog) {
            asked = QString::fromLatin1(dialog->metaObject()->className());
            exited = true;
            exitBy(route, bar);
        });
        QMetaObject::invokeMethod(ask, [ask] { ask->trigger(); }, Qt::QueuedConnection);
    }

    // The program's run from its start to its end; false when it did not end.
    bool run()
    {
        // Once the bar runs its own loop with its feed ready: its start may
        // turn the event loop while it registers the controls.
        QTimer begin;
        QObject::connect(&begin, &QTimer::timeout, [&] {
            if (CBriskovAppBar* bar = runningBar(); bar && bar->IsFeedReady()) {
                begin.stop();
                start();
            }
        });
        begin.start(20);
        // Should the exit fail, the run must not hold the test.
        QTimer guard;
        guard.setSingleShot(true);
        bool stuck = false;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            if (CBriskovAppBar* bar = runningBar())
                Dialogs::endQuestionsOf(bar, [] {});
            QCoreApplication::exit(99);
        });
        guard.start(halvtest::kWaitLimitMs);
        BarRun app;
        EXPECT_FALSE(app.InitInstance());
        return !stuck;
    }
};

} // namespace

// The bar's Exit while a window asks, by each route a user or the desktop
// takes: the bar's menu, an Exit over the window bus, a session's end
// (SIGTERM). The window's question ends as cancelled, the window runs its own
// close and saves what it saves as it goes (the portfolio its layout, time
// and sales its place) and then the program ends.
TEST(Tallybar, ExitWhileAWindowAsksSavesTheWindowsSettingsByEveryRoute)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    CControlRegistration().RegisterControls(nullptr);
    using namespace halv::portfolio;
    const QStringList ledgeraValues{kValueUseWizard, kValueTreeWidth, kValueTopHeight,
                                    kValueWindowRect, kValueTopColumns, kValueBtmColumns};
    const QString tnsKey = halv::timesales::kSettingsKey;

    struct Case {
        SuiteControl control;
        int asks; // the new-portfolio wizard, Symbol Search
    };
    const Case cases[] = {{SuiteControl::Portfolio, ID_ADD_NEW}, {SuiteControl::TimeAndSales, 201}};
    for (const Case& c : cases) {
        for (const ExitRoute route : {ExitRoute::Menu, ExitRoute::WindowBus, ExitRoute::EndSignal}) {
            SCOPED_TRACE(std::string(SuiteControls::entry(c.control).caption) + ", Exit by " + routeName(route));
            ProcessEnd::ResetForTest(); // each run is a program's run of its own
            clearValues(kSettingsKey);
            clearValues(tnsKey);
            clearValues(CPopupDialog::PositionsKey());
            DialogScript script;
            ExitWhileAsking exit{c.control, c.asks, route, {}};
            ASSERT_TRUE(exit.run()) << "the program did not end";
            EXPECT_TRUE(exit.exited);
            EXPECT_FALSE(exit.asked.isEmpty()) << "the window asked nothing";
            EXPECT_TRUE(exit.window.isNull()) << "the program ended with the window still there";
            EXPECT_EQ(runningBar(), nullptr);

            const auto& entry = SuiteControls::entry(c.control);
            const QString place = CPopupDialog::PositionName(SuiteControls::commandId(c.control),
                                                             QString::fromLatin1(entry.caption));
            EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, CPopupDialog::PositionsKey(),
                                             place + QStringLiteral(".Left")).has_value())
                << "the window's place is missing";
            if (c.control == SuiteControl::Portfolio) {
                const QStringList stored = RegistryStore::valueNames(RegRoot::CurrentUser, kSettingsKey);
                for (const QString& name : ledgeraValues)
                    EXPECT_TRUE(stored.contains(name)) << name.toStdString() << " missing; stored: "
                                                       << stored.join(u',').toStdString();
            } else {
                const QStringList stored = RegistryStore::valueNames(RegRoot::CurrentUser, tnsKey);
                const bool placed = std::any_of(stored.cbegin(), stored.cend(), [](const QString& name) {
                    return name.endsWith(QLatin1String(".Maximized"));
                });
                EXPECT_TRUE(placed) << "time and sales' place is missing; stored: " << stored.join(u',').toStdString();
            }
        }
    }
}

// A new portfolio, never saved, with the wizard open again at the bar's
// Exit. The user's own Exit (the bar's menu): the close asks once whether
// to save it; Yes, then Cancel in the save dialog. An Exit over the window
// bus, which nobody may be there to answer: the close asks nothing. Either
// way the edits are kept in a recovery copy, as at an Exit with no question
// open, before the program ends.
TEST(Tallybar, ExitWhileAChangedPortfolioAsksKeepsItsEditsInARecoveryCopy)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0);
    CControlRegistration().RegisterControls(nullptr);
    const QString copy = CHalvRegBase().GetBaseFolder() + QStringLiteral("/Alpha (recovered).prt");

    for (const ExitRoute route : {ExitRoute::Menu, ExitRoute::WindowBus}) {
        SCOPED_TRACE(routeName(route));
        ProcessEnd::ResetForTest(); // each run is a program's run of its own
        QFile::remove(copy);
        DialogScript script;
        // "Alpha" made with the wizard and not saved; then the answers at the close.
        const auto makeAlpha = [&script](CPopupDialog* window) {
            QAction* add = halvtest::enabledCommand(window, halv::portfolio::ID_ADD_NEW);
            ASSERT_TRUE(add);
            ModalWatcher::onNextModal([](QWidget* wizard) {
                auto* name = wizard->findChild<QLineEdit*>(QStringLiteral("304"));
                ASSERT_TRUE(name);
                name->setText(QStringLiteral("Alpha"));
                for (const int id : {0x3024, 0x3024, 0x3025}) { // Next, Next (no symbols), Finish
                    bool clicked = false;
                    for (QAbstractButton* button : wizard->findChildren<QAbstractButton*>(QString::number(id)))
                        if (!clicked && button->isVisible() && button->isEnabled()) {
                            button->click();
                            clicked = true;
                        }
                    ASSERT_TRUE(clicked) << "no button " << id;
                }
            });
            add->trigger();
            script.clearShown();
            script.answerMessageBox([](const DialogRecord& box) {
                return box.text.startsWith(QStringLiteral("Save changes before closing"))
                           ? IDYES
                           : Dialogs::defaultAnswer(box.flags);
            });
            script.cancelFile();
        };
        ExitWhileAsking exit{SuiteControl::Portfolio, halv::portfolio::ID_ADD_NEW, route, makeAlpha};
        ASSERT_TRUE(exit.run()) << "the program did not end";
        EXPECT_FALSE(exit.asked.isEmpty()) << "the wizard did not open again";
        EXPECT_TRUE(exit.window.isNull());

        QStringList boxes;
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            boxes << r.text;
        const int asks = route == ExitRoute::Menu ? 1 : 0;
        EXPECT_EQ(boxes.filter(QStringLiteral("Save changes before closing Ledgera Alpha?")).size(), asks)
            << "asked: " << boxes.join(u'|').toStdString();
        EXPECT_EQ(script.count(DialogKind::SaveFile), asks);
        EXPECT_TRUE(QFile::exists(copy)) << "no recovery copy at " << copy.toStdString();
    }
}

// A portfolio on its own file, renamed in its tree, closed by its user: it
// asks "Save changes before closing Ledgera Renamed?". With the box open the
// suite ends: an Exit over the window bus, a session's end (SIGTERM), or the
// feed lost and the bar's "close all open windows?" answered Yes. Nobody
// answered the box, so it is no No: the rename is kept (a recovery copy
// beside the file, as at an Exit with no box open) and the program ends.
TEST(Tallybar, APortfoliosOwnCloseQuestionEndedByAnEndKeepsTheChange)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    CControlRegistration().RegisterControls(nullptr);
    using namespace halv::portfolio;
    const QString folder = halvtest::tempRoot() + QStringLiteral("/ended-ledgera");
    QDir().mkpath(folder);
    const QString prt = folder + QStringLiteral("/Retirement.prt");
    const QString copy = folder + QStringLiteral("/Retirement (recovered).prt");
    const QString question = QStringLiteral("Save changes before closing Ledgera Renamed?");

    enum class End { WindowBus, EndSignal, LostFeedCloseAll };
    for (const End end : {End::WindowBus, End::EndSignal, End::LostFeedCloseAll}) {
        SCOPED_TRACE(end == End::WindowBus ? "Exit over the window bus"
                     : end == End::EndSignal ? "SIGTERM"
                                             : "the feed lost, close all answered Yes");
        ProcessEnd::ResetForTest(); // each run is a program's run of its own
        QFile::remove(copy);
        {
            QFile file(prt);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(halvtest::kWorkedExamplePrt), halvtest::kWorkedExamplePrt.size());
        }
        RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueFileCount, 1);
        RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(1), prt);

        DialogScript script;
        QPointer<CPopupDialog> window;
        bool barFinished = false;
        bool closeAllAsked = false;
        bool typed = false; // the new name typed; the editor commits it on a later turn
        bool closing = false;
        int asked = 0;
        const auto answer = [&](const DialogRecord& box) -> int {
            if (box.text.endsWith(QStringLiteral("Would you like to close all open windows?"))) {
                closeAllAsked = true;
                return IDYES;
            }
            if (box.text != question)
                return Dialogs::defaultAnswer(box.flags);
            // A close the window cannot stop asks once more where someone may
            // answer: Yes, and the save dialog's Cancel.
            if (asked++ > 0)
                return IDYES;
            CBriskovAppBar* bar = runningBar();
            if (!bar) {
                ADD_FAILURE() << "no bar";
                return IDNO;
            }
            if (end == End::LostFeedCloseAll)
                sendMessage(bar->GetSafeHwnd(), WM_FEED_DISCONNECTED, 1, 0);
            else
                exitBy(end == End::WindowBus ? ExitRoute::WindowBus : ExitRoute::EndSignal, bar);
            EXPECT_TRUE(QTest::qWaitFor([&] { return end == End::LostFeedCloseAll ? closeAllAsked : barFinished; },
                                        halvtest::kWaitLimitMs));
            // What a user clicks once the box has gone is no answer either.
            return IDNO;
        };
        for (int i = 0; i < 8; ++i)
            script.answerMessageBox(answer);

        // Once the bar runs: the portfolio opened with its file, renamed,
        // and closed by its user as a click closes it.
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            CBriskovAppBar* bar = runningBar();
            if (!bar)
                return;
            if (!window) {
                if (closing) { // the window went: after the close-all, the user ends the bar
                    steps.stop();
                    if (asked == 0)
                        ADD_FAILURE() << "the changed portfolio closed without asking";
                    if (!barFinished)
                        bar->OnCommand(CBriskovAppBar::ID_EXIT_BAR);
                    return;
                }
                if (!bar->IsFeedReady())
                    return;
                QObject::connect(bar, &QDialog::finished, [&] { barFinished = true; });
                bar->OnCommand(SuiteControls::commandId(SuiteControl::Portfolio));
                window = bar->PortfolioPopup();
                if (!window) {
                    steps.stop();
                    ADD_FAILURE() << "the portfolio did not open";
                    bar->OnCommand(CBriskovAppBar::ID_EXIT_BAR);
                }
                return;
            }
            if (asked > 0 || closing)
                return;
            QTreeWidget* tree = nullptr;
            for (QTreeWidget* t : window->findChildren<QTreeWidget*>())
                if (t->inherits("halv::portfolio::CPortTreeCtrl"))
                    tree = t;
            if (!tree || tree->topLevelItemCount() == 0)
                return; // its file is still being read
            if (typed) {
                // Closed by its user once the new name is the portfolio's.
                if (tree->findChild<QLineEdit*>() || tree->topLevelItem(0)->text(0) != QStringLiteral("Renamed"))
                    return;
                closing = true;
                QMetaObject::invokeMethod(window, [&] { window->close(); }, Qt::QueuedConnection);
                return;
            }
            steps.stop();
            // Its tree's menu on the portfolio, and "Edit Ledgera Name".
            emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());
            QAction* rename = halvtest::enabledCommand(window, ID_EDIT_NAME);
            if (!rename) {
                ADD_FAILURE() << "no Edit Ledgera Name";
                return bar->OnCommand(CBriskovAppBar::ID_EXIT_BAR);
            }
            if (auto* menu = qobject_cast<QMenu*>(rename->parent()))
                menu->close();
            rename->trigger();
            auto* editor = tree->findChild<QLineEdit*>();
            if (!editor) {
                ADD_FAILURE() << "the name is not being edited";
                return bar->OnCommand(CBriskovAppBar::ID_EXIT_BAR);
            }
            editor->setText(QStringLiteral("Renamed"));
            QTest::keyClick(editor, Qt::Key_Return);
            typed = true;
            steps.start(20);
        });
        steps.start(20);
        // Should the end fail, the run must not hold the test.
        QTimer guard;
        guard.setSingleShot(true);
        bool stuck = false;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            ProcessEnd::Begin(ProcessEnd::Kind::Unattended);
            Dialogs::endAllQuestions();
            QCoreApplication::exit(99);
        });
        guard.start(halvtest::kWaitLimitMs);
        {
            BarRun app;
            EXPECT_FALSE(app.InitInstance());
        }
        ASSERT_FALSE(stuck) << "the program did not end; asked " << asked << ", window " << !window.isNull()
                            << ", boxes " << script.shown(DialogKind::MessageBox).size();
        EXPECT_EQ(runningBar(), nullptr);
        EXPECT_TRUE(window.isNull()) << "the program ended with the window still there";
        QStringList boxes;
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            boxes << r.text;
        ASSERT_GE(asked, 1) << "the portfolio did not ask: " << boxes.join(u'|').toStdString();
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            if (r.text == question) {
                EXPECT_EQ(r.result, IDENDED) << "the box the end closed gave an answer";
                break;
            }

        // The change is kept: in a recovery copy beside its file, the file as it was.
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "no recovery copy at " << copy.toStdString() << "; asked: "
                                                    << boxes.join(u'|').toStdString();
        EXPECT_TRUE(kept.readAll().contains("Portfolio Name=Renamed"));
        QFile own(prt);
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), halvtest::kWorkedExamplePrt);
        // Nobody is there at an end from outside: the close asked nothing more.
        EXPECT_EQ(asked, end == End::LostFeedCloseAll ? 2 : 1) << boxes.join(u'|').toStdString();
    }
}

// The exit on a new settings file while another program holds it locked
// past the window thread's wait: the refusal is told with its cause, never
// dropped. Retry once the lock is gone saves every value of the bar and the
// lists folder; Cancel ends the bar without them, having said so.
TEST(Tallybar, ExitWithTheSettingsFileLockedTellsAndRetriesTheSave)
{
    const QString interface = QStringLiteral("Software\\Halv\\HalvNyro\\Interface");
    const QStringList barValues{"Toolbar",  "ShowLogo",  "ShowShading",     "BkColor",     "BkIndex",    "CapColor",
                                "CapIndex", "Workspace", "LaunchWorkspace", "CurPropPage", "InstalledTo"};
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        DialogScript script;
        CBriskovAppBar bar;
        feed(bar, WM_FEED_READY);
        // As on a new settings file: none of them stored yet.
        RegistryStore::deleteValue(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue);
        for (const QString& name : barValues)
            RegistryStore::deleteValue(RegRoot::CurrentUser, interface, name);
        ASSERT_TRUE(RegistryStore::valueNames(RegRoot::CurrentUser, interface).isEmpty());

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto release = [&] {
            if (other) {
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(other);
            }
            other = nullptr;
        };
        script.answerMessageBox([&](const DialogRecord&) {
            release();
            return retry ? IDRETRY : IDCANCEL;
        });
        QSignalSpy finished(&bar, &QDialog::finished);
        bar.OnCommand(CBriskovAppBar::ID_EXIT_BAR);
        release();
        EXPECT_EQ(finished.count(), 1);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_TRUE(script.last()->text.contains(RegistryStore::filePath())) << script.last()->text.toStdString();
        EXPECT_TRUE(script.last()->text.contains(QLatin1String("locked"))) << script.last()->text.toStdString();
        EXPECT_EQ(script.last()->flags & 0xF, MB_RETRYCANCEL);
        const QStringList stored = RegistryStore::valueNames(RegRoot::CurrentUser, interface);
        EXPECT_EQ(stored.size(), retry ? barValues.size() : 0) << stored.join(u',').toStdString();
        for (const QString& name : barValues)
            EXPECT_EQ(stored.contains(name), retry) << name.toStdString();
        EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue).has_value(), retry);
    }
}

namespace {

// Another program's lock on the settings file, held until released.
struct OtherProgramsLock {
    sqlite3* db = nullptr;
    bool take()
    {
        return sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &db) == SQLITE_OK
               && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void release()
    {
        if (db) {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        db = nullptr;
    }
    ~OtherProgramsLock() { release(); }
};

bool isSaveRefusal(const DialogRecord& box)
{
    return box.text.startsWith(QStringLiteral("The bar's place and settings could not be saved"));
}

// The bar's run, from its start to its end, with the Exit by the route once
// it shows and the settings file locked by another program; false when it
// did not end. No feed client is started: its own writes would wait for the lock.
bool runBarAndExitLocked(ExitRoute route, OtherProgramsLock& lock)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("InstalledTo"),
                               halvtest::tempRoot() + QStringLiteral("/nofeed"));
    QTimer begin;
    QObject::connect(&begin, &QTimer::timeout, [&] {
        CBriskovAppBar* bar = runningBar();
        if (!bar || !bar->isVisible())
            return;
        begin.stop();
        if (!lock.take())
            ADD_FAILURE() << "the settings file could not be locked";
        exitBy(route, bar);
    });
    begin.start(20);
    QTimer guard;
    guard.setSingleShot(true);
    bool stuck = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        lock.release();
        QCoreApplication::exit(99);
    });
    guard.start(halvtest::kWaitLimitMs * 2);
    BarRun app;
    EXPECT_FALSE(app.InitInstance());
    return !stuck;
}

} // namespace

// An Exit from outside (the window bus, a session's end) while another
// program holds the settings file locked: nobody is there to answer whether
// to retry, so nothing is asked. The save is tried for a few seconds, the
// giving up is said, and the bar ends.
TEST(Tallybar, AnExitFromOutsideWithTheSettingsLockedAsksNothingAndEndsWithinSeconds)
{
    for (const ExitRoute route : {ExitRoute::WindowBus, ExitRoute::EndSignal}) {
        SCOPED_TRACE(routeName(route));
        ProcessEnd::ResetForTest();
        DialogScript script;
        // Should the box come, Cancel: a Retry by default would retry for ever.
        for (int i = 0; i < 20; ++i)
            script.answerMessageBox(
                [](const DialogRecord& box) { return isSaveRefusal(box) ? IDCANCEL : Dialogs::defaultAnswer(box.flags); });
        OtherProgramsLock lock;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(runBarAndExitLocked(route, lock)) << "the program did not end";
        EXPECT_LT(clock.elapsed(), halvtest::kWaitLimitMs / 2);
        int refusals = 0;
        for (const DialogRecord& box : script.shown(DialogKind::MessageBox))
            refusals += isSaveRefusal(box);
        EXPECT_EQ(refusals, 0) << "an end nobody answers asked whether to retry";
    }
}

// The user's own Exit asks whether to retry the save (the settings file is
// locked), and a session's end (SIGTERM) comes while it asks: it joins that
// Exit rather than running a second one. The question ends unanswered, the
// save is tried again (the lock has gone meanwhile) and the bar ends once:
// one box, one close broadcast to the watch lists, the bar's values saved.
TEST(Tallybar, ASigtermWhileExitAsksToRetryItsSaveJoinsThatExit)
{
    const QString interface = QStringLiteral("Software\\Halv\\HalvNyro\\Interface");
    clearValues(interface);
    int broadcasts = 0;
    const MsgId close = registerWindowMessage(QStringLiteral("HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS"));
    WindowHandle quoteboard([&](MsgId msg, WParam, LParam) {
        broadcasts += msg == close;
        return LResult(0);
    });
    OtherProgramsLock lock;
    DialogScript script;
    int refusals = 0;
    for (int i = 0; i < 20; ++i)
        script.answerMessageBox([&](const DialogRecord& box) {
            if (!isSaveRefusal(box))
                return Dialogs::defaultAnswer(box.flags);
            if (++refusals > 1)
                return IDCANCEL;
            // Nobody answers; the signal's end takes the question over.
            ::raise(SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([&] { return refusals > 1 || ProcessEnd::Unattended(); }, halvtest::kWaitLimitMs));
            lock.release();
            return IDRETRY; // too late: the question has ended
        });
    ASSERT_TRUE(runBarAndExitLocked(ExitRoute::Menu, lock)) << "the program did not end";
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    EXPECT_EQ(refusals, 1) << "a second Exit ran inside the first";
    EXPECT_EQ(broadcasts, 1);
    ASSERT_GE(script.count(DialogKind::MessageBox), 1);
    EXPECT_NE(script.shown(DialogKind::MessageBox).front().result, IDRETRY) << "an ended question read as Retry";
    EXPECT_EQ(RegistryStore::valueNames(RegRoot::CurrentUser, interface).size(), 11)
        << RegistryStore::valueNames(RegRoot::CurrentUser, interface).join(u',').toStdString();
}

// The update check still waits for the hosts when an Exit comes: its answer
// is not shown once the end has begun.
TEST(Tallybar, AnUpdateCheckThatEndsAfterExitShowsNothing)
{
    for (const char* name : {"FirstPort", "SecondPort"})
        RegistryStore::writeString(RegRoot::CurrentUser, CUpgradeHosts::KeyPath(), QString::fromLatin1(name),
                                   QString::number(halvtest::freePort()));
    DialogScript script;
    CBriskovAppBar bar;
    bar.SetUpdateCheckStepMs(500);
    QSignalSpy finished(&bar, &QDialog::finished);
    postMessage(bar.GetSafeHwnd(), WM_COMMAND, WParam(CBriskovAppBar::ID_EXIT_BAR), 0);
    bar.OnCommand(CBriskovAppBar::ID_UPGRADE);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0) << script.last()->text.toStdString();
}

// The bar writes the lists folder back only when its user changed it: a
// watch list that stored another folder while the bar ran keeps it at Exit.
TEST(Tallybar, ExitKeepsAListsFolderAnotherProgramStoredMeanwhile)
{
    const QString other = QStringLiteral("/elsewhere/lists/");
    {
        DialogScript script;
        CBriskovAppBar bar;
        feed(bar, WM_FEED_READY);
        ASSERT_NE(bar.MyListsFolder(), other);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue, other),
                  kRegSuccess);
        bar.OnCommand(CBriskovAppBar::ID_EXIT_BAR);
    }
    EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue)->text(), other);
}

// The link lost while time and sales asks its Symbol Search: the bar's
// "close all open windows?" comes inside that question, and Yes closes
// every window within a few seconds, with no other answer given.
TEST(Tallybar, CloseAllAtALostLinkWhileAWindowAsksClosesEveryWindow)
{
    halvtest::TestFeed nyro{halvtest::TestFeed::Where::Process};
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    Corewell::IsSuiteRunning(0); // this process is the main program
    CControlRegistration().RegisterControls(nullptr);
    DialogScript script;
    CBriskovAppBar bar;
    bar.StartFeedClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.IsFeedConnected(); }, halvtest::kWaitLimitMs));
    // Whatever fails, no window outlives the test.
    const struct Closer {
        CBriskovAppBar& bar;
        ~Closer() { bar.DestroyAllPopups(); }
    } closer{bar};
    bar.OnCommand(ApplicationTable::CommandOf(AppTimeAndSales));
    bar.OnCommand(ApplicationTable::CommandOf(AppSnapQuote));
    ASSERT_EQ(bar.Popups().size(), 2);
    QPointer<CPopupDialog> sales(bar.Popups()[0]);
    QPointer<CPopupDialog> snap(bar.Popups()[1]);
    QAction* search = nullptr;
    for (QAction* action : sales->findChildren<QAction*>(QStringLiteral("201")))
        if (action->isEnabled())
            search = action;
    ASSERT_TRUE(search);

    script.answerMessageBox(IDYES);
    QPointer<QWidget> question;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        question = dialog;
        feed(bar, WM_FEED_DISCONNECTED, 1);
    });
    bool returned = false;
    QMetaObject::invokeMethod(search, [&] {
        search->trigger();
        returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales && !snap; }, 5000)) << "a window stayed open";
    EXPECT_TRUE(returned);
    EXPECT_TRUE(question.isNull());
    EXPECT_TRUE(bar.Popups().isEmpty());
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.endsWith(QStringLiteral("Would you like to close all open windows?")));
}

TEST(Tallybar, NewsRefusingToCloseKeepsTheBarWhole)
{
    halvtest::registerAs(QStringLiteral("Brisko.SnapQuote.1"));
    DialogScript script;
    CBriskovAppBar bar;
    feed(bar, WM_FEED_READY);
    bar.OnCommand(20081);
    ASSERT_EQ(bar.Popups().size(), 1);

    // A news window that ignores the close request.
    auto news = std::make_unique<QWidget>();
    news->setWindowTitle(CNewsLauncher::NewsCaption(QStringLiteral("Workspace")));
    news->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(QStringLiteral("Workspace ~ Nyro - News")) != kNoWindow; }, halvtest::kWaitLimitMs));

    QSignalSpy finished(&bar, &QDialog::finished);
    bar.OnCommand(CBriskovAppBar::ID_CLOSE);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Failed to Close News Application"));
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(finished.count(), 0);
    // Everything the bar needs is still there.
    EXPECT_TRUE(bar.IsFeedConnected());
    EXPECT_EQ(bar.Popups().size(), 1);
    EXPECT_EQ(bar.ToolBar()->Commands(), expectedButtons());
    EXPECT_TRUE(bar.ToolBar()->IsButtonEnabled(20081));
    bar.OnCommand(20081);
    EXPECT_EQ(bar.Popups().size(), 2);

    news.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(QStringLiteral("Workspace ~ Nyro - News")) == kNoWindow; }, halvtest::kWaitLimitMs));
    bar.OnCommand(CBriskovAppBar::ID_CLOSE);
    EXPECT_EQ(finished.count(), 1);
}

TEST(Tallybar, SampleListsComeOnlyFromTheGivenFolderAndNeverOverwrite)
{
    const QString from = halvtest::tempRoot() + QStringLiteral("/samples");
    const QString to = halvtest::tempRoot() + QStringLiteral("/data");
    QDir().mkpath(from + QStringLiteral("/nested"));
    QDir().mkpath(to);
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(from + QStringLiteral("/Tech.wat"), "sample");
    write(from + QStringLiteral("/Banks.WAT"), "sample");
    write(from + QStringLiteral("/notes.txt"), "x");
    write(from + QStringLiteral("/nested/Deep.wat"), "x");
    write(to + QStringLiteral("/Tech.wat"), "mine");
    QFile::setPermissions(from + QStringLiteral("/Banks.WAT"), QFileDevice::ReadOwner);

    EXPECT_EQ(CSampleLists::CopySampleLists(from, to), QStringList{"Banks.WAT"});
    QFile mine(to + QStringLiteral("/Tech.wat"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/Banks.WAT")).isWritable());
    EXPECT_FALSE(QFile::exists(to + QStringLiteral("/Deep.wat")));
    EXPECT_TRUE(CSampleLists::CopySampleLists(QString(), to).isEmpty());

    // A fresh setup: the data folder is not there yet at the first start.
    const QString fresh = halvtest::tempRoot() + QStringLiteral("/fresh/Documents/Halv");
    EXPECT_EQ(CSampleLists::CopySampleLists(from, fresh), (QStringList{"Banks.WAT", "Tech.wat"}));
    EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("/Tech.wat")));
}

TEST(Tallybar, ScreenshotsFloatingAndDocked)
{
    RegistryStore::writeDword(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Login"),
                              QStringLiteral("Register"), 0);
    const QString dir = halvtest::outputDir();
    DialogScript script;
    CBriskovAppBar bar;
    bar.OnInitDialog();
    EXPECT_EQ(bar.GetState().edge, -2);
    EXPECT_EQ(bar.size(), QSize(262, 259));
    EXPECT_FALSE(bar.mask().isEmpty());
    EXPECT_TRUE(bar.FrameButton(CBriskovAppBar::ID_CLOSE)->isVisibleTo(&bar));

    EXPECT_TRUE(bar.grab().save(dir + QStringLiteral("/tallybar-floating-starting.png")));
    feed(bar, WM_FEED_READY);
    EXPECT_TRUE(bar.grab().save(dir + QStringLiteral("/tallybar-floating-connected.png")));
    feed(bar, WM_FEED_DISCONNECTED, 1);
    EXPECT_TRUE(bar.grab().save(dir + QStringLiteral("/tallybar-floating-disconnected.png")));

    feed(bar, WM_FEED_CONNECTED);
    bar.DockAt(1);
    EXPECT_EQ(bar.GetState().edge, 1);
    EXPECT_EQ(bar.height(), 36);
    EXPECT_TRUE(bar.mask().isEmpty());
    EXPECT_FALSE(bar.FrameButton(CBriskovAppBar::ID_CLOSE)->isVisibleTo(&bar));
    EXPECT_TRUE(bar.grab().save(dir + QStringLiteral("/tallybar-docked-top-connected.png")));
    feed(bar, WM_FEED_DISCONNECTED, 0);
    bar.DockAt(0);
    EXPECT_EQ(bar.width(), 36);
    EXPECT_TRUE(bar.grab().save(dir + QStringLiteral("/tallybar-docked-left-disconnected.png")));
}

