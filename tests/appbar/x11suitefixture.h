#pragma once

// The whole suite at a real display: the feed on a real clock and the bar
// docked at the top with its buttons live, and what a user does with mouse
// and keys to the applications it opens: their buttons, new windows and
// menus, clicks that type, titles, frames, live pixels and closing.

#include "x11dockfixture.h"

#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "common/quoteboardreg.h"
#include "platform/registrystore.h"
#include "portfolio/prtfixture.h"
#include "support/feedclient.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <functional>
#include <memory>

namespace halvtest {

// A level-1 field of a symbol as the feed gives it to any client now.
inline std::string feedField(quint16 port, const std::string& symbol, const std::string& field)
{
    FeedClient c;
    if (!c.connectTo(port))
        return {};
    c.send("S,SET PROTOCOL,5.2\nS,SELECT UPDATE FIELDS,Symbol," + field + "\n");
    if (c.waitForPrefix("S,KEY,") < 0)
        return {};
    c.send("S,KEY,H\r\nw" + symbol + "\n");
    const int line = c.waitForPrefix("P," + symbol + ",");
    if (line < 0)
        return {};
    const auto fields = splitFields(c.lines[size_t(line)]);
    return fields.size() > 2 ? fields[2] : std::string();
}

// The width a text needs in a grid cell of that font: its advance and a
// few pixels of margin on each side.
inline int neededWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text) + 4;
}

// What the user sees of a window: its pixels in the last screenshot.
inline QImage pixelsOf(const QImage& screen, const QRect& area)
{
    return screen.copy(area);
}

// The body of a window below its tool and symbol bars, where values change.
inline QRect bodyOf(const QRect& client)
{
    return client.adjusted(4, std::min(70, client.height() / 3), -4, -4);
}

// The middle band of a window's body: grid cells or chart panes, no status text.
inline QRect middleBandOf(const QRect& client)
{
    return QRect(client.left() + 8, client.top() + client.height() * 35 / 100, client.width() - 24,
                 client.height() * 25 / 100);
}

// Pixels of live values in an area of the screen: near black on a light
// ground, coloured on a black one (the ticker's strip). Stale values are
// greyed on either, so a stale area has none.
inline int livePixels(const QImage& screen, const QRect& area, bool onBlack = false)
{
    int count = 0;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += onBlack ? QColor(screen.pixel(x, y)).hsvSaturation() > 120 : qGray(screen.pixel(x, y)) < 60;
    return count;
}

// The portfolio window reopens the file the registry lists, as at the
// start after a session that had it open; the file's path.
inline QString listPortfolioToReopen()
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/ledgera");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Retirement.prt");
    QFile file(path);
    // A symbol that trades often, so prices move within the test's wait.
    QByteArray text = halvtest::kWorkedExamplePrt;
    text.replace("IBM", "MSFT");
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
        return {};
    file.close();
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ledgera");
    halv::RegistryStore::writeDword(halv::RegRoot::CurrentUser, key, QStringLiteral("# of Files"), 1);
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, QStringLiteral("File #1"), path);
    return path;
}

class X11Suite : public X11Dock {
protected:
    // Starts the feed on a real clock inside the session (from the moment
    // given) and the bar docked at the top; waits until its buttons are
    // live (coloured, not greyed).
    void startSuite(const QString& at = QStringLiteral("2024-01-05 10:30:00"), const QStringList& feedOptions = {})
    {
        QString why;
        ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
        ASSERT_TRUE(desktop.hasXTest()) << "the X server has no XTEST extension";
        feed = std::make_unique<halvtest::TestFeed>(
            halvtest::TestFeed::Where::Process, QStringList{QStringLiteral("--start"), at} + feedOptions);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        saveToolbar(1, QRect(QPoint(500, 280), QSize(262, 259)), barOnTop);
        bar.setProcessEnvironment(desktop.environment());
        bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
        ASSERT_TRUE(bar.waitForStarted(halvtest::kWaitLimitMs));
        const int t = CBkAppBar::kThickness;
        const QSize screen = desktop.screenSize();
        ASSERT_TRUE(waitForReservation(strutAt(1, screen), QRect(0, t, screen.width(), screen.height() - t),
                                       QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            barWindow = desktop.findWindow(bar.processId(), kBarTitle);
            return barWindow && desktop.geometry(barWindow) == QRect(0, 0, screen.width(), t);
        }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return buttonIsLive(AppTimeAndSales); }, kWaitMs))
            << "the bar's buttons stay disabled";
    }

    // The middle of an application's button, on the screen.
    QPoint buttonAt(int code) const
    {
        const int index = int(ApplicationTable::ButtonCodes().indexOf(code));
        EXPECT_GE(index, 0) << code;
        const QSize size = CBarToolBar::kButtonSize;
        const int top = (CBkAppBar::kThickness - size.height()) / 2;
        return QPoint(CBarToolBar::kHeaderWidth + 1 + index * CBarToolBar::kButtonPitch + size.width() / 2,
                      top + size.height() / 2);
    }

    // An enabled button shows its picture in colour; a disabled one in grey.
    bool buttonIsLive(int code)
    {
        const QPoint at = buttonAt(code);
        const QImage picture = pixelsOf(desktop.screenshot(), QRect(at - QPoint(10, 10), QSize(20, 20)));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (QColor(picture.pixel(x, y)).hsvSaturation() > 120)
                    return true;
        return false;
    }

    // Waits for a window that was not there before, of the given process (any
    // when 0) and a title the test accepts.
    X11Desktop::Client waitForNewWindow(const std::vector<X11Desktop::Client>& before, qint64 pid,
                                        const std::function<bool(const QString&)>& titled)
    {
        X11Desktop::Client found;
        (void)QTest::qWaitFor([&] { return (found = newWindow(before, pid, titled)).window != 0; }, kWaitMs);
        return found;
    }

    // An application opened from its bar button: its new titled window once
    // it is active; window 0 when none came.
    X11Desktop::Client openFromBar(int code)
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(code));
        const X11Desktop::Client popup =
            waitForNewWindow(before, bar.processId(), [](const QString& t) { return !t.isEmpty(); });
        return popup.window && waitForActive(popup.window) ? popup : X11Desktop::Client{};
    }

    // A menu (an unmanaged window) that was not there before, within the limit.
    X11Desktop::Client newMenu(const std::vector<X11Desktop::Client>& before, int limitMs)
    {
        X11Desktop::Client menu;
        (void)QTest::qWaitFor([&] {
            for (const X11Desktop::Client& c : desktop.clients())
                if (c.unmanaged && std::find(before.begin(), before.end(), c) == before.end()) {
                    menu = c;
                    return true;
                }
            return false;
        }, limitMs);
        return menu;
    }

    // Such a window now, or one with window 0.
    X11Desktop::Client newWindow(const std::vector<X11Desktop::Client>& before, qint64 pid,
                                 const std::function<bool(const QString&)>& titled)
    {
        for (const X11Desktop::Client& c : desktop.clients())
            if ((!pid || c.pid == pid) && titled(c.title) && !c.unmanaged
                && std::find(before.begin(), before.end(), c) == before.end())
                return c;
        return {};
    }

    // Keys go to the window the window manager made active.
    bool waitForActive(std::uint32_t window)
    {
        return QTest::qWaitFor([&] { return desktop.activeWindow() == window; }, kWaitMs);
    }

    // A click that puts the caret where keys go next. The window manager
    // holds a click on a window until it has dealt with it, while keys go
    // straight on: type only once it has let the click through.
    ::testing::AssertionResult clickToType(const QPoint& at)
    {
        desktop.click(at);
        if (QTest::qWaitFor([&] { return desktop.pointerFree(); }, kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the click is still held";
    }

    bool waitForTitle(std::uint32_t window, const QString& title)
    {
        return QTest::qWaitFor([&] { return desktop.title(window) == title; }, kWaitMs);
    }

    bool isShown(std::uint32_t window)
    {
        for (const X11Desktop::Client& c : desktop.clients())
            if (c.window == window)
                return true;
        return false;
    }

    // The frame, title bar and all, inside the work area the bar leaves.
    ::testing::AssertionResult frameOnScreen(std::uint32_t window)
    {
        QRect frame;
        QRect area;
        // The window manager frames a new window on its own time, and a
        // window that takes its full size once shown is moved to fit just
        // after: on a busy machine the frame can be seen between the two.
        const bool onScreen = QTest::qWaitFor([&] {
            frame = desktop.frameGeometry(window);
            area = desktop.workArea();
            return frame != desktop.geometry(window) && area.contains(frame);
        }, kWaitMs);
        if (onScreen)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frame " << frame.x() << ',' << frame.y() << ' ' << frame.width()
                                             << 'x' << frame.height() << " outside the work area " << area.x()
                                             << ',' << area.y() << ' ' << area.width() << 'x' << area.height();
    }

    // Values that move: the window's body changes on the screen within the limit.
    // Live means the body keeps changing: one change alone may only be a
    // status text such as "Requesting history data...".
    bool showsLiveData(std::uint32_t window)
    {
        const QRect body = bodyOf(desktop.geometry(window));
        QImage last = pixelsOf(desktop.screenshot(), body);
        for (int change = 0; change < 3; ++change) {
            const bool changed = QTest::qWaitFor([&] {
                QImage now = pixelsOf(desktop.screenshot(), body);
                if (now == last)
                    return false;
                last = std::move(now);
                return true;
            }, kWaitMs);
            if (!changed)
                return false;
        }
        return true;
    }

    // A click on the window's title bar, as a user brings it to the front;
    // true once it is the active window. The window manager holds such a
    // click until it has dealt with it; the window may already be the active
    // one before that. On a busy machine a click may come while it still
    // places the window: clicked again, as a user would.
    bool raiseByTitle(std::uint32_t window)
    {
        const QRect frame = desktop.frameGeometry(window);
        const QRect client = desktop.geometry(window);
        const QPoint title(client.left() + 40, frame.top() + (client.top() - frame.top()) / 2);
        for (int attempt = 0; attempt < 3; ++attempt)
            if (clickToType(title)
                && QTest::qWaitFor([&] { return desktop.activeWindow() == window; }, kWaitMs / 3))
                return true;
        return false;
    }

    // The close button at the right end of the window manager's title bar.
    void closeWithTitleButton(std::uint32_t window)
    {
        // Brought to the front first: the window manager may have raised
        // another one over it when the last closed.
        EXPECT_TRUE(raiseByTitle(window)) << desktop.title(window).toStdString() << " not raised";
        const QRect frame = desktop.frameGeometry(window);
        const QRect client = desktop.geometry(window);
        const int title = client.top() - frame.top();
        desktop.click(QPoint(client.right() - title / 2, frame.top() + title / 2));
    }

    // A right click opens a menu of the process, and Escape closes it again.
    ::testing::AssertionResult openAndDismissMenu(qint64 pid, const QPoint& at)
    {
        const auto before = desktop.clients();
        desktop.click(at, 3);
        X11Desktop::Client menu;
        const bool opened = QTest::qWaitFor([&] {
            for (const X11Desktop::Client& c : desktop.clients())
                if (c.pid == pid && c.unmanaged
                    && std::find(before.begin(), before.end(), c) == before.end()) {
                    menu = c;
                    return true;
                }
            return false;
        }, kWaitMs);
        if (!opened)
            return ::testing::AssertionFailure() << "no menu on a right click";
        desktop.key(X11Desktop::kEscape);
        if (!QTest::qWaitFor([&] { return !isShown(menu.window) && desktop.pointerFree(); }, kWaitMs))
            return ::testing::AssertionFailure() << "the menu stays after Escape";
        return ::testing::AssertionSuccess();
    }

    // The user's own copy of a sample list, in the lists folder the watch
    // list's Open dialog starts in.
    QString copySample(const QString& name)
    {
        const QString folder = listsFolder();
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("%1.wat").arg(name));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(halvtest::binPath(QStringLiteral("../share/halv/samples/%1.wat").arg(name)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The bar's watch list button: the program asks for a list first. Its
    // Open dialog once it is active; window 0 when none came.
    X11Desktop::Client openDialogFromTheBar()
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppWatchList));
        const X11Desktop::Client open =
            waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Open"); });
        return open.window && waitForActive(open.window) ? open : X11Desktop::Client{};
    }

    // The bar's watch list button, then the list typed into its Open dialog.
    void openFromTheBar(const QString& path, const QString& caption, X11Desktop::Client& list)
    {
        const auto before = desktop.clients();
        const X11Desktop::Client open = openDialogFromTheBar();
        ASSERT_NE(open.window, 0u) << "no open dialog";
        EXPECT_TRUE(frameOnScreen(open.window));
        // Large enough for the folder's names, sizes, types and dates.
        EXPECT_GE(desktop.geometry(open.window).width(), 800);
        // Only the name, in the folder the dialog shows. A whole path makes
        // Qt's dialog select each folder on the way while the name box's
        // completer holds the keys; when the completer has closed by the
        // time Return comes, the dialog goes into one of those folders and
        // empties the name box instead of opening the list.
        ASSERT_EQ(QFileInfo(path).absolutePath(), QDir::cleanPath(listsFolder()));
        ASSERT_TRUE(desktop.type(QFileInfo(path).fileName()));
        shootAs(QStringLiteral("open-dialog"));
        // The untitled list made at start-up has had its columns sized, which
        // counts as a change, so it asks before the list takes its place.
        const auto isQuestion = [](const QString& t) { return t == QLatin1String("Watch List"); };
        // One Return: with a name alone the dialog opens the list whether or
        // not the completer still shows. Another one sent on a guess would
        // answer the question that follows.
        desktop.key(X11Desktop::kReturn);
        const X11Desktop::Client question = waitForNewWindow(before, open.pid, isQuestion);
        ASSERT_NE(question.window, 0u) << "no question about the untitled list";
        ASSERT_TRUE(waitForActive(question.window));
        ASSERT_TRUE(desktop.type(QStringLiteral("n")));
        list = waitForNewWindow({}, open.pid, [&](const QString& t) { return t == caption; });
        ASSERT_NE(list.window, 0u) << "the list did not open";
        EXPECT_TRUE(frameOnScreen(list.window));
    }

    static QString listsFolder()
    {
        QString folder;
        CQuoteboardReg().GetMyListsFolder(folder);
        return folder;
    }

    void shootAs(const QString& application)
    {
        const QImage image = desktop.screenshot();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/x11-%1.png").arg(application)));
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    std::uint32_t barWindow = 0;
    // The bar's saved always-on-top flag, which the windows it opens take.
    bool barOnTop = true;
};

} // namespace halvtest
