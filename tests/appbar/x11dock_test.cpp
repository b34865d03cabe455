// The real halvnyro on an X server with a window manager: the dock window,
// its strut and the work area the window manager derives from it, as the
// bar docks, floats and auto-hides; and every built application opened from
// the bar's buttons and used with mouse and keys as a user would.
#include "x11desktop.h"

#include "appbar/appbar.h"
#include "appbar/appbarstate.h"
#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/bkappbar.h"
#include "appbar/bkpropappearance.h"
#include "appbar/tallybarmenu.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"
#include "portfolio/prtfixture.h"
#include "support/feedclient.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace halv;
using halvtest::X11Desktop;

namespace {

const QString kBarTitle = QStringLiteral("Halv.Nyro");
constexpr int kWaitMs = 20000;

void saveToolbar(int edge, const QRect& floatRect)
{
    AppBarState state;
    state.edge = edge;
    state.alwaysOnTop = 1;
    state.setFloatRect(floatRect);
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = state.toBytes();
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, CAppBar::InterfaceKey(), value), kRegSuccess);
}

std::vector<std::uint32_t> noStrut() { return {}; }

// The strut a bar of the thickness reserves at the edge of the screen.
std::vector<std::uint32_t> strutAt(int edge, const QSize& screen)
{
    const auto t = std::uint32_t(CBkAppBar::kThickness);
    const auto w = std::uint32_t(screen.width() - 1), h = std::uint32_t(screen.height() - 1);
    switch (edge) {
    case 0: return {t, 0, 0, 0, 0, h, 0, 0, 0, 0, 0, 0};
    case 1: return {0, 0, t, 0, 0, 0, 0, 0, 0, w, 0, 0};
    default: return {};
    }
}

class X11Dock : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (bar.state() != QProcess::NotRunning) {
            bar.terminate();
            if (!bar.waitForFinished(10000))
                bar.kill();
            bar.waitForFinished(5000);
        }
    }

    void shoot(const char* name)
    {
        const QImage image = desktop.screenshot();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/x11-%1.png").arg(QLatin1String(name))));
    }

    // Waits until the bar's window shows the strut and the work area
    // follows it; says what it saw last when the limit runs out.
    ::testing::AssertionResult waitForReservation(const std::vector<std::uint32_t>& strut, const QRect& area,
                                                  const QString& type)
    {
        std::uint32_t window = 0;
        const bool ok = QTest::qWaitFor([&] {
            window = desktop.findWindow(bar.processId(), kBarTitle);
            return window && desktop.strutPartial(window) == strut && desktop.workArea() == area
                   && desktop.windowType(window) == type;
        }, kWaitMs);
        if (ok)
            return ::testing::AssertionSuccess();
        auto result = ::testing::AssertionFailure();
        result << "window " << window << " type " << desktop.windowType(window).toStdString() << ", strut";
        for (std::uint32_t v : desktop.strutPartial(window))
            result << ' ' << v;
        const QRect a = desktop.workArea();
        result << ", work area " << a.x() << ',' << a.y() << ' ' << a.width() << 'x' << a.height();
        return result;
    }

    void command(int id)
    {
        const Hwnd hwnd = WindowBus::instance().findWindow(kBarTitle);
        ASSERT_NE(hwnd, kNoWindow);
        ASSERT_TRUE(postMessage(hwnd, WM_COMMAND, WParam(id), 0));
    }

    X11Desktop desktop;
    QProcess bar;
};

} // namespace

TEST_F(X11Dock, BarDocksReservesItsStripFloatsAndAutoHides)
{
    QString why;
    ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
    const QSize screen = desktop.screenSize();
    const QRect full(QPoint(0, 0), screen);
    ASSERT_EQ(desktop.workArea(), full);

    // A feed on free ports, which the bar finds running.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const QRect floatRect(QPoint(500, 280), QSize(262, 259));
    saveToolbar(1, floatRect);

    bar.setProcessEnvironment(desktop.environment());
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(bar.waitForStarted(10000));

    // Docked at the top: a dock window whose strut the window manager takes
    // out of the work area.
    const int t = CBkAppBar::kThickness;
    EXPECT_TRUE(waitForReservation(strutAt(1, screen), QRect(0, t, screen.width(), screen.height() - t),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    // The bar slides from its floating place on the event loop: wait for the end.
    const auto settlesAt = [&](const QRect& want) {
        QRect now;
        // The caller compares: a miss shows where the bar ended up.
        (void)QTest::qWaitFor(
            [&] { return (now = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle))) == want; }, kWaitMs);
        return now;
    };
    EXPECT_EQ(settlesAt(QRect(0, 0, screen.width(), t)), QRect(0, 0, screen.width(), t));
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(kBarTitle) != kNoWindow; }, kWaitMs));
    shoot("top");

    // Messages that carry an address mean nothing from another process: the
    // bar ignores this one and takes the next command.
    ASSERT_TRUE(postMessage(WindowBus::instance().findWindow(kBarTitle), WM_APPLY_APPEARANCE, 0, LParam(16)));
    command(TallybarCmd::AttachLeft);
    EXPECT_TRUE(waitForReservation(strutAt(0, screen), QRect(t, 0, screen.width() - t, screen.height()),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_EQ(settlesAt(QRect(0, 0, t, screen.height())), QRect(0, 0, t, screen.height()));
    shoot("left");

    // Floating: an ordinary window again, and the whole screen is work area.
    command(TallybarCmd::AttachNone);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle)).size() == floatRect.size();
    }, kWaitMs));
    shoot("float");

    // Auto-hide at the top: out of the pointer's way only a thin strip stays,
    // and nothing is reserved.
    command(TallybarCmd::AttachTop);
    command(TallybarCmd::AutoHide);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    QRect strip;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        strip = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle));
        return strip.top() == 0 && strip.height() > 0 && strip.height() <= 4;
    }, kWaitMs)) << strip.x() << ',' << strip.y() << ' ' << strip.width() << 'x' << strip.height();
    EXPECT_EQ(strip.width(), screen.width());
    shoot("autohide");
    EXPECT_EQ(bar.state(), QProcess::Running);
}

namespace {

// A level-1 field of a symbol as the feed gives it to any client now.
std::string feedField(quint16 port, const std::string& symbol, const std::string& field)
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
int neededWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text) + 4;
}

// What the user sees of a window: its pixels in the last screenshot.
QImage pixelsOf(const QImage& screen, const QRect& area)
{
    return screen.copy(area);
}

// The body of a window below its tool and symbol bars, where values change.
QRect bodyOf(const QRect& client)
{
    return client.adjusted(4, std::min(70, client.height() / 3), -4, -4);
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
        saveToolbar(1, QRect(QPoint(500, 280), QSize(262, 259)));
        bar.setProcessEnvironment(desktop.environment());
        bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
        ASSERT_TRUE(bar.waitForStarted(10000));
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
        // The window manager frames a new window on its own time.
        const bool framed = QTest::qWaitFor([&] {
            frame = desktop.frameGeometry(window);
            return frame != desktop.geometry(window);
        }, kWaitMs);
        const QRect area = desktop.workArea();
        if (framed && area.contains(frame))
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

    // The close button at the right end of the window manager's title bar.
    void closeWithTitleButton(std::uint32_t window)
    {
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

    // The user's own copy of a sample list.
    QString copySample(const QString& name)
    {
        const QString folder = halvtest::tempRoot() + QStringLiteral("/lists");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/%1.wat").arg(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(halvtest::binPath(QStringLiteral("../share/halv/samples/%1.wat").arg(name)), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The bar's watch list button, then the list typed into its Open dialog.
    void openFromTheBar(const QString& path, const QString& caption, X11Desktop::Client& list)
    {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppWatchList));
        // The program asks for a list first.
        const X11Desktop::Client open =
            waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Open"); });
        ASSERT_NE(open.window, 0u) << "no open dialog";
        EXPECT_TRUE(frameOnScreen(open.window));
        ASSERT_TRUE(waitForActive(open.window));
        // Large enough for the folder's names, sizes, types and dates.
        EXPECT_GE(desktop.geometry(open.window).width(), 800);
        ASSERT_TRUE(desktop.type(path));
        shootAs(QStringLiteral("open-dialog"));
        // The untitled list made at start-up has had its columns sized, which
        // counts as a change, so it asks before the list takes its place.
        const auto isQuestion = [](const QString& t) { return t == QLatin1String("Watch List"); };
        desktop.key(X11Desktop::kReturn);
        // The name box's completer may open late and take the Return for
        // itself: the dialog then still shows, and wants it again.
        for (int again = 0; again < 2; ++again) {
            const bool moved = QTest::qWaitFor([&] {
                return !isShown(open.window) || newWindow(before, open.pid, isQuestion).window != 0;
            }, kWaitMs / 4);
            if (moved)
                break;
            desktop.key(X11Desktop::kReturn);
        }
        const X11Desktop::Client question = waitForNewWindow(before, open.pid, isQuestion);
        ASSERT_NE(question.window, 0u) << "no question about the untitled list";
        ASSERT_TRUE(waitForActive(question.window));
        ASSERT_TRUE(desktop.type(QStringLiteral("n")));
        list = waitForNewWindow({}, open.pid, [&](const QString& t) { return t == caption; });
        ASSERT_NE(list.window, 0u) << "the list did not open";
        EXPECT_TRUE(frameOnScreen(list.window));
    }

    void shootAs(const QString& application)
    {
        const QImage image = desktop.screenshot();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/x11-%1.png").arg(application)));
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    std::uint32_t barWindow = 0;
};

struct PopupCase {
    const char* name;     // of the screenshot
    int code;             // the application's button
    const char* caption;  // "%1" is the symbol
};

} // namespace

TEST_F(X11Suite, EveryPopupOpensOnScreenApartTakesASymbolShowsLiveDataAMenuAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const PopupCase cases[] = {
        {"timesales", AppTimeAndSales, "%1 - Time & Sales"},
        {"depth", AppMarketDepth, "%1 - Market Depth"},
        {"snapquote", AppSnapQuote, "%1 - SnapQuote"},
    };
    const qint64 pid = bar.processId();
    std::vector<QRect> places;
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = desktop.clients();
        desktop.click(buttonAt(c.code));
        const X11Desktop::Client popup = waitForNewWindow(before, pid, [](const QString& t) { return !t.isEmpty(); });
        ASSERT_NE(popup.window, 0u) << "no window opened";
        EXPECT_TRUE(frameOnScreen(popup.window));
        const QRect frame = desktop.frameGeometry(popup.window);
        EXPECT_EQ(std::find(places.begin(), places.end(), frame), places.end()) << "opened on top of the last one";
        places.push_back(frame);

        // A symbol typed and Return, as a user does once the window has the
        // keyboard: a new window's symbol box takes it without a click.
        ASSERT_TRUE(waitForActive(popup.window));
        ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(waitForTitle(popup.window, QString::fromLatin1(c.caption).arg(QStringLiteral("MSFT"))))
            << desktop.title(popup.window).toStdString();
        EXPECT_TRUE(frameOnScreen(popup.window));
        EXPECT_TRUE(showsLiveData(popup.window));
        shootAs(QString::fromLatin1(c.name));

        // The context menu opens on a right click and goes with Escape.
        EXPECT_TRUE(openAndDismissMenu(pid, bodyOf(desktop.geometry(popup.window)).center()));

        closeWithTitleButton(popup.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    }
    EXPECT_EQ(bar.state(), QProcess::Running);
}

TEST_F(X11Suite, AWatchListOpensASampleTakesASymbolShowsLiveValuesSavesAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const QString path = copySample(QStringLiteral("Growth"));
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Growth - Watch List"), list);
    if (HasFatalFailure())
        return;

    // A symbol typed into the row after the last.
    ASSERT_TRUE(waitForActive(list.window));
    const QRect client = desktop.geometry(list.window);
    // Below the menu, the tool bar and the header: the annotation, MSFT, IBM
    // and the empty row, whose Symbol cell is clicked.
    ASSERT_TRUE(clickToType(client.topLeft() + QPoint(70, 135)));
    ASSERT_TRUE(desktop.type(QStringLiteral("AAPL")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(showsLiveData(list.window));
    shootAs(QStringLiteral("watchlist"));

    desktop.key('s', true);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("AAPL");
    }, kWaitMs)) << "the list was not saved with the new symbol";
    // Its Last column is as wide as the prices it shows (the list's font,
    // Arial 10): none is cut to a digit and a mark.
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    int lastWidth = 0;
    for (const QByteArray& line : saved.readAll().split('\n'))
        if (line.startsWith("Columns="))
            for (const QByteArray& item : line.mid(8).trimmed().split(';'))
                if (item.startsWith("Last:"))
                    lastWidth = item.mid(5).toInt() / 10;
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSize(10);
    for (const char* symbol : {"MSFT", "IBM", "AAPL"}) {
        const QString last = QString::fromStdString(feedField(feed->level1, symbol, "Last"));
        EXPECT_FALSE(last.isEmpty()) << symbol;
        EXPECT_GE(lastWidth, neededWidth(listFont, last)) << symbol << " " << last.toStdString();
    }

    closeWithTitleButton(list.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(list.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

TEST_F(X11Suite, AListOpenedAndLeftUnchangedClosesWithoutAQuestion)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const QString path = copySample(QStringLiteral("Blue Chips"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    f.close();
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Blue Chips - Watch List"), list);
    if (HasFatalFailure())
        return;
    // Values arrive and the window is placed and painted: none of it is an edit.
    EXPECT_TRUE(showsLiveData(list.window));

    const auto before = desktop.clients();
    closeWithTitleButton(list.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(list.window); }, kWaitMs)) << "still open";
    for (const X11Desktop::Client& c : desktop.clients())
        EXPECT_TRUE(c.pid != list.pid || std::find(before.begin(), before.end(), c) != before.end())
            << "asked: " << c.title.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored) << "the list was written";
}

namespace {

// Where the option chains window's symbol box shows, from its client's top left.
QRect chainsSymbolBox(const QRect& client)
{
    return QRect(client.topLeft() + QPoint(6, 4), QSize(100, 20));
}

} // namespace

// The option chains from the bar: the window opens on the screen, takes a
// symbol typed into its box, shows the live chain, and closes from its
// title bar.
TEST_F(X11Suite, OptionChainsOpensFromTheBarTakesATypedSymbolShowsTheLiveChainAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppOptionChains));
    const X11Desktop::Client popup =
        waitForNewWindow(before, pid, [](const QString& t) { return t.contains(QLatin1String("Option Chains")); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    EXPECT_TRUE(frameOnScreen(popup.window));

    ASSERT_TRUE(waitForActive(popup.window));
    const QRect box = chainsSymbolBox(desktop.geometry(popup.window));
    const QImage empty = pixelsOf(desktop.screenshot(), box);
    ASSERT_TRUE(clickToType(box.center()));
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), box) != empty; }, kWaitMs))
        << "the typed symbol does not show";
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Option Chains")))
        << desktop.title(popup.window).toStdString();
    EXPECT_TRUE(frameOnScreen(popup.window));
    // The chain arrives and its rows tick.
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("optionchains"));

    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

namespace {

// The portfolio window reopens the file the registry lists, as at the
// start after a session that had it open.
QString ListPortfolioToReopen()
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
    RegistryStore::writeDword(RegRoot::CurrentUser, key, QStringLiteral("# of Files"), 1);
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("File #1"), path);
    return path;
}

} // namespace

TEST_F(X11Suite, ThePortfolioReopensItsFileShowsLivePricesTakesKeysAndCloses)
{
    const QString path = ListPortfolioToReopen();
    ASSERT_FALSE(path.isEmpty());
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppPortfolio));
    const X11Desktop::Client popup =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Ledgera"); });
    ASSERT_NE(popup.window, 0u) << "no portfolio window";
    EXPECT_TRUE(frameOnScreen(popup.window));
    ASSERT_TRUE(waitForActive(popup.window));
    // The feed's prices move the values of the summary list, right of the
    // tree and below the toolbar.
    const QRect summary = desktop.geometry(popup.window).adjusted(160, 40, -4, 0);
    const QImage first = pixelsOf(desktop.screenshot(), QRect(summary.topLeft(), QSize(summary.width(), 60)));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pixelsOf(desktop.screenshot(), QRect(summary.topLeft(), QSize(summary.width(), 60))) != first;
    }, kWaitMs)) << "no price moved";

    // A click on the portfolio in the tree, then Down selects its investment
    // and Home the portfolio again: the selection moves in the tree.
    const QRect client = desktop.geometry(popup.window);
    const QRect tree(client.left() + 2, client.top() + 36, 120, 44);
    ASSERT_TRUE(clickToType(client.topLeft() + QPoint(60, 46)));
    auto movesSelection = [&](std::uint32_t key) {
        const QImage before = pixelsOf(desktop.screenshot(), tree);
        desktop.key(key);
        return QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), tree) != before; }, kWaitMs);
    };
    EXPECT_TRUE(movesSelection(X11Desktop::kDown)) << "Down did not move the selection";
    // Escape is no way to close it.
    desktop.key(X11Desktop::kEscape);
    EXPECT_TRUE(movesSelection(X11Desktop::kHome)) << "Home did not move the selection";
    EXPECT_TRUE(isShown(popup.window));
    shootAs(QStringLiteral("portfolio"));

    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    // It goes on the list to reopen at the next start.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return RegistryStore::readString(RegRoot::CurrentUser,
                                         QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ledgera"),
                                         QStringLiteral("File #1"))
               == path;
    }, kWaitMs));
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// ---- the ticker at a real display

#include "ticker/watchlistfile.h"

TEST_F(X11Suite, TheTickerChoosesAListScrollsItsTradesAtTheBottomAndCloses)
{
    tickertest::WriteList(QStringLiteral("Tech"), {"IBM", "MSFT", "INTC", "CSCO"});
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTicker));
    // Opened without a list, it asks for one; Return takes the one selected
    // first (the folder may hold the sample lists too).
    const X11Desktop::Client chooser =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Open a Watch List"); });
    ASSERT_NE(chooser.window, 0u) << "no list chooser";
    EXPECT_TRUE(frameOnScreen(chooser.window));
    ASSERT_TRUE(waitForActive(chooser.window));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client ticker =
        waitForNewWindow(before, pid, [](const QString& t) {
            return t.startsWith(QLatin1String("Ticker - ")) && t.size() > QLatin1String("Ticker - ").size();
        });
    ASSERT_NE(ticker.window, 0u) << "the ticker did not take the list";
    // It places itself again once the window manager has told it its frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(frameOnScreen(ticker.window)); }, kWaitMs))
        << frameOnScreen(ticker.window).message();
    // The strip lies along the bottom of the work area.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return desktop.frameGeometry(ticker.window).bottom() >= desktop.workArea().bottom() - 8;
    }, kWaitMs));
    EXPECT_EQ(desktop.geometry(ticker.window).height(), 99);
    EXPECT_TRUE(showsLiveData(ticker.window));
    // Trades keep coming in from the right: a third of the strip fills.
    const QRect strip = desktop.geometry(ticker.window);
    const QRect third(strip.left() + strip.width() * 2 / 3, strip.top() + 4, 40, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage pixels = pixelsOf(desktop.screenshot(), third);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (QColor(pixels.pixel(x, y)).value() > 100)
                    return true;
        return false;
    }, kWaitMs)) << "the trades do not scroll across";
    shootAs(QStringLiteral("ticker"));

    EXPECT_TRUE(openAndDismissMenu(pid, desktop.geometry(ticker.window).topLeft() + QPoint(40, 30)));
    closeWithTitleButton(ticker.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(ticker.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// On a fresh setup: the login is the one the feed serves, so no error box
// comes, and the ranked symbols are listed live.
TEST_F(X11Suite, TheScannerOpensFromTheBarLogsInAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login")),
              QStringLiteral("halvdemo")); // written by the feed, nobody else
    // Symbols that trade, so the Most Actives (volume above 0) has rows.
    FeedClient trader;
    ASSERT_TRUE(trader.connectTo(feed->level1));
    trader.send("S,SET CLIENT NAME,x11\nwIBM\nwMSFT\nwINTC\nwCSCO\n");
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppScanner));
    const X11Desktop::Client scan =
        waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Scout Board"); });
    ASSERT_NE(scan.window, 0u) << "the scanner did not open";
    EXPECT_TRUE(frameOnScreen(scan.window));
    ASSERT_TRUE(waitForActive(scan.window));
    // Painted: its menu bar, not the desktop, shows at its top left.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage screen = desktop.screenshot();
        const QPoint inside = desktop.geometry(scan.window).topLeft() + QPoint(8, 8);
        return screen.pixel(inside) != screen.pixel(QPoint(4, screen.height() - 4));
    }, kWaitMs)) << "the window stays unpainted";
    // On this fresh feed nobody watches anything, yet the scan the window
    // opens with (the most active symbols) lists symbols within 3 s: text in
    // the first and the tenth row of the Symbol column.
    const QRect symbols(desktop.geometry(scan.window).topLeft() + QPoint(54, 324), QSize(50, 206));
    const auto hasText = [](const QImage& cells, int row) {
        for (int y = row * 21; y < row * 21 + 18 && y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if (QColor(cells.pixel(x, y)).value() < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage cells = pixelsOf(desktop.screenshot(), symbols);
        return hasText(cells, 0) && hasText(cells, 9);
    }, 3000)) << "no list within 3 s";
    // Symbols listed: the grid's rows move with the feed.
    EXPECT_TRUE(showsLiveData(scan.window)) << "no live rows";
    const auto errorBox = [](const QString& t) { return t == QLatin1String("nyl_marketscan"); };
    EXPECT_EQ(newWindow(before, 0, errorBox).window, 0u) << "an error box came up";
    shootAs(QStringLiteral("scan"));

    // Each of the other five scans, clicked in turn, lists symbols within
    // 3 s: gainers only green changes, losers only red ones.
    const QPoint client = desktop.geometry(scan.window).topLeft();
    const QRect changes(client + QPoint(190, 324), QSize(70, 206));
    const auto tinted = [](const QImage& cells, bool green) {
        int count = 0;
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x) {
                const QColor c = QColor(cells.pixel(x, y));
                count += green ? c.green() > 90 && c.red() < 80 && c.blue() < 80
                               : c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return count;
    };
    enum class Sign { Up, Down, Any };
    const std::pair<int, Sign> scans[] = {{1, Sign::Up}, {2, Sign::Down}, {3, Sign::Any}, {4, Sign::Up}, {5, Sign::Down}};
    for (const auto& [k, sign] : scans) {
        SCOPED_TRACE(k);
        const QImage was = pixelsOf(desktop.screenshot(), symbols.united(changes));
        desktop.click(client + QPoint(80, 131 + 26 * k));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = desktop.screenshot();
            const QImage cells = pixelsOf(shot, symbols);
            const QImage change = pixelsOf(shot, changes);
            if (!hasText(cells, 0) || !hasText(cells, 9))
                return false;
            switch (sign) {
            case Sign::Up: return tinted(change, true) > 0 && tinted(change, false) == 0;
            case Sign::Down: return tinted(change, false) > 0 && tinted(change, true) == 0;
            case Sign::Any: return pixelsOf(shot, symbols.united(changes)) != was;
            }
            return false;
        }, 3000)) << "scan " << k << " lists nothing of its kind within 3 s";
    }
    shootAs(QStringLiteral("scan-losers"));
    closeWithTitleButton(scan.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(scan.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// The chart from the bar: a symbol typed without a click charts it, and the
// chart moves with the live trades.
TEST_F(X11Suite, AChartOpensFromTheBarTakesASymbolWithoutAClickAndGoesLive)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const X11Desktop::Client popup = openFromBar(AppChart);
    ASSERT_NE(popup.window, 0u) << "no chart window opened";
    EXPECT_TRUE(frameOnScreen(popup.window));
    ASSERT_TRUE(waitForActive(popup.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Chart"))) << desktop.title(popup.window).toStdString();
    EXPECT_TRUE(frameOnScreen(popup.window));
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("chart"));
    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

namespace {

// Pixels of one colour in an area of the screen.
int PixelsOf(const QImage& screen, const QRect& area, QRgb color)
{
    int count = 0;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (screen.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return count;
}

} // namespace

TEST_F(X11Suite, ALiveChartsMenuTakesTheMouseAndASlopingTrendlineIsDrawnWithIt)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const X11Desktop::Client chart = openFromBar(AppChart);
    ASSERT_NE(chart.window, 0u) << "no chart window opened";
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(waitForTitle(chart.window, QStringLiteral("MSFT - Chart")));
    ASSERT_TRUE(showsLiveData(chart.window));

    // The price pane lies below the symbol bar; its header line is above the
    // plot, away from every tick, so a right click there opens the menu.
    const QRect client = desktop.geometry(chart.window);
    const QPoint header = client.topLeft() + QPoint(client.width() / 3, 44);
    const auto beforeMenu = desktop.clients();
    desktop.click(header, 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no menu on a right click";
    shootAs(QStringLiteral("chart-menu"));

    // The pointer goes down the menu until "Draw Trendlines" opens its submenu.
    const QRect items = desktop.geometry(menu.window);
    const auto withMenu = desktop.clients();
    X11Desktop::Client submenu;
    for (int y = items.top() + 3; y < items.bottom() && !submenu.window; y += 4) {
        desktop.moveTo(QPoint(items.left() + 30, y));
        submenu = newMenu(withMenu, 400);
    }
    ASSERT_NE(submenu.window, 0u) << "the menu took no pointer: no submenu opened";
    // Its second entry is the sloping trendline.
    const QRect kinds = desktop.geometry(submenu.window);
    desktop.moveTo(QPoint(kinds.left() + 20, kinds.top() + kinds.height() * 3 / 14));
    desktop.click(QPoint(kinds.left() + 20, kinds.top() + kinds.height() * 3 / 14));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(menu.window) && desktop.pointerFree(); }, kWaitMs))
        << "the menu stays open";

    // Two clicks in the plot draw the line, in its kind's colour.
    const QRect plot(client.left() + 70, client.top() + 70, client.width() - 110, client.height() / 3);
    const QRgb sloping = qRgb(0, 168, 168);
    desktop.click(plot.topLeft() + QPoint(plot.width() / 5, plot.height() * 4 / 5));
    desktop.moveTo(plot.topLeft() + QPoint(plot.width() / 2, plot.height() / 2));
    desktop.click(plot.topLeft() + QPoint(plot.width() * 4 / 5, plot.height() / 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PixelsOf(desktop.screenshot(), client, sloping) > 40; }, kWaitMs))
        << "no sloping trendline on the chart";
    shootAs(QStringLiteral("chart-trendline"));
    closeWithTitleButton(chart.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(chart.window); }, kWaitMs)) << "still open";
}

// ---- windows of one run at a real display

namespace {

// What a window of the bar's process looks like on the desktop right now.
struct Opened {
    std::uint32_t window = 0;
    QString name;
};

::testing::AssertionResult apartFromEachOther(X11Desktop& desktop, const std::vector<Opened>& windows)
{
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = i + 1; j < windows.size(); ++j) {
            const QPoint a = desktop.frameGeometry(windows[i].window).topLeft();
            const QPoint b = desktop.frameGeometry(windows[j].window).topLeft();
            if (a == b)
                return ::testing::AssertionFailure() << windows[i].name.toStdString() << " and "
                                                     << windows[j].name.toStdString() << " both at " << a.x() << ','
                                                     << a.y();
        }
    return ::testing::AssertionSuccess();
}

} // namespace

// A depth window shown and closed, then two new ones: the newest takes the
// symbol typed into it (its box offers the remembered one selected), and
// every window of the run, depth, time and sales, snap quote, chart and
// option chains, stands apart from the others: no two frames at one origin.
TEST_F(X11Suite, PopupsOfOneRunOpenApartAndANewDepthTakesTheSymbolTyped)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto anyTitle = [](const QString& t) { return !t.isEmpty(); };
    auto open = [&](int code, const QString& name) {
        const auto before = desktop.clients();
        desktop.click(buttonAt(code));
        const X11Desktop::Client popup = waitForNewWindow(before, pid, anyTitle);
        EXPECT_NE(popup.window, 0u) << "no " << name.toStdString() << " window";
        if (popup.window) {
            EXPECT_TRUE(frameOnScreen(popup.window)) << name.toStdString();
            EXPECT_TRUE(waitForActive(popup.window)) << name.toStdString();
        }
        return Opened{popup.window, name};
    };
    auto typeSymbol = [&](const Opened& w, const QString& symbol, const QString& title) {
        ASSERT_TRUE(desktop.type(symbol));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(waitForTitle(w.window, title)) << desktop.title(w.window).toStdString();
    };

    // The first depth window shows MSFT and is closed.
    const Opened first = open(AppMarketDepth, QStringLiteral("first depth"));
    ASSERT_NE(first.window, 0u);
    typeSymbol(first, QStringLiteral("MSFT"), QStringLiteral("MSFT - Market Depth"));
    closeWithTitleButton(first.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(first.window); }, kWaitMs)) << "still open";

    // Two new ones; IBM typed into the newest replaces the symbol it offers.
    std::vector<Opened> windows;
    windows.push_back(open(AppMarketDepth, QStringLiteral("second depth")));
    windows.push_back(open(AppMarketDepth, QStringLiteral("third depth")));
    ASSERT_NE(windows.back().window, 0u);
    const auto beforeTyping = desktop.clients();
    typeSymbol(windows.back(), QStringLiteral("IBM"), QStringLiteral("IBM - Market Depth"));
    // No message (an invalid symbol) came up.
    for (const X11Desktop::Client& c : desktop.clients())
        EXPECT_TRUE(c.pid != pid || std::any_of(beforeTyping.begin(), beforeTyping.end(),
                                                [&](const X11Desktop::Client& b) { return b.window == c.window; }))
            << "a window came up: " << c.title.toStdString();
    EXPECT_TRUE(showsLiveData(windows.back().window));
    shootAs(QStringLiteral("depth-typed"));

    for (const auto& [code, name] : {std::pair{int(AppTimeAndSales), "time and sales"},
                                     std::pair{int(AppSnapQuote), "snap quote"}, std::pair{int(AppChart), "chart"},
                                     std::pair{int(AppOptionChains), "option chains"}})
        windows.push_back(open(code, QString::fromLatin1(name)));
    EXPECT_TRUE(apartFromEachOther(desktop, windows));
    shootAs(QStringLiteral("apart"));

    // Newest first: each lies on top of the ones before it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Opened& w = *it;
        if (!w.window)
            continue;
        closeWithTitleButton(w.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(w.window); }, kWaitMs)) << w.name.toStdString();
    }
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// ---- values shown whole at a real display

// MSFT's volume grows two digits while its time and sales list is open (a
// busy market from the open on: the list sized its columns to the first
// rows, when the volume was shorter): the Volume column widens with it and shows it whole,
// and keeps that width when the window closes.
TEST_F(X11Suite, TimeAndSalesShowsMSFTsVolumeWhole)
{
    startSuite(QStringLiteral("2024-01-05 09:30:00"), {QStringLiteral("--rate"), QStringLiteral("2000")});
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTimeAndSales));
    const X11Desktop::Client popup = waitForNewWindow(before, pid, [](const QString& t) { return !t.isEmpty(); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(waitForActive(popup.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Time & Sales")));
    EXPECT_TRUE(showsLiveData(popup.window));
    const QString first = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
    ASSERT_FALSE(first.isEmpty());
    QString volume = first;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volume = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
        return volume.size() >= first.size() + 2;
    }, 4 * kWaitMs)) << "MSFT's volume stays at " << volume.toStdString();
    // The list has shown the longer number.
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("timesales-volume"));
    volume = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));

    closeWithTitleButton(popup.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    // The list keeps its columns and their widths as it closes.
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\TimeAndSales");
    const QStringList names = RegistryStore::readString(RegRoot::CurrentUser, key, QStringLiteral("TickColumnList"))
                                  .split(QLatin1Char(','));
    const QStringList widths = RegistryStore::readString(RegRoot::CurrentUser, key, QStringLiteral("TickColumnWidths"))
                                   .split(QLatin1Char(','));
    const qsizetype column = names.indexOf(QStringLiteral("Volume"));
    ASSERT_GE(column, 0) << names.join(u',').toStdString();
    ASSERT_LT(column, widths.size());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    EXPECT_GE(widths[column].toDouble(), neededWidth(font, volume))
        << "Volume " << volume.toStdString() << " in a column " << widths[column].toStdString() << " wide";
    EXPECT_EQ(bar.state(), QProcess::Running);
}
