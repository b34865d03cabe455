// The whole suite at a real display while the feed client hangs: nyrolink
// stopped (SIGSTOP) for 60 s with every window open, then continued. Each
// window says the feed does not answer and greys its values while the feed
// is stopped, keeps its link, and is live again once it goes on, with no
// reopen; the watch list and the scanner never close, and the bar asks
// nothing about closing windows.

#include "x11suitefixture.h"

#include "platform/registrystore.h"
#include "portfolio/portfoliobuilder.h"
#include "support/testenv.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/types.h>

using namespace halv;
using namespace halvtest;

namespace {

// How long the feed is stopped, and the limits the windows are held to.
constexpr int kHangMs = 60000;
constexpr int kShownStaleWithinMs = 45000;
constexpr int kLiveAgainWithinMs = 2000;

struct Shown {
    QString name;
    X11Desktop::Client client;
    // Where its values are, from its client area.
    std::function<QRect(const QRect&)> values;
    bool onBlack = false;
};

std::vector<Shown> Reversed(const std::vector<Shown>& windows)
{
    return std::vector<Shown>(windows.rbegin(), windows.rend());
}

// A stopped feed goes on whatever ends the test, so that it can end too.
struct GoesOn {
    pid_t pid;
    ~GoesOn() { ::kill(pid, SIGCONT); }
};

} // namespace

TEST_F(X11Suite, AFeedStoppedForAMinuteIsShownStaleInEveryWindowAndEachIsLiveAgainWhenItGoesOn)
{
    // The portfolio reopens a file of its own: holdings that trade often,
    // their prices and values in the columns it shows first, so that its
    // rows move within every wait.
    const QString folder = halvtest::tempRoot() + QStringLiteral("/ledgera");
    QDir().mkpath(folder);
    const QString prt = folder + QStringLiteral("/Hang.prt");
    {
        portfolio::CPortfolio busy;
        busy.m_name = QStringLiteral("Busy");
        busy.m_openingBalance = 20000;
        for (const char* symbol : {"CSCO", "INTC", "MSFT", "QCOM", "YHOO"})
            Holding(busy, symbol, {{portfolio::kBuy, "01/05/2026", 100, 20, 5}});
        busy.m_summaryColumns->SetColumns(
            QStringLiteral("Symbol,Current Price,Market Value,Unrealized P/L,Net Position,Cost Basis,Realized P/L"));
        QString why;
        ASSERT_TRUE(busy.WriteFile(prt, &why)) << why.toStdString();
    }
    const QString ledgera = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ledgera");
    RegistryStore::writeDword(RegRoot::CurrentUser, ledgera, QStringLiteral("# of Files"), 1);
    RegistryStore::writeString(RegRoot::CurrentUser, ledgera, QStringLiteral("File #1"), prt);

    // A bar that is not on top: the windows it opens would take its flag and
    // stay above the watch list and the scanner, whatever the user raises.
    barOnTop = false;
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    std::vector<Shown> windows;

    // The symbol windows, each on IBM.
    const struct {
        int code;
        const char* name;
        const char* title;
    } symbolWindows[] = {
        {AppTimeAndSales, "timesales", "IBM - Time & Sales"}, {AppChart, "chart", "IBM - Chart"},
        {AppSnapQuote, "snapquote", "IBM - SnapQuote"},     {AppMarketDepth, "depth", "IBM - Market Depth"},
        {AppOptionChains, "optionchains", "IBM - Option Chains"},
    };
    for (const auto& w : symbolWindows) {
        const X11Desktop::Client popup = openFromBar(w.code);
        ASSERT_NE(popup.window, 0u) << "no window opened for " << w.name;
        ASSERT_TRUE(desktop.type(QStringLiteral("IBM")));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.title(popup.window).startsWith(QLatin1String("IBM")); },
                                    kWaitMs))
            << w.name << ": " << desktop.title(popup.window).toStdString();
        windows.push_back({QString::fromLatin1(w.name), popup, middleBandOf});
    }

    // The portfolio, right of its tree.
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppPortfolio));
        const X11Desktop::Client popup =
            waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Ledgera"); });
        ASSERT_NE(popup.window, 0u) << "no portfolio window";
        windows.push_back({QStringLiteral("portfolio"), popup,
                           [](const QRect& client) { return client.adjusted(160, 60, -4, -client.height() / 2); }});
    }

    // The ticker on the list the chooser offers first: the whole strip.
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppTicker));
        const X11Desktop::Client chooser =
            waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Open a Watch List"); });
        ASSERT_NE(chooser.window, 0u) << "no list chooser";
        ASSERT_TRUE(waitForActive(chooser.window));
        desktop.key(X11Desktop::kReturn);
        const X11Desktop::Client ticker = waitForNewWindow(before, pid, [](const QString& t) {
            return t.startsWith(QLatin1String("Ticker - ")) && t.size() > QLatin1String("Ticker - ").size();
        });
        ASSERT_NE(ticker.window, 0u) << "the ticker did not take the list";
        windows.push_back({QStringLiteral("ticker"), ticker,
                           [](const QRect& client) { return client.adjusted(4, 4, -4, -client.height() / 3); },
                           true});
    }

    // The watch list and the scanner: programs of their own.
    const QString path = copySample(QStringLiteral("Growth"));
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Growth - Watch List"), list);
    if (HasFatalFailure())
        return;
    windows.push_back({QStringLiteral("watchlist"), list, middleBandOf});
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppScanner));
        const X11Desktop::Client scan =
            waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Scout Board"); });
        ASSERT_NE(scan.window, 0u) << "the scanner did not open";
        // The result grid, below the settings pane.
        windows.push_back({QStringLiteral("scanner"), scan, [](const QRect& client) {
                               return QRect(client.topLeft() + QPoint(54, 324), QSize(200, 206));
                           }});
    }

    // Each window raised in turn, as a user brings it to the front by its
    // title bar. A pass leaves the windows stacked the other way round, so
    // before each pass they are cascaded in that order: the window on top
    // last, each title bar showing above the next, and raised from the last
    // of the cascade up, so that no window raised covers the next title.
    const int top = CBkAppBar::kThickness + 4;
    bool forward = true;
    const auto cascade = [&] {
        const std::vector<Shown> order = forward ? windows : Reversed(windows);
        forward = !forward;
        for (size_t i = 0; i < order.size(); ++i) {
            const QPoint at(int(i) * 60, top + int(i) * 30);
            desktop.moveFrame(order[i].client.window, at);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return desktop.frameGeometry(order[i].client.window).topLeft() == at; }, kWaitMs))
                << order[i].name.toStdString();
        }
        return Reversed(order);
    };
    const auto raise = [&](const Shown& w) { return raiseByTitle(w.client.window); };
    const auto values = [&](const Shown& w) { return w.values(desktop.geometry(w.client.window)); };
    for (const Shown& w : cascade()) {
        ASSERT_TRUE(raise(w)) << w.name.toStdString();
        EXPECT_TRUE(showsLiveData(w.client.window)) << w.name.toStdString() << " is not live before the hang";
    }

    // The feed client hangs: it neither reads nor sends.
    const auto beforeHang = desktop.clients();
    const pid_t feedPid = pid_t(feed->process().processId());
    ASSERT_GT(feedPid, 0);
    QElapsedTimer hang;
    const GoesOn goesOn{feedPid};
    ASSERT_EQ(::kill(feedPid, SIGSTOP), 0);
    hang.start();
    const std::vector<Shown> staleOrder = cascade();
    for (const Shown& w : staleOrder) {
        ASSERT_TRUE(raise(w)) << w.name.toStdString();
        const int left = std::max(0, kShownStaleWithinMs + 2000 - int(hang.elapsed()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return livePixels(desktop.screenshot(), values(w), w.onBlack) == 0; }, left))
            << w.name.toStdString() << " is not greyed " << hang.elapsed() << " ms into the hang";
        EXPECT_TRUE(isShown(w.client.window)) << w.name.toStdString() << " closed";
    }
    shootAs(QStringLiteral("hang-stale"));
    // Nothing closes while the feed is still: no question from the bar, no window gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hang.elapsed() >= kHangMs; }, kHangMs + kWaitMs));
    const auto question = [](const QString& t) { return t == QLatin1String("Halv Nyro"); };
    EXPECT_EQ(newWindow(beforeHang, pid, question).window, 0u) << "the bar asks about closing the windows";
    for (const Shown& w : windows)
        EXPECT_TRUE(isShown(w.client.window)) << w.name.toStdString() << " closed during the hang";

    ASSERT_EQ(::kill(feedPid, SIGCONT), 0);
    QElapsedTimer back;
    back.start();
    // The window on top first: within 2 s of the feed going on, live again.
    const Shown& front = staleOrder.back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return livePixels(desktop.screenshot(), values(front), front.onBlack) > 0; },
                                kLiveAgainWithinMs + 500))
        << front.name.toStdString() << " is not live again " << back.elapsed() << " ms after the feed went on";
    for (const Shown& w : cascade()) {
        ASSERT_TRUE(raise(w)) << w.name.toStdString();
        EXPECT_GT(livePixels(desktop.screenshot(), values(w), w.onBlack), 0) << w.name.toStdString() << " still greyed";
        EXPECT_TRUE(showsLiveData(w.client.window)) << w.name.toStdString() << " does not move again";
    }
    shootAs(QStringLiteral("hang-live-again"));
    EXPECT_TRUE(isShown(list.window));
    EXPECT_EQ(newWindow(beforeHang, pid, question).window, 0u);
    EXPECT_EQ(bar.state(), QProcess::Running);
}
