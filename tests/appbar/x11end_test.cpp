// A desktop session's end at a real display, where a question would show
// and nobody is there to answer it.

#include "x11suitefixture.h"

#include "controls/ticker/engine/tickersettings.h"
#include "platform/registrystore.h"
#include "ticker/watchlistfile.h"

#include <csignal>
#include <sqlite3.h>

using namespace halv;
using namespace halvtest;

// SIGTERM to the bar and to the feed client at once, with the ticker open
// where the user moved it. The ticker loses its link while the bar's Exit
// runs: no question holds the end, and the ticker keeps the place it was
// left at.
TEST_F(X11Suite, ASessionsEndWithTheTickerOpenEndsTheBarWithinSecondsAndKeepsTheTickersPlace)
{
    tickertest::WriteList(QStringLiteral("Tech"), {"IBM", "MSFT", "INTC", "CSCO"});
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTicker));
    const X11Desktop::Client chooser =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Open a Watch List"); });
    ASSERT_NE(chooser.window, 0u) << "no list chooser";
    ASSERT_TRUE(waitForActive(chooser.window));
    desktop.key(X11Desktop::kReturn);
    const QString prefix = QStringLiteral("Ticker - ");
    const X11Desktop::Client ticker = waitForNewWindow(before, pid, [&](const QString& t) {
        return t.startsWith(prefix) && t.size() > prefix.size();
    });
    ASSERT_NE(ticker.window, 0u) << "the ticker did not take the list";
    const QString list = desktop.title(ticker.window).mid(prefix.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(frameOnScreen(ticker.window)); }, kWaitMs));
    ASSERT_TRUE(showsLiveData(ticker.window));

    // The user moves the strip up from the bottom, where it opened.
    const QPoint at(0, CBkAppBar::kThickness + 200);
    desktop.moveFrame(ticker.window, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(ticker.window).topLeft() == at; }, kWaitMs));
    const QRect left = desktop.frameGeometry(ticker.window);

    ::kill(pid_t(pid), SIGTERM);
    feed->process().terminate();
    const bool ended = bar.waitForFinished(10000);
    if (!ended)
        shootAs(QStringLiteral("session-end-held"));
    ASSERT_TRUE(ended) << "the bar still runs 10 s after a session's end";
    EXPECT_EQ(bar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bar.exitCode(), 0);
    const std::optional<QRect> kept = ticker::CTickerSettings::ReadPosition(list);
    ASSERT_TRUE(kept.has_value()) << "no place kept for " << list.toStdString();
    EXPECT_EQ(*kept, left) << "kept " << kept->x() << ',' << kept->y() << ' ' << kept->width() << 'x'
                           << kept->height() << ", left at " << left.x() << ',' << left.y() << ' ' << left.width()
                           << 'x' << left.height();
}

// SIGTERM to the bar while another program holds the settings file locked:
// no "could not be saved" box shows, and the bar ends within seconds.
TEST_F(X11Suite, ASessionsEndWithTheSettingsLockedElsewhereAsksNothingAndEnds)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(RegistryStore::filePath()).constData(), &other), SQLITE_OK);
    const struct Release {
        sqlite3* db;
        ~Release()
        {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    } release{other};
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::kill(pid_t(pid), SIGTERM);
    X11Desktop::Client box;
    const bool ended = QTest::qWaitFor([&] {
        // A window of the bar's that was not there before (the bar's own may
        // change its state as it goes).
        for (const X11Desktop::Client& c : desktop.clients())
            if (!box.window && c.pid == pid && !c.unmanaged && c.window != barWindow
                && std::none_of(before.begin(), before.end(), [&](const X11Desktop::Client& b) { return b.window == c.window; }))
                box = c;
        return bar.state() == QProcess::NotRunning;
    }, 15000);
    if (box.window && !ended)
        shootAs(QStringLiteral("session-end-locked"));
    EXPECT_EQ(box.window, 0u) << "a window showed at the end: " << box.title.toStdString();
    ASSERT_TRUE(ended) << "the bar still runs 15 s after a session's end";
    EXPECT_EQ(bar.exitStatus(), QProcess::NormalExit);
}
